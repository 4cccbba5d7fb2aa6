// The close-up interactions' common half, and lock picking through the rig.
#include "gameplay/Interactions/PopObjectInteractions.h"

#include "../GameplayNatives.h"
#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Interactions/TrapInteraction.h"
#include "core/System/Localization.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/EElevatorPanel.h"
#include "gameplay/Objects/EKeyPad.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "gameplay/Objects/EPickLockSystem.h"
#include "gameplay/Objects/TrapMover.h"

#include <cmath>

IMPLEMENT_CLASS(AEPopObjectInteraction)
IMPLEMENT_CLASS(AEPickLockInteraction)
IMPLEMENT_CLASS(AEKeyPadInteraction)
IMPLEMENT_CLASS(AEElevatorInteraction)
IMPLEMENT_CLASS(AEKeyPadInteractionHanged)

namespace
{
	const UBOOL GPopInteractionsInstalled = appInstallStaticClassAccessor(TEXT("AEPopObjectInteraction"), &AEPopObjectInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEPickLockInteraction"), &AEPickLockInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEKeyPadInteraction"), &AEKeyPadInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEElevatorInteraction"), &AEElevatorInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEKeyPadInteractionHanged"), &AEKeyPadInteractionHanged::StaticClass);

	// A gameplay object names its use; a trap hatch, a mover, is served by the trap use bound to it.
	AEInteractObject* LockInteraction(AActor* Lock)
	{
		// The zone is returned even when it is null; the search through the level below is for
		// trap movers only.
		if (AEGameplayObject* Object = Cast<AEGameplayObject>(Lock)) return Cast<AEInteractObject>(Object->InteractionZone);
		if (!Cast<AETrapMover>(Lock) || !Lock->Level) return nullptr;
		// Walks the level's actors and takes the first match that is not pending deletion, so the
		// cost grows with the number of actors.
		for (INT i = 0; i < Lock->Level->Actors.Num(); ++i)
			if (AETrapInteraction* Use = Cast<AETrapInteraction>(Lock->Level->Actors(i)); Use && Use->TrapMover == Lock && !Use->IsPendingDelete())
				return Use;
		return nullptr;
	}

	// On the rope the keypad is in reach only strictly between these heights above or below the pawn.
	constexpr FLOAT ROPE_KEYPAD_LOW = 45.f;
	constexpr FLOAT ROPE_KEYPAD_HIGH = 55.f;

	// The close-up elevator panel's slot among the player's interaction GUIs.
	constexpr INT ELEVATOR_GUI_TYPE = 4;

	// The close-up keypad's slot among the player's interaction GUIs.
	constexpr INT KEYPAD_GUI_TYPE = 3;
	constexpr INT KEY_BACKSPACE = 8;
	constexpr INT KEY_DELETE = 46;
	constexpr INT KEY_NUMPAD_MULTIPLY = 106;
	constexpr INT KEY_NUMPAD_DECIMAL = 110;

	// How far the cursor ray reaches, in lengths of the view's distance to the cursor point.
	constexpr FLOAT KEYPAD_RAY_REACH = 200.f;
	constexpr FLOAT ELEVATOR_RAY_REACH = 2000.f;
	// The node flag of a line check against a button's mesh.
	constexpr DWORD BUTTON_TRACE_FLAGS = 0x20000;

	UBOOL IsCursorAxis(BYTE Event, INT Key) { return Event == PIN_Axis && (Key == PKEY_MouseX || Key == PKEY_MouseY); }

	// The interaction kind whose GUI shows its flags only.
	constexpr BYTE GUI_FLAGS_ONLY_KIND = 123;
	// The quarter of a turn less a little that a picking pawn stands off the door's facing.
	constexpr INT PICK_YAW_OFFSET = 7000;

	const FName& PopRopeState()
	{
		static const FName Name(TEXT("s_CoopHackRopePrimary"), NameAddPermanent);
		return Name;
	}

	UBOOL PopUserIsPlayer(AController* C) { return Cast<APlayerController>(C) != nullptr; }

	// The origin is zero because these axes only turn directions and never move points.
	FCoords Axes(const FRotator& R) { return FCoords(FVector(0.f, 0.f, 0.f)) * R; }
	FVector AxisX(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(Axes(R)); }
	FVector AxisY(const FRotator& R) { return FVector(0.f, 1.f, 0.f).TransformVectorBy(Axes(R)); }
}

void AEPopObjectInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("PopUser"), CPP_PROPERTY_OFFSET(PopUser), NMK_Object, 1, AController::StaticClass()},
		{TEXT("PopLocation"), CPP_PROPERTY_OFFSET(PopLocation), NMK_Vector},
		{TEXT("PopRotation"), CPP_PROPERTY_OFFSET(PopRotation), NMK_Rotator},
		{TEXT("PopObject"), CPP_PROPERTY_OFFSET(PopObject), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("PopGUIType"), CPP_PROPERTY_OFFSET(PopGUIType), NMK_Byte},
		{TEXT("PopFlags"), CPP_PROPERTY_OFFSET(PopFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEPopObjectInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	// With any other owner PopObject is left alone; while it is null, the steps that attach the
	// object or send it to s_Idle are skipped.
	if (Cast<AEGameplayObject>(Owner)) PopObject = Owner;
}

void AEPopObjectInteraction::InitInteract(AController* User, BYTE Kind)
{
	// Kept because InteractInput is given no user and closes the interaction through this field.
	PopUser = User;
	if (User)
	{
		// The rope keeps the current slot, so a close-up opened while hanging goes into the
		// secondary one.
		if (User->IsInState(PopRopeState())) appSetSecondaryInteraction(User, this);
		else appSetCurrentInteraction(User, this);
	}
	// Cleared at each start, so a flag left from an earlier use cannot hold back
	// ReturnFromInteraction at the end of this one.
	PopFlags &= ~PF_NoReturn;
	if (AEPlayerController* Player = Cast<AEPlayerController>(User))
	{
		Player->SetInteractionGUIVisible(PopGUIType, 1, Kind == GUI_FLAGS_ONLY_KIND);
		if (PopObject)
		{
			// Only a split-screen game moves the device; elsewhere the interaction's own placement holds.
			if (AEGameplayObject* Device = Cast<AEGameplayObject>(PopObject)) Device->GetCoopViewPlacement(PopLocation, PopRotation);
			// The object is attached before its relative rotation and location are set, since
			// those are measured from the base.
			PopObject->SetBase(User, FVector(0.f, 0.f, 1.f));
			PopObject->SetRelativeRotation(PopRotation);
			PopObject->SetRelativeLocation(PopLocation);
		}
	}
	AEInteractObject::InitInteract(User, Kind);
}

void AEPopObjectInteraction::StopInteract(AController* User)
{
	// State and slot are read before anything below changes them, so the same slot is looked at
	// and then cleared even if an event moves the user to another state.
	const UBOOL bRope = User && User->IsInState(PopRopeState());
	AEInteractObject* Slot = !User ? nullptr : bRope ? appSecondaryInteractionOf(User) : appCurrentInteractionOf(User);
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	if (PopObject)
	{
		// The GUI is hidden only while this interaction still holds the slot; if another has taken
		// over, the GUI is left to it.
		if (Player && Slot == this) Player->SetInteractionGUIVisible(PopGUIType, 0, 0);
		PopObject->GotoState(FName(TEXT("s_Idle")));
	}
	if (User)
	{
		if (bRope) appSetSecondaryInteraction(User, nullptr);
		else appSetCurrentInteraction(User, nullptr);
	}
	// Raised after the slot is cleared, so whatever answers the event finds no interaction there.
	// PF_NoReturn keeps the player from being sent back.
	if (PopUserIsPlayer(User) && !(PopFlags & PF_NoReturn)) User->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
	AEInteractObject::StopInteract(User);
}

INT AEPopObjectInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	(void)Value;
	(void)bAutomatic;
	// Escape closes whatever action it is bound to. Closing answers 1 and all other input 0, which
	// lets the derived classes go on with it.
	if (InputEvent == PIN_Press && Key == PKEY_Escape)
	{
		StopInteract(PopUser);
		return 1;
	}
	if (Action == FString(TEXT("Duck")) && PopUser)
	{
		// A number pad key bound to Duck has to reach the keypad as a digit, so it must not close
		// the close-up here.
		if (KeepsNumPadDuck() && Key >= PKEY_NumPad0 && Key <= PKEY_NumPad9) return 0;
		StopInteract(PopUser);
		return 1;
	}
	return 0;
}

void AEPickLockInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("PickDoor"), CPP_PROPERTY_OFFSET(PickDoor), NMK_Object, 1, AEBaseDoor::StaticClass()},
		{TEXT("PickLockable"), CPP_PROPERTY_OFFSET(PickLockable), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("PickSystem"), CPP_PROPERTY_OFFSET(PickSystem), NMK_Object, 1, AEPickLockSystem::StaticClass()},
		{TEXT("PickFlags"), CPP_PROPERTY_OFFSET(PickFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEPickLockInteraction::PostBeginPlay()
{
	AEPopObjectInteraction::PostBeginPlay();
	PickSystem = Cast<AEPickLockSystem>(Owner);
}

void AEPickLockInteraction::InitInteract(AController* User, BYTE Kind)
{
	// The low bit of PickFlags marks the lock as being worked. A second start is ignored until
	// StopInteract clears the bit, so each start needs its stop.
	if (PickFlags & 0x1) return;
	PickFlags |= 0x1;
	AEPopObjectInteraction::InitInteract(User, Kind);
}

void AEPickLockInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	// The first target that is set wins: door, trap mover, other lockable, then handcuffs or dual
	// lock. A lockable has the lock flag taken off its own use, while handcuffs and dual lock have
	// their own Interact called.
	if (PickDoor) PickDoor->Unlock();
	else if (AETrapMover* Trap = Cast<AETrapMover>(PickLockable))
		Trap->ClearLocked();
	else if (PickLockable)
	{
		if (AEInteractObject* Its = LockInteraction(PickLockable)) Its->InteractFlags &= ~IF_Locked;
	}
	else
	{
		AEGameplayObject* Other = Cast<AEGameplayObject>(PickHandCuffs ? PickHandCuffs : PickDualLock);
		if (AEInteractObject* Its = Other ? Cast<AEInteractObject>(Other->InteractionZone) : nullptr) Its->Interact(User);
	}
}

void AEPickLockInteraction::StopInteract(AController* User)
{
	// The base part runs while the targets are still set. They are dropped at the end so the next
	// pick starts with none, and the busy bit goes last.
	AEPopObjectInteraction::StopInteract(User);
	if (PickDoor)
	{
		// The handles' uses were held while the lock was worked.
		for (AEDoorOpener* Knob : {PickDoor->FrontOpener, PickDoor->BackOpener})
			if (AEInteractObject* Its = Knob ? Cast<AEInteractObject>(Knob->InteractionZone) : nullptr) Its->InteractFlags &= ~IF_Locked;
	}
	if (AEInteractObject* Its = LockInteraction(PickLockable)) Its->InteractFlags &= ~IF_Locked;
	PickDoor = nullptr;
	PickLockable = nullptr;
	PickHandCuffs = nullptr;
	PickDualLock = nullptr;
	PickFlags &= ~0x1u;
}

void AEPickLockInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn) return;
	if (!PickDoor)
	{
		// Without a door, the use that belongs to the lock places the pawn, since it knows its own
		// shape; the dual lock is asked when there is no PickLockable.
		if (AEInteractObject* Its = LockInteraction(PickLockable ? PickLockable : PickDualLock)) Its->SetPawnPosition(UserPawn);
		return;
	}
	// Side 1 works at the front opener and the other side at the back one. A door without that
	// opener is measured from its own location and rotation.
	const UBOOL bSide1 = PickDoor->GetSide(UserPawn->Location, 0) == 1;
	AActor* Knob = bSide1 ? static_cast<AActor*>(PickDoor->FrontOpener) : static_cast<AActor*>(PickDoor->BackOpener);
	if (!Knob) Knob = PickDoor;
	// X changes sign with the side so that it points from the pawn towards the door on both; Y
	// keeps its direction.
	const FVector X = AxisX(Knob->Rotation) * (bSide1 ? 1.f : -1.f);
	const FVector Y = AxisY(Knob->Rotation);
	const FLOAT R = UserPawn->CollisionRadius;
	FPawnPlacement Placement;
	Placement.StartLocation = UserPawn->Location;
	Placement.StartRotation = UserPawn->Rotation;
	// On side 1, with an unrotated knob at the origin and a radius of 30, the spot is (-24, -36).
	// The pawn's own height is kept on the next line, so it is not lifted to the knob.
	Placement.TargetLocation = Knob->Location - Y * (1.2f * R) - X * (0.8f * R);
	Placement.TargetLocation.Z = UserPawn->Location.Z;
	FRotator Facing = X.Rotation();
	// The 7000 units are about 38 degrees, as 65536 make a full turn. The sign follows the side,
	// so the pawn is turned the opposite way at the back.
	Facing.Yaw += bSide1 ? -PICK_YAW_OFFSET : PICK_YAW_OFFSET;
	Placement.TargetRotation = Facing;
	appSetPawnPlacement(UserPawn, Placement);
}

void AEKeyPadInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("KeyPad"), CPP_PROPERTY_OFFSET(KeyPad), NMK_Object, 1, AEKeyPad::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEKeyPadInteraction::PostBeginPlay()
{
	AEPopObjectInteraction::PostBeginPlay();
	KeyPad = Cast<AEKeyPad>(Owner);
}

UBOOL AEKeyPadInteraction::IsReachable()
{
	if (!Owner) return 0;
	// The tests read the owner and not KeyPad, which may point at a close-up copy while someone is
	// using it.
	AEKeyPad* Pad = Cast<AEKeyPad>(Owner);
	if (Pad && Pad->Door && Pad->Door->DoorState != DS_Closed) return 0;
	if (!Pad || !Pad->IsPowered() || !Pad->IsInState(FName(TEXT("s_Idle")))) return 0;
	return AEPopObjectInteraction::IsReachable();
}

void AEKeyPadInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("KeyPad"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
	// The hack line carries its own kind, by which InitInteract later tells it from ordinary use.
	if (KeyPad && KeyPad->HackLevel) AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("KeyPadHack"), TEXT("HUD")), KEYPAD_HACK_KIND);
}

void AEKeyPadInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	// Hacking leaves before a copy is taken or a GUI shown. In a co-op game it also fills the
	// secondary slot and sets the lock, both of which StopInteract undoes.
	if (Kind == KEYPAD_HACK_KIND && Player)
	{
		if (GTheEngine && GTheEngine->IsCoopGame())
		{
			appSetSecondaryInteraction(User, this);
			InteractFlags |= IF_Locked;
		}
		if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->StartHacking(Player, KeyPad, 0);
		return;
	}
	// Has to come before the base call: it puts the copy into PopObject, which the base then
	// attaches to the player's view.
	TakeCloseUpCopy(Player);
	AEPopObjectInteraction::InitInteract(User, Kind);
	if (Player) RaiseEvent(FName(TEXT("LockOwner")), nullptr);
	eventActorGotoState(User, FName(TEXT("s_KeyPadInteract")), NAME_None);
}

void AEKeyPadInteraction::StopInteract(AController* User)
{
	if (GTheEngine && GTheEngine->IsCoopGame())
	{
		if (Cast<AEPlayerController>(User)) appSetSecondaryInteraction(User, nullptr);
		InteractFlags &= ~IF_Locked;
	}
	// Only KeyPad goes back to the wall here. PopObject is still the copy, so the base call below
	// sends the copy to s_Idle and not the wall keypad.
	ReturnToWorldKeypad();
	AEPopObjectInteraction::StopInteract(User);
}

void AEKeyPadInteraction::TakeCloseUpCopy(AEPlayerController* Player)
{
	// A keypad with NextKeypad set is itself a copy, and this keeps a copy from being made of it.
	if (!Player || !KeyPad || KeyPad->NextKeypad) return;
	// The player works a copy in front of his view; its grant reaches the keypad on the wall.
	AEKeyPad* Copy = Cast<AEKeyPad>(Player->GetInteractionGUI(KEYPAD_GUI_TYPE, AEKeyPad::StaticClass()));
	// When the player has no separate close-up keypad, he works the one on the wall directly.
	if (!Copy || Copy == KeyPad) return;
	Copy->InitCloseUp(KeyPad, this);
	KeyPad = Copy;
	PopObject = Copy;
}

