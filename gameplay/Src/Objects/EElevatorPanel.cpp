// The elevator panel: floors read off the car's mover, requests queued while
// the doors cycle, the shown floor stepping with the car, and its call buttons.
#include "gameplay/Objects/EElevatorPanel.h"

#include "../GameplayNatives.h"
#include "../ScriptMembers.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Level/PlayerController.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/EKeyPad.h"

IMPLEMENT_CLASS(AEElevatorPanel)
IMPLEMENT_CLASS(AEElevatorButton)

namespace
{
	// These constants exist for their initialisers, which register both class accessors during
	// static initialisation. The && means the button's accessor is installed just when the panel's
	// call returned true.
	const UBOOL GElevatorInstalled = appInstallStaticClassAccessor(TEXT("AEElevatorPanel"), &AEElevatorPanel::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEElevatorButton"), &AEElevatorButton::StaticClass);

	// How long the key lights stay on after a press.
	constexpr FLOAT KEY_LIGHT_TIME = 0.15f;
	// The mover option the panel's car carries: it moves only when triggered.
	constexpr DWORD MOVER_TRIGGERED = 0x8;

	// MoveTime is a script variable looked up by name, so a mover class without it gives 0.
	// GoToFloor then gets a StepInterval of 0, and Tick leaves the shown floor unstepped.
	FLOAT MoverMoveTime(AMover* M)
	{
		const FLOAT* Seconds = appScriptMemberSlot<FLOAT>(M, TEXT("MoveTime"), UFloatProperty::StaticClass());
		return Seconds ? *Seconds : 0.f;
	}

	// Tells Receiver of the event only when its state takes it, as the panel's doors and buttons expect.
	void TriggerIfProbing(AActor* Receiver, AActor* Panel, UBOOL bUn)
	{
		if (!Receiver) return;
		const FName Event = bUn ? FName(TEXT("UnTrigger")) : FName(NAME_Trigger);
		// A receiver whose current state ignores the event is skipped silently and sends no report
		// of its own. DoorCycleStep counts such doors all the same.
		if (!Receiver->IsProbing(Event)) return;
		if (bUn)
		{
			// RaiseEvent takes untyped memory, so the fields must keep the order and types of the
			// script event's parameters.
			struct { AActor* Other; APawn* EventInstigator; } Parms{Panel, nullptr};
			Receiver->RaiseEvent(Event, &Parms);
		}
		else Receiver->eventTrigger(Panel, nullptr);
	}
}

void AEElevatorPanel::StaticConstructor()
{
	// Each row ties a script name to a C++ offset and type, so renaming a member here breaks
	// script and stored objects that use the old name. DisplayDigits and KeyLights are not listed;
	// PostBeginPlay and CreateKeyLights fill them at run time.
	const FNativeMember Members[] = {
		{TEXT("Mover"), CPP_PROPERTY_OFFSET(Mover), NMK_Object, 1, AMover::StaticClass()},
		{TEXT("CarDoorsA"), CPP_PROPERTY_OFFSET(CarDoorsA), NMK_ObjectArray, 1, AActor::StaticClass()},
		{TEXT("CarDoorsB"), CPP_PROPERTY_OFFSET(CarDoorsB), NMK_ObjectArray, 1, AActor::StaticClass()},
		{TEXT("QueuedFloor"), CPP_PROPERTY_OFFSET(QueuedFloor), NMK_Int},
		{TEXT("CurrentFloor"), CPP_PROPERTY_OFFSET(CurrentFloor), NMK_Int},
		{TEXT("Buttons"), CPP_PROPERTY_OFFSET(Buttons), NMK_ObjectArray, 1, AEKeyButton::StaticClass()},
		{TEXT("SelectedKey"), CPP_PROPERTY_OFFSET(SelectedKey), NMK_Int},
		{TEXT("PendingDoors"), CPP_PROPERTY_OFFSET(PendingDoors), NMK_Int},
		{TEXT("PanelFlags"), CPP_PROPERTY_OFFSET(PanelFlags), NMK_Int},
		{TEXT("HighlightMaterial"), CPP_PROPERTY_OFFSET(HighlightMaterial), NMK_Object, 1, UMaterial::StaticClass()},
		{TEXT("CloseUpPanel"), CPP_PROPERTY_OFFSET(CloseUpPanel), NMK_Object, 1, AEElevatorPanel::StaticClass()},
		{TEXT("KeyMeshes"), CPP_PROPERTY_OFFSET(KeyMeshes), NMK_ObjectArray, 1, UStaticMesh::StaticClass()},
		{TEXT("KeyLightMeshes"), CPP_PROPERTY_OFFSET(KeyLightMeshes), NMK_ObjectArray, 1, UStaticMesh::StaticClass()},
		{TEXT("LightTimer"), CPP_PROPERTY_OFFSET(LightTimer), NMK_Float},
		{TEXT("DisplayedFloor"), CPP_PROPERTY_OFFSET(DisplayedFloor), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEElevatorButton::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Panel"), CPP_PROPERTY_OFFSET(Panel), NMK_Object, 1, AEElevatorPanel::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEElevatorPanel::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	// A panel that already holds keys spawns neither keys nor digits, so a repeated call does not
	// double them.
	if (Level && Buttons.Num() == 0)
	{
		for (INT Kind = 0; Kind < EK_Count; ++Kind)
		{
			AEKeyButton* Key = Cast<AEKeyButton>(Level->SpawnActor(AEKeyButton::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this));
			if (!Key) continue;
			Key->SetCollision(0);
			if (Kind < KeyMeshes.Num()) Key->SetStaticMesh(KeyMeshes(Kind));
			struct { FVector Offset; } Parms{FVector(0.f, 0.f, 0.f)};
			Key->RaiseEvent(FName(TEXT("SetRelativeOffset")), &Parms);
			// The key remembers its own kind, because PressSelectedKey asks the key, not its list
			// index, which floor it stands for.
			Key->ButtonKind = static_cast<BYTE>(Kind);
			Buttons.AddItem(Key);
		}
		for (INT i = 0; i < 2; ++i)
		{
			AEGameplayObject* Piece = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), nullptr, 1));
			if (!Piece) continue;
			Piece->SetCollision(0);
			// The pieces are spawned at the world origin, so they need the panel as base before
			// the relative location places them. The two digits land 1.8 apart: i = 0 gives Y =
			// -3.0 and i = 1 gives Y = -1.2.
			Piece->SetBase(this);
			Piece->SetRelativeLocation(FVector(0.15f, 1.8f * i - 3.f, 8.4f));
			Piece->DrawScale = 3.f;
			Piece->Opacity = 0.5f;
			DisplayDigits.AddItem(Piece);
		}
	}
	// Set-up comes last because it may raise UpdateDisplays, and by then the digit pieces exist.
	SetupElevator();
}

