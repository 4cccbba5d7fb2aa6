// The level's zone services: the masks the zone records derive, zone sets,
// the terrain and ocean lists of the zone actors, dormancy woken through them,
// and a stored map whose ocean a water trace meets once it is loaded.
#include "LevelRoomFixture.h"
#include "LevelPlacedActor.h"
#include "../Session/TestMapFixture.h"

#include "engine/Level/ActiveZones.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/TerrainInfo.h"
#include "engine/Level/ZoneInfo.h"

#include <vector>

namespace
{
	using namespace worldtest;

	// A pawn that says whether it has dropped out of play.
	class AInactiveTestPawn : public APawn
	{
		DECLARE_CLASS(AInactiveTestPawn, APawn, 0, EngineTest)
		UBOOL bInactive = 0;
		// Answers from a plain field, so a test case decides the reply before each zone update.
		UBOOL IsInactive() override { return bInactive; }
	};
	IMPLEMENT_CLASS(AInactiveTestPawn)

	// Ocean water that counts its resets.
	class ACountingWater : public AEOceanWaterInfo
	{
		DECLARE_CLASS(ACountingWater, AEOceanWaterInfo, 0, EngineTest)
		INT Resets = 0;
		void ResetWaterState() override { ++Resets; }
	};
	IMPLEMENT_CLASS(ACountingWater)

	FZoneMask Mask(std::initializer_list<INT> Zones)
	{
		// Repeated numbers fold into one bit and an empty list gives the empty mask, so an
		// expected value can be written in whatever order is handy.
		FZoneMask M;
		for (INT Z : Zones) M.Add(Z);
		return M;
	}

	std::vector<INT> Bits(const FZoneMask& M)
	{
		// Zones come out in ascending order, so a failed comparison prints zone numbers. The walk
		// runs to MAX_ZONES and not to the model's zone count, so a stray bit past the six
		// records, such as the stale 100 below, is compared too.
		std::vector<INT> Out;
		for (INT z = 0; z < MAX_ZONES; ++z)
			if (M.Contains(z)) Out.push_back(z);
		return Out;
	}

	// The box room's level with its model's zones replaced: six records, zones
	// 1, 2, 3 and 5 with zone actors, zones 0 and 4 without; leaf k lies in zone k.
	class LevelZoneMasksTest : public roomtest::LevelRoomTest
	{
	protected:
		static constexpr INT NumZones = 6;
		void SetUp() override
		{
			// The base has to run first: the next line takes the model from the level it built.
			LevelRoomTest::SetUp();
			Model = Level->Model;
			Model->ZoneCount = NumZones;
			Model->Zones.Empty();
			Model->Zones.Add(NumZones);
			Model->Leaves.Empty();
			for (INT z = 0; z < NumZones; ++z)
			{
				FBspLeaf Leaf;
				Leaf.Zone = z;
				Model->Leaves.AddItem(Leaf);
				// Each zone connects to itself alone. Another zone in a derived mask therefore
				// comes from a link or connectivity that the test itself set up.
				Model->Zones(z).Connectivity = Mask({z});
			}
			// Zones[0] and Zones[4] stay null, so a test may only use the entries 1, 2, 3 and 5.
			for (INT z : {1, 2, 3, 5}) Zones[z] = AddZone(z);
			// The mark is global and outlives a level. Cleared here, it can only be set later by
			// what the test does.
			GActiveZonesDirty = 0;
		}
		void TearDown() override
		{
			LevelRoomTest::TearDown();
			appResetForcedActiveZones();
		}
		AZoneInfo* AddZone(INT Z)
		{
			AZoneInfo* Zone = Place<AZoneInfo>(Z);
			// The link runs both ways: Place gave the actor its zone number, and here the record
			// gets its actor.
			Model->Zones(Z).ZoneActor = Zone;
			return Zone;
		}
		// Puts the actor straight into the level's list without spawning it. Only
		// Region.ZoneNumber is set, not Region.Zone, and Leaves stays empty. Calls append, so
		// their order is the order of indices in Level->Actors.
		template <class T> T* Place(INT Zone)
		{
			T* A = NewObject<T>();
			A->Level = Level;
			A->LevelInfo = Info;
			A->Region.ZoneNumber = static_cast<BYTE>(Zone);
			Level->Actors.AddItem(A);
			return A;
		}
		UModel* Model = nullptr;
		AZoneInfo* Zones[NumZones] = {};
	};

