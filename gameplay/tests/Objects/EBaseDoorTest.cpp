// The door's poses and side test, and a door in a level whose navigation
// mesh a door switch edits: the door is told to go back to its state, and
// the mesh's way through the doorway closes and opens with the switches;
// the motion, its sounds and priority entries, locks and openers.
#include "GameplayTestSupport.h"
#include "RecordingLevelPhysics.h"
#include "WatchingGuard.h"
#include "../../../ai/tests/NavMesh/NavMeshGrid.h"

#include "ai/NavMesh/NavMeshActor.h"
#include "core/Object/UnProperty.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Objects/EBaseDoor.h"

#include <algorithm>
#include <utility>
#include <vector>

using gameplaytest::GameplayRoomTest;

namespace
{
	void ExpectNear(const FVector& A, const FVector& B, const char* What)
	{
		EXPECT_NEAR(A.X, B.X, 0.01f) << What;
		EXPECT_NEAR(A.Y, B.Y, 0.01f) << What;
		EXPECT_NEAR(A.Z, B.Z, 0.01f) << What;
	}
}

// Named, so that the tests deriving from the fixtures share their linkage.
namespace doortest
{
	// A door sliding 100 units along its own X axis in one second.
	class DoorTest : public GameplayRoomTest
	{
	protected:
		AEBaseDoor* Door = nullptr;
		void SetUp() override
		{
			GameplayRoomTest::SetUp();
			Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
			Door->OpenOffset = FVector(100.f, 0.f, 0.f);
			Door->MoveTime = 1.f;
			Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
			Door->PostBeginPlay();
		}
		USound* NewSound() { return static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage)); }
		void Run(INT Ticks, FLOAT Dt)
		{
			for (INT i = 0; i < Ticks; ++i) Door->PerformPhysics(Dt);
		}
	};

	// The 3 x 1 corridor owned by a mesh actor, and the level's two switches
	// that shut and open its middle square, the doorway.
	class DoorwayTest : public GameplayRoomTest
	{
	protected:
		ANavMeshActor* Owner = nullptr;
		UENavMesh* Mesh = nullptr;
		FNavDoorSwitch Shut, Open;
		void SetUp() override
		{
			GameplayRoomTest::SetUp();
			Owner = static_cast<ANavMeshActor*>(Place(ANavMeshActor::StaticClass(), FVector(0.f, 0.f, 0.f)));
			Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
			navtest::FillGrid(*Mesh, 3, 1);
			Mesh->AltTriangles = Mesh->Triangles;
			Owner->TakeNavMesh(Mesh);
			Shut.Key = FName(TEXT("DoorwayShut"));
			Shut.NavMeshActor = Owner;
			for (INT t : {2, 3}) Shut.DisableTriangles.AddItem(t);
			Open = Shut;
			Open.Key = FName(TEXT("DoorwayOpen"));
			Open.DisableTriangles.Empty();
			for (INT t : {2, 3}) Open.EnableTriangles.AddItem(t);
		}
		void TearDown() override
		{
			Owner->TakeNavMesh(nullptr);
			delete Mesh;
			GameplayRoomTest::TearDown();
		}
		void AddSwitches()
		{
			Info->DoorSwitches.AddItem(Shut);
			Info->DoorSwitches.AddItem(Open);
		}
		UBOOL WayThrough()
		{
			TArray<INT> Corridor;
			Mesh->FindCoverPath(NAME_None, 0, 5, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
			return Corridor.Num() > 0;
		}
	};
}

using doortest::DoorTest;
using doortest::DoorwayTest;