void AEElevatorPanel::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	if (!Level) return;
	for (INT i = 0; i < DisplayDigits.Num(); ++i)
		if (DisplayDigits(i)) Level->DestroyActor(DisplayDigits(i));
	for (INT i = 0; i < Buttons.Num(); ++i)
		if (Buttons(i)) Level->DestroyActor(Buttons(i));
	DisplayDigits.Empty();
	Buttons.Empty();
}

void AEElevatorPanel::GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation)
{
	// Outside local co-op both references keep what the caller put in them, so the caller must
	// fill in its defaults first.
	if (!GTheEngine || !GTheEngine->IsLocalCoop()) return;
	RelativeLocation = FVector(201.6f, -23.25f, 0.f);
	RelativeRotation = FRotator(-300, 30500, 0);
}

void AEElevatorPanel::SetupElevator()
{
	if (!Mover) return;
	Mover->MoverFlags |= MOVER_TRIGGERED;
	// Panel and car doors ride with the car, but a base that is already set is kept.
	if (!Base) SetBase(Mover);
	for (TArray<AActor*>* Set : {&CarDoorsA, &CarDoorsB})
		for (INT i = 0; i < Set->Num(); ++i)
			if ((*Set)(i) && !(*Set)(i)->Base) (*Set)(i)->SetBase(Mover);
	CurrentFloor = -1;
	for (INT f = 0; f < Floors.Num(); ++f)
	{
		FElevatorFloor& Floor = Floors(f);
		// A key outside the mover's eight is no floor the car can reach: it keeps the car where it is.
		if (Floor.MoverKey < 0 || Floor.MoverKey >= AMover::NumKeys) Floor.MoverKey = Mover->KeyNum;
		// The position is copied out of the mover because GoToFloor overwrites the mover's key 1
		// on each trip. Trips read this copy and not the key table.
		Floor.Position = Mover->KeyPos[Floor.MoverKey];
		// If several floors share the car's present key, the last of them becomes the current
		// floor. With no match CurrentFloor stays -1 and no number is shown at set-up.
		if (Floor.MoverKey == Mover->KeyNum) CurrentFloor = f;
		if (AEElevatorButton* Button = Cast<AEElevatorButton>(Floor.CallButton)) Button->Panel = this;
		for (INT d = 0; d < Floor.Doors.Num(); ++d)
			if (AEBaseDoor* Door = Cast<AEBaseDoor>(Floor.Doors(d))) Door->LockSide = 3;
	}
	QueuedFloor = -1;
	PanelMoveTime = MoverMoveTime(Mover);
	if (CurrentFloor >= 0) eventUpdateDisplays(Floors(CurrentFloor).Number);
	// Only a door cycle still running keeps the panel busy: a second set-up
	// of an idle panel (-1, no cycle) must not leave it waiting for doors that never report.
	PanelFlags = PendingDoors > 0 ? (PanelFlags | EPF_Busy) : (PanelFlags & ~EPF_Busy);
	// -1 is the idle value that lets DoorCycleStep open doors. Left at 0, the first step would
	// count as a door report: it would drop to -1, clear the busy flag and open nothing.
	if (PendingDoors == 0) PendingDoors = -1;
}