	TEST_F(LevelZoneMasksTest, ZoneRecordsDeriveTheirMasksFromTheirZoneActors)
	{
		// Each list feeds one mask: VisibilityRelatives the activation mask, MaskDZones mask D and
		// MaskEZones mask E. The null entry must be passed over, and zone 5 goes in before zone 3
		// to show that order has no effect.
		Zones[1]->VisibilityRelatives.AddItem(Zones[3]);
		Zones[1]->VisibilityRelatives.AddItem(nullptr);
		Zones[1]->MaskDZones.AddItem(Zones[2]);
		Zones[1]->MaskEZones.AddItem(Zones[5]);
		Zones[1]->MaskEZones.AddItem(Zones[3]);
		Zones[2]->VisibilityRelatives.AddItem(Zones[5]);
		// Stale values show which records a build leaves alone.
		const FZoneMask Stale = Mask({100});
		for (INT z = 0; z < NumZones; ++z)
		{
			FZoneProperties& R = Model->Zones(z);
			R.ActivationMask = R.ActorZoneMask = R.ZoneMaskD = R.ZoneMaskE = Stale;
		}

		// With the second argument set, only the record of zone 2 is built. Its own connectivity
		// {2} and the link to zone 5 give {2, 5}.
		Level->BuildZoneMasks(2, 1, 0);
		EXPECT_EQ(Bits(Mask({2, 5})), Bits(Model->Zones(2).ActivationMask));
		EXPECT_EQ(Bits(FZoneMask()), Bits(Model->Zones(2).ZoneMaskD)) << "a zone actor's empty list clears its mask";
		EXPECT_EQ(Bits(Stale), Bits(Model->Zones(1).ActivationMask)) << "one zone's build touches no other record";

		// With the second argument clear, the build covers the records from zone 1 up. Zone 1 gets
		// {1} from its connectivity and 3 from its link. The third argument is still 0, so no
		// actor-zone mask may change.
		Level->BuildZoneMasks(0, 0, 0);
		struct FCase { INT Zone; FZoneMask Activation, D, E; };
		const FCase Cases[] = {
			{0, Stale, Stale, Stale},              // zone 0 is never rebuilt
			{1, Mask({1, 3}), Mask({2}), Mask({3, 5})},
			{2, Mask({2, 5}), FZoneMask(), FZoneMask()},
			{4, Mask({4}), Stale, Stale},          // no zone actor: connectivity only, the rest kept
		};
		for (const FCase& C : Cases)
		{
			const FZoneProperties& R = Model->Zones(C.Zone);
			EXPECT_EQ(Bits(C.Activation), Bits(R.ActivationMask)) << "zone " << C.Zone;
			EXPECT_EQ(Bits(C.D), Bits(R.ZoneMaskD)) << "zone " << C.Zone;
			EXPECT_EQ(Bits(C.E), Bits(R.ZoneMaskE)) << "zone " << C.Zone;
			EXPECT_EQ(Bits(Stale), Bits(R.ActorZoneMask)) << "zone " << C.Zone << ": only an actor-zone build changes it";
		}
	}

