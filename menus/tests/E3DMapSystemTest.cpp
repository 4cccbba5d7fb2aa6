// The 3D level map: opening and closing around a controller (its view saved and
// given back, the players paused until the close settles), the view's turn,
// zoom and focus glide, stepping through the rooms, the room skins and
// visibility, and what gameplay tells it (the player's zone, revealed rooms,
// map objects and groups); the beacon's spin and bob.
#include "Level/ActorTestFixtures.h"

#include "menus/E3DBeacon.h"
#include "menus/E3DMapSystem.h"

#include "core/Base/MemoryArchives.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnFunction.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/Material.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/LevelMapLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Stands in for the player's controller and records the name of each state requested through an
// ActorGotoState event, so a test can check which states the map asked for and in what order.
class AMapTestController : public AEPlayerController
{
	DECLARE_CLASS(AMapTestController, AEPlayerController, 0, EngineTest)
	std::vector<std::string> States;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Other events, and a call without parameters, are swallowed here and are not passed on to
		// the base class.
		if (Event != FName(TEXT("ActorGotoState")) || !Parms) return;
		// The raw parameter block is read through this struct, so its members must keep the order
		// and types the event's sender uses: the actor first, then the state's name.
		struct FParms { AActor* Actor; FName State; };
		States.push_back(enginetest::Narrow(*static_cast<FParms*>(Parms)->State));
	}
};
IMPLEMENT_CLASS(AMapTestController)

UBOOL IsHidden(const AActor* A) { return A->HasFlag3(AF3_Hidden); }

// A map of RoomCount rooms in a row along X, each 100 units apart, stepped in room order.
struct E3DMapSystemTest : ::testing::Test
{
	FActorWorld W;
	// Map and Viewer stay null until Build has run, so a test calls Build before it touches
	// either.
	AE3DMapSystem* Map = nullptr;
	AMapTestController* Viewer = nullptr;
	std::vector<AActor*> Meshes;
	// The five materials are bare marker addresses with no object behind them. Tests compare the
	// pointers only; code that looked inside one would crash.
	UMaterial* const Base = reinterpret_cast<UMaterial*>(0x10);
	UMaterial* const Other = reinterpret_cast<UMaterial*>(0x20);
	UMaterial* const PlayerRoom = reinterpret_cast<UMaterial*>(0x30);
	UMaterial* const Selected = reinterpret_cast<UMaterial*>(0x40);
	UMaterial* const PlayerSelected = reinterpret_cast<UMaterial*>(0x50);

	// Sets the limits and speeds the expected numbers in the tests are worked out from, then lays
	// out the rooms. Rooms beyond the end of Flags get 0. PostBeginPlay comes last because it
	// derives neighbours, order and focus from the lists filled here.
	void Build(INT RoomCount, std::vector<INT> Flags = {})
	{
		Map = W.Spawn<AE3DMapSystem>();
		Map->MinDistance = 100.f;
		Map->MaxDistance = 500.f;
		Map->ZoomSpeed = 200.f;
		Map->MinPitch = -8000;
		Map->MaxPitch = 4000;
		Map->TurnSpeed = 1000.f;
		Map->BaseMaterial = Base;
		Map->OtherRoomMaterial = Other;
		Map->PlayerRoomMaterial = PlayerRoom;
		Map->SelectedRoomMaterial = Selected;
		Map->PlayerSelectedRoomMaterial = PlayerSelected;
		for (INT r = 0; r < RoomCount; ++r)
		{
			AActor* Mesh = W.Spawn<AE3DCameraTarget>(FVector(100.f * r, 0, 0));
			// Appends without clearing, so a test that calls Build more than once must empty
			// Meshes first; otherwise the neighbour loop below would link the new rooms to the
			// earlier meshes.
			Meshes.push_back(Mesh);
			FMapRoom Room;
			Room.Name = FString::Printf(TEXT("Room%i"), r);
			Room.RoomMesh = Mesh;
			Room.FocusActor = Mesh;
			Room.Flags = r < static_cast<INT>(Flags.size()) ? Flags[r] : 0;
			Map->Rooms.AddItem(Room);
			Map->RoomOrder.AddItem(Mesh);
		}
		// The links run one way, from each room to the next, and the last room lists none. Testing
		// r + 1 keeps the loop from running for zero rooms or one.
		for (INT r = 0; r + 1 < RoomCount; ++r) Map->Rooms(r).AdjacentMeshes.AddItem(Meshes[r + 1]);
		Viewer = W.Spawn<AMapTestController>();
		W.Info->FirstController = Viewer;
		Map->PostBeginPlay();
	}

	// The opened view has settled: the streaming wait is over.
	void Open()
	{
		Map->SetActive(Viewer, 1);
		// A tick of zero seconds ends the wait without turning, zooming or gliding the view, so a
		// test starts from exactly what opening set up.
		Map->Tick(0.f, 0);
	}
};

TEST_F(E3DMapSystemTest, BeginPlayGivesEveryRoomTwoSkinsItsNeighboursAndItsFocusAndHidesTheUndiscovered)
{
	Build(3, {0, MAPROOM_Undiscovered, 0});
	for (AActor* Mesh : Meshes) EXPECT_EQ(Mesh->SectionMaterials.Num(), 2);
	ASSERT_EQ(Map->Rooms(0).AdjacentRooms.Num(), 1);
	// Build gave room 0 the mesh of room 1; begin-play has turned that mesh into the room's index.
	EXPECT_EQ(Map->Rooms(0).AdjacentRooms(0), 1);
	EXPECT_EQ(Map->Rooms(2).AdjacentRooms.Num(), 0);
	// The focus is the position of the room's focus actor: room 2 stands at 100 * 2 = 200 along X.
	EXPECT_EQ(Map->Rooms(2).RoomFocus, FVector(200, 0, 0));
	EXPECT_TRUE(IsHidden(Meshes[1]));
	EXPECT_FALSE(IsHidden(Meshes[0]));
	ASSERT_EQ(Map->RoomOrderIndices.Num(), 3);
	EXPECT_EQ(Map->RoomOrderIndices(2), 2);
}