void AEElevatorPanel::GoToFloor(INT Index, UBOOL bFromDoorCycle, UBOOL bByButton)
{
	// Requests come from script and from the map's buttons: a floor the panel does not have moves nothing.
	if (!Mover || Index < 0 || Index >= Floors.Num()) return;
	// There is one queue slot and the newest request owns it. If floor 2 is waiting and floor 4 is
	// asked for while the panel is busy, 2 is forgotten and 4 is stored below.
	QueuedFloor = -1;
	// A request that comes from neither a call button nor the queue ends the player's use of the
	// panel. The queue passes bFromDoorCycle so that a delayed trip does not break off an
	// interaction begun since.
	if (!bByButton && !bFromDoorCycle)
	{
		AEInteractObject* Use = Cast<AEInteractObject>(InteractionZone);
		if (Use && Cast<APlayerController>(Use->UserController)) Use->StopInteract(Use->UserController);
	}
	// CurrentFloor already names the destination while the car travels, so the index alone does
	// not prove arrival. The location must match too; key positions are relative to BasePos. A
	// request for the floor the car stands at restarts the door cycle.
	if (Index == CurrentFloor && Floors(Index).Position + Mover->BasePos == Mover->Location)
	{
		PendingDoors = -1;
		DoorCycleStep();
		return;
	}
	if (IsBusy())
	{
		QueuedFloor = Index;
		return;
	}
	PreviousFloor = CurrentFloor;
	// With no valid previous floor, the target's own number is used, which makes Steps 0 and keeps
	// the display still.
	const INT From = PreviousFloor >= 0 && PreviousFloor < Floors.Num() ? Floors(PreviousFloor).Number : Floors(Index).Number;
	DisplayedFloor = From;
	CurrentFloor = Index;
	StepStart = Level ? Level->TimeSeconds : 0.0;
	// The travel time is shared out over the numbers between the floors, not over their indices.
	// From number 1 to number 4 with a MoveTime of 6 seconds, Steps is 3 and the display changes
	// every 2 seconds. Going down gives a negative count, so its size is used.
	const INT Steps = Floors(Index).Number - From;
	const FLOAT MoveTime = MoverMoveTime(Mover);
	// Two floors of one number never step the display.
	StepInterval = Steps != 0 ? MoveTime / static_cast<FLOAT>(Steps < 0 ? -Steps : Steps) : 0.f;
	// The destination must be in key 1 before the trigger starts the mover. The panel reuses this
	// one key for every floor.
	Mover->KeyPos[1] = Floors(Index).Position;
	Mover->eventTrigger(this, nullptr);
	PanelFlags |= EPF_Busy;
}