	TEST_F(LevelZoneMasksTest, AZoneEditedInTheEditorRebuildsOnlyItsOwnRecord)
	{
		// GIsEditor is global, so it is changed only around the property call and put back before
		// the checks run.
		const UBOOL SavedEditor = GIsEditor;
		AActor* Lit = Place<AActor>(1);
		for (UBOOL bEditor : {0, 1})
		{
			// Both masks are cleared in each round, so the second round cannot pass on a value
			// left from the first.
			Model->Zones(1).ActivationMask = Model->Zones(2).ActivationMask = FZoneMask();
			Zones[2]->VisibilityRelatives.Empty();
			Zones[2]->VisibilityRelatives.AddItem(Zones[3]);
			// Outside the editor the block must survive the edit, so the second round finds it
			// still there and allocates nothing. In the editor round the same block has to be
			// dropped.
			if (!Lit->RenderCache) Lit->RenderCache = appMalloc(16, TEXT("ZoneEditTest"));
			GIsEditor = bEditor;
			Zones[2]->OnPropertyChanged(nullptr);
			GIsEditor = SavedEditor;
			// In the editor, zone 2's connectivity {2} and its link to zone 3 give {2, 3}. In play
			// the mask stays as cleared.
			EXPECT_EQ(bEditor ? Bits(Mask({2, 3})) : Bits(FZoneMask()), Bits(Model->Zones(2).ActivationMask)) << bEditor;
			EXPECT_EQ(Bits(FZoneMask()), Bits(Model->Zones(1).ActivationMask)) << bEditor;
			EXPECT_EQ(bEditor != 0, Lit->RenderCache == nullptr) << bEditor << ": an actor of another zone drops its lighting too";
		}
	}

	TEST_F(LevelZoneMasksTest, ActorsLinkedToAZoneAddTheZonesTheyLieIn)
	{
		// A plain actor adds the zones of its leaves; one that keeps to a
		// single zone adds that zone; pawns and zone actors add nothing.
		AActor* Spanning = Place<AActor>(1);
		Spanning->Leaves.AddItem(1);
		Spanning->Leaves.AddItem(4);
		Spanning->Leaves.AddItem(999); // a leaf the model does not have
		Spanning->VisibilityRelatives.AddItem(Zones[2]);
		// Its region is zone 5 but its leaf lies in zone 3. The flag makes the region count, which
		// is why the mask of zone 3 below is {5} and not {3}.
		AActor* Single = Place<AActor>(5);
		Single->ActorFlags3 |= AF3_SingleZone;
		Single->Leaves.AddItem(3);
		Single->VisibilityRelatives.AddItem(Zones[2]);
		Single->VisibilityRelatives.AddItem(Zones[3]);
		APawn* Pawn = Place<APawn>(1);
		// Set by hand, because Place sets no actor flags.
		Pawn->ActorFlags2 |= AF2_IsPawn;
		Pawn->Leaves.AddItem(1);
		Pawn->VisibilityRelatives.AddItem(Zones[5]);
		Zones[1]->Leaves.AddItem(1);
		Zones[1]->VisibilityRelatives.AddItem(Zones[5]);
		// A link to a zone actor whose number lies past the model's records.
		AZoneInfo* Stray = Place<AZoneInfo>(90);
		// No check below names this actor. It is there so that the build has to get past a zone
		// number without a record.
		AActor* ToStray = Place<AActor>(1);
		ToStray->Leaves.AddItem(1);
		ToStray->VisibilityRelatives.AddItem(Stray);

		// The third argument asks for the actor-zone masks. Zone 2 gets 1 and 4 from the leaves of
		// Spanning and 5 from the region of Single, while leaf 999 adds nothing.
		Level->BuildZoneMasks(0, 0, 1);
		EXPECT_EQ(Bits(Mask({1, 4, 5})), Bits(Model->Zones(2).ActorZoneMask));
		EXPECT_EQ(Bits(Mask({5})), Bits(Model->Zones(3).ActorZoneMask));
		EXPECT_EQ(Bits(FZoneMask()), Bits(Model->Zones(5).ActorZoneMask)) << "pawns and zone actors link no actor zones";
		EXPECT_EQ(Bits(Mask({1, 5})), Bits(Model->Zones(1).ActivationMask)) << "a zone actor's links still widen its own zone";
	}