TEST_F(GameplayRoomTest, ADoorJumpsBetweenItsClosedAndOpenPosesAndKnowsItsSides)
{
	AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
	EXPECT_TRUE(Door->HasFlag1(0x40000)) << "doors carry the door bit";
	Door->Rotation = FRotator(0, 16384, 0); // facing +Y
	Door->OpenOffset = FVector(40.f, 0.f, 0.f);
	Door->OpenRotation = FRotator(0, 8192, 0);
	Door->PostBeginPlay();
	EXPECT_EQ(Door->ClosedLocation, FVector(50.f, 0.f, 0.f));

	Door->SetDoorState(DS_Open, 1);
	ExpectNear(Door->Location, FVector(50.f, 40.f, 0.f), "the offset turns with the door");
	EXPECT_EQ(Door->Rotation.Yaw, 16384 + 8192);
	EXPECT_EQ(Door->DoorState, DS_Open);
	Door->SetDoorState(DS_Opening, 1);
	EXPECT_EQ(Door->Rotation.Yaw, 16384 + 8192) << "a moving state jumps nowhere";
	Door->ResetState();
	ExpectNear(Door->Location, FVector(50.f, 0.f, 0.f), "reset");
	EXPECT_EQ(Door->Rotation.Yaw, 16384);
	EXPECT_EQ(Door->DoorState, DS_Closed);

	struct FCase { FVector Point; BYTE Side; } const Cases[] = {
		{FVector(0.f, 10.f, 0.f), 2}, {FVector(100.f, 10.f, 0.f), 1}, {FVector(60.f, 99.f, 0.f), 1}, {FVector(40.f, -99.f, 0.f), 2}, {FVector(50.f, 0.f, 0.f), 1},
	};
	for (const FCase& C : Cases) EXPECT_EQ(Door->GetSide(C.Point, 1), C.Side) << C.Point.X << ", " << C.Point.Y;
}

TEST_F(DoorwayTest, ADoorSwitchClosesTheWayAndTellsTheOpenedDoorToGoBack)
{
	AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(150.f, 50.f, 0.f)));
	Door->OpenRotation = FRotator(0, 16384, 0);
	Door->PostBeginPlay();
	// The door stands in the doorway, in the switches' moves.
	FNavSwitchMove Move;
	Move.Actor = Door;
	Move.LocationB = FVector(500.f, 500.f, 0.f);
	Shut.Moves.AddItem(Move);
	Open.Moves.AddItem(Move);
	AddSwitches();

	Door->SetDoorState(DS_Open, 1);
	Info->ApplyDoorSwitch(FName(TEXT("DoorwayOpen")), 0);
	EXPECT_TRUE(WayThrough());
	EXPECT_EQ(Door->DoorState, DS_Closed) << "the switch tells the door to go back to its state";
	EXPECT_EQ(Door->ClosedLocation, Door->Location) << "a door is never moved to a switch's pose";

	Info->ApplyDoorSwitch(FName(TEXT("DoorwayShut")), 1);
	EXPECT_FALSE(WayThrough()) << "the shut doorway leaves no way across";
	Info->ApplyDoorSwitch(FName(TEXT("DoorwayOpen")), 0);
	EXPECT_TRUE(WayThrough());
}

TEST_F(DoorTest, TheMotionEasesOrRunsStraightAndEndsInTheOpenStateTheScriptWouldReport)
{
	struct FCase { BYTE bLinear; FLOAT MoveTime; INT Ticks; FLOAT Dt; FLOAT X; BYTE State; } const Cases[] = {
		{1, 1.f, 1, 0.25f, 75.f, DS_Opening},          // a quarter of the way
		{0, 1.f, 1, 0.25f, 65.625f, DS_Opening},       // eased: 3g^2 - 2g^3 of a quarter
		{0, 1.f, 2, 0.5f, 150.f, DS_Open},             // the rest of a tick past the end is dropped
		{0, 0.f, 1, 1.f / 30.f, 150.f, DS_Open},        // no move time: done in one tick
		{1, 2.f, 3, 0.5f, 125.f, DS_Opening},
	};
	for (const FCase& C : Cases)
	{
		Door->SetDoorState(DS_Closed, 0);
		Door->bLinearMove = C.bLinear;
		Door->MoveTime = C.MoveTime;
		Door->StartOpening();
		EXPECT_EQ(Door->Physics, DPH_DoorMove);
		Run(C.Ticks, C.Dt);
		EXPECT_NEAR(Door->Location.X, C.X, 0.01f) << int(C.bLinear) << " " << C.MoveTime << " " << C.Ticks;
		EXPECT_EQ(Door->DoorState, C.State) << C.MoveTime << " " << C.Ticks;
		EXPECT_EQ(Door->IsMoving(), C.State == DS_Opening);
	}
	// Turning doors slerp toward the closed rotation plus the open turn.
	Door->SetDoorState(DS_Closed, 0);
	Door->OpenOffset = FVector(0.f, 0.f, 0.f);
	Door->OpenRotation = FRotator(0, 16384, 0);
	Door->bLinearMove = 1;
	Door->MoveTime = 1.f;
	Door->StartOpening();
	Run(1, 0.5f);
	EXPECT_NEAR(Door->Rotation.Yaw, 8192, 2);
	Run(1, 0.5f);
	EXPECT_NEAR(Door->Rotation.Yaw, 16384, 2);
	EXPECT_EQ(Door->DoorState, DS_Open);
}

