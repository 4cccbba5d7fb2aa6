// The elevator panel in the box room: a car, a mover whose script starts the
// key move when triggered, carries a pawn standing in it to the floor asked
// for; the keys by kind, requests queued during the door cycle, a floor that
// opens no door, the call buttons and the natives reached from bytecode.
#include "GameplayTestSupport.h"

#include "core/Object/UnFunction.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Mesh/StaticMeshBox.h"
#include "engine/Render/MaterialClasses.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/SmallGameplayClasses.h"
#include "gameplay/Objects/EElevatorPanel.h"
#include "gameplay/Objects/EKeyPad.h"

#include <functional>
#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A car whose script, on Trigger, moves to its second key over a second and
// tells the panel when it has arrived.
class AGameplayTestCar : public AMover
{
	DECLARE_CLASS(AGameplayTestCar, AMover, 0, GameplayTest)
	AEElevatorPanel* Panel = nullptr;
	// Counts the triggers taken, so a test can tell a request that sent the car from one that was
	// queued or refused.
	INT Triggers = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		if (Event == FName(NAME_Trigger))
		{
			++Triggers;
			// The car heads for key 1 on every trigger, whatever floor was asked for. The panel
			// therefore has to write the wanted floor's position into KeyPos[1] before it triggers
			// the car.
			KeyNum = 1;
			// The move starts from the pose the car has now, so a second ride begins where the
			// first one ended.
			OldPos = Location;
			OldRot = Rotation;
			PhysAlpha = 0.f;
			PhysRate = 1.f;
			Physics = PM_Interpolating;
			ActorFlags2 |= AF2_NoPhysicsRotation;
		}
		// Arrival goes through the same DoorCycleStep that a finished door reports to: the first
		// call after a trigger opens the doors, and a later one counts a door as done.
		if (Event == FName(TEXT("KeyFrameReached")) && Panel) Panel->DoorCycleStep();
	}
};
IMPLEMENT_CLASS(AGameplayTestCar)

// A door of the cycle that takes the panel's trigger.
class AGameplayTestCarDoor : public AActor
{
	DECLARE_CLASS(AGameplayTestCarDoor, AActor, 0, GameplayTest)
	INT Triggers = 0;
	// The door only counts. It never reports back to the panel, so a door cycle stays open until
	// the test itself calls DoorsDone.
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		if (Event == FName(NAME_Trigger)) ++Triggers;
	}
};
IMPLEMENT_CLASS(AGameplayTestCarDoor)

class AGameplayTestPanel : public AEElevatorPanel
{
	DECLARE_CLASS(AGameplayTestPanel, AEElevatorPanel, 0, GameplayTest)
	std::vector<INT> Shown;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The parameter is the floor's Number, which counts from 1, and not its index: arriving at
		// index 1 records a 2.
		if (Event == FName(TEXT("UpdateDisplays")) && Parms) Shown.push_back(*static_cast<INT*>(Parms));
	}
};
IMPLEMENT_CLASS(AGameplayTestPanel)

class AGameplayTestElevatorUse : public AEElevatorInteraction
{
	DECLARE_CLASS(AGameplayTestElevatorUse, AEElevatorInteraction, 0, GameplayTest)
	std::vector<std::string> States;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// This must match the event's parameter block member for member, since Parms is cast to it
		// blindly; another order would read something else as the state name.
		struct FParms { AActor* Actor; FName State; FName Label; };
		if (Event == FName(TEXT("ActorGotoState")) && Parms) States.push_back(coretest::Narrow(*static_cast<FParms*>(Parms)->State));
	}
};
IMPLEMENT_CLASS(AGameplayTestElevatorUse)

class ElevatorTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Car = static_cast<AGameplayTestCar*>(Place(AGameplayTestCar::StaticClass(), FVector(0.f, 0.f, 0.f)));
		// With the base at the origin, key positions and world positions are the same numbers, so
		// the tests can compare Location.Z with 300 or 600 directly.
		Car->BasePos = Car->Location;
		Car->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		// Floors at heights 0, 300 and 600: keys 0, 2 and 3 of the car.
		Car->KeyPos[2] = FVector(0.f, 0.f, 300.f);
		Car->KeyPos[3] = FVector(0.f, 0.f, 600.f);
		Door = static_cast<AGameplayTestCarDoor*>(Place(AGameplayTestCarDoor::StaticClass(), FVector(40.f, 0.f, 0.f)));
		Panel = static_cast<AGameplayTestPanel*>(Place(AGameplayTestPanel::StaticClass(), FVector(-40.f, 0.f, 50.f)));
		Panel->Mover = Car;
		Panel->CarDoorsA.AddItem(Door);
		// Key 1 is left out because it is the destination slot rewritten for a ride; a floor that
		// used it would lose its own position.
		const INT Keys[] = {0, 2, 3};
		for (INT i = 0; i < 3; ++i)
		{
			FElevatorFloor Floor;
			Floor.Number = i + 1;
			Floor.MoverKey = Keys[i];
			Panel->Floors.AddItem(Floor);
		}
		Car->Panel = Panel;
		// This comes last because it works from the mover, the car doors and the floors filled in
		// above: the tests expect the current floor, the floor positions and the attachment to the
		// car to be settled by now.
		Panel->PostBeginPlay();
	}
	// Twelve ticks of 0.1 s make 1.2 s, a little more than the car's one-second move, so the
	// default ride always includes the arrival.
	void Ride(INT Ticks = 12)
	{
		for (INT i = 0; i < Ticks; ++i)
		{
			Car->PerformPhysics(0.1f);
			Panel->Tick(0.1f, 0);
		}
	}
	// The last door of the cycle reports it has finished.
	void DoorsDone() { Panel->DoorCycleStep(); }
	// PressSelectedKey takes no argument and reads the selection, so the key has to be selected
	// first.
	void Press(BYTE Kind)
	{
		Panel->SelectedKey = Kind;
		Panel->PressSelectedKey();
	}
	AGameplayTestCar* Car = nullptr;
	AGameplayTestCarDoor* Door = nullptr;
	AGameplayTestPanel* Panel = nullptr;
};

TEST_F(ElevatorTest, TheCarCarriesAPawnStandingInItToTheFloorAskedFor)
{
	ASSERT_EQ(Panel->Buttons.Num(), EK_Count);
	// Each button sits at the index of its own kind, which lets SelectedKey serve both as a key
	// kind and as an index into Buttons.
	for (INT Kind = 0; Kind < EK_Count; ++Kind) EXPECT_EQ(Panel->Buttons(Kind)->ButtonKind, Kind);
	EXPECT_EQ(Panel->CurrentFloor, 0) << "the car stands at the first floor's key";
	EXPECT_EQ(Panel->Floors(1).Position, FVector(0.f, 0.f, 300.f));
	EXPECT_EQ(Panel->Base, Car) << "the panel rides in the car";
	EXPECT_EQ(Door->Base, Car);
	ASSERT_FALSE(Panel->Shown.empty());
	EXPECT_EQ(Panel->Shown.back(), 1);

	APawn* Rider = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0.f, 0.f, 40.f)));
	// Without collision the rider is moved by its base alone, so its height shows the carrying and
	// nothing else: 40 + 300 = 340 at the second floor.
	Rider->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	Rider->SetBase(Car);

	Press(EK_NextFloor);
	EXPECT_EQ(Car->Triggers, 1);
	EXPECT_EQ(Car->KeyPos[1], FVector(0.f, 0.f, 300.f)) << "the second key is rewritten to the floor's";
	EXPECT_TRUE(Panel->IsBusy());
	Ride();
	EXPECT_NEAR(Car->Location.Z, 300.f, 0.01f);
	EXPECT_NEAR(Rider->Location.Z, 340.f, 0.01f) << "the pawn rode up with the car";
	EXPECT_EQ(Panel->CurrentFloor, 1);
	EXPECT_EQ(Panel->Shown.back(), 2);
	EXPECT_EQ(Door->Triggers, 1) << "the car's door opens at arrival";
	// The car has one door and this floor adds none, so a single report is enough to end the
	// cycle.
	EXPECT_EQ(Panel->PendingDoors, 1);
	DoorsDone();
	EXPECT_FALSE(Panel->IsBusy());

	Press(EK_FirstFloor);
	Ride();
	EXPECT_NEAR(Rider->Location.Z, 40.f, 0.01f);
	EXPECT_EQ(Panel->CurrentFloor, 0);
}