	TEST_F(LevelZoneMasksTest, ZoneSetsTakeWhatTheirFlagsAsk)
	{
		Zones[1]->VisibilityRelatives.AddItem(Zones[3]);
		Model->Zones(1).Connectivity = Mask({1, 2});
		// Gives zone 1 the activation mask {1, 2, 3}: connectivity {1, 2} and the link to zone 3.
		// The three sources then differ for zone 1, since its own bit alone is {1}, and the cases
		// can tell which flag won.
		Level->BuildZoneMasks(0, 0, 0);
		Zones[2]->bSeesSky = 1;
		Zones[5]->bSeesSky = 1;
		Info->bSeesSky = 1; // zone 0's stand-in: zone 0 never joins as a sky zone
		Model->Zones(0).ZoneActor = Info;

		TArray<INT> List;
		for (INT z : {1, 4, 200, -3}) List.AddItem(z); // numbers past the records name nothing
		// Without a list, Zone picks the zone, and -1 stands for every zone from 1 up. With a
		// list, Zone is not used: the list case passes 0 and wants only {1, 4}.
		struct FCase { const char* What; const TArray<INT>* List; DWORD Flags; INT Zone; FZoneMask Want; };
		const FCase Cases[] = {
			{"every zone, own bits", nullptr, ZSF_OwnZone, -1, Mask({1, 2, 3, 4, 5})},
			{"activation", nullptr, ZSF_Activation, 1, Mask({1, 2, 3})},
			{"activation wins", nullptr, ZSF_Activation | ZSF_OwnZone | ZSF_Connectivity, 1, Mask({1, 2, 3})},
			{"own bit wins over connectivity", nullptr, ZSF_OwnZone | ZSF_Connectivity, 1, Mask({1})},
			{"connectivity", nullptr, ZSF_Connectivity, 1, Mask({1, 2})},
			{"no flag adds nothing", nullptr, 0, 1, FZoneMask()},
			{"a list", &List, ZSF_OwnZone, 0, Mask({1, 4})},
			{"sky zones only", nullptr, ZSF_SkyZones, 4, Mask({2, 5})},
			{"sky zones and a zone", nullptr, ZSF_SkyZones | ZSF_OwnZone, 4, Mask({2, 4, 5})},
			{"zone past the records", nullptr, ZSF_OwnZone, 77, FZoneMask()},
		};
		// Sky zones are added on top of what the other flags choose. With ZSF_SkyZones alone, zone
		// 4 is named but not added, giving {2, 5}; with ZSF_OwnZone as well it joins them, giving
		// {2, 4, 5}.
		for (const FCase& C : Cases)
			EXPECT_EQ(Bits(C.Want), Bits(Level->ZoneSetMask(C.List, C.Flags, C.Zone))) << C.What;
	}

	TEST_F(LevelZoneMasksTest, APlayersZoneWakesTheZonesOfItsActivationMask)
	{
		Model->Zones(1).Connectivity = Mask({1, 2});
		Zones[1]->VisibilityRelatives.AddItem(Zones[5]);
		Level->BuildZoneMasks(0, 0, 0);
		APawn* Pawn = Place<APawn>(1);
		// The controller stands in zone 0 and its pawn in zone 1. Zone 0 is expected to sleep, so
		// it is the pawn's place that counts.
		APlayerController* Player = Place<APlayerController>(0);
		Player->Pawn = Pawn;
		AActor* InZone[NumZones];
		for (INT z = 0; z < NumZones; ++z) InZone[z] = Place<AActor>(z);
		// An actor whose own zone sleeps wakes when one of its leaves lies in a waking zone.
		AActor* Reaching = Place<AActor>(3);
		Reaching->Leaves.AddItem(5);

		// SetUp cleared the mark, so it is set again before the update. The last check of this
		// test shows that the update clears it.
		appMarkActiveZonesDirty();
		Level->UpdateActiveZones();
		// The flag is set on actors that sleep. Zone 1's mask is {1, 2, 5}, so the actors in zones
		// 0, 3 and 4 carry it and the others do not.
		for (INT z = 0; z < NumZones; ++z)
			EXPECT_EQ(z != 1 && z != 2 && z != 5, InZone[z]->HasFlag1(AF1_DormantWhenUnseen)) << "zone " << z;
		EXPECT_FALSE(Reaching->HasFlag1(AF1_DormantWhenUnseen));
		EXPECT_FALSE(Pawn->HasFlag1(AF1_DormantWhenUnseen));
		EXPECT_FALSE(GActiveZonesDirty);
	}