void AEKeyPadInteraction::ReturnToWorldKeypad()
{
	if (!KeyPad || !KeyPad->NextKeypad) return;
	AEKeyPad* World = KeyPad->NextKeypad;
	// The copy lets go of this interaction before KeyPad moves on, so it no longer points at a use
	// it does not serve.
	KeyPad->InteractionZone = nullptr;
	KeyPad = World;
}

UBOOL AEKeyPadInteractionHanged::IsReachable()
{
	AController* User = UserController;
	AController* Partner = User ? appOtherPlayer(User) : nullptr;
	if (!User || !Partner) return 0;
	// Both players' pads are traced back to the wall before they are compared, because two copies
	// of one keypad would differ as pointers.
	AEKeyPad* World = KeyPad && KeyPad->NextKeypad ? KeyPad->NextKeypad : KeyPad;
	if (const AEKeyPadInteractionHanged* Theirs = Cast<AEKeyPadInteractionHanged>(appCurrentInteractionOf(Partner)))
	{
		const AEKeyPad* TheirPad = Theirs->KeyPad && Theirs->KeyPad->NextKeypad ? Theirs->KeyPad->NextKeypad : Theirs->KeyPad;
		if (TheirPad == World) return 0;
	}
	if (Partner->IsInState(FName(TEXT("s_InteractWithObject")))) return 0;
	if (User->IsInState(PopRopeState()))
	{
		if (!User->Pawn) return 0;
		// Both limits are excluded. For a pawn at 300, a keypad at 250 is 50 away and passes,
		// while one at 245 is exactly 55 away and does not.
		const FLOAT Height = std::fabs(User->Pawn->Location.Z - Location.Z);
		if (!(Height > ROPE_KEYPAD_LOW && Height < ROPE_KEYPAD_HIGH)) return 0;
	}
	return AEKeyPadInteraction::IsReachable();
}

void AEKeyPadInteractionHanged::InitInteract(AController* User, BYTE Kind)
{
	if (!User) return;
	// Cleared for both ways below: hacking leaves the slot empty, ordinary use fills it again.
	appSetSecondaryInteraction(User, nullptr);
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	if (Kind == KEYPAD_HACK_KIND && Player)
	{
		InteractFlags |= IF_Locked;
		if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->StartHacking(Player, KeyPad, 0);
		return;
	}
	appSetSecondaryInteraction(User, this);
	PopUser = User;
	TakeCloseUpCopy(Player);
	const UBOOL bRope = User->IsInState(PopRopeState());
	// Read before the base set-up runs, so that the rope can be put back as the current
	// interaction afterwards.
	AEInteractObject* Before = appCurrentInteractionOf(User);
	AEPopObjectInteraction::InitInteract(User, Kind);
	if (Player) RaiseEvent(FName(TEXT("LockOwner")), nullptr);
	if (bRope)
	{
		// The rope stays the player's interaction; the keypad rides beside it.
		appSetCurrentInteraction(User, Before);
		eventActorGotoState(User, PopRopeState(), FName(TEXT("KeypadStart")));
	}
	else eventActorGotoState(User, FName(TEXT("s_KeyPadInteract")), NAME_None);
}

void AEKeyPadInteractionHanged::StopInteract(AController* User)
{
	// The base class's StopInteract is not called here, because a player on the rope must go on to
	// KeypadStop and not receive ReturnFromInteraction.
	InteractFlags &= ~IF_Locked;
	ReturnToWorldKeypad();
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	if (PopObject)
	{
		// Either slot counts, as the keypad sits in the secondary one on the rope and in the
		// current one on the ground.
		if (Player && (appCurrentInteractionOf(User) == this || appSecondaryInteractionOf(User) == this)) Player->SetInteractionGUIVisible(PopGUIType, 0, 0);
		PopObject->GotoState(FName(TEXT("s_Idle")));
	}
	if (User && User->IsInState(PopRopeState()))
	{
		AEInteractObject::StopInteract(User);
		appSetSecondaryInteraction(User, nullptr);
		eventActorGotoState(User, PopRopeState(), FName(TEXT("KeypadStop")));
	}
	else if (User)
	{
		if (Player) Player->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
		appSetCurrentInteraction(User, nullptr);
	}
	// With no user kept, a later Duck is ignored until the next InitInteract.
	PopUser = nullptr;
}

void AEKeyPadInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !KeyPad) return;
	const FVector X = AxisX(KeyPad->Rotation);
	FPawnPlacement Placement;
	Placement.StartLocation = UserPawn->Location;
	Placement.StartRotation = UserPawn->Rotation;
	// The pawn stands 1.3 radii out along the keypad's X axis, 52 units for a radius of 40, and -X
	// turns it back to face the keys. The height comes from the keypad and not from the pawn.
	Placement.TargetLocation = KeyPad->Location + X * (1.3f * UserPawn->CollisionRadius);
	Placement.TargetRotation = (-X).Rotation();
	appSetPawnPlacement(UserPawn, Placement);
}

INT AEKeyPadInteraction::FindNextCodeButton() const
{
	if (!KeyPad) return -1;
	// The number of characters entered is also the index of the next one. With code 4711 and 47
	// entered, index 2 gives 1, and the button labelled 1 is looked for. A full entry or a missing
	// label gives -1.
	const INT At = KeyPad->EnteredCode.Len();
	if (At >= KeyPad->AccessCode.Len()) return -1;
	const FString Next = KeyPad->AccessCode.Mid(At, 1);
	for (INT i = 0; i < KeyPad->Buttons.Num(); ++i)
		if (KeyPad->Buttons(i) && KeyPad->Buttons(i)->Label == Next) return i;
	return -1;
}

INT AEKeyPadInteraction::MoveSelection(INT Selected, const FString& Action)
{
	// The keys form rows of three, numbered 0 to 11 from the top left. From 4, up gives 1, down 7,
	// left 3 and right 5. A step over the edge gives -1, and so does any step from -1, so nothing
	// wraps round.
	if (Action == TEXT("AnalogUp") || Action == TEXT("MoveForward")) return Selected > 2 ? Selected - 3 : -1;
	if (Action == TEXT("AnalogDown") || Action == TEXT("MoveBackward")) return Selected >= 0 && Selected < 9 ? Selected + 3 : -1;
	if (Action == TEXT("AnalogLeft") || Action == TEXT("StrafeLeft")) return Selected > 0 && Selected % 3 != 0 ? Selected - 1 : -1;
	if (Action == TEXT("AnalogRight") || Action == TEXT("StrafeRight")) return Selected >= 0 && Selected <= 10 && (Selected + 1) % 3 != 0 ? Selected + 1 : -1;
	return -1;
}

INT AEKeyPadInteraction::KeyForCode(INT Key)
{
	if (Key == KEY_BACKSPACE || Key == KEY_DELETE || Key == KEY_NUMPAD_MULTIPLY) return KEYPAD_CLEAR_KEY;
	if (Key == PKEY_NumPad0) return 10;
	// Codes become places in the grid and not digits: number pad 1 gives 0 and 9 gives 8, while 0
	// and the decimal key are handled apart as 10 and 11.
	if (Key > PKEY_NumPad0 && Key <= PKEY_NumPad9) return Key - PKEY_NumPad0 - 1;
	if (Key == KEY_NUMPAD_DECIMAL) return 11;
	return -1;
}

UBOOL AEPopObjectInteraction::CursorRayMeets(const AController* User, AActor* Target, FLOAT Reach)
{
	const APlayerController* Player = Cast<APlayerController>(const_cast<AController*>(User));
	if (!Player || !Target || !Target->StaticMesh) return 0;
	const FVector Start = Player->CursorWorldPoint;
	// The reach is a multiple of the distance from camera to cursor point: at 10 units and a reach
	// of 200 the ray runs 2000 units past that point.
	const FVector End = Start + (Start - Player->CursorCameraLocation) * Reach;
	FCheckResult Hit = FreshCheckResult();
	// LineCheck answers zero on a hit, hence the negation. A hit that names no actor is counted as
	// the target, since only its mesh was tested.
	return !Target->StaticMesh->LineCheck(Hit, Target, End, Start, FVector(0.f, 0.f, 0.f), BUTTON_TRACE_FLAGS) && (!Hit.Actor || Hit.Actor == Target);
}

INT AEKeyPadInteraction::HitTestButtons(const AController* User, const TArray<AEKeyButton*>& Buttons, FLOAT Reach)
{
	// The first button met in list order wins, not the nearest, so the answer depends on the order
	// when buttons overlap along the ray.
	for (INT i = 0; i < Buttons.Num(); ++i)
		if (CursorRayMeets(User, Buttons(i), Reach)) return i;
	return -1;
}