TEST_F(ElevatorTest, EachKeyKindGoesToItsFloorOrOnlyLightsTheKeys)
{
	// A target of -1 means the key leads nowhere: the last and next keys at floor 2, the previous
	// and first keys at floor 0, and 7, which is no key kind. This floor's key differs, as it
	// answers with the floor the car is at.
	struct FCase { INT From; BYTE Kind; INT Target; } const Cases[] = {
		{0, EK_LastFloor, 2}, {2, EK_LastFloor, -1}, {0, EK_NextFloor, 1}, {2, EK_NextFloor, -1},
		{1, EK_ThisFloor, 1}, {1, EK_PreviousFloor, 0}, {0, EK_PreviousFloor, -1},
		{2, EK_FirstFloor, 0}, {0, EK_FirstFloor, -1}, {1, 7, -1},
	};
	for (const FCase& Case : Cases)
	{
		// Only the index is changed and the car stays where it is, so the floor must be put back
		// to 0 before a key is really pressed below.
		Panel->CurrentFloor = Case.From;
		EXPECT_EQ(Panel->TargetFloorOf(Case.Kind), Case.Target) << Case.From << " " << int(Case.Kind);
	}
	// At the floor where the car stands, this floor's key reopens the doors at once and lights the keys.
	Panel->CurrentFloor = 0;
	Press(EK_ThisFloor);
	EXPECT_EQ(Car->Triggers, 0) << "the car does not move";
	EXPECT_EQ(Door->Triggers, 1);
	EXPECT_NEAR(Panel->LightTimer, 0.15f, 1e-6f);
	// Keys that move nothing only light; an invalid selection does nothing.
	DoorsDone();
	// Cleared so that the next check proves the second press lit the keys, and does not just find
	// the first press's time still there.
	Panel->LightTimer = 0.f;
	Press(EK_PreviousFloor);
	EXPECT_EQ(Car->Triggers, 0);
	EXPECT_NEAR(Panel->LightTimer, 0.15f, 1e-6f);
	// The two values lie just outside the valid range of 0 to EK_Count - 1, one on each side.
	for (INT Selected : {-1, INT(EK_Count)})
	{
		Panel->SelectedKey = Selected;
		Panel->PressSelectedKey();
	}
	EXPECT_EQ(Car->Triggers, 0);
}

TEST_F(ElevatorTest, OnlyTheLastOfTwoRequestsDuringTheDoorCycleIsCarriedOut)
{
	Press(EK_NextFloor);
	Ride();
	ASSERT_TRUE(Panel->IsBusy()) << "the door cycle runs";
	// There is one waiting slot and no list: floor 0 goes in, floor 2 replaces it, and the car is
	// not triggered for either while the cycle runs.
	Panel->GoToFloor(0, 0, 0);
	Panel->GoToFloor(2, 0, 0);
	EXPECT_EQ(Panel->QueuedFloor, 2);
	EXPECT_EQ(Car->Triggers, 1);
	DoorsDone();
	EXPECT_EQ(Car->Triggers, 2) << "the queued floor starts when the last door reports";
	EXPECT_EQ(Panel->QueuedFloor, -1);
	Ride();
	EXPECT_NEAR(Car->Location.Z, 600.f, 0.01f);
	EXPECT_EQ(Panel->Shown.back(), 3);
}

TEST_F(ElevatorTest, AFloorThatOpensNoDoorStaysBusySoLaterRequestsWait)
{
	// Set after the panel's set-up has run, so the flag has to be read when the car arrives.
	Panel->Floors(1).FloorFlags = EFF_NoDoors;
	Press(EK_NextFloor);
	Ride();
	EXPECT_EQ(Door->Triggers, 0);
	// No door was triggered, so no report will come to end the cycle, and the request below can
	// only be queued.
	EXPECT_TRUE(Panel->IsBusy());
	Panel->GoToFloor(0, 0, 0);
	EXPECT_EQ(Panel->QueuedFloor, 0);
	EXPECT_EQ(Car->Triggers, 1);
	// Requests for floors the panel does not have move nothing.
	Panel->GoToFloor(3, 0, 0);
	// With three floors, 3 is one past the end and -1 one before the start. Neither may overwrite
	// the floor 0 already waiting.
	Panel->GoToFloor(-1, 0, 0);
	EXPECT_EQ(Panel->QueuedFloor, 0);
}