	TEST_F(LevelZoneMasksTest, AnAlertedAIGroupWakesItsActiveMembersZones)
	{
		// Each member stands in its own zone; only zone 4 opens onto zone 5.
		Model->Zones(4).Connectivity = Mask({4, 5});
		struct FCase { const char* What; DWORD GroupFlags; DWORD ZoneFlags; UBOOL bInactive; UBOOL bDestroyed; UBOOL bWakes; };
		const FCase Cases[] = {
			{"alerted", AIGF_Alerted, 0, 0, 0, 1},
			{"not alerted", 0, 0, 0, 0, 0},
			{"inactive without the presence bit", AIGF_Alerted, 0, 1, 0, 1},
			{"presence bit but active", AIGF_Alerted, PZF_ZonePlayerAbsent, 0, 0, 1},
			{"presence bit and inactive", AIGF_Alerted, PZF_ZonePlayerAbsent, 1, 0, 0},
			{"being destroyed", AIGF_Alerted, 0, 0, 1, 0},
		};
		// The watchers show the result from outside the group. No player is placed here, so only
		// the group can wake them, and over the cases their flag has to change in both directions.
		AActor* Watch4 = Place<AActor>(4);
		AActor* Watch5 = Place<AActor>(5);
		for (const FCase& C : Cases)
		{
			// Members of earlier cases stay in the level, but the group is rebuilt each time, so
			// only the newest one is asked.
			AInactiveTestPawn* Member = Place<AInactiveTestPawn>(4);
			Member->ZoneFlags = C.ZoneFlags;
			Member->bInactive = C.bInactive;
			// The flag is set directly and DestroyActor is not called, so the pawn is still in the
			// group when the update meets it.
			if (C.bDestroyed) Member->ActorFlags1 |= AF1_PendingDestroy;
			FLevelAIGroup Group;
			Group.GroupFlags = C.GroupFlags;
			// The null comes first, so the update must step over it and still reach the real
			// member.
			Group.Members.AddItem(nullptr);
			Group.Members.AddItem(Member);
			Info->AIGroups.Empty();
			Info->AIGroups.AddItem(Group);
			appMarkActiveZonesDirty();
			Level->UpdateActiveZones();
			EXPECT_EQ(!C.bWakes, Watch4->HasFlag1(AF1_DormantWhenUnseen)) << C.What;
			EXPECT_EQ(!C.bWakes, Watch5->HasFlag1(AF1_DormantWhenUnseen)) << C.What << ": the member's connectivity";
			// The pawn stays in the level's list after its case, so it must not go on looking half
			// destroyed.
			Member->ActorFlags1 &= ~AF1_PendingDestroy;
		}
		Info->AIGroups.Empty();
	}

	TEST_F(LevelZoneMasksTest, ADestroyedGroupMemberLeavesItsGroupBeforeItIsDeleted)
	{
		APawn* Member = Place<APawn>(4);
		APawn* Stays = Place<APawn>(2);
		FLevelAIGroup Group;
		Group.GroupFlags = AIGF_Alerted;
		Group.Members.AddItem(Member);
		Group.Members.AddItem(Stays);
		Info->AIGroups.AddItem(Group);
		// DestroyActor is followed by a cleanup that deletes the pawn, after which the group must
		// hold only the other member.
		ASSERT_TRUE(Level->DestroyActor(Member));
		Level->CleanupDestroyed(1);
		ASSERT_EQ(1, Info->AIGroups(0).Members.Num());
		EXPECT_EQ(Stays, Info->AIGroups(0).Members(0));
		// This update walks the group again. A pointer left to the deleted pawn would be followed
		// here.
		appMarkActiveZonesDirty();
		Level->UpdateActiveZones();
		Info->AIGroups.Empty();
	}

	TEST_F(LevelZoneMasksTest, ASaveGameReadResetsEveryDynamicOceanWater)
	{
		ACountingWater* Static = Place<ACountingWater>(1);
		// The place in the list decides what is dynamic. Static was added before this line and
		// lies just below the boundary; Dynamic is added after it and lands exactly on it.
		// Swapping these lines would change what is tested.
		Level->FirstDynamicActor = Level->Actors.Num();
		ACountingWater* Dynamic = Place<ACountingWater>(1);
		Level->PostLoadGame();
		EXPECT_EQ(0, Static->Resets);
		EXPECT_EQ(1, Dynamic->Resets);
	}

