// Hit proxies: their names and type tests, visiting, and the actor record a
// hit-testing viewport holds while the actor draws.
#include "engine/Scene/HitProxies.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"

#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	struct FCountingVisitor : FHitProxyVisitor
	{
		UBOOL VisitProxy(HHitProxy* Proxy) override
		{
			Seen = Proxy;
			// An arbitrary value that the test expects back from Accept, showing that the
			// visitor's result is passed through unchanged.
			return 7;
		}
		HHitProxy* Seen = nullptr;
	};
}

TEST(SceneHitProxies, NamesTypesAndVisits)
{
	HHitProxy Base;
	HActor Actor(nullptr);
	EXPECT_EQ("HHitProxy", enginetest::Narrow(FString(Base.GetName())));
	EXPECT_EQ("HActor", enginetest::Narrow(FString(Actor.GetName())));
	// Type names match without regard to case, and a proxy also answers to its base type's name,
	// as the next check shows. A base proxy does not answer to a derived name.
	EXPECT_TRUE(Actor.IsA(TEXT("hactor")));
	EXPECT_TRUE(Actor.IsA(TEXT("HHITPROXY")));
	EXPECT_FALSE(Actor.IsA(TEXT("HBspSurf")));
	EXPECT_FALSE(Base.IsA(TEXT("HActor")));
	EXPECT_FALSE(Base.IsA(nullptr));
	FCountingVisitor V;
	EXPECT_EQ(7, Actor.Accept(V));
	EXPECT_EQ(&Actor, V.Seen);
	EXPECT_EQ(nullptr, Base.GetActor());
}

TEST(SceneHitProxies, AnActorsRecordLastsItsDrawing)
{
	UViewport* Viewport = worldtest::NewObject<UViewport>();
	AActor* Actor = worldtest::NewObject<AActor>();
	{
		FActorHitScope Ignored(Viewport, Actor);
		EXPECT_EQ(0, Viewport->HitStack.Num()) << "a viewport that is not hit testing records nothing";
	}
	Viewport->HitTesting = 1;
	{
		// The scope pushes its record on construction and removes it on destruction, so the inner
		// braces decide how long it lasts.
		FActorHitScope Scope(Viewport, Actor);
		ASSERT_EQ(16, Viewport->HitStack.Num());
		AActor* Stored = nullptr;
		// The actor pointer starts 8 bytes into the 16-byte record. Copying the bytes avoids
		// reading a pointer directly out of byte storage.
		std::memcpy(&Stored, &Viewport->HitStack(8), sizeof(Stored));
		EXPECT_EQ(Actor, Stored);
	}
	EXPECT_EQ(0, Viewport->HitStack.Num());
	delete Actor;
	delete Viewport;
}
