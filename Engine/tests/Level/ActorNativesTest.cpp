// The actor family's natives found by name through its seven lookups.
#include "EngineTestSupport.h"
#include "engine/Level/ActorNatives.h"
#include "core/Object/NativeRegistry.h"

#include <gtest/gtest.h>

namespace
{
	struct FLookups
	{
		FLookups()
		{
			enginetest::StartObjectSystem();
			appResetNativeSymbolLookups();
		}
		~FLookups() { appResetNativeSymbolLookups(); }
	};

	FNativeHandler HandlerOf(const char16_t* Symbol)
	{
		FNativeHandler* Slot = static_cast<FNativeHandler*>(appFindNativeSymbol(Symbol));
		return Slot ? *Slot : nullptr;
	}

	TEST(ActorNatives, NamesFindTheHandlersTheFixedIndicesHold)
	{
		FLookups Lookups;
		EXPECT_EQ(appInstallActorNativeLookups(), 7);
		EXPECT_EQ(appInstallActorNativeLookups(), 0) << "installing again adds nothing";
		struct FCase { const char16_t* Symbol; INT Index; };
		const FCase Cases[] = {
			{u"intAActorexecSetCollision", 262}, {u"intAActorexecMove", 266}, {u"intAActorexecSetLocation", 267},
			{u"intAActorexecSetOwner", 272}, {u"intAActorexecSetCollisionSize", 283}, {u"intAActorexecSetBase", 298},
			{u"intAActorexecSetRotation", 299}, {u"intAControllerexecPickWallAdjust", 526},
		};
		for (const FCase& Case : Cases)
		{
			const FNativeHandler Handler = HandlerOf(Case.Symbol);
			ASSERT_NE(Handler, nullptr) << Case.Index;
			EXPECT_EQ(Handler, GNativeFunctions[Case.Index]) << Case.Index;
		}
	}

	TEST(ActorNatives, NativesBoundByNameOnlyAreFoundAndOthersAreNot)
	{
		FLookups Lookups;
		appInstallActorNativeLookups();
		for (const char16_t* Symbol : {u"intAActorexecSetDrawScale", u"intAActorexecSetDrawScale3D", u"intAActorexecSetDrawType",
				 u"intAActorexecSetRelativeLocation", u"intAActorexecSetRelativeRotation"})
			EXPECT_NE(HandlerOf(Symbol), nullptr);
		// Exact names only: another class's prefix, another case or a cut name find nothing.
		for (const char16_t* Symbol : {u"intAPawnexecSetLocation", u"intAActorexecsetlocation", u"intAActorexecSetLocatio",
				 u"intAActorexecSetLocationX", u"", u"intAControllerexecSetLocation"})
			EXPECT_EQ(appFindNativeSymbol(Symbol), nullptr);
	}
}