	// The zone lists on the box room, whose inside is zone 1.
	class LevelZoneListsTest : public roomtest::LevelRoomTest
	{
	protected:
		void SetUp() override
		{
			LevelRoomTest::SetUp();
			Sky = roomtest::PlaceActor<ASkyZoneInfo>(Level, Info, FVector(0, 0, 0));
			// Set by hand together with the zone actor below, so that record and actor agree on
			// zone 1.
			Sky->Region.ZoneNumber = 1;
			Level->Model->Zones(1).ZoneActor = Sky;
		}
		template <class T> T* Place(const FVector& Location) { return roomtest::PlaceActor<T>(Level, Info, Location); }
		AEOceanInfo* AddOcean(const FVector& Location)
		{
			AEOceanInfo* Ocean = Place<AEOceanInfo>(Location);
			// Each ocean reaches 50 units from its location along X and Y, so the vertical traces
			// at the origin pass through it.
			Ocean->HalfSizeX = Ocean->HalfSizeY = 50.f;
			return Ocean;
		}
		INT WaterHits(const FVector& Start, const FVector& End)
		{
			// The hits are allocated on the scratch stack and belong to this mark, so they are
			// counted before it goes out of scope. MultiLineCheck takes the end before the start.
			FChunkMark Mark(GScratchStack);
			return CountHits(Level->MultiLineCheck(GScratchStack, End, Start, FVector(0, 0, 0), Info, TF_Water, nullptr));
		}
		ASkyZoneInfo* Sky = nullptr;
	};

	TEST_F(LevelZoneListsTest, TheFirstSkyZoneHoldsEveryOceanOnceAndOldListsAreEmptied)
	{
		AEOceanInfo* Low = AddOcean(FVector(0, 0, -20));
		ASkyZoneInfo* SecondSky = Place<ASkyZoneInfo>(FVector(0, 0, 0));
		AEOceanInfo* High = AddOcean(FVector(0, 0, 20));
		AZoneInfo* Other = Place<AZoneInfo>(FVector(0, 0, 0));
		// Both lists start with an ocean they should not keep, so the collection has to empty them
		// as well as fill the first sky zone's.
		Other->Oceans.AddItem(Low);
		Info->Oceans.AddItem(High);
		// The second round would find four entries if the sky zone's own list were not emptied
		// before filling.
		for (INT Round = 0; Round < 2; ++Round)
		{
			Level->CollectOceans();
			ASSERT_EQ(2, Sky->Oceans.Num()) << "round " << Round;
			EXPECT_EQ(Low, Sky->Oceans(0));
			EXPECT_EQ(High, Sky->Oceans(1));
		}
		EXPECT_EQ(0, SecondSky->Oceans.Num());
		EXPECT_EQ(0, Other->Oceans.Num());
		EXPECT_EQ(0, Info->Oceans.Num());
		EXPECT_EQ(1, Low->Region.ZoneNumber) << "each ocean is zoned";
		// The trace falls from 50 to -50 and crosses the oceans at 20 and -20, one hit each.
		EXPECT_EQ(2, WaterHits(FVector(0, 0, 50), FVector(0, 0, -50)));
	}

	TEST_F(LevelZoneListsTest, WithoutASkyZoneNoZoneListsAnOcean)
	{
		// The record lets go of the sky zone and the actor list drops it before it is deleted, so
		// nothing in the level points at it during the collection.
		Level->Model->Zones(1).ZoneActor = nullptr;
		Level->Actors.RemoveItem(Sky);
		delete Sky;
		AddOcean(FVector(0, 0, 0));
		Info->Oceans.AddItem(AddOcean(FVector(0, 0, 10)));
		Level->CollectOceans();
		EXPECT_EQ(0, Info->Oceans.Num());
		// Both oceans are still among the level's actors, yet the trace meets neither: being
		// placed is not enough without a zone that lists them.
		EXPECT_EQ(0, WaterHits(FVector(0, 0, 50), FVector(0, 0, -50)));
	}