void AEElevatorPanel::DoorCycleStep()
{
	// One entry point serves two purposes. While PendingDoors holds a count, a call is one door's
	// report; at -1, a call starts the cycle at CurrentFloor. With four doors, the fourth report
	// takes the count from 1 to 0, resets it to -1 and frees the panel for the queued floor.
	if (PendingDoors != -1)
	{
		if (--PendingDoors <= 0)
		{
			PendingDoors = -1;
			PanelFlags &= ~EPF_Busy;
		}
		if (!IsBusy() && QueuedFloor != -1) GoToFloor(QueuedFloor, 1, 0);
		return;
	}
	if (CurrentFloor < 0 || CurrentFloor >= Floors.Num()) return;
	const FElevatorFloor& Floor = Floors(CurrentFloor);
	// Arrival starts the countdown that puts out the lights of the pressed key, which stay lit
	// during the trip.
	LightTimer = KEY_LIGHT_TIME;
	if (Floor.ArrivalSound)
	{
		UAudioSubsystem* Audio = GTheEngine ? GTheEngine->Audio : nullptr;
		// A sound this panel is still playing is not started a second time.
		if (!Audio || !Audio->IsPlaying(this, Floor.ArrivalSound)) appActorPlaySound(this, Floor.ArrivalSound, 0);
	}
	if (Floor.FloorFlags & EFF_NoDoors) return;
	eventUpdateDisplays(Floor.Number);
	TriggerIfProbing(Floor.CallButton, this, 1);
	const TArray<AActor*>& Car = (Floor.FloorFlags & EFF_SecondCarDoors) ? CarDoorsB : CarDoorsA;
	// The count and the busy flag are set before any door is triggered, so a door that reports
	// during its own trigger finds a running cycle. Otherwise its report would be taken for a new
	// start.
	PendingDoors = Car.Num() + Floor.Doors.Num();
	if (PendingDoors > 0) PanelFlags |= EPF_Busy;
	else
	{
		PendingDoors = -1;
		PanelFlags &= ~EPF_Busy;
	}
	LinkDoorRing(Car, Floor.Doors);
	// Every door of the cycle reports when it has finished; one whose state
	// does not take the trigger still counts, so script ends the cycle for it.
	for (INT i = 0; i < Car.Num(); ++i) TriggerIfProbing(Car(i), this, 0);
	for (INT i = 0; i < Floor.Doors.Num(); ++i) TriggerIfProbing(Floor.Doors(i), this, 0);
}

// Car doors A, B and floor doors C, D become A to B, B to C, C to D and D to A. If one list is
// empty, the last door of the other keeps the link it had. An entry that is no AEBaseDoor gets no
// link itself but can still be linked to.
void AEElevatorPanel::LinkDoorRing(const TArray<AActor*>& Car, const TArray<AActor*>& FloorDoors)
{
	AActor* FirstCar = Car.Num() ? Car(0) : nullptr;
	AActor* FirstFloor = FloorDoors.Num() ? FloorDoors(0) : nullptr;
	// Each list runs on to its next door; its last door hands over to the other list's first.
	auto LinkList = [](const TArray<AActor*>& Doors, AActor* After)
	{
		for (INT i = 0; i < Doors.Num(); ++i)
		{
			AEBaseDoor* Door = Cast<AEBaseDoor>(Doors(i));
			if (!Door) continue;
			if (i + 1 < Doors.Num()) Door->LinkedDoor = Doors(i + 1);
			else if (After) Door->LinkedDoor = After;
		}
	};
	LinkList(Car, FirstFloor);
	LinkList(FloorDoors, FirstCar);
}