TEST_F(ElevatorTest, ACallButtonAndTheNativesRunFromBytecode)
{
	AEElevatorButton* Call = static_cast<AEElevatorButton*>(Place(AEElevatorButton::StaticClass(), FVector(0.f, 100.f, 300.f)));
	Panel->Floors(1).CallButton = Call;
	// A map's key beyond the mover's eight is read as the key the car stands at, never past the keys.
	FElevatorFloor Bad;
	Bad.Number = 9;
	Bad.MoverKey = 12;
	Panel->Floors.AddItem(Bad);
	// Set-up is run again because the call button and the extra floor were added after the first
	// one; it links the button to the panel and reads the floor's key.
	Panel->SetupElevator();
	EXPECT_EQ(Call->Panel, Panel);
	EXPECT_FALSE(Panel->IsBusy()) << "a second set-up of an idle panel leaves it idle";
	EXPECT_EQ(Panel->Floors(3).MoverKey, 0);
	EXPECT_EQ(Panel->Floors(3).Position, FVector(0.f, 0.f, 0.f));
	Panel->Floors.Remove(3);
	Panel->SetupElevator();
	// Assembles one native call, with its index, arguments and end marker, and runs it in a single
	// step. Nothing may be left between Code and CodeEnd: a native that read too few parameters
	// would leave bytes behind.
	auto Run = [&](INT Index, const std::function<void(FScriptAssembler&)>& Args) {
		FScriptAssembler Code;
		Code.Native(Index);
		if (Args) Args(Code);
		Code.EndParms();
		FScriptFrame Frame(nullptr, Panel, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Panel, nullptr);
		EXPECT_FALSE(Frame.Halted) << Index;
		EXPECT_EQ(Frame.CodeEnd - Frame.Code, 0) << Index;
	};
	// Bytecode holds an object as a 32-bit handle and not as a pointer, so the object is converted
	// before it is written.
	auto Obj = [](FScriptAssembler& A, UObject* O) { A.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(O))); };
	Run(2060, [&](FScriptAssembler& A) { Obj(A, Door); });
	EXPECT_EQ(Car->Triggers, 0) << "an actor that is no floor's call button calls nothing";
	Run(2060, [&](FScriptAssembler& A) { Obj(A, Call); });
	EXPECT_EQ(Car->Triggers, 1);
	Ride();
	EXPECT_EQ(Door->Triggers, 1);
	Run(2062, nullptr);
	EXPECT_FALSE(Panel->IsBusy()) << "the door's report ends the cycle";
	// The arguments have the shape of GoToFloor(2, 0, 0). The panel is idle after the door's
	// report, so the car leaves at once instead of the floor being queued.
	Run(2061, [](FScriptAssembler& A) { A.IntConst(2).Token(EX_False).Token(EX_False); });
	EXPECT_EQ(Car->Triggers, 2);
	Panel->AmbientGlow = 40;
	Panel->SelectedKey = 3;
	Run(2064, nullptr);
	EXPECT_EQ(Panel->Buttons(3)->AmbientGlow, 80);
	EXPECT_EQ(Panel->Buttons(2)->AmbientGlow, 40);
	// The ride and its door cycle must be finished first; on a busy panel the press below would
	// only be queued and Triggers would stay at 2.
	Ride();
	DoorsDone();
	Panel->SelectedKey = EK_FirstFloor;
	Run(2063, nullptr);
	EXPECT_EQ(Car->Triggers, 3);
}

