// The class tree, construction, post-load and the script-event gate.
#include "ActorTestFixtures.h"
#include "engine/Level/Info.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/Brush.h"
#include "engine/Level/SmallActors.h"
#include "engine/Level/Light.h"
#include "engine/Level/ReachPath.h"
#include "engine/Level/LevelSummary.h"
#include "engine/Level/WorldObjects.h"
#include "engine/World/Model.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	// Holds the address of the class accessor, not a class, so no class is asked for until the
	// loop calls it, which is after the object system has started.
	struct FTreeCase
	{
		UClass* (*Class)();
		const char* Name;
		const char* Super;
	};

	TEST(ActorClassTree, ClassesRegisterUnderTheirNamesWithTheirSupersAndNativeFlags)
	{
		enginetest::StartObjectSystem();
		const FTreeCase Cases[] = {
			{&AActor::StaticClass, "Actor", "Object"},
			{&AInfo::StaticClass, "Info", "Actor"},
			{&AGameInfo::StaticClass, "GameInfo", "Info"},
			{&AZoneInfo::StaticClass, "ZoneInfo", "Info"},
			{&ASkyZoneInfo::StaticClass, "SkyZoneInfo", "ZoneInfo"},
			{&ALevelInfo::StaticClass, "LevelInfo", "ZoneInfo"},
			{&APathNode::StaticClass, "PathNode", "NavigationPoint"},
			{&APlayerStart::StaticClass, "PlayerStart", "NavigationPoint"},
			{&APawn::StaticClass, "Pawn", "Actor"},
			{&AScout::StaticClass, "Scout", "Pawn"},
			{&ATrigger::StaticClass, "Trigger", "Triggers"},
			{&AAIController::StaticClass, "AIController", "Controller"},
			{&ACamera::StaticClass, "Camera", "PlayerController"},
			{&AVolume::StaticClass, "Volume", "Brush"},
			{&ADefaultPhysicsVolume::StaticClass, "DefaultPhysicsVolume", "PhysicsVolume"},
			{&ALight::StaticClass, "Light", "Actor"},
			{&UReachSpec::StaticClass, "ReachSpec", "Object"},
			{&ULevelSummary::StaticClass, "LevelSummary", "Object"},
			{&UDecalTextureCollection::StaticClass, "DecalTextureCollection", "Object"},
		};
		for (const FTreeCase& C : Cases)
		{
			UClass* Class = C.Class();
			// A null class or super has to end the test here, because the next checks read through
			// the pointer. The rows after it are then not looked at, so the name in the message
			// tells how far the table got.
			ASSERT_NE(Class, nullptr) << C.Name;
			EXPECT_EQ(enginetest::Narrow(Class->GetName()), C.Name);
			ASSERT_NE(Class->GetSuperClass(), nullptr) << C.Name;
			EXPECT_EQ(enginetest::Narrow(Class->GetSuperClass()->GetName()), C.Super) << C.Name;
			// The masked value is compared with the whole mask, so a class that carries just some
			// of the native flags fails as well.
			EXPECT_EQ(Class->GetFlags() & OF_NativeClassFlags, static_cast<DWORD>(OF_NativeClassFlags)) << C.Name;
			EXPECT_EQ(Class, C.Class()) << "the accessor hands out one class object";
		}
	}

	TEST(ActorConstruction, AFreshActorsWetnessFadeCanDivide)
	{
		FActorWorld World;
		AActor* Actor = World.Spawn<AActor>();
		// The duration is tiny but not zero: a fade that divides by it gets a finite number, where
		// 0 would give infinity or, for 0 / 0, no number at all.
		EXPECT_EQ(Actor->WetnessFade.Duration, 1e-8f);
		EXPECT_EQ(Actor->WetnessFade.GetValue(), 0.f);
	}

	TEST(ActorPostLoad, TheLegacyBitBecomesTheTwoRendererBitsOnce)
	{
		FActorWorld World;
		AActor* Actor = World.Spawn<AActor>();
		// A second, unrelated bit is set along with the legacy one. The whole word is compared
		// afterwards, so the test fails if post-load drops the timer bit or leaves the legacy bit
		// in place.
		Actor->ActorFlags1 = AF1_LegacyFlag | AF1_TimerLoop;
		Actor->PostLoad();
		EXPECT_EQ(Actor->ActorFlags1, static_cast<DWORD>(AF1_TimerLoop));
		EXPECT_EQ(Actor->ActorFlags3, static_cast<DWORD>(AF3_RenderBitA | AF3_RenderBitB));
		// The legacy bit was used up by the first call, so a second post-load finds nothing to
		// convert and has to leave the renderer bits as they are.
		Actor->PostLoad();
		EXPECT_EQ(Actor->ActorFlags3, static_cast<DWORD>(AF3_RenderBitA | AF3_RenderBitB));
	}

	TEST(ActorEvents, NothingIsDeliveredBeforePlayBegins)
	{
		FActorWorld World;
		ATestEventActor* A = World.Spawn<ATestEventActor>();
		// The world starts with play already begun, so the gate has to be closed by hand before
		// the first event.
		World.Info->SetBegunPlay(0);
		A->eventBaseChange();
		EXPECT_TRUE(RecordedEvents().empty());
		World.Info->SetBegunPlay(1);
		A->eventBaseChange();
		ASSERT_EQ(RecordedEvents().size(), 1u);
		EXPECT_EQ(RecordedEvents()[0].Name, "BaseChange");
	}

	TEST(ActorEvents, TheProbeMaskFiltersOnlyProbedNames)
	{
		FActorWorld World;
		ATestEventActor* A = World.Spawn<ATestEventActor>();
		// The probe mask lives on the state frame, so the actor needs one before the mask can be
		// set.
		A->CreateStateFrame();
		ASSERT_NE(A->GetStateFrame(), nullptr);
		A->GetStateFrame()->ProbeMask = 0; // no probed event passes
		A->eventTimer();
		A->eventTick(0.1f);
		A->RaiseEvent(FName(TEXT("ActorTestUnprobedEvent")));
		ASSERT_EQ(RecordedEvents().size(), 1u) << "a name outside the probe range is always delivered";
		EXPECT_EQ(RecordedEvents()[0].Name, "ActorTestUnprobedEvent");
		// With this one bit set the timer event passes and the tick event after it is still held
		// back, so the count goes from 1 to 2, not 3.
		A->GetStateFrame()->ProbeMask = 0x100; // "Timer"
		A->eventTimer();
		A->eventTick(0.1f);
		ASSERT_EQ(RecordedEvents().size(), 2u);
		EXPECT_EQ(RecordedEvents()[1].Name, "Timer");
		// The value is widened before the shift: moving a 32-bit integer by 32 places is
		// undefined, and the bit wanted here is in the upper half of the 64-bit mask.
		A->GetStateFrame()->ProbeMask = static_cast<QWORD>(0x10) << 32; // "Tick"
		A->eventTick(0.1f);
		ASSERT_EQ(RecordedEvents().size(), 3u);
		EXPECT_EQ(RecordedEvents()[2].Name, "Tick");
	}

	// Counts its own deletion in a number that belongs to the test, so the count can still be read
	// once the item is gone.
	struct FCountedItem : FActorRenderItem
	{
		INT* Deleted;
		explicit FCountedItem(INT* InDeleted) : Deleted(InDeleted) {}
		~FCountedItem() override { ++*Deleted; }
	};

	TEST(ActorDestroy, SharedRenderItemsAreFreedOnlyByTheirLastUser)
	{
		FActorWorld World;
		AActor* A = World.Spawn<AActor>();
		AActor* B = World.Spawn<AActor>();
		INT Deleted = 0;
		FCountedItem* Shared = new FCountedItem(&Deleted);
		// Putting an item in a list by hand does not count a user, so the count is set to match
		// the two lists that will hold it.
		Shared->RefCount = 2;
		A->RenderItems.AddItem(Shared);
		B->RenderItems.AddItem(Shared);
		A->RenderItems.AddItem(new FCountedItem(&Deleted));
		// A held two items. Its private one is deleted, which makes Deleted 1, while the shared
		// one goes from two users to one and lives on. Destroying B then takes away the last user,
		// which makes Deleted 2.
		A->DestroyOnce();
		EXPECT_EQ(Deleted, 1);
		EXPECT_EQ(Shared->RefCount, 1);
		EXPECT_EQ(A->RenderItems.Num(), 0);
		B->DestroyOnce();
		EXPECT_EQ(Deleted, 2);
	}
}

