// The first map's mission as the content tool builds it: the player logged in, his
// interaction button pressed by the mission's own frame. At the charge's spot
// on room A's far wall the charge goes from his hand onto the wall; at the
// item in room B the item goes into his inventory and its goal is done.
#include "MapAIZone.h"
#include "MapLayout.h"
#include "MapMission.h"
#include "MapWriter.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/Model.h"
#include "game/Pawns/EPawn.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/PlayerWeapon.h"
#include "gameplay/Names/TesseraNames.h"
#include "gameplay/Objects/PlaceableCharge.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/MissionPattern.h"
#include "core/Base/CoreGlobals.h"
#include "ai/Controller/EAIController.h"
#include "game/Pawns/EAIPawn.h"
#include "patterns/Base/EPattern.h"
#include "MapWeapons.h"
#include "EngineTestSupport.h"
#include "FirstMapPlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mapmissiontest
{
	using namespace FirstMap;

	class FirstMapMissionTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			// The game's events are raised by name, entered at start-up as the game does.
			RegisterTesseraNames();
			UObject* Built = UObject::CreatePackage(nullptr, PackageName);
			FString Error;
			ULevel* Level = appBuildFirstMapLevel(Built, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			// Played as built: the game's script classes live in this program, not in a package file a load would find.
			Back = Level;
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
			Back->SetActorCollision(1);
			// Events reach actors only once the level plays.
			Back->GetLevelInfo()->SetBegunPlay(1);
			// Building the map made the game's script classes (its mission's are among them).
			UClass* GameClass = FindObject<UClass>(UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE), TEXT("GHGameInfo"));
			ASSERT_NE(nullptr, GameClass);
			AActor* Game = Back->SpawnActor(GameClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
			ASSERT_NE(nullptr, Game);
			FString LoginError;
			Player = firstmapplay::RaiseLogin(Game, LoginError);
			ASSERT_NE(nullptr, Player) << enginetest::Narrow(LoginError);
			Pawn = Cast<AEPawn>(Player->Pawn);
			ASSERT_NE(nullptr, Pawn);
			for (AActor* A : Back->Actors)
				if (A && A->GetClass()->GetFName() == FName(MISSION_PATTERN_CLASS)) Pattern = A;
			ASSERT_NE(nullptr, Pattern);
		}
		void TearDown() override { GIsScriptable = SavedScriptable; }

		// The pawn stands at At facing Yaw; the button goes down for one frame of the mission and up for the next.
		void UseAt(const FVector& At, INT Yaw)
		{
			ASSERT_TRUE(Back->FarMoveActor(Pawn, At, 0, 1));
			Pawn->SetRotation(FRotator(0, Yaw, 0));
			for (BYTE Button : {BYTE(0), BYTE(1), BYTE(0)})
			{
				UProperty* P = Player->GetClass()->FindProperty(TEXT("bInteraction"));
				ASSERT_NE(nullptr, P);
				reinterpret_cast<BYTE*>(Player)[P->Offset] = Button;
				appMissionPatternFrame(Pattern, 1.f / 30.f);
			}
		}

		enginetest::FEngineEnvironment Env{""};
		ULevel* Back = nullptr;
		APlayerController* Player = nullptr;
		AEPawn* Pawn = nullptr;
		AActor* Pattern = nullptr;
		UBOOL SavedScriptable = 0;
	};
}

using mapmissiontest::FirstMapMissionTest;
using firstmapplay::FindActor;

namespace
{
	AEChargeInteraction* ChargeSpot(ULevel* Level, UBOOL bRemote)
	{
		for (AActor* A : Level->Actors)
			if (AEChargeInteraction* Spot = Cast<AEChargeInteraction>(A); Spot && !Spot->IsPendingDelete() && (Spot->IsRemote() != 0) == (bRemote != 0))
				return Spot;
		return nullptr;
	}
	AEPlaceableCharge* LiveCharge(ULevel* Level)
	{
		for (AActor* A : Level->Actors)
			if (AEPlaceableCharge* C = Cast<AEPlaceableCharge>(A); C && !C->IsPendingDelete()) return C;
		return nullptr;
	}
}