	TEST_F(LevelZoneListsTest, OceanWaterJoinsTheActorListsOfItsZonesOnce)
	{
		AEOceanWaterInfo* Water = Place<AEOceanWaterInfo>(FVector(0, 0, 0));
		Water->WaterZones.AddItem(Sky);
		Water->WaterZones.AddItem(nullptr);
		AZoneInfo* Far = Place<AZoneInfo>(FVector(0, 0, 0));
		Far->Region.ZoneNumber = 120; // past the model's records
		Water->WaterZones.AddItem(Far);
		Level->CollectOceans();
		// A second collection must not add the water again. The null entry and the zone numbered
		// 120 must be skipped, and zone 0 must not take the water in their stead.
		Level->CollectOceans();
		const TArray<AActor*>& Listed = Level->Model->Zones(1).ZoneActors;
		EXPECT_EQ(1, Listed.Num());
		EXPECT_NE(INDEX_NONE, Listed.FindItemIndex(Water));
		EXPECT_EQ(0, Level->Model->Zones(0).ZoneActors.Num());
	}

	TEST_F(LevelZoneListsTest, TerrainsAreListedOnTheZoneTheyLieIn)
	{
		ATerrainInfo* Inside = Place<ATerrainInfo>(FVector(0, 0, 0));
		ATerrainInfo* Outside = Place<ATerrainInfo>(FVector(0, 0, -500));
		// Outside starts on the wrong zone's list, so the collection has to take it off there and
		// put it on the level information.
		Sky->Terrains.AddItem(Outside);
		for (INT Round = 0; Round < 2; ++Round) Level->CollectTerrains();
		ASSERT_EQ(1, Sky->Terrains.Num());
		EXPECT_EQ(Inside, Sky->Terrains(0));
		EXPECT_EQ(Sky, Inside->Region.Zone);
		ASSERT_EQ(1, Info->Terrains.Num()) << "outside the zones the level information holds it";
		EXPECT_EQ(Outside, Info->Terrains(0));
	}

	TEST_F(LevelZoneListsTest, DestroyedWaterAndTerrainLeaveTheLevelsLists)
	{
		AEOceanInfo* Ocean = AddOcean(FVector(0, 0, 0));
		AEOceanWaterInfo* Water = Place<AEOceanWaterInfo>(FVector(0, 0, 0));
		Water->WaterZones.AddItem(Sky);
		ATerrainInfo* Terrain = Place<ATerrainInfo>(FVector(0, 0, 0));
		Level->CollectOceans();
		Level->CollectTerrains();
		// Shows that the ocean is met while it lives, so the zero hits at the end come from its
		// destruction.
		ASSERT_EQ(1, WaterHits(FVector(0, 0, 50), FVector(0, 0, -50)));
		for (AActor* A : {static_cast<AActor*>(Ocean), static_cast<AActor*>(Water), static_cast<AActor*>(Terrain)})
			ASSERT_TRUE(Level->DestroyActor(A));
		Level->CleanupDestroyed(1);
		EXPECT_EQ(0, Sky->Oceans.Num());
		EXPECT_EQ(0, Sky->Terrains.Num());
		EXPECT_EQ(0, Level->Model->Zones(1).ZoneActors.Num());
		EXPECT_EQ(0, WaterHits(FVector(0, 0, 50), FVector(0, 0, -50)));
	}

