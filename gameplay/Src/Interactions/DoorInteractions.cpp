// The door interaction: the state and label each use starts, the door's part
// of the use, the pawn's place before the door and the stealth inputs.
#include "gameplay/Interactions/DoorInteractions.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/EPickLockSystem.h"

IMPLEMENT_CLASS(AEDoorInteraction)

namespace
{
	const UBOOL GDoorInteractionInstalled = appInstallStaticClassAccessor(TEXT("AEDoorInteraction"), &AEDoorInteraction::StaticClass);

	// Bit of the second actor flag word NPC pawns carry.
	constexpr DWORD NPC_PAWN_FLAG = 0x40;
	// The player's GUI slot of the lock-picking rig.
	constexpr INT PICK_LOCK_GUI_TYPE = 2;
	// An NPC stands this far from the door, whatever its size.
	constexpr FLOAT NPC_DOOR_RADIUS = 35.f;

	UBOOL IsNpcPawn(const APawn* P) { return P && P->HasFlag2(NPC_PAWN_FLAG); }

	FCoords DoorAxes(const FRotator& R) { return FCoords(FVector(0.f, 0.f, 0.f)) * R; }
}

void AEDoorInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Door"), CPP_PROPERTY_OFFSET(Door), NMK_Object, 1, AEBaseDoor::StaticClass()},
		{TEXT("CurrentUser"), CPP_PROPERTY_OFFSET(CurrentUser), NMK_Object, 1, AController::StaticClass()},
		{TEXT("InteractKind"), CPP_PROPERTY_OFFSET(InteractKind), NMK_Byte},
		{TEXT("DoorInteractFlags"), CPP_PROPERTY_OFFSET(DoorInteractFlags), NMK_Int},
		{TEXT("OpticCableValue"), CPP_PROPERTY_OFFSET(OpticCableValue), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEDoorInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	Door = Owner ? Cast<AEBaseDoor>(Owner->Owner) : nullptr;
	if (!Door) Door = Cast<AEBaseDoor>(Owner);
}

void AEDoorInteraction::StartPickLock(AController* User)
{
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	AEPickLockSystem* Rig = Player ? Cast<AEPickLockSystem>(Player->GetInteractionGUI(PICK_LOCK_GUI_TYPE, AEPickLockSystem::StaticClass())) : nullptr;
	if (!Rig) return;
	static_assert(static_cast<INT>(DOOR_LOCK_PIN_COUNT) == static_cast<INT>(PICK_LOCK_VALUE_COUNT), "the rig takes every value of the door's lock");
	Rig->StartPicking(Player, Door, Door->LockPins, 0);
}

void AEDoorInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	if (!Door) return;
	static const TCHAR* const Keys[DU_Count] = {
		TEXT("DoorOpen"), TEXT("DoorStealth"), TEXT("DoorBash"), TEXT("DoorBreak"), TEXT("DoorClose"), TEXT("DoorPick"), TEXT("DoorOptic"),
	};
	static const BYTE Kinds[DU_Count] = {DIK_Open, DIK_StealthOpen, DIK_Bash, DIK_BreakLock, DIK_Close, DIK_PickLock, DIK_OpticCable};
	FDoorUseEntry Entries[DU_Count];
	for (INT i = 0; i < DU_Count; ++i)
	{
		Entries[i].Text = Localize(TEXT("Interaction"), Keys[i], TEXT("HUD"));
		Entries[i].Kind = Kinds[i];
	}
	AController* Asker = User ? User : UserController;
	APawn* Pawn = Asker ? Asker->Pawn : nullptr;
	Door->GetAvailableInteractions(Pawn, Entries);
	if (Door->DoorState != DS_Closed || Door->IsOnInteractionSide(Pawn))
		for (INT Use : {DU_Open, DU_Stealth, DU_Bash, DU_Close, DU_Pick, DU_Break})
			if (Entries[Use].bEnabled) AddInteractText(Out, Entries[Use].Text, Entries[Use].Kind);
	if (Entries[DU_Optic].bEnabled) AddInteractText(Out, Entries[DU_Optic].Text, Entries[DU_Optic].Kind);
}