TEST_F(E3DMapSystemTest, OpeningSavesTheViewPausesThePlayersAndClosingGivesItBack)
{
	Build(2, {0, MAPROOM_PlayerInside});
	// A rotation and zone unlike the defaults, so that getting them back at the end proves they
	// were saved.
	Viewer->Rotation = FRotator(100, 200, 0);
	Viewer->Region.ZoneNumber = 7;
	Map->SetActive(Viewer, 1);
	EXPECT_TRUE(Map->bActive);
	EXPECT_EQ(Viewer->bMapView, 1);
	EXPECT_EQ(Viewer->bMapInput, 1);
	EXPECT_EQ(Map->SelectedRoom, 1) << "the player's room";
	EXPECT_EQ(Map->SelectedOrderIndex, 1);
	// Opening starts at the far end of the zoom range, the MaxDistance of 500 set in Build.
	EXPECT_EQ(Map->Distance, 500.f);
	EXPECT_EQ(Viewer->MapSavedZone, 7);
	ASSERT_NE(Viewer->FindControlRequest(Map), nullptr);
	EXPECT_EQ(Viewer->FindControlRequest(Map)->Mode, 5);
	EXPECT_TRUE(Viewer->bPlayersPaused);
	// The viewer is placed 500 units back from room 1's focus at (100, 0, 0), against its own line
	// of sight, so it looks straight at the focus.
	EXPECT_TRUE((Viewer->Location - (FVector(100, 0, 0) - Viewer->Rotation.Vector() * 500.f)).Size() < 0.01f);

	Map->Tick(0.f, 0);
	EXPECT_FALSE(Viewer->bPlayersPaused) << "nothing streams: the players go on";

	// The zone is changed while the map is open; without this the 7 expected below would hold even
	// if closing restored nothing.
	Viewer->Region.ZoneNumber = 3;
	Map->SetActive(Viewer, 0);
	EXPECT_EQ(Viewer->Rotation, FRotator(100, 200, 0));
	EXPECT_EQ(Viewer->Region.ZoneNumber, 7);
	// -1 marks that no zone is saved.
	EXPECT_EQ(Viewer->MapSavedZone, -1);
	EXPECT_EQ(Viewer->FindControlRequest(Map), nullptr);
	EXPECT_EQ(Viewer->bMapView, 0);
	// Closing gives the view back at once, but the map lets go of the viewer only on the next
	// Tick, after the players are released.
	EXPECT_EQ(Map->Viewer, Viewer) << "kept until the close settles";
	Map->Tick(0.f, 0);
	EXPECT_FALSE(Viewer->bPlayersPaused);
	EXPECT_EQ(Map->Viewer, nullptr);
	// Opening asks for s_Fixed and closing for s_Following, once each.
	EXPECT_EQ(Viewer->States, (std::vector<std::string>{"s_Fixed", "s_Following"}));
}

TEST_F(E3DMapSystemTest, WithoutThePlayersRoomOpeningSelectsTheFirstRoom)
{
	Build(3);
	Map->SetActive(Viewer, 1);
	EXPECT_EQ(Map->SelectedRoom, 0);
	EXPECT_EQ(Map->SelectedOrderIndex, 0);
}

TEST_F(E3DMapSystemTest, AMapWithoutRoomsOpensStepsAndClosesWithoutTouchingARoom)
{
	Build(0);
	// Added after begin-play, so they are not worked out afresh: the order now has two steps that
	// both name room 0, which does not exist. A step has somewhere to go in the order, yet must
	// not index the empty room list.
	Map->RoomOrderIndices.AddItem(0);
	Map->RoomOrderIndices.AddItem(0);
	Open();
	Viewer->bMapNextRoom = 1;
	Map->Tick(0.1f, 0);
	EXPECT_EQ(Map->SelectedRoom, 0);
	EXPECT_FALSE(Map->HasRoomContent());
	Map->SetActive(Viewer, 0);
	EXPECT_FALSE(Map->bActive);
}