	// A stored map with a sky zone over the box room, an ocean and ocean water
	// in it, loaded by the engine like any map.
	class LoadedOceanMapTest : public maptest::LoadMapRoundTrip
	{
	protected:
		std::string WriteOceanMap(const TCHAR* Name)
		{
			const std::string File = Env.Dir / (maptest::Narrow(Name) + ".gh3");
			maptest::FTestMap Map(Name);
			// Built inside the map's package, so that it is saved along with the level.
			UModel* Model = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), Map.Package));
			BuildBoxRoom(*Model);
			Map.Level->Model = Model;
			ASkyZoneInfo* Sky = Map.Add<ASkyZoneInfo>(maptest::StaticBit);
			Sky->Region.ZoneNumber = 1;
			Sky->VisibilityRelatives.AddItem(Map.Info); // zone 0's stand-in links zone 0 in
			Model->Zones(1).ZoneActor = Sky;
			// Only connectivity is written. The activation mask is left unset here, so the value
			// checked after loading has to be derived.
			Model->Zones(1).Connectivity = Mask({1});
			AEOceanInfo* Ocean = Map.Add<AEOceanInfo>(maptest::StaticBit);
			Ocean->Location = FVector(10, 0, -30);
			Ocean->HalfSizeX = 40.f;
			Ocean->HalfSizeY = 20.f;
			AEOceanWaterInfo* Water = Map.Add<AEOceanWaterInfo>(maptest::StaticBit);
			Water->WaterZones.AddItem(Sky);
			Map.Add<ATerrainInfo>(maptest::StaticBit);
			// An ASSERT would return without a value, which a function returning a string does not
			// allow, so a failed save is reported and the cleanup still runs.
			EXPECT_TRUE(appSavePackage(Map.Package, Map.Level, 0, maptest::Wide(File).c_str()));
			appResetPackageLoaders(Map.Package);
			// The objects in memory go away, so the test reads the map back from the file. The
			// actor list and the model pointer are cleared before the level is deleted, so it
			// holds no pointers to deleted objects by then.
			for (INT i = Map.Level->Actors.Num() - 1; i >= 0; --i) delete Map.Level->Actors(i);
			Map.Level->Actors.Empty();
			Map.Level->Model = nullptr;
			delete Model;
			delete Map.Level;
			return File;
		}
	};

	// Gives the first match in list order, or null when the level has none.
	template <class T> T* FindActor(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (T* A = Cast<T>(Level->Actors(i))) return A;
		return nullptr;
	}

	TEST_F(LoadedOceanMapTest, AWaterTraceMeetsTheOceanOfALoadedMap)
	{
		FURL URL;
		URL.Map = maptest::Wide(WriteOceanMap(TEXT("OceanMap"))).c_str();
		FString Error;
		FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
		ASSERT_NE(nullptr, Loaded) << maptest::Narrow(Error);
		ULevel* Level = Loaded->GetLevel();
		// Two records are the outside, zone 0, and the room, zone 1.
		ASSERT_TRUE(Level && Level->Model && Level->Model->Zones.Num() == 2);
		AEOceanInfo* Ocean = FindActor<AEOceanInfo>(Level);
		ASkyZoneInfo* Sky = FindActor<ASkyZoneInfo>(Level);
		AEOceanWaterInfo* Water = FindActor<AEOceanWaterInfo>(Level);
		ATerrainInfo* Terrain = FindActor<ATerrainInfo>(Level);
		ASSERT_TRUE(Ocean && Sky && Water && Terrain) << "each class loads as itself by name";
		EXPECT_FLOAT_EQ(40.f, Ocean->HalfSizeX);
		ASSERT_EQ(Sky, Level->Model->Zones(1).ZoneActor);

		FCheckResult Hit = FreshCheckResult();
		// False means something was hit. The ocean lies at (10, 0, -30) with half sizes 40 and 20,
		// so it spans x from -30 to 50 and y from -20 to 20, and (20, 5) is inside. Height -30 is
		// halfway between -80 and 20, 50 units from either end.
		EXPECT_FALSE(Level->SingleLineCheck(Hit, nullptr, FVector(20, 5, -80), FVector(20, 5, 20), TF_Water));
		EXPECT_EQ(Ocean, Hit.Actor);
		EXPECT_EQ(FVector(20, 5, -30), Hit.Location);
		EXPECT_NEAR(50.f, Hit.Time, 1e-3f);
		// x = 60 is past the ocean's edge at 10 + 40 = 50, so the trace returns true for a miss.
		EXPECT_TRUE(Level->SingleLineCheck(Hit, nullptr, FVector(60, 5, -80), FVector(60, 5, 20), TF_Water)) << "beyond its half size";

		// The test calls no collection or mask build itself, so the lists and the mask checked
		// here were filled by loading the map.
		EXPECT_NE(INDEX_NONE, Level->Model->Zones(1).ZoneActors.FindItemIndex(Water));
		EXPECT_NE(INDEX_NONE, Sky->Terrains.FindItemIndex(Terrain));
		// Zone 1 comes from the stored connectivity and zone 0 from the sky zone's link to the
		// level information.
		EXPECT_EQ(Bits(Mask({0, 1})), Bits(Level->Model->Zones(1).ActivationMask));
	}
}