TEST_F(FirstMapMissionTest, TheChargeGoesFromTheHandOntoRoomAsFarWall)
{
	AEChargeInteraction* Spot = ChargeSpot(Back, 0);
	ASSERT_NE(nullptr, Spot);
	ASSERT_NE(nullptr, Spot->ChargeClass);
	EXPECT_EQ(FString(Spot->ChargeClass->GetName()), FString(MISSION_CHARGE_CLASS));
	EXPECT_TRUE(Spot->ChargeClass->IsChildOf(AEPlaceableCharge::StaticClass()));
	EXPECT_EQ(Back->Model->PointRegion(Back->GetLevelInfo(), Spot->Location).ZoneNumber, 1) << "in room A";
	EXPECT_LT(Spot->Location.X, FirstMap::PlayerStart.X - 150.f) << "behind the start, off the demos' walk";

	UseAt(Spot->Location, Spot->Rotation.Yaw);
	AEPlaceableCharge* Charge = FindActor<AEPlaceableCharge>(Back);
	ASSERT_NE(nullptr, Charge) << "the spot's use made a charge";
	EXPECT_NEAR(Charge->Location.X, -FirstMap::StepX, 1.f) << "stuck on the wall";
	EXPECT_NEAR(Charge->Rotation.Yaw & 0xFFFF, 0, 2) << "facing back into the room";
	EXPECT_FALSE(Charge->HasFlag3(AF3_Hidden));
	EXPECT_NE(nullptr, Charge->StaticMesh) << "drawn by its class's mesh";
	EXPECT_EQ(Charge->DrawType, 8);
	EXPECT_EQ(Pawn->HandItem, nullptr) << "no longer in the hand";
	EXPECT_TRUE(Spot->IsPendingDestroy()) << "a plain charge's spot ends with the placing";
	UEMissionManager* M = appMissionManagerOf(Player);
	ASSERT_NE(nullptr, M);
	EXPECT_EQ(M->MissionResult, MR_Running);
}

TEST_F(FirstMapMissionTest, TheItemGoesIntoTheInventoryAndItsGoalIsDone)
{
	AActor* Item = nullptr;
	for (AActor* A : Back->Actors)
		if (A && A->GetClass()->GetFName() == FName(MISSION_ITEM_CLASS)) Item = A;
	ASSERT_NE(nullptr, Item);
	ASSERT_TRUE(Item->IsA(AEInventoryItem::StaticClass()));

	UseAt(FirstMap::ItemAt + FVector(-40.f, 0.f, 20.f), 0);
	UEMissionManager* M = appMissionManagerOf(Player);
	ASSERT_NE(nullptr, M);
	UEInventory* Inventory = Cast<UEInventory>(Pawn->Inventory);
	ASSERT_NE(nullptr, Inventory) << "the mission gave the player an inventory";
	EXPECT_TRUE(Inventory->IsInInventory(static_cast<AEInventoryItem*>(Item)));
	EXPECT_TRUE(Item->HasFlag3(AF3_Hidden)) << "carried, it left the room";
	const FMissionGoal* Take = M->FindGoal(MISSION_GOAL_TAKE_ITEM);
	ASSERT_NE(nullptr, Take);
	EXPECT_EQ(Take->State, MGS_Completed);
}

TEST_F(FirstMapMissionTest, TheRemoteChargeGoesOffFromAFewStepsBackOnly)
{
	AEChargeInteraction* Spot = ChargeSpot(Back, 1);
	ASSERT_NE(nullptr, Spot);
	EXPECT_EQ(Back->Model->PointRegion(Back->GetLevelInfo(), Spot->Location).ZoneNumber, 1) << "in room A";
	EXPECT_GT(Spot->Location.Y - FirstMap::PlayerStart.Y, 300.f) << "off the demos' walk";

	UseAt(Spot->Location, Spot->Rotation.Yaw);
	AEPlaceableCharge* Charge = LiveCharge(Back);
	ASSERT_NE(nullptr, Charge);
	EXPECT_NEAR(Charge->Location.Y, FirstMap::StepX, 1.f) << "stuck on the side wall";
	EXPECT_FALSE(Charge->HasFlag3(AF3_Hidden));
	EXPECT_TRUE(Spot->IsPlaced());
	EXPECT_FALSE(Spot->IsPendingDelete()) << "a remote charge's spot waits for the second use";
	EXPECT_EQ(appCurrentInteractionOf(Player), nullptr);
	EXPECT_FLOAT_EQ(Spot->CollisionRadius, FirstMap::RemoteChargeUseRadius);

	// Too close: nothing is offered, the button does nothing.
	UseAt(FVector(Spot->Location.X, FirstMap::StepX - 100.f, 0.f), 16384);
	EXPECT_EQ(LiveCharge(Back), Charge);
	EXPECT_FALSE(Spot->IsPendingDelete());

	UseAt(FVector(Spot->Location.X, FirstMap::StepX - 260.f, 0.f), 16384);
	EXPECT_EQ(LiveCharge(Back), nullptr) << "set off, the charge is gone";
	EXPECT_TRUE(Spot->IsPendingDelete());
	EXPECT_EQ(appMissionManagerOf(Player)->MissionResult, MR_Running);
}