TEST_F(E3DMapSystemTest, TheViewTurnsTiltsWithinItsPitchAndZoomsWithinItsDistances)
{
	Build(1);
	struct FCase
	{
		const char* Name;
		INT StartPitch;
		FLOAT Turn, Look, ZoomAxis;
		BYTE bIn, bOut, bLook;
		INT WantYaw, WantPitch;
		// With a tick of 0.1 s, a full turn gives 1000 * 0.1 = 100 of yaw, and a full look takes
		// the same off the pitch. A zoom of 1 gives 200 * 0.1 = 20 units, so 500 becomes 480; an
		// axis of 100 would give 2000 and is held at the minimum of 100.
		FLOAT WantDistance;
	} const Cases[] = {
		{"a turn and a look down", 0, 1.f, 1.f, 0.f, 0, 0, 1, 100, -100, 500.f},
		{"looking is switched off", 0, 1.f, 1.f, 0.f, 0, 0, 0, 0, 0, 500.f},
		{"a pitch at the top stays at the top", 4000, 0.f, 0.f, 0.f, 0, 0, 1, 0, 4000, 500.f},
		{"a pitch below the bottom rises to it", -9000, 0.f, 0.f, 0.f, 0, 0, 1, 0, -8000, 500.f},
		{"the zoom axis draws in", 0, 0.f, 0.f, 1.f, 0, 0, 1, 0, 0, 480.f},
		{"a zoom-in request", 0, 0.f, 0.f, 0.f, 1, 0, 1, 0, 0, 480.f},
		{"a zoom-out request stops at the far end", 0, 0.f, 0.f, 0.f, 0, 1, 1, 0, 0, 500.f},
		{"a long zoom stops at the near end", 0, 0.f, 0.f, 100.f, 0, 0, 1, 0, 0, 100.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Each opening puts the distance back to 500. That is why two zoom cases in a row both
		// expect 480, not 480 and then 460.
		Open();
		// Set after opening, so the case begins from a known yaw and pitch whatever the earlier
		// cases left behind.
		Viewer->SetRotation(FRotator(C.StartPitch, 0, 0));
		Viewer->InputTurn = C.Turn;
		Viewer->InputLookUp = C.Look;
		Viewer->MapZoomAxis = C.ZoomAxis;
		Viewer->bMapZoomIn = C.bIn;
		Viewer->bMapZoomOut = C.bOut;
		Viewer->bMapLookEnabled = C.bLook;
		Map->Tick(0.1f, 0);
		EXPECT_EQ(Viewer->Rotation.Yaw, C.WantYaw);
		EXPECT_EQ(Viewer->Rotation.Pitch, C.WantPitch);
		EXPECT_FLOAT_EQ(Map->Distance, C.WantDistance);
		// Zoom requests last for one tick: the map clears them even when the distance was already
		// at its limit.
		EXPECT_EQ(Viewer->bMapZoomIn, 0);
		EXPECT_EQ(Viewer->bMapZoomOut, 0);
		Map->SetActive(Viewer, 0);
		// Lets the close settle, so the map has released the viewer before the next case opens it
		// again.
		Map->Tick(0.f, 0);
	}
}

TEST_F(E3DMapSystemTest, TheFocusGlidesTowardTheSelectedRoomAtFiveTimesItsClampedDistance)
{
	Build(1);
	// The move is 5 * clamped gap * 0.1 s. A gap of 50 gives 25; a gap of 1000 is capped at 100
	// and gives 50. Unclamped, a gap of 5 would move only 2.5; the lower limit raises the speed
	// enough to cover all 5 without overshooting.
	struct FCase { FLOAT Gap, WantMoved; } const Cases[] = {{5.f, 5.f}, {50.f, 25.f}, {1000.f, 50.f}};
	for (const FCase& C : Cases)
	{
		Open();
		// Opening puts the focus on the selected room, here at X = 0, so the gap has to be made
		// afterwards.
		Map->FocusPoint = FVector(C.Gap, 0, 0);
		Map->Tick(0.1f, 0);
		EXPECT_NEAR(C.Gap - Map->FocusPoint.X, C.WantMoved, 1e-3f) << C.Gap;
		Map->SetActive(Viewer, 0);
		Map->Tick(0.f, 0);
	}
}

TEST_F(E3DMapSystemTest, SteppingPassesOverUndiscoveredRoomsAndStopsAtTheEndsOfTheOrder)
{
	struct FCase
	{
		const char* Name;
		std::vector<INT> Flags;
		INT StartIndex;
		BYTE bPrevious, bNext;
		// The index is a place in the step order, the room is what it selects, and the two can
		// part. With rooms 1 and 2 undiscovered, stepping forward from 0 runs the index to the
		// end, 2, but finds no room to select, so room 0 stays selected.
		INT WantIndex, WantRoom;
	} const Cases[] = {
		{"forward one", {0, 0, 0}, 0, 0, 1, 1, 1},
		{"back at the start", {0, 0, 0}, 0, 1, 0, 0, 0},
		{"forward at the end", {0, 0, 0}, 2, 0, 1, 2, 2},
		{"over an undiscovered room", {0, MAPROOM_Undiscovered, 0}, 0, 0, 1, 2, 2},
		{"a run of undiscovered rooms to the end", {0, MAPROOM_Undiscovered, MAPROOM_Undiscovered}, 0, 0, 1, 2, 0},
		{"back over an undiscovered room", {0, MAPROOM_Undiscovered, 0}, 2, 1, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Build appends to Meshes and makes a new map, so each case needs the list empty for its
		// neighbour links to point at its own rooms.
		Meshes.clear();
		Build(3, C.Flags);
		Open();
		// The index and the room are set as a pair, as stepping leaves them when it finds a room.
		Map->SelectedOrderIndex = C.StartIndex;
		Map->SelectedRoom = Map->RoomOrderIndices(C.StartIndex);
		Viewer->bMapPreviousRoom = C.bPrevious;
		Viewer->bMapNextRoom = C.bNext;
		Map->Tick(0.f, 0);
		EXPECT_EQ(Map->SelectedOrderIndex, C.WantIndex);
		EXPECT_EQ(Map->SelectedRoom, C.WantRoom);
		// The request is used up even when the step could not move, as at either end of the order.
		EXPECT_EQ(Viewer->bMapNextRoom + Viewer->bMapPreviousRoom, 0);
	}
}

TEST_F(E3DMapSystemTest, TheRoomsSkinsFollowTheirRoleAndTheSkinModes)
{
	Build(3, {MAPROOM_PlayerInside, 0, 0});
	struct FCase
	{
		const char* Name;
		INT Selected;
		BYTE PlayerMode, SelectedMode;
		// The expected skins by room, then slot. In the modes, 2 covers the first slot, 1 the
		// second and 3 both. A role's skin goes only into the slots its mode covers: an uncovered
		// second slot gets Base, while an uncovered first slot is left as it was, seen here as
		// null. Rooms without a role get Other and Base.
		UMaterial* Want[3][2];
	} const Cases[] = {
		{"the player's room selected, both slots", 0, 3, 3, {{PlayerSelected, PlayerSelected}, {Other, Base}, {Other, Base}}},
		{"another room selected, its first slot", 1, 3, 2, {{PlayerRoom, PlayerRoom}, {Selected, Base}, {Other, Base}}},
		{"the player's room in its second slot", 2, 1, 1, {{nullptr, PlayerRoom}, {Other, Base}, {nullptr, Selected}}},
		{"a mode of none", 2, 0, 0, {{nullptr, Base}, {Other, Base}, {nullptr, Base}}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Both slots are emptied before each case, so a slot the update does not write shows up as
		// null and not as the last case's skin.
		for (AActor* Mesh : Meshes) Mesh->SectionMaterials(0) = Mesh->SectionMaterials(1) = nullptr;
		Map->SelectedRoom = C.Selected;
		Map->PlayerRoomSkinMode = C.PlayerMode;
		Map->SelectedRoomSkinMode = C.SelectedMode;
		Map->UpdateRoomMaterials();
		for (INT r = 0; r < 3; ++r)
			for (INT s = 0; s < 2; ++s) EXPECT_EQ(Meshes[r]->SectionMaterials(s), C.Want[r][s]) << "room " << r << " slot " << s;
	}
}

TEST_F(E3DMapSystemTest, TheVisibilityModesShowAllTheNeighboursOrTheSelectedRoomAndLeaveTheUndiscoveredHidden)
{
	Build(4, {0, 0, 0, MAPROOM_Undiscovered});
	// Room 1 is selected because it has a room on either side, which shows the direction in which
	// neighbour links are read.
	Map->SelectedRoom = 1;
	struct FCase { BYTE Mode; bool WantHidden[4]; } const Cases[] = {
		{0, {false, false, false, true}},
		// Room 0 lists room 1 as its neighbour; room 2 is listed by room 1, not the other way.
		{1, {false, false, true, true}},
		{2, {true, false, true, true}},
	};
	for (const FCase& C : Cases)
	{
		Map->SetVisibilityMode(C.Mode);
		for (INT r = 0; r < 4; ++r) EXPECT_EQ(IsHidden(Meshes[r]), C.WantHidden[r]) << "mode " << int(C.Mode) << " room " << r;
	}
	Open();
	// The cases above left the mode at 2; the toggles are counted from 0.
	Map->VisibilityMode = 0;
	// The toggle counts down and wraps: from 0 to 2, then 1, then 0 again.
	const BYTE Steps[] = {2, 1, 0};
	for (BYTE Want : Steps)
	{
		// Set again for each step, since the tick clears it.
		Viewer->bMapToggleVisibility = 1;
		Map->Tick(0.f, 0);
		EXPECT_EQ(Map->VisibilityMode, Want);
		EXPECT_EQ(Viewer->bMapToggleVisibility, 0);
	}
}

TEST_F(E3DMapSystemTest, ThePlayersZoneMarksItsRoomsVisitedAndRevealsThem)
{
	Build(3, {MAPROOM_PlayerInside, MAPROOM_Undiscovered, 0});
	UObject* Zone = W.Spawn<AE3DCameraTarget>();
	// An empty entry in the zone list, there for the call with no zone further down: comparing
	// null with null would wrongly put the player in this room.
	Map->Rooms(1).Zones.AddItem(nullptr);
	Map->Rooms(1).Zones.AddItem(Zone);
	Map->SetPlayerZone(Zone);
	// Room 0 loses the player's mark and gains nothing: a room is marked visited on entering, not
	// on leaving, and this one was given only PlayerInside.
	EXPECT_EQ(Map->Rooms(0).Flags, 0);
	// Entering also clears the undiscovered flag, which is what lets the mesh show.
	EXPECT_EQ(Map->Rooms(1).Flags, MAPROOM_Visited | MAPROOM_PlayerInside);
	EXPECT_FALSE(IsHidden(Meshes[1]));
	Map->SetPlayerZone(nullptr);
	EXPECT_EQ(Map->Rooms(1).Flags, MAPROOM_Visited) << "no empty zone entry matches";

	Map->RevealRoom(TEXT("room2"), 0);
	EXPECT_TRUE(IsHidden(Meshes[2]));
	// The flag is put on by hand so the next call can show that revealing clears it as well as
	// unhiding the mesh. Room names match without regard to case.
	Map->Rooms(2).Flags = MAPROOM_Undiscovered;
	Map->RevealRoom(TEXT("ROOM2"), 1);
	EXPECT_FALSE(IsHidden(Meshes[2]));
	EXPECT_EQ(Map->Rooms(2).Flags, 0);
	// A name that no room has must simply do nothing.
	Map->RevealRoom(TEXT("Nowhere"), 0);
}

TEST_F(E3DMapSystemTest, MapObjectsShowOneStateAndAHiddenGroupNoLongerAnswersToItsNames)
{
	Build(1);
	AActor* States[3] = {W.Spawn<AE3DCameraTarget>(), W.Spawn<AE3DCameraTarget>(), W.Spawn<AE3DCameraTarget>()};
	FMapGroup Group;
	Group.Name = TEXT("Goals");
	FMapObject Object;
	Object.Name = TEXT("Safe");
	Object.StateActors.AddItem(States[0]);
	Object.StateActors.AddItem(States[1]);
	Group.Objects.AddItem(Object);
	FMapGroup Second;
	Second.Name = TEXT("Extras");
	FMapObject Lamp;
	Lamp.Name = TEXT("Lamp");
	Lamp.StateActors.AddItem(States[2]);
	Second.Objects.AddItem(Lamp);
	Map->Groups.AddItem(Group);
	Map->Groups.AddItem(Second);
	// The groups were added after Build had run begin-play, so it has to run again for their
	// actors to be hidden.
	Map->PostBeginPlay();
	for (AActor* A : States) EXPECT_TRUE(IsHidden(A)) << "begin-play hides every map object";

	// Showing an object brings up its first state, and only that one.
	Map->ShowMapObject(TEXT("safe"), 1);
	EXPECT_FALSE(IsHidden(States[0]));
	EXPECT_TRUE(IsHidden(States[1]));
	Map->SetMapObjectState(TEXT("Safe"), 1);
	EXPECT_TRUE(IsHidden(States[0]));
	EXPECT_FALSE(IsHidden(States[1]));
	// The object has two state actors, numbered 0 and 1, so 2 is the first state past the list.
	Map->SetMapObjectState(TEXT("Safe"), 2);
	EXPECT_TRUE(IsHidden(States[0]) && IsHidden(States[1])) << "a state past the list hides all";

	// Hiding a group also sets its disabled flag, after which its objects are passed over when
	// looked up by name.
	Map->ShowMapGroup(TEXT("goals"), 0);
	Map->ShowMapObject(TEXT("Safe"), 1);
	EXPECT_TRUE(IsHidden(States[0])) << "the hidden group's object does not answer";
	Map->ShowMapGroup(TEXT("Goals"), 1);
	// The last state asked for was 2, which shows nothing, yet showing the whole group brings up
	// the first state.
	EXPECT_FALSE(IsHidden(States[0]));
	EXPECT_TRUE(Map->Groups(0).Flags & MAPGROUP_Disabled) << "showing the group again keeps it disabled";
	// Only the hidden group is disabled; an object in another group still answers.
	Map->ShowMapObject(TEXT("Lamp"), 1);
	EXPECT_FALSE(IsHidden(States[2]));

	Map->SetActive(Viewer, 1);
	for (AActor* A : States) EXPECT_FALSE(A->HasFlag1(AF1_DormantWhenUnseen)) << "awake while the map is open";
	Map->SetActive(Viewer, 0);
	for (AActor* A : States) EXPECT_TRUE(A->HasFlag1(AF1_DormantWhenUnseen));
}

TEST_F(E3DMapSystemTest, TheLevelsLinkSwitchesObjectsRevealsRoomsAndMarksThePlayersRoomOfThisMapAlone)
{
	Build(2, {0, MAPROOM_Undiscovered});
	AActor* States[2] = {W.Spawn<AE3DCameraTarget>(), W.Spawn<AE3DCameraTarget>()};
	FMapGroup Group;
	Group.Name = TEXT("Goals");
	FMapObject Object;
	Object.Name = TEXT("Safe");
	Object.StateActors.AddItem(States[0]);
	Object.StateActors.AddItem(States[1]);
	Group.Objects.AddItem(Object);
	Map->Groups.AddItem(Group);
	// Run again because the group was added after Build; it hides both state actors, the starting
	// point for the checks below.
	Map->PostBeginPlay();
	const FLevelMapLink* Link = appLevelMapLinkSlot();
	ASSERT_NE(Link, nullptr) << "the map installs the scenes' link";

	// An actor that is no map is left alone.
	Link->SetGroupShown(States[0], TEXT("Safe"), 1);
	// The link takes any actor, so a null one and one of another class must both be turned away
	// before map code runs on them.
	Link->EnableEntry(nullptr, TEXT("Room1"), 1);
	EXPECT_TRUE(IsHidden(States[0]));
	EXPECT_TRUE(IsHidden(Meshes[1]));

	// Despite its name, this link call takes the name of a map object, "Safe", and not that of its
	// group, "Goals".
	Link->SetGroupShown(Map, TEXT("safe"), 1);
	EXPECT_FALSE(IsHidden(States[0]));
	EXPECT_TRUE(IsHidden(States[1]));
	Link->SelectGroupItem(Map, TEXT("Safe"), 1);
	EXPECT_TRUE(IsHidden(States[0]));
	EXPECT_FALSE(IsHidden(States[1]));
	Link->SetGroupShown(Map, TEXT("Safe"), 0);
	EXPECT_TRUE(IsHidden(States[0]) && IsHidden(States[1]));

	Link->EnableEntry(Map, TEXT("room1"), 1);
	EXPECT_FALSE(IsHidden(Meshes[1]));
	EXPECT_EQ(Map->Rooms(1).Flags & MAPROOM_Undiscovered, 0) << "a shown room is no longer undiscovered";

	// The level information tells the map the player's zone the same way.
	UObject* Zone = W.Spawn<AE3DCameraTarget>();
	Map->Rooms(0).Zones.AddItem(Zone);
	// The zone does belong to room 0, so only the check on the actor's class keeps the room from
	// being marked.
	Link->SetPlayerZone(States[0], Zone);
	EXPECT_EQ(Map->Rooms(0).Flags & MAPROOM_PlayerInside, 0) << "an actor that is no map is left alone";
	Link->SetPlayerZone(Map, Zone);
	EXPECT_EQ(Map->Rooms(0).Flags, MAPROOM_Visited | MAPROOM_PlayerInside);
	EXPECT_EQ(Map->Rooms(1).Flags & MAPROOM_PlayerInside, 0);
}

// Script tells the map the player's zone through a native found by name; whatever
// object it runs on, it reads exactly its one parameter.
TEST_F(E3DMapSystemTest, ScriptSetsThePlayersZoneThroughTheNativeBoundByName)
{
	const FNativeRegistrationRow* Row = appFindNativeRegistration(TEXT("AE3DMapSystem"), TEXT("execSetPlayerZone"));
	ASSERT_NE(Row, nullptr);
	EXPECT_STREQ(Row->Module, "menus");
	// The symbol's name is "int", then the class name, then the native's name.
	FNativeHandler* Handler = static_cast<FNativeHandler*>(appFindNativeSymbol(TEXT("intAE3DMapSystemexecSetPlayerZone")));
	ASSERT_NE(Handler, nullptr);
	// -1 means the handler is not in the table of placeholders.
	EXPECT_EQ(appNativePlaceholderRow(*Handler), -1) << "bound to the map's own code, not to a stand-in";

	Build(3, {MAPROOM_PlayerInside, MAPROOM_Undiscovered, 0});
	UObject* Zone = W.Spawn<AE3DCameraTarget>();
	Map->Rooms(1).Zones.AddItem(Zone);
	AActor* NoMap = W.Spawn<AE3DCameraTarget>();
	// The cases run in order on one map and carry their flags forward: the last expects room 1
	// still visited and still shown because the case before it entered that room.
	struct FCase
	{
		const char* Name;
		UObject* Self;
		UObject* Zone;
		INT WantFlags[3];
		UBOOL bWantRoom1Hidden;
	} const Cases[] = {
		{"an object that is no map", NoMap, Zone, {MAPROOM_PlayerInside, MAPROOM_Undiscovered, 0}, 1},
		{"the room that holds the zone", Map, Zone, {0, MAPROOM_Visited | MAPROOM_PlayerInside, 0}, 0},
		{"no zone", Map, nullptr, {0, MAPROOM_Visited, 0}, 0},
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler Code;
		if (C.Zone)
			Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(C.Zone)));
		else
			Code.Token(EX_NoObject);
		Code.EndParms();
		// One extra token after the end of the parameters. If exactly this byte is left after the
		// call, the handler has read neither too little nor too much.
		Code.Token(EX_Nothing);
		FScriptFrame Frame(nullptr, C.Self, Code.Data(), Code.Size(), 0, nullptr);
		(*Handler)(C.Self, Frame, nullptr);
		// This matters most when the object is no map: a handler that returned early without
		// reading its parameter would leave the script running from the middle of it.
		EXPECT_EQ(Frame.CodeEnd - Frame.Code, 1) << C.Name << ": the parameters and their end are read, nothing more";
		for (INT r = 0; r < 3; ++r) EXPECT_EQ(Map->Rooms(r).Flags, C.WantFlags[r]) << C.Name << ", room " << r;
		EXPECT_EQ(IsHidden(Meshes[1]), C.bWantRoom1Hidden) << C.Name;
	}
}

TEST_F(E3DMapSystemTest, LoadingMovesALegacyContentIntoTheContents)
{
	Build(2);
	AActor* Content = W.Spawn<AE3DCameraTarget>();
	EXPECT_FALSE(Map->HasRoomContent());
	// Only the old single field is filled; loading must append it to Contents and clear it, so the
	// content is not held in both places.
	Map->Rooms(1).LegacyContent = Content;
	Map->PostLoad();
	ASSERT_EQ(Map->Rooms(1).Contents.Num(), 1);
	EXPECT_EQ(Map->Rooms(1).Contents(0), Content);
	EXPECT_EQ(Map->Rooms(1).LegacyContent, nullptr);
	EXPECT_TRUE(Map->HasRoomContent());
}

TEST_F(E3DMapSystemTest, MovingTheMapAlignsItsRooms)
{
	Build(2);
	Map->SetLocation(FVector(30, 40, 50), 1);
	// The rooms stood at X = 0 and 100; after the move both sit exactly at the map's own location.
	Map->PostEditMove();
	for (AActor* Mesh : Meshes) EXPECT_EQ(Mesh->Location, FVector(30, 40, 50));
}

TEST_F(E3DMapSystemTest, BeginPlayAgainWorksOutTheNeighboursAndTheOrderAfreshRatherThanTwice)
{
	Build(3);
	// Build has already run begin-play once. If the second run added to the lists, room 0 would
	// have two neighbours and the order six steps.
	Map->PostBeginPlay();
	ASSERT_EQ(Map->Rooms(0).AdjacentRooms.Num(), 1);
	EXPECT_EQ(Map->Rooms(0).AdjacentRooms(0), 1);
	EXPECT_EQ(Map->RoomOrderIndices.Num(), 3);
}

TEST_F(E3DMapSystemTest, TheStoredMapComesBackAndADamagedOneIsDroppedWhole)
{
	Build(3, {MAPROOM_Visited, MAPROOM_Undiscovered, MAPROOM_PlayerInside});
	FMapGroup Group;
	Group.Name = TEXT("Alarms");
	Group.Flags = MAPGROUP_Disabled;
	Group.Objects.AddZeroed(1);
	Group.Objects(0).Name = TEXT("Panel");
	Map->Groups.AddItem(Group);
	Map->VisibilityMode = 2;
	Map->SelectedRoomSkinMode = AE3DMapSystem::SKIN_First;
	// Writes a map and hands back its bytes. Even a damaged map must write without an error,
	// because the checks under test are made when reading.
	const auto Write = [](AE3DMapSystem* From) {
		FBufferArchive Writer;
		From->SerializeMap(Writer);
		EXPECT_FALSE(Writer.IsError());
		return Writer.Buffer;
	};
	const TArray<BYTE> Sound = Write(Map);
	AE3DMapSystem* Copy = W.Spawn<AE3DMapSystem>();
	{
		FMemoryReader Reader(Sound);
		Copy->SerializeMap(Reader);
		EXPECT_FALSE(Reader.IsError());
	}
	ASSERT_EQ(Copy->Rooms.Num(), 3);
	EXPECT_EQ(Copy->Rooms(2).Name, FString(TEXT("Room2")));
	EXPECT_EQ(Copy->Rooms(1).Flags, MAPROOM_Undiscovered);
	// Copy gets no begin-play after loading, so its focus, neighbour indices and order indices can
	// only come from the stored bytes.
	EXPECT_EQ(Copy->Rooms(2).RoomFocus, FVector(200, 0, 0));
	ASSERT_EQ(Copy->Rooms(1).AdjacentRooms.Num(), 1);
	EXPECT_EQ(Copy->Rooms(1).AdjacentRooms(0), 2);
	ASSERT_EQ(Copy->RoomOrderIndices.Num(), 3);
	EXPECT_EQ(Copy->RoomOrderIndices(1), 1);
	ASSERT_EQ(Copy->Groups.Num(), 1);
	EXPECT_EQ(Copy->Groups(0).Flags, MAPGROUP_Disabled);
	ASSERT_EQ(Copy->Groups(0).Objects.Num(), 1);
	EXPECT_EQ(Copy->Groups(0).Objects(0).Name, FString(TEXT("Panel")));
	EXPECT_EQ(Copy->VisibilityMode, 2);
	EXPECT_EQ(Copy->SelectedRoomSkinMode, AE3DMapSystem::SKIN_First);
	EXPECT_EQ(Copy->MaxDistance, 500.f);
	EXPECT_EQ(Copy->MinPitch, -8000);

	struct FCase
	{
		const char* Name;
		// A plain function pointer is enough because the lambdas in the table capture nothing.
		void (*Damage)(AE3DMapSystem*);
		// Bytes kept of the sound map's stored form; -1 writes the damaged map whole.
		INT Cut;
	};
	// Most values lie just past what is allowed: neighbour 3 of three rooms numbered 0 to 2, mode
	// 3 where modes end at 2, skin mode 4 where 3 covers both slots, a nearest distance of 600
	// against a farthest of 500. A cut of -2 keeps the length but overwrites the first byte, part
	// of the room count.
	const FCase Cases[] = {
		{"cut inside the rooms", [](AE3DMapSystem*) {}, 12},
		{"cut before the view settings", [](AE3DMapSystem*) {}, Sound.Num() - 2},
		{"a room count larger than the bytes", [](AE3DMapSystem*) {}, -2},
		{"a neighbour past the rooms", [](AE3DMapSystem* M) { M->Rooms(0).AdjacentRooms(0) = 3; }, -1},
		{"a negative neighbour", [](AE3DMapSystem* M) { M->Rooms(1).AdjacentRooms(0) = -1; }, -1},
		{"a step past the rooms", [](AE3DMapSystem* M) { M->RoomOrderIndices(2) = 7; }, -1},
		{"more steps than meshes in the order", [](AE3DMapSystem* M) { M->RoomOrderIndices.AddItem(0); }, -1},
		{"a room flag no map has", [](AE3DMapSystem* M) { M->Rooms(0).Flags |= 0x100; }, -1},
		{"a group flag no map has", [](AE3DMapSystem* M) { M->Groups(0).Flags = 0x6; }, -1},
		{"a visibility mode past the three", [](AE3DMapSystem* M) { M->VisibilityMode = 3; }, -1},
		{"a skin mode past both slots", [](AE3DMapSystem* M) { M->PlayerRoomSkinMode = 4; }, -1},
		{"a distance that is not a number", [](AE3DMapSystem* M) { M->MaxDistance = std::nanf(""); }, -1},
		{"the nearest distance past the farthest", [](AE3DMapSystem* M) { M->MinDistance = 600.f; }, -1},
		{"the lowest pitch above the highest", [](AE3DMapSystem* M) { M->MinPitch = 5000; }, -1},
		{"a focus past any number", [](AE3DMapSystem* M) { M->Rooms(2).RoomFocus.Z = INFINITY; }, -1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		TArray<BYTE> Bytes = Sound;
		if (Case.Cut == -1)
		{
			// Damage is done to a fresh map loaded from the sound bytes, so no case inherits
			// another's fault.
			AE3DMapSystem* Damaged = W.Spawn<AE3DMapSystem>();
			FMemoryReader Reader(Sound);
			Damaged->SerializeMap(Reader);
			Case.Damage(Damaged);
			Bytes = Write(Damaged);
		}
		else if (Case.Cut == -2) Bytes(0) = 0x3F;
		else
			while (Bytes.Num() > Case.Cut) Bytes.Remove(Bytes.Num() - 1);
		FMemoryReader Reader(Bytes);
		Copy->SerializeMap(Reader);
		EXPECT_TRUE(Reader.IsError());
		// Everything goes, even when the fault lies at the very end, as with the last two bytes
		// missing: rooms already read are not kept. In the first case Copy still holds the sound
		// map, so the empty lists prove it was cleared.
		EXPECT_EQ(Copy->Rooms.Num(), 0);
		EXPECT_EQ(Copy->Groups.Num(), 0);
		EXPECT_EQ(Copy->RoomOrder.Num(), 0);
		EXPECT_EQ(Copy->RoomOrderIndices.Num(), 0);
		EXPECT_EQ(Copy->VisibilityMode, 0);
		// What is left opens, steps and closes without a room.
		Copy->SetActive(Viewer, 1);
		Copy->CycleSelectedRoom();
		Copy->UpdateRoomVisibility();
		Copy->SetActive(Viewer, 0);
	}
}

TEST(E3DBeacon, SpinsEveryTickAndBobsOnlyWithAHeight)
{
	FActorWorld W;
	// The draw scale of 2 widens a bob of 4 to 8, and half a second in the beacon stands 8 *
	// sin(0.5), about 3.84, above its home at 10. Without a height it stays at 10.
	struct FCase { FLOAT Bob; FLOAT WantZ; } const Cases[] = {{0.f, 10.f}, {4.f, 10.f + 8.f * std::sin(0.5f)}};
	for (const FCase& C : Cases)
	{
		AE3DBeacon* Beacon = W.Spawn<AE3DBeacon>(FVector(0, 0, 10));
		Beacon->SetDrawScale(2.f);
		Beacon->SpinRate = 1000.f;
		Beacon->BobHeight = C.Bob;
		Beacon->PostBeginPlay();
		Beacon->Tick(0.5f, 0);
		// 1000 per second for half a second makes 500.
		EXPECT_EQ(Beacon->Rotation.Yaw, 500);
		EXPECT_NEAR(Beacon->Location.Z, C.WantZ, 1e-3f) << C.Bob;
		Beacon->ActorFlags3 |= AF3_Hidden;
		Beacon->Tick(0.5f, 0);
		EXPECT_EQ(Beacon->Rotation.Yaw, 500) << "a hidden beacon stands still";
	}
}

TEST(E3DBeacon, TheDrawScaleWidensTheBobOnceWhateverBringsTheBeaconBackToBeginPlay)
{
	FActorWorld W;
	// When the beacon is stored, if at all, relative to its first begin-play.
	enum EStore { Never, BeforeBeginPlay, AfterBeginPlay };
	struct FCase { const char* What; EStore Store; INT BeginPlays; } const Cases[] = {
		{"a fresh beacon", Never, 1},
		{"begin play run twice", Never, 2},
		{"a map's beacon, stored before its begin play", BeforeBeginPlay, 1},
		{"a saved game's beacon, begun again after loading", AfterBeginPlay, 1},
	};
	for (const FCase& C : Cases)
	{
		AE3DBeacon* Beacon = W.Spawn<AE3DBeacon>(FVector(0, 0, 10));
		Beacon->SetDrawScale(2.f);
		Beacon->BobHeight = 4.f;
		FBufferArchive Stored;
		// Stored here with the plain height of 4 and not yet marked as scaled, so begin-play after
		// loading still has to widen it.
		if (C.Store == BeforeBeginPlay) Beacon->SerializeMotion(Stored);
		if (C.Store == AfterBeginPlay)
		{
			Beacon->PostBeginPlay();
			// Stored here with the height already at 8 and marked as scaled; the mark is what
			// stops the next begin-play from doubling it to 16.
			Beacon->SerializeMotion(Stored);
		}
		if (C.Store != Never)
		{
			// The new beacon is given the draw scale but no bob height, so the height can only
			// come from the stored bytes.
			AE3DBeacon* Loaded = W.Spawn<AE3DBeacon>(FVector(0, 0, 10));
			Loaded->SetDrawScale(2.f);
			FMemoryReader Reader(Stored.Buffer);
			Loaded->SerializeMotion(Reader);
			ASSERT_FALSE(Reader.IsError()) << C.What;
			Beacon = Loaded;
		}
		for (INT i = 0; i < C.BeginPlays; ++i) Beacon->PostBeginPlay();
		EXPECT_EQ(Beacon->BobHeight, 8.f) << C.What;
	}
}

TEST(E3DBeacon, TheStoredMotionComesBackAndADamagedOneLeavesTheBeaconStill)
{
	FActorWorld W;
	AE3DBeacon* Beacon = W.Spawn<AE3DBeacon>(FVector(0, 0, 10));
	Beacon->HomeLocation = FVector(1, 2, 3);
	Beacon->SpinRate = 700.f;
	Beacon->BobHeight = 6.f;
	Beacon->BobTime = 1.5f;
	FBufferArchive Writer;
	Beacon->SerializeMotion(Writer);
	// Spawned somewhere other than the stored home, so the home found after loading cannot be its
	// own position.
	AE3DBeacon* Copy = W.Spawn<AE3DBeacon>(FVector(0, 0, 40));
	{
		FMemoryReader Reader(Writer.Buffer);
		Copy->SerializeMotion(Reader);
		EXPECT_FALSE(Reader.IsError());
	}
	EXPECT_EQ(Copy->HomeLocation, FVector(1, 2, 3));
	EXPECT_EQ(Copy->SpinRate, 700.f);
	EXPECT_EQ(Copy->BobHeight, 6.f);
	EXPECT_EQ(Copy->BobTime, 1.5f);

	// Each case damages one field, the length or the last byte; -1 leaves the length or last byte
	// alone. The scale mark is the last byte stored and may only be 0 or 1, so 2 must be refused.
	struct FCase { const char* Name; FLOAT AE3DBeacon::*Field; FLOAT Value; INT Cut; INT LastByte = -1; } const Cases[] = {
		{"cut short", &AE3DBeacon::SpinRate, 700.f, 10},
		{"a spin that is not a number", &AE3DBeacon::SpinRate, std::nanf(""), -1},
		{"a bob past any number", &AE3DBeacon::BobHeight, INFINITY, -1},
		{"a bob time that is not a number", &AE3DBeacon::BobTime, std::nanf(""), -1},
		{"a scale mark that is neither yes nor no", &AE3DBeacon::SpinRate, 700.f, -1, 2},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Beacon->*C.Field = C.Value;
		FBufferArchive Damaged;
		Beacon->SerializeMotion(Damaged);
		// Gives the source a sound value again for the next case, and the copy a value other than
		// zero, so the zeros checked below show that the failed load cleared it.
		Beacon->*C.Field = Copy->*C.Field = 700.f;
		TArray<BYTE> Bytes = Damaged.Buffer;
		if (C.Cut >= 0)
			while (Bytes.Num() > C.Cut) Bytes.Remove(Bytes.Num() - 1);
		if (C.LastByte >= 0) Bytes(Bytes.Num() - 1) = static_cast<BYTE>(C.LastByte);
		FMemoryReader Reader(Bytes);
		Copy->SerializeMotion(Reader);
		EXPECT_TRUE(Reader.IsError());
		EXPECT_EQ(Copy->SpinRate, 0.f);
		EXPECT_EQ(Copy->BobHeight, 0.f);
		// The home falls back to where the copy stands, not to the (1, 2, 3) it took from the
		// sound load.
		EXPECT_EQ(Copy->HomeLocation, FVector(0, 0, 40)) << "it stays where it stands";
		// With no spin, no bob and its home at its own position, a tick must not shift the beacon.
		Copy->Tick(0.5f, 0);
		EXPECT_EQ(Copy->Location, FVector(0, 0, 40));
	}
}

} // namespace
