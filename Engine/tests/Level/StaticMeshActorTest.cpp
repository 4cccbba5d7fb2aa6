// The static mesh actors: their classes, the light tuning and remote-view
// answers from their fields, the frame computed once in play, and what a load
// resets.
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "core/Base/CoreGlobals.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	// Sets the global editor switch for a scope and puts the earlier value back, even when a
	// failed ASSERT leaves the test early. Scopes can be nested: the inner one saves what the
	// outer one set.
	struct FEditorScope
	{
		UBOOL Saved = GIsEditor;
		explicit FEditorScope(UBOOL On) { GIsEditor = On; }
		~FEditorScope() { GIsEditor = Saved; }
	};
}

TEST(StaticMeshActor, ClassesChainUnderTheirNames)
{
	worldtest::NewObject<AHelperMeshActor>();
	EXPECT_EQ(FName(TEXT("StaticMeshActor")), AStaticMeshActor::StaticClass()->GetFName());
	EXPECT_EQ(FName(TEXT("CollisionMeshActor")), ACollisionMeshActor::StaticClass()->GetFName());
	EXPECT_EQ(FName(TEXT("HelperMeshActor")), AHelperMeshActor::StaticClass()->GetFName());
	EXPECT_EQ(AStaticMeshActor::StaticClass(), ACollisionMeshActor::StaticClass()->GetSuperClass());
	EXPECT_EQ(ACollisionMeshActor::StaticClass(), AHelperMeshActor::StaticClass()->GetSuperClass());
	EXPECT_EQ(AActor::StaticClass(), AStaticMeshActor::StaticClass()->GetSuperClass());
}

TEST(StaticMeshActor, QueriesAnswerFromTheFields)
{
	AStaticMeshActor* A = worldtest::NewObject<AStaticMeshActor>();
	const struct
	{
		BYTE Brightness, Ambient;
		FLOAT BrightnessScale, AmbientScale;
	} Scales[] = {{255, 64, 1.f, 1.f}, {128, 255, 128.f / 255.f, 3.984375f}, {0, 0, 0.f, 0.f}};
	// Brightness is a share of 255, so 128 gives 128 / 255. Ambient counts 64 as 1, so 255 gives
	// 255 / 64 = 3.984375 and may exceed 1.
	for (const auto& S : Scales)
	{
		A->BrightnessByte = S.Brightness;
		A->AmbientByte = S.Ambient;
		EXPECT_FLOAT_EQ(S.BrightnessScale, A->GetBrightnessScale());
		EXPECT_FLOAT_EQ(S.AmbientScale, A->GetAmbientScale());
	}

	AActor* Plain = worldtest::NewObject<AActor>();
	EXPECT_FALSE(Plain->HasLightingOverride());
	EXPECT_FALSE(A->HasLightingOverride());
	// A plain actor is enough here, since the answer depends on whether the field is set.
	A->LightInfoObject = Plain;
	EXPECT_TRUE(A->HasLightingOverride());
	EXPECT_EQ(Plain, A->GetLightingOverride());

	A->RenderParamFlag = 0xFE;
	EXPECT_FALSE(A->GetMode42Flag()) << "only bit 0 counts";
	A->RenderParamFlag = 1;
	A->RenderParamByte = 51;
	EXPECT_TRUE(A->GetMode42Flag());
	EXPECT_EQ(51, A->GetMode42Byte());
	A->RenderFlags2 = 3;
	EXPECT_TRUE(A->GetRenderFlag());
	A->ExtraObject = 9;
	EXPECT_TRUE(A->HasExtraObjectA() && A->HasExtraObjectB());
	A->Openness = 0.25f;
	EXPECT_EQ(0.25f, A->GetOpenness());

	// The plain-render query: the first word's bit, unless the actor always draws plain.
	Plain->ActorFlags1 |= AF1_QueryMark;
	A->ActorFlags1 |= AF1_QueryMark;
	EXPECT_TRUE(Plain->IsPlainRender());
	EXPECT_TRUE(A->IsPlainRender());
	// Both actors carry the same two bits by the end, yet the answers differ: this flag turns the
	// mesh actor's answer to false and leaves the plain actor's true, so the class decides whether
	// it counts.
	A->ActorFlags2 |= AF2_AlwaysPlainRender;
	EXPECT_FALSE(A->IsPlainRender());
	Plain->ActorFlags2 |= AF2_AlwaysPlainRender;
	EXPECT_TRUE(Plain->IsPlainRender());
	EXPECT_EQ(1e-8f, A->WetnessFade.Duration);
}

TEST(StaticMeshActor, FrameIsComputedOnceInPlayAndAgainAfterALoad)
{
	FEditorScope Play(0);
	AStaticMeshActor* A = worldtest::NewObject<AStaticMeshActor>();
	A->Location = FVector(10.f, 0.f, 0.f);
	// This first call in play fixes the frame. First is a copy, so it still shows the old values
	// if the cached matrix changes later.
	const FMatrix First = A->GetLocalToWorldMatrix();
	A->Location = FVector(500.f, 0.f, 0.f);
	// M[3][0] is the X of the translation, so it shows directly which Location the frame was built
	// from.
	EXPECT_EQ(10.f, A->GetLocalToWorldMatrix().M[3][0]) << "a moved actor keeps its first frame";
	EXPECT_EQ(First.M[3][0], A->GetLocalToWorldMatrix().M[3][0]);
	{
		FEditorScope Editor(1);
		EXPECT_EQ(500.f, A->GetLocalToWorldMatrix().M[3][0]) << "the editor computes it each call";
	}
	A->bPostLoadMark = 1;
	A->PostLoad();
	// The editor scope has ended and play mode is back, so 500 can no longer come from the
	// editor's fresh computation. It shows that the frame was built anew after the load.
	EXPECT_EQ(500.f, A->GetLocalToWorldMatrix().M[3][0]) << "a load drops the cached frame";
	EXPECT_EQ(1, A->ChannelResponse[0]);
	EXPECT_EQ(1, A->ChannelResponse[1]);
	EXPECT_EQ(0, A->ChannelResponse[2]);
}

TEST(StaticMeshActor, SettingAMeshMakesAndResetsTheInstance)
{
	AStaticMeshActor* A = worldtest::NewObject<AStaticMeshActor>();
	UStaticMesh* Mesh = worldtest::NewObject<UStaticMesh>();
	EXPECT_EQ(nullptr, A->GetStaticMeshInstance());
	A->SetStaticMesh(Mesh);
	UStaticMeshInstance* Instance = A->GetStaticMeshInstance();
	ASSERT_NE(nullptr, Instance);
	EXPECT_EQ(Mesh, A->StaticMesh);
	// Five colours are put in so that the reset has something to remove; an empty stream would
	// pass the last check without it.
	Instance->ColorStream.Colors.AddZeroed(5);
	Instance->ColorStream.SavedColorCount = 5;
	// The same mesh is set again on purpose: the colours must go even though the mesh does not
	// change, while the instance itself is kept.
	A->SetStaticMesh(Mesh);
	EXPECT_EQ(Instance, A->GetStaticMeshInstance()) << "one instance for the actor's life";
	EXPECT_EQ(0, Instance->ColorStream.GetSize());
}