namespace
{
	// A world whose model has three zones and no nodes, so tests can give actors leaves and list
	// entries by hand. The bystander is listed in every zone and shows whether a removal took out
	// more than the actor it was meant for.
	struct FZonedWorld : FActorWorld
	{
		UModel* Model;
		AActor* Bystander;
		FZonedWorld()
		{
			Model = ConstructObject<UModel>(UModel::StaticClass(), Level);
			Level->Model = Model;
			for (INT Zone = 0; Zone < 3; ++Zone) Model->Zones.AddItem(FZoneProperties());
			// Leaf n lies in zone n.
			for (INT Zone = 0; Zone < 3; ++Zone) Model->Leaves.AddItem(FBspLeaf{Zone});
			Bystander = Spawn<AActor>();
			for (INT Zone = 0; Zone < 3; ++Zone) Model->Zones(Zone).ZoneActors.AddItem(Bystander);
		}
		// Writes straight into the zone lists, past the actor's own bookkeeping and without
		// looking for duplicates, so a test can also set up entries that do not fit the actor's
		// leaves.
		void List(AActor* Actor, std::initializer_list<INT> Zones)
		{
			for (INT Zone : Zones) Model->Zones(Zone).ZoneActors.AddItem(Actor);
		}
		// Gives one bit per zone, with zone 0 lowest: an actor listed in zones 0 and 2 gives
		// 0b101.
		INT ListedIn(AActor* Actor) const
		{
			INT Mask = 0;
			for (INT Zone = 0; Zone < 3; ++Zone)
				if (Model->Zones(Zone).ZoneActors.ContainsItem(Actor)) Mask |= 1 << Zone;
			return Mask;
		}
	};