TEST_F(ElevatorTest, ThePanelUsedUpCloseSendsTheCarAndAnUnpoweredOneSendsThePlayerBack)
{
	APlayerController* C = LogInPlayerAt(FVector(-30, 0, 0));
	ASSERT_NE(C, nullptr);
	AGameplayTestElevatorUse* Use = static_cast<AGameplayTestElevatorUse*>(Place(AGameplayTestElevatorUse::StaticClass(), Panel->Location));
	Use->Owner = Panel;
	Use->PostBeginPlay();
	Panel->InteractionZone = Use;
	// Offered to the player, as his interaction manager does.
	Use->UserController = C;
	TArray<FInteractionText> Lines;
	Use->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Kind, 0);

	AEPowerBox* Box = static_cast<AEPowerBox*>(Place(AEPowerBox::StaticClass(), FVector(0, 0, 0)));
	Panel->PowerSource = Box;
	Use->InitInteract(C, 0);
	EXPECT_TRUE(Use->States.empty()) << "unpowered: the player is sent straight back";
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);

	// The same box and the same call as before, with only the power changed, so the power alone
	// decides whether the interaction starts.
	Box->PowerBoxFlags = PBF_PowerOn;
	Use->InitInteract(C, 0);
	ASSERT_EQ(Use->States.size(), 2u);
	EXPECT_EQ(Use->States[0], "s_KeyPadInteract");
	EXPECT_EQ(Use->States[1], "s_Use");
	EXPECT_EQ(appCurrentInteractionOf(C), Use);
	// The selection moves over the five keys and stops at their ends.
	struct FStep { const TCHAR* Action; INT Selected; } const Steps[] = {
		{TEXT("AnalogDown"), 0}, {TEXT("MoveBackward"), 1}, {TEXT("AnalogUp"), 0}, {TEXT("MoveForward"), 0},
		{TEXT("AnalogDown"), 1}, {TEXT("AnalogDown"), 2}, {TEXT("AnalogDown"), 3}, {TEXT("AnalogDown"), 4}, {TEXT("AnalogDown"), 4},
		{TEXT("StrafeLeft"), 4},
	};
	// Starts with nothing selected, so the first step down lands on key 0 and not on key 1.
	Panel->SelectedKey = -1;
	for (const FStep& S : Steps)
	{
		Use->InteractInput(FString(S.Action), PIN_Press, 0, 0, 0);
		EXPECT_EQ(Panel->SelectedKey, S.Selected) << coretest::Narrow(S.Action);
	}
	Panel->SelectedKey = EK_NextFloor;
	Use->InteractInput(FString(TEXT("Interaction")), PIN_Press, 0, 0, 0);
	EXPECT_EQ(Car->Triggers, 1) << "the interaction key sends the car";
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr) << "the player steps away from the panel as the car leaves";
}

TEST_F(GameplayRoomTest, AnElevatorsArrivalLinksItsDoorsIntoOneRing)
{
	// Doors made apart from any level: the ring is a matter of their links alone.
	auto NewDoors = [](INT Count) {
		TArray<AActor*> Doors;
		// No level owns these doors, so the test deletes them itself at the end of each case.
		for (INT i = 0; i < Count; ++i) Doors.AddItem(static_cast<AActor*>(UObject::ConstructObject(AEBaseDoor::StaticClass(), GTransientPackage)));
		return Doors;
	};
	struct FCase { INT Car; INT Floor; } const Cases[] = {{2, 2}, {1, 0}, {0, 3}, {3, 1}, {1, 1}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Car * 10 + Case.Floor);
		TArray<AActor*> Car = NewDoors(Case.Car);
		TArray<AActor*> Floor = NewDoors(Case.Floor);
		AEElevatorPanel::LinkDoorRing(Car, Floor);
		// Every door's link, in ring order: the car's doors, then the floor's, back to the first car door.
		std::vector<AActor*> Order;
		for (INT i = 0; i < Car.Num(); ++i) Order.push_back(Car(i));
		for (INT i = 0; i < Floor.Num(); ++i) Order.push_back(Floor(i));
		for (size_t i = 0; i < Order.size(); ++i)
		{
			const bool bLastOfCar = static_cast<INT>(i) == Car.Num() - 1;
			const bool bLastOfFloor = static_cast<INT>(i) == Car.Num() + Floor.Num() - 1;
			// The modulo closes the ring: with two car doors and two floor doors the links run 0,
			// 1, 2, 3 and back to 0.
			AActor* Expected = Order[(i + 1) % Order.size()];
			// A list's last door hands over only to a list that has doors.
			if (bLastOfCar && !Floor.Num()) Expected = nullptr;
			// With no car doors and three floor doors, the modulo would lead door 2 back to door
			// 0; the expected link is null instead, leaving an open chain.
			if (bLastOfFloor && !Car.Num()) Expected = nullptr;
			EXPECT_EQ(static_cast<AEBaseDoor*>(Order[i])->LinkedDoor, Expected) << i;
		}
		for (AActor* D : Order) delete D;
	}
}