INT AEKeyPadInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	// The base goes first, so Escape or Duck may already have closed the interaction and put
	// KeyPad back to the one on the wall. Its answer is kept for the ways out below.
	const INT bPopResult = AEPopObjectInteraction::InteractInput(Action, InputEvent, Value, Key, bAutomatic);
	if (!KeyPad) return bPopResult;
	FString Act = Action;
	BYTE Event = InputEvent;
	// Each automatic call enters one character, as if Interaction had been pressed on the next
	// button of the code. Once the code is complete, no button is found and the call ends.
	if (bAutomatic)
	{
		Act = TEXT("Interaction");
		KeyPad->SelectedKey = FindNextCodeButton();
		if (KeyPad->SelectedKey == -1) return bPopResult;
		Event = PIN_Press;
	}
	// The keys answer only while the keypad's script is in its use state.
	if (!KeyPad->IsInState(FName(TEXT("s_Use")))) return bPopResult;
	if (IsCursorAxis(Event, Key))
	{
		const INT Under = HitTestButtons(PopUser, KeyPad->Buttons, KEYPAD_RAY_REACH);
		// Moving the cursor off the keys clears the selection, so a following Interaction does not
		// act on a key the cursor has left.
		KeyPad->SelectedKey = Under >= 0 && Under < KEYPAD_KEY_COUNT ? Under : -1;
		KeyPad->UpdateKeys();
		return bPopResult;
	}
	if (Event != PIN_Press) return bPopResult;
	if (Key == PKEY_LeftMouse)
	{
		// The ray is cast again for the click and not taken from the last mouse move; a click
		// beside the keys presses nothing.
		const INT Under = HitTestButtons(PopUser, KeyPad->Buttons, KEYPAD_RAY_REACH);
		if (Under < 0 || Under >= KEYPAD_KEY_COUNT)
		{
			KeyPad->UpdateKeys();
			return bPopResult;
		}
		// PressSelectedKey takes no argument and works on SelectedKey, so the choice has to be
		// stored first.
		KeyPad->SelectedKey = Under;
		KeyPad->UpdateKeys();
		KeyPad->PressSelectedKey();
		return 1;
	}
	// Typed digits are tried before action names, so a number pad key bound to movement enters its
	// digit and does not move the selection.
	if (const INT Chosen = KeyForCode(Key); Chosen >= 0)
	{
		KeyPad->SelectedKey = Chosen;
		KeyPad->UpdateKeys();
		KeyPad->PressSelectedKey();
		return 1;
	}
	// A step that MoveSelection refuses leaves the selection where it was.
	if (Act == TEXT("Interaction")) KeyPad->PressSelectedKey();
	else if (const INT Moved = MoveSelection(KeyPad->SelectedKey, Act); Moved >= 0) KeyPad->SelectedKey = Moved;
	KeyPad->UpdateKeys();
	return bPopResult;
}

void AEElevatorInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ElevatorPanel"), CPP_PROPERTY_OFFSET(ElevatorPanel), NMK_Object, 1, AEElevatorPanel::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEElevatorInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("Elevator"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

void AEElevatorInteraction::InitInteract(AController* User, BYTE Kind)
{
	ElevatorPanel = Cast<AEElevatorPanel>(Owner);
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	// Without a powered panel the call ends before a slot or GUI is touched, and a player is sent
	// back from the state he was put in.
	if (!ElevatorPanel || !ElevatorPanel->IsPowered())
	{
		if (Player) Player->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
		return;
	}
	if (Player)
		if (AEElevatorPanel* Copy = Cast<AEElevatorPanel>(Player->GetInteractionGUI(ELEVATOR_GUI_TYPE, AEElevatorPanel::StaticClass())); Copy && Copy != ElevatorPanel)
		{
			// ElevatorPanel stays the panel on the wall and only PopObject becomes the copy. The
			// keypad does it differently, by pointing KeyPad itself at the copy.
			ElevatorPanel->MakeCloseUp(Copy);
			PopObject = Copy;
		}
	AEPopObjectInteraction::InitInteract(User, Kind);
	if (Player)
	{
		// Players share the keypad's state, while other users have one of their own. The panel
		// goes into s_Use only for a player.
		eventActorGotoState(User, FName(TEXT("s_KeyPadInteract")), NAME_None);
		eventActorGotoState(ElevatorPanel, FName(TEXT("s_Use")), NAME_None);
	}
	else eventActorGotoState(User, FName(TEXT("s_ElevatorInteract")), NAME_None);
}

void AEElevatorInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !Owner) return;
	const FVector X = AxisX(Owner->Rotation);
	const FVector Y = AxisY(Owner->Rotation);
	const FLOAT R = UserPawn->CollisionRadius;
	FPawnPlacement Placement;
	Placement.StartLocation = UserPawn->Location;
	Placement.StartRotation = UserPawn->Rotation;
	// For a radius of 40 the pawn stands 20 units against the panel's Y axis and 50 out along its
	// X axis. A player keeps his own height and other pawns take the panel's.
	Placement.TargetLocation = Owner->Location - Y * (0.5f * R) + X * (1.25f * R);
	Placement.TargetLocation.Z = UserPawn->IsPlayerPawn() ? UserPawn->Location.Z : Owner->Location.Z;
	Placement.TargetRotation = (-X).Rotation();
	appSetPawnPlacement(UserPawn, Placement);
}

INT AEElevatorInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	const INT bPopResult = AEPopObjectInteraction::InteractInput(Action, InputEvent, Value, Key, bAutomatic);
	AEElevatorPanel* Panel = ElevatorPanel;
	if (!Panel) return bPopResult;
	FString Act = Action;
	BYTE Event = InputEvent;
	if (bAutomatic)
	{
		Act = TEXT("Interaction");
		// With three floors, an automatic press on floor 0 or 1 takes EK_ThisFloor, and on floor 2
		// EK_NextFloor.
		Panel->SelectedKey = Panel->CurrentFloor < Panel->Floors.Num() - 1 ? EK_ThisFloor : EK_NextFloor;
		Event = PIN_Press;
	}
	// The ray runs over the keys of the copy in front of the player's view.
	const TArray<AEKeyButton*>& Keys = Panel->CloseUpPanel ? Panel->CloseUpPanel->Buttons : Panel->Buttons;
	if (IsCursorAxis(Event, Key))
	{
		const INT Under = AEKeyPadInteraction::HitTestButtons(PopUser, Keys, ELEVATOR_RAY_REACH);
		// The index comes from the copy's keys but is used on the wall panel, so it is checked
		// against that panel's count. A miss keeps the last selection, unlike on the keypad.
		if (Under >= 0 && Under < Panel->Buttons.Num()) Panel->SelectedKey = Under;
		Panel->UpdateKeys();
		return bPopResult;
	}
	if (Event != PIN_Press) return bPopResult;
	if (Key == PKEY_LeftMouse)
	{
		const INT Under = AEKeyPadInteraction::HitTestButtons(PopUser, Keys, ELEVATOR_RAY_REACH);
		// A click that misses the keys goes on to the action tests below, so a mouse button bound
		// to Interaction still presses the selected key.
		if (Under >= 0 && Under < Panel->Buttons.Num())
		{
			Panel->SelectedKey = Under;
			Panel->UpdateKeys();
			Panel->PressSelectedKey();
			return 1;
		}
	}
	if (Act == TEXT("AnalogUp") || Act == TEXT("MoveForward"))
	{
		// The selection moves through a single list and stops at both ends.
		if (Panel->SelectedKey > 0) --Panel->SelectedKey;
	}
	else if (Act == TEXT("AnalogDown") || Act == TEXT("MoveBackward"))
	{
		if (Panel->SelectedKey < Panel->Buttons.Num() - 1) ++Panel->SelectedKey;
	}
	else if (Act == TEXT("Interaction")) Panel->PressSelectedKey();
	Panel->UpdateKeys();
	return bPopResult;
}

// Lets script start a pick with kind 0. A User that is not a controller reaches InitInteract as
// null.
static void intAEPickLockInteractionexecBeginPickLock(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, User)
	P_FINISH
	if (AEPickLockInteraction* I = GameplayNativeSelf<AEPickLockInteraction>(Self, Stack)) I->InitInteract(Cast<AController>(User), 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPickLockInteractionexecBeginPickLock, 2009)