// Returns a floor index, or -1 when the key leads nowhere. With five floors and the car at index
// 2, the keys give 4, 3, 2, 1 and 0 in the order of the cases. At index 4 the first two give -1.
INT AEElevatorPanel::TargetFloorOf(BYTE Kind) const
{
	const INT Last = Floors.Num() - 1;
	switch (Kind)
	{
	case EK_LastFloor: return CurrentFloor < Last ? Last : -1;
	case EK_NextFloor: return CurrentFloor < Last ? CurrentFloor + 1 : -1;
	case EK_ThisFloor: return CurrentFloor;
	case EK_PreviousFloor: return CurrentFloor > 0 ? CurrentFloor - 1 : -1;
	case EK_FirstFloor: return CurrentFloor > 0 ? 0 : -1;
	default: return -1;
	}
}

void AEElevatorPanel::PressSelectedKey()
{
	if (SelectedKey < 0 || SelectedKey >= Buttons.Num() || !Buttons(SelectedKey)) return;
	if (CloseUpPanel && CloseUpPanel != this)
	{
		// The close-up copies the selection first and then handles the press itself, including its
		// own power test, so this happens even if the panel here has no power.
		CloseUpPanel->SelectedKey = SelectedKey;
		CloseUpPanel->PressSelectedKey();
	}
	if (!IsPowered()) return;
	if (CloseUpPanel) GotoState(FName(TEXT("s_Use")));
	AEKeyButton* Key = Buttons(SelectedKey);
	struct { UBOOL bPlayer; } Push{1};
	Key->RaiseEvent(FName(TEXT("Push")), &Push);
	SetKeyLights(1);
	const INT Target = TargetFloorOf(Key->ButtonKind);
	if (Target >= 0) GoToFloor(Target, 0, 0);
	// When no trip follows, no arrival will start the light countdown, so it starts here. A
	// next-floor press at the top floor has Target -1, and the light goes out after 0.15 seconds.
	if (Target < 0 || Key->ButtonKind == EK_ThisFloor) LightTimer = KEY_LIGHT_TIME;
}

void AEElevatorPanel::SetKeyLights(UBOOL bOn)
{
	for (INT i = 0; i < KeyLights.Num(); ++i)
		if (KeyLights(i)) KeyLights(i)->StaticMesh = bOn && i == SelectedKey && i < KeyLightMeshes.Num() ? KeyLightMeshes(i) : nullptr;
}

void AEElevatorPanel::UpdateKeys()
{
	AEElevatorPanel* Last = this;
	// Selection is handed down the chain of close-ups and only the last panel gets the shared
	// look. The guard ends the walk after eight links, so panels that point at each other cannot
	// hang it.
	for (INT Guard = 0; Last->CloseUpPanel && Last->CloseUpPanel != Last && Guard < 8; ++Guard)
	{
		Last->CloseUpPanel->SelectedKey = Last->SelectedKey;
		Last = Last->CloseUpPanel;
	}
	for (INT i = 0; i < Last->Buttons.Num(); ++i) appShareDeviceLook(Last->Buttons(i), Last, 1, i == Last->SelectedKey, Last->HighlightMaterial);
	for (INT i = 0; i < Last->DisplayDigits.Num(); ++i) appShareDeviceLook(Last->DisplayDigits(i), Last, 0, 0);
}

void AEElevatorPanel::CreateKeyLights()
{
	if (KeyLights.Num() || !Level) return;
	for (INT i = 0; i < Buttons.Num(); ++i)
	{
		AEGameplayObject* Light = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this));
		if (!Light) continue;
		Light->SetCollision(0);
		// The lights start without a mesh and are therefore dark; SetKeyLights gives the selected
		// one its mesh and clears the others.
		Light->StaticMesh = nullptr;
		Light->SetBase(this);
		if (CloseUpPanel) Light->DrawScale = 0.177f;
		KeyLights.AddItem(Light);
	}
}

void AEElevatorPanel::MakeCloseUp(AEElevatorPanel* Copy)
{
	if (!Copy || Copy == this) return;
	Copy->SetCollision(0);
	Copy->SetupElevator();
	// The link must be set before the lights are made, because CreateKeyLights uses the small
	// scale just for a panel that has a close-up. The copy, unless it has one too, keeps full
	// size.
	CloseUpPanel = Copy;
	CreateKeyLights();
	Copy->CreateKeyLights();
}