	TEST(ActorDestroy, ADestroyedActorLeavesTheActorListsOfItsZonesAndOfZoneZero)
	{
		FZonedWorld W;
		AActor* A = W.Spawn<AActor>();
		// Leaf 77 is not in the model: it names no zone and must not be read.
		A->Leaves.AddItem(1);
		A->Leaves.AddItem(77);
		// Leaf 1 is given twice, so zone 1 is named twice. Zone 0 is named by no leaf and is still
		// cleared, which leaves only bit 2 of the 0b111 set up below.
		A->Leaves.AddItem(1);
		W.List(A, {0, 1, 2});
		A->DestroyOnce();
		EXPECT_EQ(W.ListedIn(A), 0b100) << "zone 2 holds none of its leaves, so it keeps its stale entry";
		EXPECT_EQ(W.ListedIn(W.Bystander), 0b111);
	}

	TEST(ActorDestroy, ALightListedInZoneZeroAloneAndTheEditorLeaveTheListsAlone)
	{
		FZonedWorld W;
		AActor* Light = W.Spawn<AActor>();
		// The light bit and the zone-zero bit count together, and on a plain actor: the flags
		// decide, not the class. Such an actor collects no zones although leaf 1 names zone 1, so
		// destroying it leaves both hand-made entries.
		Light->ActorFlags1 |= AF1_IsLight;
		Light->ActorFlags3 |= AF3_ZoneZeroListed;
		Light->Leaves.AddItem(1);
		W.List(Light, {0, 1});
		TArray<INT> Zones;
		Light->CollectZones(Zones);
		EXPECT_EQ(Zones.Num(), 0);
		Light->DestroyOnce();
		EXPECT_EQ(W.ListedIn(Light), 0b011);

		AActor* Edited = W.Spawn<AActor>();
		Edited->Leaves.AddItem(2);
		W.List(Edited, {0, 2});
		const UBOOL SavedEditor = GIsEditor;
		// The editor switch is global. It is set around the one call under test and put back
		// before the check, so other tests do not inherit it.
		GIsEditor = 1;
		Edited->DestroyOnce();
		GIsEditor = SavedEditor;
		EXPECT_EQ(W.ListedIn(Edited), 0b101);
	}
}