void AEDoorInteraction::InitInteract(AController* User, BYTE Kind)
{
	// A door that serves no door offers nothing and refuses every use.
	if (!Door || !User) return;
	if (CurrentUser && CurrentUser != User && IsNpcPawn(CurrentUser->Pawn)) return;
	APawn* Pawn = User->Pawn;
	if (IsNpcPawn(Pawn)) InteractFlags |= IF_Locked;
	APlayerController* Player = Cast<APlayerController>(User);
	const UBOOL bCarrying = Player && Player->IsInState(FName(TEXT("s_Carry")));
	appSetCurrentInteraction(User, this);
	CurrentUser = User;
	const UBOOL bSide1 = Pawn && Door->GetSide(Pawn->Location, 0) == 1;
	DoorInteractFlags = bSide1 ? (DoorInteractFlags | DIF_UserOnSide1) : (DoorInteractFlags & ~DIF_UserOnSide1);
	InteractKind = Kind;
	const UBOOL bLocked = Door->IsLockedFor(Pawn) || !(Door->DoorOptions & DO_CanOpen);
	FName State = FName(bCarrying ? TEXT("s_Carry") : TEXT("s_OpenDoor"));
	FName Label = NAME_None;
	UBOOL bGo = 1;
	switch (Kind)
	{
	case DIK_Open:
		if (Player && Player->IsInState(FName(TEXT("s_FirstPersonTargeting")))) appSetReturnLabel(User, FName(TEXT("BackToFirstPerson")));
		if (Player && bLocked) Label = FName(TEXT("Locked"));
		else if (Door->DoorState == DS_Closed) Label = FName(TEXT("UnLocked"));
		else if (Door->DoorState == DS_Closing)
		{
			// Turning back a door that shuts: the door's script reverses it.
			const UBOOL bCoop = GTheEngine && GTheEngine->IsCoopGame();
			if (bCoop && !(Door->Instigator == Pawn && Pawn && Pawn->IsPlayerPawn())) bGo = 0;
			else
			{
				if (Player) appSetReturnLabel(User, NAME_None);
				struct { AActor* Actor; } Parms{Door};
				Door->RaiseEvent(FName(TEXT("MakeGroupReturn")), &Parms);
				CurrentUser = nullptr;
				if (bCoop) StopInteract(User);
				return;
			}
		}
		else bGo = 0;
		break;
	case DIK_StealthOpen:
		if (bLocked)
		{
			InteractKind = DIK_Open;
			State = FName(TEXT("s_OpenDoor"));
			Label = FName(TEXT("Locked"));
		}
		else
		{
			DoorInteractFlags &= ~DIF_StealthCloses;
			Door->Instigator = Pawn;
			State = FName(TEXT("s_OpenDoorStealth"));
			Label = FName(TEXT("BeginStealth"));
		}
		break;
	case DIK_BreakLock:
		State = FName(TEXT("s_BreakLock"));
		break;
	case DIK_Close:
		Door->CloseDoor(Pawn);
		StopInteract(User);
		if (GTheEngine && GTheEngine->IsCoopGame()) return;
		bGo = 0;
		break;
	case DIK_PickLock:
		CurrentUser = nullptr;
		StartPickLock(User);
		if (bCarrying)
		{
			eventActorGotoState(User, FName(TEXT("s_Carry")), FName(TEXT("DoPick")));
			if (AEInteractObject* Rig = appCurrentInteractionOf(User); Rig && Rig != this) Rig->InitInteract(User, 0);
			bGo = 0;
		}
		else State = FName(TEXT("s_PickLock"));
		break;
	case DIK_OpticCable:
		CurrentUser = nullptr;
		OpticCableValue = 0;
		DoorInteractFlags |= DIF_OpticStarted;
		State = FName(TEXT("s_OpticCable"));
		break;
	default:
		bGo = 0;
		break;
	}
	if (bGo) eventActorGotoState(User, State, Label);
	AEInteractObject::InitInteract(User, Kind);
}