TEST_F(DoorTest, AReversalRestartsFromWhereTheDoorIsAndTakesAFullMoveTime)
{
	Door->bLinearMove = 1;
	Door->StartOpening();
	Run(1, 0.5f);
	ASSERT_NEAR(Door->Location.X, 100.f, 0.01f);
	Door->StartClosing();
	EXPECT_EQ(Door->DoorState, DS_Closing);
	Run(1, 0.5f);
	EXPECT_NEAR(Door->Location.X, 75.f, 0.01f) << "half of the way back from the middle";
	Run(1, 0.5f);
	EXPECT_NEAR(Door->Location.X, 50.f, 0.01f);
	EXPECT_EQ(Door->DoorState, DS_Closed);
	Door->StartClosing();
	EXPECT_FALSE(Door->IsMoving()) << "a closed door does not start closing";
}

TEST_F(DoorTest, APlayersDoorPlaysItsStateSoundsAndEntersThePriorityList)
{
	UGameplayTestAudio* Audio = ListenIn();
	Door->OpenSound = NewSound();
	Door->OpenedSound = NewSound();
	Door->CloseSound = NewSound();
	Door->ClosedSound = NewSound();
	APawn* Player = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-200.f, 0.f, 0.f)));
	Player->ActorFlags2 |= AF2_IsPlayerPawn;
	Door->Instigator = Player;
	Audio->Playing.push_back(Door->CloseSound);

	Door->StartOpening();
	ASSERT_EQ(Audio->Played.size(), 1u);
	EXPECT_EQ(Audio->Played[0].Sound, Door->OpenSound);
	EXPECT_EQ(Audio->Played[0].Kind, 8) << "a player's door sounds with its roll-off";
	ASSERT_EQ(Audio->Stopped.size(), 1u);
	EXPECT_EQ(Audio->Stopped[0].Sound, Door->CloseSound);
	EXPECT_EQ(Audio->Stopped[0].Fade, 1.f) << "a closing sound still playing fades out";
	EXPECT_EQ(Door->PriorityByte, DPR_Opening);
	Run(1, 1.f);
	EXPECT_EQ(Door->DoorState, DS_Open);
	ASSERT_EQ(Audio->Played.size(), 2u);
	EXPECT_EQ(Audio->Played[1].Sound, Door->OpenedSound);
	EXPECT_EQ(Door->PriorityByte, DPR_Opened);

	Door->StartOpening();
	EXPECT_EQ(Audio->Played.size(), 2u) << "an open door opens again silently";
	EXPECT_TRUE(Door->DoorSoundFlags & DSF_SilentNext);
	Run(1, 1.f);
	EXPECT_EQ(Audio->Played.size(), 2u) << "and reaches its pose silently";
	EXPECT_FALSE(Door->DoorSoundFlags & DSF_SilentNext);

	Door->StartClosing();
	EXPECT_EQ(Audio->Played.back().Sound, Door->CloseSound);
	Run(1, 1.f);
	EXPECT_EQ(Door->DoorState, DS_Closed);
	EXPECT_EQ(Audio->Played.back().Sound, Door->ClosedSound);
	EXPECT_EQ(Door->PriorityByte, 0) << "a door opened to 62 leaves the list when it has closed";
	EXPECT_EQ(Door->Instigator, nullptr);

	// An NPC's door plays its sounds plainly and stays out of the list.
	Audio->Played.clear();
	Door->StartOpening();
	ASSERT_EQ(Audio->Played.size(), 1u);
	EXPECT_EQ(Audio->Played[0].Kind, 0);
	EXPECT_EQ(Door->PriorityByte, 0);
}