void AEElevatorPanel::CallFromButton(AActor* Button)
{
	if (!Button || !IsPowered()) return;
	for (INT f = 0; f < Floors.Num(); ++f)
		if (Floors(f).CallButton == Button)
		{
			// The first floor that owns the button wins. The last argument marks a call from
			// outside, so a player using the panel is not interrupted.
			GoToFloor(f, 0, 1);
			return;
		}
}

UBOOL AEElevatorPanel::Tick(FLOAT DeltaSeconds, INT TickType)
{
	const UBOOL bResult = AEGameplayObject::Tick(DeltaSeconds, TickType);
	if (LightTimer > 0.f && CloseUpPanel)
	{
		// The panel that has a close-up runs the countdown for both and switches both sets of
		// lights off together.
		LightTimer -= DeltaSeconds;
		if (LightTimer <= 0.f)
		{
			LightTimer = 0.f;
			SetKeyLights(0);
			CloseUpPanel->SetKeyLights(0);
		}
	}
	// The display steps just while the mover carries this flag; reaching the target number does
	// not itself stop it.
	if (Mover && Mover->HasFlag2(AF2_NoPhysicsRotation) && Level && StepInterval > 0.f && PreviousFloor >= 0 && PreviousFloor < Floors.Num() &&
		CurrentFloor >= 0 && CurrentFloor < Floors.Num())
	{
		if (Level->TimeSeconds - StepStart >= StepInterval)
		{
			// Adding the interval instead of taking the present time keeps late frames from
			// stretching the trip. With a start of 10 and an interval of 2, steps fall due at 12,
			// 14 and 16. Each tick makes at most one step.
			StepStart += StepInterval;
			DisplayedFloor += Floors(PreviousFloor).Number < Floors(CurrentFloor).Number ? 1 : -1;
			eventUpdateDisplays(DisplayedFloor);
		}
	}
	return bResult;
}

void AEElevatorPanel::eventUpdateDisplays(INT Number)
{
	struct { INT Number; } Parms{Number};
	RaiseEvent(FName(TEXT("UpdateDisplays")), &Parms);
}

static void intAEElevatorPanelexecCallFromButton(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments must be read in the order script passes them and closed with P_FINISH before the
	// panel is used. An object that is no actor is cast to null, which CallFromButton ignores.
	P_GET(UObject*, Button)
	P_FINISH
	if (AEElevatorPanel* P = GameplayNativeSelf<AEElevatorPanel>(Self, Stack)) P->CallFromButton(Cast<AActor>(Button));
}
IMPLEMENT_NATIVE_FUNCTION(intAEElevatorPanelexecCallFromButton, 2060)

static void intAEElevatorPanelexecGoToFloor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(UBOOL, bFromDoorCycle)
	P_GET(UBOOL, bByButton)
	P_FINISH
	if (AEElevatorPanel* P = GameplayNativeSelf<AEElevatorPanel>(Self, Stack)) P->GoToFloor(Index, bFromDoorCycle, bByButton);
}
IMPLEMENT_NATIVE_FUNCTION(intAEElevatorPanelexecGoToFloor, 2061)

static void intAEElevatorPanelexecDoorCycleStep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEElevatorPanel* P = GameplayNativeSelf<AEElevatorPanel>(Self, Stack)) P->DoorCycleStep();
}
IMPLEMENT_NATIVE_FUNCTION(intAEElevatorPanelexecDoorCycleStep, 2062)

static void intAEElevatorPanelexecPressSelectedKey(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEElevatorPanel* P = GameplayNativeSelf<AEElevatorPanel>(Self, Stack)) P->PressSelectedKey();
}
IMPLEMENT_NATIVE_FUNCTION(intAEElevatorPanelexecPressSelectedKey, 2063)

static void intAEElevatorPanelexecUpdateKeys(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEElevatorPanel* P = GameplayNativeSelf<AEElevatorPanel>(Self, Stack)) P->UpdateKeys();
}
IMPLEMENT_NATIVE_FUNCTION(intAEElevatorPanelexecUpdateKeys, 2064)