void AEDoorInteraction::Interact(AController* User)
{
	if (!Door) return;
	APawn* Pawn = User ? User->Pawn : nullptr;
	const UBOOL bPlayer = Cast<APlayerController>(User) != nullptr;
	switch (InteractKind)
	{
	case DIK_Open:
		if (!Door->IsLockedFor(Pawn) || !bPlayer)
		{
			if (!bPlayer) Door->MoveTime *= 0.8f;
			Door->eventTrigger(Pawn, Pawn);
		}
		break;
	case DIK_BreakLock:
		Door->DoorFlags |= DF_OpenedPriority73;
		Door->Unlock();
		Door->MoveTime *= 2.f;
		Door->eventTrigger(Pawn, Pawn);
		break;
	case DIK_SlideClose:
		Door->CloseDoor(nullptr);
		break;
	default:
		break;
	}
	AEInteractObject::Interact(User);
}

void AEDoorInteraction::StopInteract(AController* User)
{
	APawn* Pawn = User ? User->Pawn : nullptr;
	if (Door) Door->TurnHandle(Pawn, 0);
	if (Door && !Door->IsLockedFor(Pawn) && (Door->DoorOptions & DO_CanOpen))
	{
		if (const AEBaseDoor* Defaults = Cast<AEBaseDoor>(Door->GetClass()->GetDefaultObject())) Door->MoveTime = Defaults->MoveTime;
		if (InteractKind == DIK_StealthOpen || (InteractKind == DIK_Open && Door->Physics == DPH_HandPush))
		{
			Door->DoorSoundFlags |= DSF_SilentNext;
			eventActorGotoState(Door, FName(TEXT("s_Interpolating")), FName((DoorInteractFlags & DIF_StealthCloses) ? TEXT("Close") : TEXT("Open")));
		}
	}
	if (APlayerController* Player = Cast<APlayerController>(User))
		if (InteractKind == DIK_OpticCable || Player->IsInState(FName(TEXT("s_OpticCable")))) Player->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
	if (User && appCurrentInteractionOf(User) == this) appSetCurrentInteraction(User, nullptr);
	CurrentUser = nullptr;
	if (!(Pawn && Pawn->IsPlayerPawn())) InteractFlags &= ~IF_Locked;
	AEInteractObject::StopInteract(User);
}

void AEDoorInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !Owner) return;
	const FLOAT R = IsNpcPawn(UserPawn) ? NPC_DOOR_RADIUS : UserPawn->CollisionRadius;
	const FCoords Axes = DoorAxes(Owner->Rotation);
	const FVector X = FVector(1.f, 0.f, 0.f).TransformVectorBy(Axes);
	FVector Y = FVector(0.f, 1.f, 0.f).TransformVectorBy(Axes);
	if (!(DoorInteractFlags & DIF_UserOnSide1)) Y = -Y;
	FPawnPlacement Placement;
	Placement.StartLocation = UserPawn->Location;
	Placement.StartRotation = UserPawn->Rotation;
	Placement.TargetLocation = Owner->Location - Y * (1.2f * R) - X * (1.3f * R);
	Placement.TargetRotation = Y.Rotation();
	appSetPawnPlacement(UserPawn, Placement);
	struct { APawn* Pawn; FVector Location; } Parms{UserPawn, Placement.TargetLocation};
	RaiseEvent(FName(TEXT("AdjustPawnPosition")), &Parms);
}

INT AEDoorInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	(void)Value;
	(void)Key;
	(void)bAutomatic;
	const FString A = Action.ToUpper();
	if (A == TEXT("STEALTHOPEN")) DoorInteractFlags &= ~DIF_StealthCloses;
	else if (A == TEXT("STEALTHCLOSE")) DoorInteractFlags |= DIF_StealthCloses;
	else if (A == TEXT("STEALTHRELEASE") && Door) eventActorGotoState(Door, FName(TEXT("s_Interpolating")), FName(TEXT("Open")));
	else if (A == TEXT("HANDLE") && Door) Door->TurnHandle(CurrentUser ? CurrentUser->Pawn : nullptr, InputEvent == 1);
	return 0;
}
