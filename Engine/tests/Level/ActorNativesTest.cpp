// The actor family's natives found by name through its seven lookups.
#include "EngineTestSupport.h"
#include "engine/Level/ActorNatives.h"
#include "core/Object/NativeRegistry.h"

#include <gtest/gtest.h>

namespace
{
	// Brackets a test with an empty set of symbol lookups. The destructor also runs when an ASSERT
	// leaves the test early, so no installed lookup reaches the next test.
	struct FLookups
	{
		FLookups()
		{
			enginetest::StartObjectSystem();
			appResetNativeSymbolLookups();
		}
		~FLookups() { appResetNativeSymbolLookups(); }
	};

	// The lookup yields the address of a slot that holds the handler, hence the extra dereference.
	// An unknown name gives null, and so does a slot that holds null.
	FNativeHandler HandlerOf(const char16_t* Symbol)
	{
		FNativeHandler* Slot = static_cast<FNativeHandler*>(appFindNativeSymbol(Symbol));
		return Slot ? *Slot : nullptr;
	}

	// Reaches each native by two routes, its symbol name and its fixed index, and expects one and
	// the same function: the name ending in execSleep must give entry 256 of GNativeFunctions.
	TEST(ActorNatives, NamesFindTheHandlersTheFixedIndicesHold)
	{
		FLookups Lookups;
		// The return value counts the lookups newly added, so 7 comes out only because the reset
		// in FLookups left none installed.
		EXPECT_EQ(appInstallActorNativeLookups(), 7);
		EXPECT_EQ(appInstallActorNativeLookups(), 0) << "installing again adds nothing";
		struct FCase { const char16_t* Symbol; INT Index; };
		const FCase Cases[] = {
			{u"intAActorexecSetCollision", 262}, {u"intAActorexecMove", 266}, {u"intAActorexecSetLocation", 267},
			{u"intAActorexecSetOwner", 272}, {u"intAActorexecSetCollisionSize", 283}, {u"intAActorexecSetBase", 298},
			{u"intAActorexecSetRotation", 299}, {u"intAControllerexecPickWallAdjust", 526},
			{u"intAActorexecFindBase", 1144}, {u"intAActorexecGetBoundingBox", 1405}, {u"intAVolumeexecEncompassesPoint", 1551},
			{u"intAPawnexecStartCrouch", 1115}, {u"intAPawnexecEndCrouch", 1116}, {u"intAPawnexecIsCrouched", 1121},
			{u"intAPawnexecStartLowPosture", 1183}, {u"intAPawnexecGetMeshInstanceScalar", 1321},
			{u"intAPawnexecSetMeshInstanceScalar", 1322},
			// Latent actions and their polls.
			{u"intAActorexecSleep", 256}, {u"intAActorexecFinishAnim", 261}, {u"intAActorexecFinishInterpolation", 301},
			{u"intAActorexecPollFinishInterpolation", 302}, {u"intAActorexecPollSleep", 384}, {u"intAActorexecPollFinishAnim", 385},
			{u"intAActorexecPollFinishSequence", 386}, {u"intAActorexecFinishSequence", 1371}, {u"intAActorexecStopSleep", 1406},
			// Spawning, destruction, the timer and the iterators.
			{u"intAActorexecSpawn", 278}, {u"intAActorexecDestroy", 279}, {u"intAActorexecSetTimer", 280},
			{u"intAActorexecAllActors", 304}, {u"intAActorexecChildActors", 305}, {u"intAActorexecBasedActors", 306},
			{u"intAActorexecTouchingActors", 307}, {u"intAZoneInfoexecZoneActors", 308}, {u"intAZoneInfoexecForceActive", 309},
			{u"intAActorexecRadiusActors", 310}, {u"intAActorexecVisibleActors", 311}, {u"intAActorexecVisibleCollidingActors", 312},
			{u"intAActorexecDynamicActors", 313}, {u"intAActorexecCollidingActors", 321},
			// Traces.
			{u"intAActorexecTrace", 277}, {u"intAActorexecFastTrace", 548}, {u"intAActorexecPointCheck", 1105},
			{u"intAActorexecTraceBone", 1107}, {u"intAActorexecFastTraceModel", 1240},
			{u"intAActorexecPlayerCanSeeMe", 532},
			// The forwarding natives to meshes, materials and the pawn's stance.
			{u"intAActorexecSetCollisionStaticMesh", 1232}, {u"intAActorexecGetBoneLocation", 1234},
			{u"intAActorexecSetRenderTint", 2120}, {u"intAPawnexecStandFromProne", 1184},
		};
		for (const FCase& Case : Cases)
		{
			const FNativeHandler Handler = HandlerOf(Case.Symbol);
			// Null has to be ruled out before the comparison, since a missing handler would equal
			// an empty table entry and the pair would pass. The index is printed to tell which
			// pair failed.
			ASSERT_NE(Handler, nullptr) << Case.Index;
			EXPECT_EQ(Handler, GNativeFunctions[Case.Index]) << Case.Index;
		}
	}

	// No index is compared here; the first list only has to yield a handler. The second list asks
	// appFindNativeSymbol directly, because HandlerOf would also give null for a name that was
	// found with an empty slot.
	TEST(ActorNatives, NativesBoundByNameOnlyAreFoundAndOthersAreNot)
	{
		FLookups Lookups;
		// Needed again in this test, as the reset in FLookups dropped what the test before had
		// installed.
		appInstallActorNativeLookups();
		for (const char16_t* Symbol : {u"intAActorexecSetDrawScale", u"intAActorexecSetDrawScale3D", u"intAActorexecSetDrawType",
				 u"intAActorexecSetRelativeLocation", u"intAActorexecSetRelativeRotation", u"intAVolumeexecEncompasses", u"intAHUDexecDraw3DLine"})
			EXPECT_NE(HandlerOf(Symbol), nullptr);
		// Exact names only: another class's prefix, another case or a cut name find nothing.
		for (const char16_t* Symbol : {u"intAPawnexecSetLocation", u"intAActorexecsetlocation", u"intAActorexecSetLocatio",
				 u"intAActorexecSetLocationX", u"", u"intAControllerexecSetLocation"})
			EXPECT_EQ(appFindNativeSymbol(Symbol), nullptr);
	}
}