TEST_F(DoorTest, LocksKeepPlayersOutFromTheirSideButNeverAnNpc)
{
	APawn* Player = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-200.f, 0.f, 0.f)));
	Player->ActorFlags2 |= AF2_IsPlayerPawn;
	APawn* Npc = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-200.f, 0.f, 0.f)));
	Npc->ActorFlags2 |= 0x40;
	// The door faces +X: side 1 is -Y, side 2 +Y.
	struct FCase { BYTE LockSide; APawn* Pawn; FLOAT Y; UBOOL bLocked; } const Cases[] = {
		{0, nullptr, 0.f, 0}, {1, nullptr, 0.f, 1}, {3, Npc, 10.f, 0}, {3, Player, 10.f, 1},
		{1, Player, -10.f, 1}, {1, Player, 10.f, 0}, {2, Player, 10.f, 1}, {2, Player, -10.f, 0},
	};
	for (const FCase& C : Cases)
	{
		Door->LockSide = C.LockSide;
		if (C.Pawn) C.Pawn->Location = FVector(50.f, C.Y, 0.f);
		EXPECT_EQ(Door->IsLockedFor(C.Pawn), C.bLocked) << int(C.LockSide) << " " << C.Y;
	}
	Door->LockSide = 3;
	Door->TriggerDoor(nullptr, Player);
	EXPECT_FALSE(Door->IsLockedFor(Player)) << "a door the player triggered lets him through";
	Door->Unlock();
	EXPECT_EQ(Door->LockSide, 0);
}

TEST_F(DoorTest, OpenersAreLinkedOncePerSideAndKnowTheFarSide)
{
	AEDoorOpener* Front = static_cast<AEDoorOpener*>(Place(AEDoorOpener::StaticClass(), FVector(0.f, -40.f, 0.f)));
	AEDoorOpener* Back = static_cast<AEDoorOpener*>(Place(AEDoorOpener::StaticClass(), FVector(0.f, 40.f, 0.f)));
	Door->FrontOpener = Front;
	Door->BackOpener = Back;
	Door->PostBeginPlay();
	ASSERT_EQ(Front->Doors.Num(), 1);
	EXPECT_EQ(Front->Doors(0), Door);
	EXPECT_EQ(Front->GetFarSideOpener(Front, 0), Back);
	EXPECT_EQ(Back->GetFarSideOpener(Back, 0), Front);
	EXPECT_EQ(Front->GetFarSideOpener(Front, 1), nullptr) << "past the list's end";
	EXPECT_EQ(Front->GetFarSideOpener(Front, -1), nullptr);

	// The editor naming the back opener as the front one too takes it off the back.
	Door->FrontOpener = Back;
	Door->OnPropertyChanged(Door->GetClass()->FindProperty(TEXT("FrontOpener")));
	EXPECT_EQ(Door->FrontOpener, Back);
	EXPECT_EQ(Door->BackOpener, nullptr);
}

TEST_F(DoorwayTest, ADoorThatShutsTakesItsDoorwayOutOfTheMeshAndOpeningPutsItBack)
{
	AddSwitches();
	// A gate that rises out of the doorway, standing open.
	AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(150.f, 50.f, 0.f)));
	Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	Door->OpenOffset = FVector(0.f, 0.f, 200.f);
	Door->MoveTime = 0.5f;
	Door->DoorState = DS_Open;
	Door->OpenedDoorSwitch = FName(TEXT("DoorwayOpen"));
	Door->ClosingDoorSwitch = FName(TEXT("DoorwayShut"));
	Door->PostBeginPlay();
	ASSERT_EQ(Door->Location.Z, 200.f);
	ASSERT_TRUE(WayThrough());

	Door->StartClosing();
	EXPECT_FALSE(WayThrough()) << "the way goes as the gate starts to come down";
	for (INT i = 0; i < 20; ++i) Door->PerformPhysics(1.f / 30.f);
	EXPECT_EQ(Door->DoorState, DS_Closed);
	EXPECT_EQ(Door->Location.Z, 0.f);
	EXPECT_FALSE(WayThrough());

	Door->StartOpening();
	EXPECT_FALSE(WayThrough()) << "an opening gate is not yet a way through";
	for (INT i = 0; i < 20; ++i) Door->PerformPhysics(1.f / 30.f);
	EXPECT_EQ(Door->DoorState, DS_Open);
	EXPECT_TRUE(WayThrough()) << "open, it is";
}