namespace
{
	// The zone test: a skip marked for the next test, a single zone or the
	// zones of the actor's leaves in the view's mask, the zones that lend their
	// visibility to related actors, and no mask at all.
	TEST(ActorZones, IsInVisibleZonesFollowsTheMaskTheLeavesAndTheSkip)
	{
		FZonedWorld W;
		AActor* Relative = W.Spawn<AActor>();
		// Zone 2 is also the zone added to the level's scan mask for the lending rows. The two
		// numbers have to agree, or the relative would stand in a zone that lends nothing.
		Relative->Region.ZoneNumber = 2;
		// A mask zone of -2 stands for a null mask pointer, which is not the same as an empty
		// mask: with no mask the plain actor is visible. The last two columns are the answer and
		// whether the skip bit is still set afterwards.
		const struct
		{
			const char* What;
			INT MaskZone;
			INT Leaf;
			BYTE ZoneNumber;
			DWORD Flags1, Flags3, Flags4;
			UBOOL bRelative, bLending, bEditor;
			UBOOL bVisible, bSkipAfter;
		} Cases[] = {
			{"no mask", -2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
			{"a leaf in a masked zone", 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
			{"no leaf in a masked zone", 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
			{"a leaf the model lacks names no zone", 0, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0},
			{"a single zone goes by its zone number", 2, 1, 2, 0, AF3_SingleZone, 0, 0, 0, 0, 1, 0},
			{"a single zone ignores its leaves", 1, 1, 2, 0, AF3_SingleZone, 0, 0, 0, 0, 0, 0},
			{"a relative in a lending zone", 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0},
			{"a relative in a zone that lends nothing", 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
			{"a skip answers false once, mask or none", -2, 1, 0, 0, 0, AF4_SkipNextVisibility, 0, 0, 0, 0, 0},
			{"an actor always tested keeps its skip", -2, 1, 0, AF1_TestVisibilityAlways, 0, AF4_SkipNextVisibility, 0, 0, 0, 1, 1},
			{"the editor keeps the skip", -2, 1, 0, 0, 0, AF4_SkipNextVisibility, 0, 0, 1, 1, 1},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			AActor* A = W.Spawn<AActor>();
			A->Leaves.AddItem(C.Leaf);
			A->Region.ZoneNumber = C.ZoneNumber;
			A->ActorFlags1 |= C.Flags1;
			A->ActorFlags3 |= C.Flags3;
			A->ActorFlags4 |= C.Flags4;
			if (C.bRelative) A->VisibilityRelatives.AddItem(Relative);
			// The scan mask belongs to the level, which all rows share, so what a lending row
			// added has to be cleared before the next row.
			W.Level->ZoneScanMask.Clear();
			if (C.bLending) W.Level->ZoneScanMask.Add(2);
			FZoneMask Mask;
			if (C.MaskZone >= 0) Mask.Add(C.MaskZone);
			const UBOOL SavedEditor = GIsEditor;
			GIsEditor = C.bEditor;
			const UBOOL Visible = A->IsInVisibleZones(nullptr, C.MaskZone == -2 ? nullptr : &Mask);
			GIsEditor = SavedEditor;
			EXPECT_EQ(Visible, C.bVisible);
			EXPECT_EQ(A->HasFlag4(AF4_SkipNextVisibility), C.bSkipAfter);
			// Applies to a row whose skip was used up by the first call. That call answered false
			// and cleared the bit, so the same question asked again has to answer true.
			if (C.Flags4 && !C.bSkipAfter) EXPECT_TRUE(A->IsInVisibleZones(nullptr, nullptr)) << "the next test sees it";
		}
	}

	// A light answers as any actor does, and a visible one tells its render item of the frame.
	TEST(ActorZones, AVisibleLightTellsItsRenderItemOfTheFrame)
	{
		FZonedWorld W;
		ALight* Light = W.Spawn<ALight>();
		Light->Leaves.AddItem(1);
		UObject* FrameA = UObject::ConstructObject(UObject::StaticClass(), GTransientPackage, NAME_None);
		UObject* FrameB = UObject::ConstructObject(UObject::StaticClass(), GTransientPackage, NAME_None);
		FZoneMask Seen, Unseen;
		Seen.Add(1);
		Unseen.Add(2);
		EXPECT_TRUE(Light->IsInVisibleZones(FrameA, &Seen)) << "no render item: the answer alone";
		FLightRenderItem Item;
		Light->LightRenderItem = &Item;
		EXPECT_TRUE(Light->IsInVisibleZones(FrameA, &Seen));
		// Asked with the other frame but a mask that misses zone 1. The item has to keep frame A
		// and a count of 1; the very first call came before the item was attached and so was not
		// counted.
		EXPECT_FALSE(Light->IsInVisibleZones(FrameB, &Unseen));
		EXPECT_EQ(Item.VisibleFrame, FrameA) << "an unseen frame is not told";
		EXPECT_EQ(Item.VisibleFrameCount, 1);
		EXPECT_TRUE(Light->IsInVisibleZones(FrameB, &Seen));
		EXPECT_EQ(Item.VisibleFrame, FrameB);
		EXPECT_EQ(Item.VisibleFrameCount, 2);
		// The item is a local variable and the light outlives it, so the light has to let go of it
		// before the scope ends.
		Light->LightRenderItem = nullptr;
		worldtest::DeleteObject(FrameA);
		worldtest::DeleteObject(FrameB);
	}
}

namespace
{
	// One plane at X = 0: leaf 1 (zone 1) in front, leaf 2 (zone 2) behind.
	struct FSplitWorld : FZonedWorld
	{
		// The base constructor has already made the model with its leaves and zones, so the node
		// can name them. The plane faces along positive X: X = 50 is in front and falls in leaf 1,
		// X = -50 is behind and falls in leaf 2.
		FSplitWorld()
		{
			FBspNode Split;
			Split.Plane = FPlane(1.f, 0.f, 0.f, 0.f);
			Split.FrontLeaf = 1;
			Split.BackLeaf = 2;
			Model->Nodes.AddItem(Split);
		}
		// Flags and location are set before the reset, because the reset works out the leaves from
		// the location and picks the zone lists by the flags.
		AActor* At(const FVector& Where, DWORD Flags1 = 0, DWORD Flags3 = 0)
		{
			AActor* A = Spawn<AActor>();
			A->ActorFlags1 |= Flags1;
			A->ActorFlags3 |= Flags3;
			A->Location = Where;
			A->ResetRenderData();
			return A;
		}
	};

	TEST(ActorZoneLists, AMoveFindsTheLeavesOfTheNewPlaceAndMovesTheActorBetweenZoneLists)
	{
		FSplitWorld W;
		// The last column is the zone mask from ListedIn, so 0b011 means zones 0 and 1. The light
		// row still finds leaf 1: the flags keep it out of the lists, not out of the leaf search.
		const struct
		{
			const char* What;
			FVector Where;
			DWORD Flags1, Flags3;
			INT Leaf;
			INT Listed;
		} Cases[] = {
			{"in front of the plane", FVector(50, 0, 0), 0, 0, 1, 0b010},
			{"behind it", FVector(-50, 0, 0), 0, 0, 2, 0b100},
			{"listed in zone 0 as well", FVector(50, 0, 0), 0, AF3_ZoneZeroListed, 1, 0b011},
			{"a light listed in zone 0 alone joins no list", FVector(50, 0, 0), AF1_IsLight, AF3_ZoneZeroListed, 1, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			AActor* A = W.At(C.Where, C.Flags1, C.Flags3);
			ASSERT_EQ(A->Leaves.Num(), 1);
			EXPECT_EQ(A->Leaves(0), C.Leaf);
			EXPECT_EQ(W.ListedIn(A), C.Listed);
		}

		AActor* Walker = W.At(FVector(50, 0, 0));
		Walker->Location = FVector(-50, 0, 0);
		Walker->ResetRenderData();
		EXPECT_EQ(W.ListedIn(Walker), 0b100) << "it leaves zone 1's list as it enters zone 2";
		Walker->ResetRenderData();
		// A reset without a move must not add a second entry. Zone 2 then holds the bystander, the
		// actor from the row behind the plane and the walker: three entries, with the walker last.
		EXPECT_EQ(W.Model->Zones(2).ZoneActors.FindItemIndex(Walker), W.Model->Zones(2).ZoneActors.Num() - 1);
		EXPECT_EQ(W.Model->Zones(2).ZoneActors.Num(), 3) << "a zone lists an actor once";
		Walker->Location = FVector(50, 0, 0);
		// The location has already changed to the front side, where a reset would find leaf 1.
		// With the destroy bit set the old leaf 2 has to stay.
		Walker->ActorFlags1 |= AF1_PendingDestroy;
		Walker->ResetRenderData();
		EXPECT_EQ(Walker->Leaves(0), 2) << "an actor on its way out keeps what it had";
		EXPECT_EQ(W.ListedIn(W.Bystander), 0b111);
	}

	TEST(ActorZoneLists, ABoxAcrossThePlaneTouchesBothZonesAndTheEditorKeepsTheLists)
	{
		FSplitWorld W;
		AActor* Wide = W.Spawn<AActor>();
		Wide->CollisionRadius = 100.f;
		Wide->CollisionHeight = 10.f;
		// With a primitive the actor is placed by its collision box instead of a single point. A
		// radius of 100 around X = 50 reaches from -50 to 150, so the box crosses the plane at 0
		// and gets both leaves.
		Wide->OwnPrimitive = ConstructObject<UPrimitive>(UPrimitive::StaticClass(), W.Level);
		Wide->Location = FVector(50, 0, 0);
		Wide->ResetRenderData();
		EXPECT_EQ(Wide->Leaves.Num(), 2);
		EXPECT_EQ(W.ListedIn(Wide), 0b110);

		const UBOOL SavedEditor = GIsEditor;
		GIsEditor = 1;
		AActor* Edited = W.At(FVector(-50, 0, 0));
		// Put back before the assertion below, which would leave the test at once on failure and
		// keep the editor switch on for the tests that follow.
		GIsEditor = SavedEditor;
		ASSERT_EQ(Edited->Leaves.Num(), 1);
		EXPECT_EQ(Edited->Leaves(0), 2);
		EXPECT_EQ(W.ListedIn(Edited), 0) << "the editor finds the leaves but lists nothing";
	}
}
