// The co-operative map's devices as the game loads them: each one there with
// its part records, partners and uses; begun, they build their parts; and a
// saved game in the middle of their use brings their state back.
#include "MapCoop.h"
#include "MapCoopDevices.h"
#include "MapCoopWeather.h"
#include "MapCoopConveyor.h"
#include "MapCoopFlightPath.h"
#include "MapOcclusion.h"

#include "FirstMapPlay.h"
#include "core/Base/OutputDevice.h"
#include "engine/Level/SaveGameMode.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Session/UnEngine.h"
#include "game/Zones/EZoneInfo.h"
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Objects/Computer.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "gameplay/Rules/TesseraCinInfo.h"
#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/Brush.h"
#include "gameplay/Interactions/CraneInteraction.h"
#include "gameplay/Interactions/CryoTankInteraction.h"
#include "gameplay/Interactions/DetonatorInteraction.h"
#include "gameplay/Interactions/HandCuffsInteraction.h"
#include "gameplay/Interactions/MissileInteraction.h"
#include "gameplay/Inventory/CryoBloodVial.h"
#include "gameplay/Objects/AnimatedObject.h"
#include "gameplay/Objects/Car.h"
#include "gameplay/Objects/Conveyor.h"
#include "gameplay/Objects/CraneController.h"
#include "gameplay/Objects/CraneControllerStick.h"
#include "gameplay/Objects/CruiseMissile.h"
#include "gameplay/Objects/CryoTank.h"
#include "gameplay/Objects/Detonator.h"
#include "gameplay/Objects/HandCuffs.h"
#include "gameplay/Objects/Helicopter.h"
#include "gameplay/Objects/IFVTank.h"
#include "gameplay/Objects/Lightning.h"
#include "gameplay/Objects/Mope.h"
#include "gameplay/Objects/SmallObjects.h"

#include <cmath>
#include <string>
#include <vector>

using namespace firstmapplay;

namespace
{
	// Collects the actors of class T, or of a class derived from it, in the order of the level's
	// actor list. Empty slots and actors pending deletion are left out. The tests lean on that
	// order: they compare entry 0 before a save with entry 0 after the load.
	template <class T> std::vector<T*> AllOf(ULevel* Level)
	{
		std::vector<T*> Out;
		for (AActor* A : Level->Actors)
			if (T* Found = Cast<T>(A); Found && !Found->IsPendingDelete()) Out.push_back(Found);
		return Out;
	}