TEST_F(FirstMapMissionTest, ThePlayerStartsWithTheMainGunOfHisPawnsLoadout)
{
	appMissionPatternFrame(Pattern, 1.f / 30.f);
	UEInventory* Inventory = Cast<UEInventory>(Pawn->Inventory);
	ASSERT_NE(nullptr, Inventory) << "the mission gave the player an inventory";
	AEInventoryItem* Gun = Inventory->GetItemByClassName(AEMainGun::StaticClass()->GetFName());
	ASSERT_NE(nullptr, Gun) << "the pawn class's loadout spawned it";
	EXPECT_EQ(Gun->HolderController, Player);
	UEMissionManager* M = appMissionManagerOf(Player);
	ASSERT_NE(nullptr, M);
	EXPECT_EQ(M->LoadoutType, LT_Stealth);
}

TEST_F(FirstMapMissionTest, RoomBsAlarmCountsAmongTheAlarmsThePlayerRaised)
{
	AEAIZone* Zone = FindActor<AEAIZone>(Back);
	ASSERT_NE(nullptr, Zone);
	ALevelInfo* Info = Back->GetLevelInfo();
	Zone->BeginPlayHook();
	Zone->Tick(1.f / 30.f, 0);
	// The mission's frame tells the zone which side of room B's gate the player stands on.
	ASSERT_TRUE(Back->FarMoveActor(Pawn, FVector(FirstMap::LedgeX - 40.f, 0.f, FirstMap::CorridorFloor + 84.f), 0, 1));
	appMissionPatternFrame(Pattern, 1.f / 30.f);
	EXPECT_FALSE(Zone->HasPlayer(Pawn)) << "still in the corridor";
	ASSERT_TRUE(Back->FarMoveActor(Pawn, FVector(FirstMap::LedgeX + 40.f, 0.f, FirstMap::RoomBFloor + 84.f), 0, 1));
	appMissionPatternFrame(Pattern, 1.f / 30.f);
	EXPECT_TRUE(Zone->HasPlayer(Pawn)) << "down in room B";
	UEMissionManager* M = appMissionManagerOf(Player);
	ASSERT_NE(nullptr, M);
	ASSERT_EQ(0, M->GetStatCount(MISSION_STAT_ALARM));

	// The zone's alarm, as its NPC's alert or a failed hack raises it: the HUD's alarm counter reads the statistic.
	Zone->Activate(0, 0, Pawn->Location, 0, Pawn);
	EXPECT_EQ(1, Info->AlarmLevel);
	EXPECT_EQ(1, M->GetStatCount(MISSION_STAT_ALARM));
	appMissionPatternFrame(Pattern, 1.f / 30.f);
	EXPECT_EQ(MR_Running, M->MissionResult) << "the built-in mission allows alarms";
}

TEST_F(FirstMapMissionTest, TheGoalsShowTheMapsOwnLinesAndTheClockLetsThePlayerLookRound)
{
	// The map's localisation file where the game keeps it, beside the program.
	std::filesystem::copy_file(std::string(GH_CONTENT_SOURCE_DIR) + "/System/Courtyard.int", Env.Dir / "Courtyard.int");
	std::filesystem::current_path(Env.Dir.Path);
	const UBOOL SavedStarted = GIsStarted;
	GIsStarted = 1;
	// The map's name as the catalogue knows it (the catalogue, not read here, strips the extension).
	Back->URL.Map = TEXT("Courtyard");
	appMissionPatternFrame(Pattern, 1.f / 30.f);
	GIsStarted = SavedStarted;
	UEMissionManager* M = appMissionManagerOf(Player);
	ASSERT_NE(nullptr, M);
	const struct { const TCHAR* Key; const char* Line; } Cases[] = {
		{MISSION_GOAL_REACH_ZONE, "Go down the corridor and drop into the second room."},
		{MISSION_GOAL_TAKE_ITEM, "Take the sealed box lying in the second room."},
	};
	for (const auto& C : Cases)
	{
		const FMissionGoal* Goal = M->FindGoal(C.Key);
		ASSERT_NE(nullptr, Goal) << enginetest::Narrow(C.Key);
		EXPECT_EQ(C.Line, enginetest::Narrow(*Goal->Text1));
	}
	EXPECT_GE(M->MissionTimer, 299.f) << "five minutes, not a sprint";
	EXPECT_EQ(FirstMap::MissionAlarmLimit, appReadMissionPattern(Pattern).AlarmLimit);
}