TEST_F(ElevatorTest, TheCursorPicksAKeyOfTheCloseUpCopyAndAClickPressesIt)
{
	APlayerController* C = LogInPlayerAt(FVector(-30, 0, 0));
	ASSERT_NE(C, nullptr);
	AGameplayTestElevatorUse* Use = static_cast<AGameplayTestElevatorUse*>(Place(AGameplayTestElevatorUse::StaticClass(), Panel->Location));
	Use->Owner = Panel;
	// Set by hand, because this test sends input without going through InitInteract.
	Use->ElevatorPanel = Panel;
	Use->PopUser = C;
	AEElevatorPanel* Copy = static_cast<AEElevatorPanel*>(Place(AEElevatorPanel::StaticClass(), FVector(0.f, 0.f, 0.f)));
	Copy->PostBeginPlay();
	Panel->MakeCloseUp(Copy);
	UMaterial* Highlight = static_cast<UMaterial*>(UObject::ConstructObject(UConstantColor::StaticClass(), GTransientPackage));
	Copy->HighlightMaterial = Highlight;
	TArray<FStaticMeshTriangle> Tris;
	UMaterial* Faces[] = {Highlight};
	appAddStaticMeshBox(Tris, 2.f, Faces, 1);
	UStaticMesh* Box = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
	Box->Rebuild(Tris);
	// The copy's keys stand in a column 1000 in front of the view, 10 apart.
	for (INT i = 0; i < Copy->Buttons.Num(); ++i)
	{
		Copy->Buttons(i)->StaticMesh = Box;
		Copy->Buttons(i)->Location = FVector(1000.f, 0.f, 10.f * i);
	}
	C->CursorCameraLocation = FVector(0.f, 0.f, 0.f);
	struct FStep { BYTE Event; INT Key; FLOAT Z; INT Selected; INT Consumed; } const Steps[] = {
		{PIN_Axis, PKEY_MouseX, 0.03f, 3, 0},
		{PIN_Axis, PKEY_MouseY, 0.0103f, 1, 0},
		{PIN_Axis, PKEY_MouseY, 0.5f, 1, 0},
		{PIN_Axis, 7, 0.03f, 1, 0},
	};
	for (const FStep& S : Steps)
	{
		// The pick follows the line from the camera through this point out to the keys at X =
		// 1000. Z = 0.03 arrives at height 30, on key 3, and 0.0103 at 10.3, on key 1. At 0.5 it
		// passes at 500, misses every key and leaves the selection at 1. The last step points at
		// key 3 again, but its input is not a mouse axis, so nothing changes.
		C->CursorWorldPoint = FVector(1.f, 0.0003f, S.Z);
		EXPECT_EQ(Use->InteractInput(FString(TEXT("MouseX")), S.Event, 0, S.Key, 0), S.Consumed);
		EXPECT_EQ(Panel->SelectedKey, S.Selected) << S.Z;
		EXPECT_EQ(Copy->SelectedKey, S.Selected) << "the copy follows";
		ASSERT_EQ(Copy->Buttons(S.Selected)->SectionMaterials.Num(), 1) << "the selected key of the copy is highlighted";
		EXPECT_EQ(Copy->Buttons(S.Selected)->SectionMaterials(0), Highlight);
	}
	C->CursorWorldPoint = FVector(1.f, 0.0003f, 0.0103f);
	// The click is consumed, unlike the cursor moves above, which return 0.
	EXPECT_EQ(Use->InteractInput(FString(TEXT("Fire")), PIN_Press, 0, PKEY_LeftMouse, 0), 1);
	EXPECT_EQ(Car->Triggers, 1) << "a click on the next floor's key sends the car";
}