	// Each test starts from a freshly built co-operative map written to a file, and reads it back
	// through Load, so what it checks has gone through the package format and not just through the
	// builders.
	class CoopMapDevicesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// A static local, so the classes are registered once in the process and later tests
			// reuse the count.
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			UObject* Built = UObject::CreatePackage(nullptr, FirstMap::CoopPackageName);
			FString Error;
			ULevel* Level = appBuildFirstMapLevel(Built, Error, FirstMap::CoopFileName);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			// The order matters: the level is turned into the co-operative one first, then the
			// devices, the weather, the belt and the flight path are placed in it, and only then
			// is it saved. A failed step is fatal, so the test body does not run on a half-built
			// map.
			ASSERT_TRUE(appMakeFirstMapCoop(Level, Error)) << enginetest::Narrow(Error);
			ASSERT_TRUE(appPlaceCoopMapDevices(Built, Level, Error)) << enginetest::Narrow(Error);
			ASSERT_TRUE(appPlaceCoopMapWeather(Built, Level, Error)) << enginetest::Narrow(Error);
			ASSERT_TRUE(appPlaceCoopMapConveyorBelt(Built, Level, Error)) << enginetest::Narrow(Error);
			ASSERT_TRUE(appPlaceCoopMapFlightPath(Built, Level, Error)) << enginetest::Narrow(Error);
			File = Env.Dir / "CoopDevices.gh3";
			ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
		}

		ULevel* Load(const std::string& From)
		{
			// The counter gives each load a package name of its own, CoopDevices1, CoopDevices2
			// and so on. A level loaded second in the same test therefore stands beside the first
			// one instead of sharing its package.
			static INT Run = 0;
			UObject* Package = UObject::CreatePackage(nullptr, enginetest::Wide("CoopDevices" + std::to_string(++Run)).c_str());
			return Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), enginetest::Wide(From).c_str(), LOAD_None));
		}

		// Saved as a game is saved, then read back as the game reads a saved game.
		ULevel* SaveAndLoad(ULevel* Level)
		{
			const std::string Saved = Env.Dir / "CoopDevices.sav";
			// Both globals are remembered here because they are shared by the whole process and
			// must go back to what they were before the next test.
			const UBOOL Form = GSaveGameSerialize, Render = GIsSaveGame;
			// The two flags stay on over the write and the read alike, since the saved form has to
			// be read in the same mode it was written in.
			GSaveGameSerialize = GIsSaveGame = 1;
			const UBOOL Written = appSavePackage(Level->GetOuter(), Level, 0, enginetest::Wide(Saved).c_str());
			// A non-fatal check on purpose: a fatal one cannot be used in a function that returns
			// a value, and leaving here would skip the restoring of the flags. After a failed
			// write the result is null, which the callers assert on.
			EXPECT_TRUE(Written) << enginetest::Narrow(appGetLastRecordedError());
			ULevel* Back = Written ? Load(Saved) : nullptr;
			GSaveGameSerialize = Form;
			GIsSaveGame = Render;
			return Back;
		}

		enginetest::FEngineEnvironment Env{""};
		std::string File;
	};

	TEST_F(CoopMapDevicesTest, EveryDeviceIsInTheMapWithItsRecordsPartnersAndUses)
	{
		ULevel* Level = Load(File);
		ASSERT_NE(nullptr, Level);
		const struct { const char* What; size_t Count; size_t Found; } Counts[] = {
			{"cruise missile", 1, AllOf<AECruiseMissile>(Level).size()},
			{"cryo tank", 1, AllOf<AECryoTank>(Level).size()},
			{"cryo tank use", 2, AllOf<AECryoTankInteraction>(Level).size()},
			{"blood vial", 1, AllOf<AECryoBloodVial>(Level).size()},
			{"detonator", 2, AllOf<AEDetonator>(Level).size()},
			{"detonator use", 2, AllOf<AEDetonatorInteraction>(Level).size()},
			{"crane desk", 1, AllOf<AECraneController>(Level).size()},
			{"crane stick", 1, AllOf<AECraneControllerStick>(Level).size()},
			{"crane use", 1, AllOf<AECraneInteraction>(Level).size()},
			{"car", 1, AllOf<AECar>(Level).size()},
			{"helicopter", 1, AllOf<AEHelicopter>(Level).size()},
			{"armoured vehicle", 1, AllOf<AEIFVTank>(Level).size()},
			{"conveyor", 1, AllOf<AEConveyor>(Level).size()},
			{"animated object", 1, AllOf<AEAnimatedObject>(Level).size()},
			{"lightning", 1, AllOf<AELightning>(Level).size()},
			{"wall mine", 1, AllOf<AEWallMine>(Level).size()},
			{"flare", 1, AllOf<AEFlare>(Level).size()},
			{"mop", 1, AllOf<AEMope>(Level).size()},
			{"chair", 1, AllOf<AEChair>(Level).size()},
			{"handcuffs", 1, AllOf<AEHandCuffs>(Level).size()},
			{"handcuffs use", 1, AllOf<AEHandCuffsInteraction>(Level).size()},
		};
		// Non-fatal, so one run reports all the kinds whose number is off and not just the first.
		for (const auto& C : Counts) EXPECT_EQ(C.Found, C.Count) << C.What;

		const auto Detonators = AllOf<AEDetonator>(Level);
		// The number is asserted before the indexing below, because the count table above lets the
		// test go on after a mismatch.
		ASSERT_EQ(Detonators.size(), 2u);
		// The partners must point at each other crosswise, 0 to 1 and 1 to 0; a pointer to itself
		// or a one-way link fails one of the two lines.
		EXPECT_EQ(Detonators[0]->Partner, Detonators[1]);
		EXPECT_EQ(Detonators[1]->Partner, Detonators[0]);
		for (AEDetonator* D : Detonators)
		{
			AEDetonatorInteraction* Use = Cast<AEDetonatorInteraction>(D->InteractionZone);
			ASSERT_NE(Use, nullptr);
			EXPECT_EQ(Use->Owner, D);
		}
		// The at(0) calls throw on an empty list, so a device that is not there ends in a failed
		// test and not in a read past the end.
		AECryoTank* Tank = AllOf<AECryoTank>(Level).at(0);
		EXPECT_EQ(Tank->BloodType, FirstMap::CoopCryoBloodType);
		EXPECT_EQ(AllOf<AECryoBloodVial>(Level).at(0)->BloodType, Tank->BloodType) << "the vial beside it opens it";
		// The formula holds one entry for each pair the tank asks for, so its length and PairCount
		// have to agree.
		ASSERT_EQ(Tank->Formula.Num(), Tank->PairCount);
		EXPECT_EQ(Tank->SideAColors.Num(), 3);
		EXPECT_EQ(Tank->SideBColors.Num(), 3);
		for (AECryoTankInteraction* Use : AllOf<AECryoTankInteraction>(Level))
		{
			EXPECT_EQ(Use->CryoTank, Tank);
			EXPECT_NE(Use->VialHolder, nullptr);
		}
		AECraneController* Desk = AllOf<AECraneController>(Level).at(0);
		EXPECT_NE(Desk->Rail, nullptr);
		EXPECT_NE(Desk->LilRail, nullptr);
		EXPECT_NE(Desk->Claw, nullptr);
		EXPECT_EQ(Desk->Stick, AllOf<AECraneControllerStick>(Level).at(0));
		EXPECT_EQ(Cast<AECraneInteraction>(Desk->InteractionZone)->CraneController, Desk);
		EXPECT_NE(AllOf<AECruiseMissile>(Level).at(0)->HatchDesc.Mesh, nullptr);
		EXPECT_EQ(AllOf<AEIFVTank>(Level).at(0)->SensorState, SENSOR_Off) << "parked, its gun looks for nobody";
	}

	// The devices lie off the players' walk from their starts along +X: none
	// stands in the corridor's band, between the starts and room B's far end.
	TEST_F(CoopMapDevicesTest, NoDeviceStandsOnThePlayersWalk)
	{
		ULevel* Level = Load(File);
		ASSERT_NE(nullptr, Level);
		std::vector<AActor*> Devices;
		for (AActor* A : AllOf<AECruiseMissile>(Level)) Devices.push_back(A);
		for (AActor* A : AllOf<AECryoTank>(Level)) Devices.push_back(A);
		for (AActor* A : AllOf<AEDetonator>(Level)) Devices.push_back(A);
		for (AActor* A : AllOf<AECraneController>(Level)) Devices.push_back(A);
		for (AActor* A : AllOf<AECar>(Level)) Devices.push_back(A);
		for (AActor* A : AllOf<AEIFVTank>(Level)) Devices.push_back(A);
		for (AActor* A : AllOf<AEConveyor>(Level)) Devices.push_back(A);
		// Of the interaction objects, only those owned by a gameplay object and lying more than
		// 300 units below the player's start in Y are taken; the uses of things elsewhere in the
		// map are not held to this rule.
		for (AActor* A : AllOf<AEInteractObject>(Level))
			if (A->Owner && Cast<AEGameplayObject>(A->Owner) && A->Location.Y < FirstMap::PlayerStart.Y - 300.f) Devices.push_back(A);
		// Guards against an empty check. The device classes listed above give eight actors (one
		// missile, one tank, two detonators, one desk, one car, one armoured vehicle, one
		// conveyor), so nine means that at least one use came through the filter as well.
		ASSERT_GE(Devices.size(), 9u);
		// The band runs in Y from 200 units below the player's start to 150 above his partner's,
		// which leaves room on both sides of the two walkers.
		const FLOAT BandLow = FirstMap::PlayerStart.Y - 200.f, BandHigh = FirstMap::PartnerStart.Y + 150.f;
		for (AActor* A : Devices)
		{
			const FLOAT Reach = A->CollisionRadius;
			// The collision radius widens the device in Y: one of radius 50 is already in the band
			// when its centre is 49 units below BandLow, and not at 51. In X the centre alone is
			// compared with the limit.
			const bool InBand = A->Location.Y + Reach > BandLow && A->Location.Y - Reach < BandHigh && A->Location.X < 1850.f;
			EXPECT_FALSE(InBand) << enginetest::Narrow(A->GetName()) << " at " << A->Location.X << ", " << A->Location.Y;
		}
	}

	TEST_F(CoopMapDevicesTest, BegunAndSavedInTheMiddleOfTheirUseTheDevicesComeBackAsTheyWere)
	{
		ULevel* Level = Load(File);
		ASSERT_NE(nullptr, Level);
		// Scripting is switched on just for the PostBeginPlay calls and put back right after them,
		// since the flag is global.
		const UBOOL SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		for (AActor* A : Level->Actors)
			if (A && (Cast<AECruiseMissile>(A) || Cast<AECraneController>(A) || Cast<AECar>(A) || Cast<AEHelicopter>(A) || Cast<AEIFVTank>(A)))
				A->PostBeginPlay();
		GIsScriptable = SavedScriptable;
		AECruiseMissile* Missile = AllOf<AECruiseMissile>(Level).at(0);
		ASSERT_NE(Missile->Hatch, nullptr) << "begun, the missile builds its hatch";
		ASSERT_NE(Missile->Interaction2, nullptr) << "and its second side";
		AECraneController* Desk = AllOf<AECraneController>(Level).at(0);
		ASSERT_NE(Desk->Cable, nullptr);
		AECar* Car = AllOf<AECar>(Level).at(0);
		ASSERT_NE(Car->CarPartActors[9], nullptr);
		EXPECT_EQ(Car->CarPartActors[9]->Base, Car->CarPartActors[4]) << "the pane hangs from its door";
		AEHelicopter* Heli = AllOf<AEHelicopter>(Level).at(0);
		ASSERT_NE(Heli->Parts[0], nullptr);
		AEIFVTank* Armoured = AllOf<AEIFVTank>(Level).at(0);
		ASSERT_NE(Armoured->Cannon, nullptr);

		// Halfway through: the detonators dark with their countdown running, the
		// tank one pair in with an attempt lost, the belt having spawned.
		const auto Detonators = AllOf<AEDetonator>(Level);
		ASSERT_EQ(Detonators.size(), 2u);
		// The state is written straight into the fields and nothing is ticked before the save, so
		// the loaded values must equal these exactly and no timer has moved on.
		Detonators[0]->Phase = DETPHASE_Dark;
		Detonators[0]->LitButton = 2;
		Detonators[0]->PhaseTimer = 0.25f;
		Detonators[0]->DetonatorFlags = DETF_Ready | DETF_CountdownRunning;
		Detonators[1]->LockedButton = 3;
		AECryoTank* Tank = AllOf<AECryoTank>(Level).at(0);
		// One entered pair makes the array non-empty, so the save has to carry both its length and
		// the two colours of its element.
		Tank->EnteredPairs.AddItem(FCryoColorPair{CRYO_Red, CRYO_Aqua});
		Tank->Attempts = 2;
		Tank->TankFlags = CTF_VialInserted;
		Tank->PartnerTimer = 1.5f;
		AEConveyor* Belt = AllOf<AEConveyor>(Level).at(0);
		Belt->SpawnCount = 3;
		Missile->Countdown = 4.5f;

		// Level stays loaded beside Back, so from here on a pointer found in Back must lead to an
		// actor of Back and not to the one it was saved from.
		ULevel* Back = SaveAndLoad(Level);
		ASSERT_NE(nullptr, Back);
		const auto BackDetonators = AllOf<AEDetonator>(Back);
		ASSERT_EQ(BackDetonators.size(), 2u);
		EXPECT_EQ(BackDetonators[0]->Phase, DETPHASE_Dark);
		EXPECT_EQ(BackDetonators[0]->LitButton, 2);
		EXPECT_FLOAT_EQ(BackDetonators[0]->PhaseTimer, 0.25f);
		EXPECT_EQ(BackDetonators[0]->DetonatorFlags, static_cast<DWORD>(DETF_Ready | DETF_CountdownRunning));
		EXPECT_EQ(BackDetonators[1]->LockedButton, 3);
		// Compared with the loaded partner: a link still leading to the detonator in the old level
		// would fail here.
		EXPECT_EQ(BackDetonators[0]->Partner, BackDetonators[1]);
		AECryoTank* BackTank = AllOf<AECryoTank>(Back).at(0);
		ASSERT_EQ(BackTank->EnteredPairs.Num(), 1);
		EXPECT_EQ(BackTank->EnteredPairs(0), (FCryoColorPair{CRYO_Red, CRYO_Aqua}));
		EXPECT_EQ(BackTank->Attempts, 2);
		EXPECT_EQ(BackTank->TankFlags, static_cast<DWORD>(CTF_VialInserted));
		EXPECT_FLOAT_EQ(BackTank->PartnerTimer, 1.5f);
		EXPECT_EQ(AllOf<AEConveyor>(Back).at(0)->SpawnCount, 3);
		AECruiseMissile* BackMissile = AllOf<AECruiseMissile>(Back).at(0);
		EXPECT_FLOAT_EQ(BackMissile->Countdown, 4.5f);
		EXPECT_NE(BackMissile->Hatch, nullptr) << "its parts come back with it";
		// Interaction2 was already built before the save, so a third one here would mean that the
		// load had made a side over again.
		EXPECT_EQ(AllOf<AEMissileInteraction>(Back).size(), 2u) << "its two sides, once";
		EXPECT_NE(AllOf<AECraneController>(Back).at(0)->Cable, nullptr);
		AECar* BackCar = AllOf<AECar>(Back).at(0);
		ASSERT_NE(BackCar->CarPartActors[9], nullptr);
		EXPECT_EQ(BackCar->CarPartActors[9]->Base, BackCar->CarPartActors[4]);
		EXPECT_NE(AllOf<AEHelicopter>(Back).at(0)->Parts[0], nullptr);
		EXPECT_NE(AllOf<AEIFVTank>(Back).at(0)->Cannon, nullptr);
	}

	// The zone actor placed for room B (a saved game does not carry the level's model that names it).
	AEZoneInfo* RoomBZoneOf(ULevel* Level)
	{
		// The location is compared exactly, which works because the zone is placed at this very
		// constant and does not move. Null when no zone lies there.
		for (AEZoneInfo* Zone : AllOf<AEZoneInfo>(Level))
			if (Zone->Location == FirstMap::RoomBZoneAt) return Zone;
		return nullptr;
	}

	std::vector<INT> SwitchValuesOf(const AEZoneInfo* Zone)
	{
		// Put in a vector so that the four values are compared, and printed on a failure, as one.
		return {Zone->SwitchValues[0], Zone->SwitchValues[1], Zone->SwitchValues[2], Zone->SwitchValues[3]};
	}

	// The tick the game gives the level's actors in play.
	constexpr INT PlayTick = 2;

	FStateRequest RequestOf(INT Key, const INT* Values = nullptr)
	{
		FStateRequest R;
		R.Key = Key;
		// Without Values the loop does not run and the request keeps the values it was constructed
		// with; otherwise four integers are read, so the array must hold at least that many.
		for (INT i = 0; Values && i < 4; ++i) R.Values[i] = Values[i];
		return R;
	}

	// Room B's zone keeps its states through the map and a saved game: a storm
	// asked for switches the room's values once its delay has passed, and one
	// saved while pending still switches after the load.
	TEST_F(CoopMapDevicesTest, RoomBsZoneTakesItsStormAfterTheDelayAlsoWhenSavedWhilePending)
	{
		ULevel* Level = Load(File);
		ASSERT_NE(nullptr, Level);
		AEZoneInfo* Room = RoomBZoneOf(Level);
		ASSERT_NE(Room, nullptr);
		ASSERT_EQ(Room->ZoneStates.Num(), 2);
		EXPECT_EQ(Room->ZoneStates(0).Key, FirstMap::StormKey);
		EXPECT_EQ(Room->ZoneStates(0).EventName, FName(FirstMap::StormPattern));
		EXPECT_EQ(Room->ZoneStates(0).EventLabel, FName(FirstMap::StormLabel));
		EXPECT_FLOAT_EQ(Room->ZoneStates(0).Delay, FirstMap::StormDelay);
		EXPECT_EQ(Room->ZoneStates(1).Key, FirstMap::CalmKey);
		const std::vector<INT> Calm(std::begin(FirstMap::CalmValues), std::end(FirstMap::CalmValues));
		EXPECT_EQ(SwitchValuesOf(Room), Calm);
		EXPECT_EQ(Room->SwitchTime, MAXINT) << "nothing pending in a fresh map";

		// The clock is moved by a difference, so it stands at 50.5 whatever earlier tests left on
		// it. The switch times below depend on this.
		appAdvanceFrameSeconds(50.5 - appFrameSeconds());
		const FStateRequest Storm = RequestOf(FirstMap::StormKey, FirstMap::StormValues);
		Room->RequestState(&Storm);
		// The state's index is taken at once, here 0 for the storm, while the switch values wait
		// for SwitchTime. The two must not be confused: a current state does not mean that its
		// values are in force.
		EXPECT_EQ(Room->CurrentState, 0);
		// SwitchTime is a whole second on the frame clock. Asked for at 50.5 the switch is due at
		// 52, so the steps below look at 51.5, just before it, and at 52.25, just after.
		EXPECT_EQ(Room->SwitchTime, 52);
		ULevel* Back = SaveAndLoad(Level);
		ASSERT_NE(nullptr, Back);
		AEZoneInfo* BackRoom = RoomBZoneOf(Back);
		ASSERT_NE(BackRoom, nullptr);
		ASSERT_EQ(BackRoom->ZoneStates.Num(), 2) << "the states come back with the saved game";
		EXPECT_EQ(BackRoom->CurrentState, 0);
		EXPECT_EQ(BackRoom->SwitchTime, 52) << "still pending";
		// The storm's 2 and 3 come in; where the request keeps a value, the room keeps its own.
		const struct { DOUBLE Clock; std::vector<INT> Expected; } Steps[] = {
			{51.5, Calm},
			{52.25, {2, 1, 3, 1}},
		};
		for (const auto& S : Steps)
		{
			appAdvanceFrameSeconds(S.Clock - appFrameSeconds());
			// The waiting switch is carried out in this update. At 51.5 the room still has its
			// calm values; at 52.25 the first and third become 2 and 3 while the second and fourth
			// stay 1.
			BackRoom->UpdateWetness(0.1f);
			EXPECT_EQ(SwitchValuesOf(BackRoom), S.Expected) << S.Clock;
		}
		// MAXINT marks that nothing is pending, so the switch is not made a second time by later
		// updates.
		EXPECT_EQ(BackRoom->SwitchTime, MAXINT);
		const FStateRequest Unknown = RequestOf(99);
		BackRoom->RequestState(&Unknown);
		EXPECT_EQ(BackRoom->CurrentState, 0) << "a key of no state changes nothing";
	}

	// The lightning flashes the two lights it was given once the storm is asked
	// for, and puts them out again after the flash; on the co-operative level
	// its lights stay dark whatever it does.
	TEST_F(CoopMapDevicesTest, TheStormMakesTheLightningFlashItsLightsExceptOnTheCoopLevel)
	{
		// Each round loads the map anew, because the first one leaves the lightning with a storm
		// running and its timers advanced.
		for (const bool bCoop : {true, false})
		{
			ULevel* Level = Load(File);
			ASSERT_NE(nullptr, Level);
			AELightning* Bolt = AllOf<AELightning>(Level).at(0);
			ASSERT_EQ(Bolt->Lights.Num(), 2);
			ASSERT_EQ(Bolt->LightStates.Num(), 2);
			ASSERT_EQ(Bolt->States.Num(), 1);
			EXPECT_EQ(Bolt->CurrentState, INDEX_NONE) << "still until the storm is asked for";
			ALevelInfo* Info = Level->GetLevelInfo();
			ASSERT_NE(Info, nullptr);
			ASSERT_TRUE(Info->IsCoopMap());
			// As the game adopts a loaded level's actors.
			Bolt->LevelInfo = Info;
			// The file holds the co-operative map in both rounds; clearing this one flag is all
			// that makes the second level a solo one, so a difference in the result comes from the
			// flag.
			if (!bCoop) Info->MapFlags &= ~LIMAP_CoopMap;
			Bolt->PostBeginPlay();
			// Without a storm a tick keeps the lights dark.
			Bolt->Tick(0.05f, PlayTick);
			for (AELight* L : Bolt->Lights) EXPECT_EQ(L->GetLightState(), GLS_Off);
			const FStateRequest Storm = RequestOf(FirstMap::StormKey);
			// The request carries the key alone. It matches the lightning's single state, which
			// therefore becomes current with index 0.
			Bolt->RequestState(&Storm);
			EXPECT_EQ(Bolt->CurrentState, 0);
			INT LitSteps = 0;
			// Past the first strike and its longest flash, before the shortest interval brings the next.
			for (INT Step = 0; Step < 200; ++Step)
			{
				// 200 steps of 0.01 s cover two seconds. A step counts as lit only when both
				// lights are on together.
				Bolt->Tick(0.01f, PlayTick);
				if (Bolt->Lights(0)->GetLightState() == GLS_On && Bolt->Lights(1)->GetLightState() == GLS_On) ++LitSteps;
			}
			if (bCoop) EXPECT_EQ(LitSteps, 0) << "the co-operative level keeps them dark";
			else
			{
				// At 0.01 s a step, a flash of 0.1 s is 10 steps and one of 0.3 s is 30; one step
				// is allowed either way for where the flash begins and ends between ticks.
				EXPECT_GE(LitSteps, 9) << "lit for the flash, at least 0.1 s";
				EXPECT_LE(LitSteps, 31) << "and at most 0.3 s";
			}
			for (AELight* L : Bolt->Lights) EXPECT_EQ(L->GetLightState(), GLS_Off) << "dark again after the flash";
		}
	}

	// The conveyor carries the load lying on its belt round the belt's loop,
	// out along the near row and back along the far one, never off the belt.
	TEST_F(CoopMapDevicesTest, TheConveyorCarriesItsLoadRoundTheBeltWhileItRuns)
	{
		ULevel* Level = Load(File);
		ASSERT_NE(nullptr, Level);
		AEConveyor* Conveyor = AllOf<AEConveyor>(Level).at(0);
		AVolume* Belt = Cast<AVolume>(Conveyor->BeltVolume);
		ASSERT_NE(Belt, nullptr);
		ASSERT_NE(Belt->NavMesh, nullptr);
		// Each cell of the belt's grid is split into two triangles.
		EXPECT_EQ(Belt->NavMesh->Triangles.Num(), 2 * FirstMap::BeltCellsX * FirstMap::BeltCellsY);
		UBOOL bLoop = 0;
		for (INT t = 0; t < Belt->NavMesh->Triangles.Num(); ++t)
		{
			// The return value and bLoop are checked apart: a triangle can be accepted without
			// lying on the loop, and the load could not go round over such a one.
			EXPECT_TRUE(AEConveyor::IsLoopOrLong(Belt->NavMesh->Triangles, t, bLoop)) << t;
			EXPECT_TRUE(bLoop) << "triangle " << t << " lies on the loop";
		}
		AActor* Carried = nullptr;
		for (AActor* A : AllOf<AEGameplayObject>(Level))
			if (A->Location == FirstMap::BeltLoadAt) Carried = A;
		ASSERT_NE(Carried, nullptr);
		// Being in the volume's touching list is what makes the load part of the belt's traffic,
		// and it has to be there straight from the load, before anything has moved.
		ASSERT_NE(Belt->Touching.FindItemIndex(Carried), INDEX_NONE) << "the load lies in the belt's volume";
		Level->SetActorCollision(1);

		// A copy, since the actor's own location changes with the ticks that follow.
		const FVector Start = Carried->Location;
		const FLOAT Dt = 1.f / 30.f;
		for (INT Step = 0; Step < 30; ++Step) Conveyor->Tick(Dt, PlayTick);
		const FVector AfterASecond = Carried->Location - Start;
		// 30 ticks of 1/30 s make one second, so the distance covered can be compared with the
		// speed directly. The 15 percent leaves room for a path that is not quite straight.
		EXPECT_NEAR(AfterASecond.Size(), Conveyor->BeltSpeed, 0.15f * Conveyor->BeltSpeed) << "a second at the belt's speed";
		EXPECT_GT(AfterASecond.X, 0.8f * Conveyor->BeltSpeed) << "out along the near row";
		EXPECT_NEAR(Carried->Location.Z, Start.Z, 0.5f);

		// Once round: the far row reached and travelled back towards the start.
		bool bOnFarRow = false, bBackAlongIt = false;
		FLOAT LastX = Carried->Location.X;
		// Half the belt's extent on each axis, cell size times number of cells, measured from its
		// centre at ConveyorAt.
		const FLOAT HalfX = 0.5f * FirstMap::BeltCellX * FirstMap::BeltCellsX, HalfY = 0.5f * FirstMap::BeltCellY * FirstMap::BeltCellsY;
		for (INT Step = 0; Step < 400; ++Step)
		{
			Conveyor->Tick(Dt, PlayTick);
			const FVector& At = Carried->Location;
			EXPECT_LE(std::abs(At.X - FirstMap::ConveyorAt.X), HalfX) << "on the belt at step " << Step;
			EXPECT_LE(std::abs(At.Y - FirstMap::ConveyorAt.Y), HalfY) << "on the belt at step " << Step;
			if (At.Y > FirstMap::ConveyorAt.Y) bOnFarRow = true;
			// Counts as coming back only after the far row was reached, with more than half a unit
			// travelled towards -X in this step and the load already on the -X half. Both flags
			// stay set once raised, so the load may go on round the loop.
			if (bOnFarRow && At.X < LastX - 0.5f && At.X < FirstMap::ConveyorAt.X) bBackAlongIt = true;
			LastX = At.X;
		}
		EXPECT_TRUE(bOnFarRow);
		EXPECT_TRUE(bBackAlongIt);
		EXPECT_NE(Belt->Touching.FindItemIndex(Carried), INDEX_NONE) << "still held by the belt after going round";
	}

	// The helicopter flies the map's path, found by its name: from its first
	// control point to its last, hovering at the middle keyframe for the
	// keyframe's wait and facing along its way; ended, the next update starts it again.
	TEST_F(CoopMapDevicesTest, TheHelicopterFliesTheMapsPathHoveringHalfWay)
	{
		using namespace FirstMap;
		ULevel* Level = Load(File);
		ASSERT_NE(nullptr, Level);
		// Loaded by name from the map file into the level's own package.
		UTesseraCinInfo* Path = Cast<UTesseraCinInfo>(
			appLoadObjectByPath(UTesseraCinInfo::StaticClass(), Level->GetOuter(), FlightPathName, enginetest::Wide(File).c_str(), LOAD_None));
		ASSERT_NE(Path, nullptr);
		ASSERT_EQ(Path->CinKeys.Num(), 3);
		ASSERT_EQ(Path->CinPointsA.Num(), FlightControlPoints);
		ASSERT_EQ(Path->CinPointsB.Num(), FlightSamples);
		AEHelicopter* Heli = AllOf<AEHelicopter>(Level).at(0);
		Heli->LevelInfo = Level->GetLevelInfo();

		const FLOAT Dt = 1.f / 30.f;
		std::vector<FVector> Track;
		std::vector<FRotator> Facing;
		INT EndedAt = -1;
		// At most 3000 steps, 100 seconds of flight, so a path that never ends fails the check
		// below instead of hanging the test.
		for (INT Step = 0; Step < 3000 && EndedAt < 0; ++Step)
		{
			// A non-zero result marks the end of the path; that step is not recorded, so Track
			// holds flying and hovering positions alone.
			if (Path->UpdateCinematic(Heli, Dt)) EndedAt = Step;
			else Track.push_back(Heli->Location), Facing.push_back(Heli->Rotation);
		}
		// Zero is refused too: a path that ended on its first step would leave Track empty, and
		// front and back need at least one entry.
		ASSERT_GT(EndedAt, 0) << "the path ends";
		const FLOAT StepLength = FlightSpeed * Dt;
		// The first entry is taken after one update, so the helicopter may already be one step
		// away from the control point.
		EXPECT_LT((Track.front() - FlightPoints[0]).Size(), StepLength + 0.5f) << "it sets off from the first control point";
		EXPECT_LT((Track.back() - FlightPoints[FlightControlPoints - 1]).Size(), 2.f * StepLength) << "and arrives at the last";
		// The longest stay in one place is the hover, at the middle keyframe's sample.
		size_t Longest = 0, Run = 0, HoverAt = 0;
		for (size_t i = 1; i < Track.size(); ++i)
		{
			// Run counts the steps in a row without movement and falls back to 0 on a move. If the
			// helicopter stands still at i = 5, 6 and 7, Longest becomes 3 and HoverAt 7, the last
			// step of that stay.
			Run = (Track[i] - Track[i - 1]).Size() < 0.01f ? Run + 1 : 0;
			if (Run > Longest) Longest = Run, HoverAt = i;
		}
		// The wait in seconds divided by the step gives the expected number of still steps, with
		// two to spare for slowing down and setting off.
		EXPECT_NEAR(static_cast<FLOAT>(Longest), FlightHover / Dt, 2.f);
		EXPECT_LT((Track[HoverAt] - Path->CinPointsB(FlightSamples / 2)).Size(), 2.f * StepLength);
		// Flying, it faces the way it goes, turned part way toward the next stretch of the path.
		INT Checked = 0;
		for (size_t i = 1; i < Track.size(); ++i)
		{
			const FVector Way = Track[i] - Track[i - 1];
			// Steps shorter than half the usual length are skipped: while it hovers or slows, the
			// difference of two positions gives no dependable direction.
			if (Way.Size() < 0.5f * StepLength) continue;
			// A dot product above 0 means less than 90 degrees between the facing and the way
			// flown, which leaves room for the turn toward the next stretch.
			EXPECT_GT(Facing[i].Vector() | Way.SafeNormal(), 0.f) << "step " << i;
			++Checked;
		}
		// Keeps the loop above from passing with hardly a step compared.
		EXPECT_GT(Checked, 20);
		EXPECT_EQ(Path->UpdateCinematic(Heli, Dt), 0) << "the next update starts it again";
		EXPECT_LT((Heli->Location - FlightPoints[0]).Size(), StepLength + 0.5f);
	}

	// The lamp's and the computer's mesh data are made when their meshes are
	// set and go with them: into the map, and into a saved game with the
	// colours and the flag word they had.
	TEST_F(CoopMapDevicesTest, TheLampAndTheComputerKeepTheirMeshDataThroughTheMapAndASavedGame)
	{
		ULevel* Level = Load(File);
		ASSERT_NE(nullptr, Level);
		const auto Lamps = AllOf<AEGameplayObjectLight>(Level);
		const auto Computers = AllOf<AEComputerSystem>(Level);
		ASSERT_FALSE(Lamps.empty());
		ASSERT_EQ(Computers.size(), 1u);
		// Pairs an actor with a function that reads its mesh data, because the lamp and the
		// computer keep it in fields of different names. The lambdas capture nothing, so they fit
		// a plain function pointer and can be reused on the actors of another level.
		struct FHolder
		{
			AActor* Actor;
			UStaticMeshInstance* (*Instance)(AActor*);
		};
		std::vector<FHolder> Holders;
		for (AEGameplayObjectLight* Lamp : Lamps)
			if (Lamp->StaticMesh) Holders.push_back({Lamp, [](AActor* A) { return static_cast<AEGameplayObjectLight*>(A)->LightMeshInstance; }});
		Holders.push_back({Computers[0], [](AActor* A) { return static_cast<AEComputerSystem*>(A)->ComputerMeshInstance; }});
		// The computer is one holder, so two mean that at least one lamp has a mesh and that the
		// first entry is a lamp; the code after the load relies on both.
		ASSERT_GE(Holders.size(), 2u);
		INT Mark = 0;
		for (const FHolder& H : Holders)
		{
			UStaticMeshInstance* Instance = H.Instance(H.Actor);
			ASSERT_NE(Instance, nullptr) << enginetest::Narrow(H.Actor->GetName()) << " has its mesh data in the map";
			EXPECT_EQ(H.Actor->GetMeshInstanceFlags(), 0) << "a map keeps no flag word";
			// Numbers the holders from 1 so that each gets its own data: the first has flag word
			// 0x101 and red 10, the second 0x102 and red 20. Data that came back on the wrong
			// actor would show.
			++Mark;
			H.Actor->SetMeshInstanceFlags(0x100 + Mark);
			for (INT i = 0; i < 3; ++i) Instance->ColorStream.Colors.AddItem(FColor(static_cast<BYTE>(10 * Mark), static_cast<BYTE>(i), 7, 255));
		}
		ULevel* Back = SaveAndLoad(Level);
		ASSERT_NE(nullptr, Back);
		std::vector<FHolder> BackHolders;
		// The same filter and order as before the save, so the numbering below meets the same
		// actors again. The reading functions come from the old list: the first is a lamp's, the
		// last the computer's.
		for (AEGameplayObjectLight* Lamp : AllOf<AEGameplayObjectLight>(Back))
			if (Lamp->StaticMesh) BackHolders.push_back({Lamp, Holders[0].Instance});
		BackHolders.push_back({AllOf<AEComputerSystem>(Back).at(0), Holders.back().Instance});
		ASSERT_EQ(BackHolders.size(), Holders.size());
		Mark = 0;
		for (const FHolder& H : BackHolders)
		{
			++Mark;
			UStaticMeshInstance* Instance = H.Instance(H.Actor);
			ASSERT_NE(Instance, nullptr) << enginetest::Narrow(H.Actor->GetName());
			EXPECT_EQ(H.Actor->GetMeshInstanceFlags(), 0x100 + Mark) << "the saved game keeps the flag word";
			ASSERT_EQ(Instance->ColorStream.Colors.Num(), 3);
			// The third colour was added with i = 2, hence green 2; red tells the holder.
			EXPECT_EQ(Instance->ColorStream.Colors(2), FColor(static_cast<BYTE>(10 * Mark), 2, 7, 255));
		}
		// A new mesh drops the colours the old one had.
		AActor* Lamp = BackHolders[0].Actor;
		// Handing over the very mesh it already has is enough: setting a mesh starts its data
		// afresh even when nothing else changes.
		static_cast<AEGameplayObjectLight*>(Lamp)->SetStaticMesh(Lamp->StaticMesh);
		EXPECT_EQ(BackHolders[0].Instance(Lamp)->ColorStream.Colors.Num(), 0);
	}

	// The solo map stays as it is: the devices belong to the co-operative map alone.
	TEST(FirstMapDevices, TheSoloMapHasNoneOfTheCoopDevices)
	{
		// This test has no fixture, so it registers the classes and sets up the environment itself
		// before it builds a level.
		static const INT Classes = appRegisterStaticClasses();
		ASSERT_GT(Classes, 0);
		enginetest::FEngineEnvironment Env{""};
		FString Error;
		// Built with the plain level builder alone, without the co-operative steps, and looked at
		// directly without being saved and loaded.
		ULevel* Level = appBuildFirstMapLevel(UObject::CreatePackage(nullptr, FirstMap::PackageName), Error);
		ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		EXPECT_TRUE(AllOf<AEDetonator>(Level).empty());
		EXPECT_TRUE(AllOf<AECryoTank>(Level).empty());
		EXPECT_TRUE(AllOf<AECraneController>(Level).empty());
	}
}