TEST_F(FirstMapMissionTest, TheMapsHandGunTakesTheRoundsOfThePlayersLoadout)
{
	appMissionPatternFrame(Pattern, 1.f / 30.f);
	UEMissionManager* M = appMissionManagerOf(Player);
	ASSERT_NE(nullptr, M);
	AEHandGun* Gun = FindActor<AEHandGun>(Back);
	ASSERT_NE(nullptr, Gun);
	ASSERT_EQ(nullptr, Gun->HolderController) << "lying at the start until the player is there";
	// A loadout of its own, so that the rounds can only have come from it.
	M->SetLoadoutCount(TEXT("AmmoClipHG"), 5);
	appPlayerWeaponFrame(Gun);
	ASSERT_EQ(Player, Gun->HolderController);
	EXPECT_EQ(FirstMap::HandGunClip, Gun->ClipAmmo) << "one clip loaded";
	EXPECT_EQ(FirstMap::HandGunClip * (1 + 5), Gun->Ammo) << "and the loadout's five clips carried";
}

namespace
{
	// The guard's pattern as the mission sees it: the NPC's controller is tied to it, as its first frame ties it.
	AEPattern* GuardPattern(ULevel* Level)
	{
		AEAIPawn* Npc = FindActor<AEAIPawn>(Level);
		AEPattern* Guard = FindActor<AEPattern>(Level);
		AEAIController* Mind = Npc ? Cast<AEAIController>(Npc->Controller) : nullptr;
		if (!Mind || !Guard) return nullptr;
		Mind->Pattern = Guard;
		return Guard;
	}
}

// The road to the third alarm: a sighting raises an alarm, an alert that goes
// on raises none, a sighting within the zone's calm-down only refreshes it,
// and once the guard's search has run out his next sighting raises the next
// stage, the third even though the zone, raised twice, never calms.
TEST_F(FirstMapMissionTest, TheGuardsThirdSightingAfterHisSearchesFailsTheMission)
{
	AEAIZone* Zone = FindActor<AEAIZone>(Back);
	ASSERT_NE(nullptr, Zone);
	AEPattern* Guard = GuardPattern(Back);
	ASSERT_NE(nullptr, Guard);
	ALevelInfo* Info = Back->GetLevelInfo();
	Zone->BeginPlayHook();
	ASSERT_TRUE(Back->FarMoveActor(Pawn, FVector(FirstMap::LedgeX + 40.f, 0.f, FirstMap::RoomBFloor + 84.f), 0, 1));
	UEMissionManager* M = nullptr;
	auto Frames = [&](FLOAT Seconds) {
		for (FLOAT Done = 0.f; Done < Seconds; Done += 1.f)
		{
			Info->LevelTime += 1.f;
			appMissionPatternFrame(Pattern, 1.f);
			Zone->Tick(1.f, 0);
		}
		M = appMissionManagerOf(Player);
	};
	auto Sees = [&](UBOOL bAlerted) { Guard->AlertLevel = bAlerted ? PatternAlertedLevel : PatternAlertedLevel - 1; };
	struct FStep
	{
		const char* What;
		UBOOL bAlerted;
		FLOAT Seconds;
		INT Alarms;
		BYTE Result;
	};
	const FLOAT Calm = Zone->CalmDelay;
	const FStep Steps[] = {
		{"the player in room B, unseen", 0, 2.f, 0, MR_Running},
		{"first sighting", 1, 1.f, 1, MR_Running},
		{"the alert goes on", 1, 5.f, 1, MR_Running},
		{"the search runs out", 0, 5.f, 1, MR_Running},
		{"seen again within the zone's calm-down", 1, 1.f, 1, MR_Running},
		{"the search runs out again", 0, 5.f, 1, MR_Running},
		{"the zone calls the all-clear", 0, Calm, 1, MR_Running},
		{"second sighting", 1, 1.f, 2, MR_Running},
		{"the alert goes on past the calm-down", 1, Calm + 5.f, 2, MR_Running},
		{"the search runs out", 0, 5.f, 2, MR_Running},
		{"third sighting", 1, 1.f, 3, MR_Failure},
	};
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.What);
		Sees(Step.bAlerted);
		Frames(Step.Seconds);
		ASSERT_NE(nullptr, M);
		EXPECT_EQ(Step.Alarms, M->GetStatCount(MISSION_STAT_ALARM));
		EXPECT_EQ(Step.Alarms, Info->AlarmLevel);
		EXPECT_EQ(Step.Result, M->MissionResult);
	}
	EXPECT_GT(M->MissionTimer, 0.f) << "the alarms failed it, not the clock";
}