// A door a player left open is a change of the level under its notice code:
// the guard who sees it is told once (one who needs light to see misses it in
// the dark room); shut again, it is as it was. A door an NPC opens is no change.
TEST_F(DoorTest, ADoorAPlayerLeftOpenIsNoticedByTheGuardWhoSeesIt)
{
	AEAIManager* Manager = static_cast<AEAIManager*>(Place(AEAIManager::StaticClass(), FVector(0, 0, 0)));
	const FChangedActors* Changes = nullptr;
	APawn* Player = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(-50.f, 80.f, 0.f)));
	Player->ActorFlags2 |= AF2_IsPlayerPawn;
	// Swinging aside within the room, in the guard's view.
	Door->OpenOffset = FVector(0.f, 30.f, 0.f);
	const struct
	{
		const char* What;
		UBOOL bNeedsLight;
		size_t Told;
	} Cases[] = {{"a guard who needs light", 1, 0}, {"a guard who sees in the dark", 0, 1}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Manager->PendingStimuli.Empty();
		gameplaytest::FWatchingGuard Guard(Level, Info, Manager, FVector(-80.f, 0.f, 0.f), 0, C.bNeedsLight);
		Changes = &Manager->ChangedActorManager->Changes;
		Door->Instigator = nullptr;
		Door->StartOpening();
		Run(1, 1.f);
		EXPECT_EQ(Changes->FindChanged(Door), nullptr) << "an NPC's door";
		Door->StartClosing();
		Run(1, 1.f);

		Door->Instigator = Player;
		Door->StartOpening();
		Run(1, 1.f);
		ASSERT_EQ(Door->DoorState, DS_Open);
		const FChangedEntry* Entry = Changes->FindChanged(Door);
		ASSERT_NE(Entry, nullptr);
		EXPECT_EQ(Entry->EventCode, DPR_Opened);
		EXPECT_EQ(Entry->Responsible, static_cast<AActor*>(Player));
		Guard.Watch(12);
		EXPECT_EQ(Guard.ToldAbout(Door), std::vector<BYTE>(C.Told, DPR_Opened)) << "told once at most";

		Door->StartClosing();
		Run(1, 1.f);
		EXPECT_EQ(Changes->FindChanged(Door), nullptr) << "shut again";
	}
}

// The surround rig below the gameplay reads a door marked for ambience as a
// portal: measured from its frame, as open as the door, with the door's own
// zones; an unmarked door and any other actor are no portal.
TEST_F(DoorTest, ADoorMarkedForAmbienceAnswersTheRigAsAPortal)
{
	AActor* Zone = Place(AActor::StaticClass(), FVector(0.f, 0.f, 0.f));
	Door->AmbiencePortal.Sides[1].Zones.AddItem(Zone);
	FAmbienceDoor View;
	EXPECT_FALSE(appAmbienceDoor(Door, View));
	Door->DoorOptions |= DO_Ambience;
	Door->DoorOptions |= DO_CanOpen;
	Door->SetDoorState(DS_Open, 0);
	ASSERT_TRUE(appAmbienceDoor(Door, View));
	EXPECT_EQ(View.Portal, &Door->AmbiencePortal);
	EXPECT_EQ(View.Portal->Sides[1].Zones(0), Zone);
	EXPECT_EQ(View.Point, Door->GetClosedLocation());
	EXPECT_NE(View.Point, Door->Location) << "the leaf has moved, the frame has not";
	const FLOAT Open = View.Openness;
	EXPECT_FLOAT_EQ(Open, Door->GetDoorOpenness(0));
	Door->SetDoorState(DS_Closed, 0);
	ASSERT_TRUE(appAmbienceDoor(Door, View));
	EXPECT_FLOAT_EQ(View.Openness, Door->GetDoorOpenness(0));
	EXPECT_NE(View.Openness, Open);
	EXPECT_FALSE(appAmbienceDoor(Zone, View));
	EXPECT_EQ(View.Portal, nullptr);
	// A map sets the door's portal through the members its class registers.
	UProperty* P = Door->GetClass()->FindProperty(TEXT("BackAmbienceZones"));
	ASSERT_NE(P, nullptr);
	EXPECT_EQ(P->Offset, static_cast<INT>(reinterpret_cast<BYTE*>(&Door->AmbiencePortal.Sides[1].Zones) - reinterpret_cast<BYTE*>(Door)));
}

TEST_F(DoorwayTest, ADoorAskedToRefreshItsBodyHasItRegisteredAgainOnce)
{
	AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(150.f, 50.f, 0.f)));
	FRecordingLevelPhysics Physics;
	const struct
	{
		INT State, After;
		size_t Refreshes;
	} Cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 3, 1}, {3, 3, 0}};
	for (const auto& Case : Cases)
	{
		Physics.Refreshed.clear();
		Door->BodyRefreshState = Case.State;
		Door->PerformPhysics(1.f / 30.f);
		Door->PerformPhysics(1.f / 30.f);
		EXPECT_EQ(Door->BodyRefreshState, Case.After) << Case.State;
		EXPECT_EQ(Physics.Refreshed.size(), Case.Refreshes) << Case.State;
	}
}
