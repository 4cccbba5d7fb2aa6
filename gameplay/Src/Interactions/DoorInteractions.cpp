// The door interaction: the state and label each use starts, the door's part
// of the use, the pawn's place before the door and the stealth inputs.
#include "gameplay/Interactions/DoorInteractions.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Primitive.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/AINoise.h"
#include "gameplay/Objects/EPickLockSystem.h"
#include "gameplay/Objects/ESlidingDoor.h"

#include <cmath>

IMPLEMENT_CLASS(AEDoorInteraction)
IMPLEMENT_CLASS(AESlidingDoorInteraction)

namespace
{
	const UBOOL GDoorInteractionInstalled = appInstallStaticClassAccessor(TEXT("AEDoorInteraction"), &AEDoorInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AESlidingDoorInteraction"), &AESlidingDoorInteraction::StaticClass);
	// A pawn's hands are this far above its feet; the interaction stands within a band around them.
	constexpr FLOAT HAND_HEIGHT = 95.f;
	constexpr FLOAT SWING_HAND_BAND = 15.f;
	constexpr FLOAT SLIDE_HAND_BAND = 25.f;
	// The sight line to the pawn leaves the door this far out on the pawn's side.
	constexpr FLOAT SIGHT_OFFSET = 15.f;
	constexpr INT SIGHT_TRACE_TYPE = 3;
	// A co-operative player beside a shut door stands here, in the door's frame, and needs this room.
	constexpr FLOAT COOP_STAND_ALONG = 45.5f;
	constexpr FLOAT COOP_STAND_ACROSS = 42.f;
	const FVector COOP_STAND_ROOM(35.f, 35.f, 60.f);
	constexpr INT STAND_TRACE_TYPE = 1;
	// The sliding door's interaction stands this far in from the door's leading edge, and reaches this much wider.
	constexpr FLOAT SLIDE_EDGE_INSET = 25.f;
	constexpr FLOAT SLIDE_REACH_MARGIN = 50.f;
	// A use slides the door at this many seconds per unit of its scale.
	constexpr FLOAT SLIDE_USE_PACE = 1.3f;
	// A player's bash is heard as loudly as this: a noise of the kind 'M'.
	constexpr FLOAT BASH_LOUDNESS = 70.f;
	constexpr BYTE BASH_NOISE_KIND = 'M';

	// Gives the height difference between the pawn's hands and the interaction. A pawn at Z 100
	// with collision height 60 has its feet at 40 and its hands at 135, so a swing door's
	// interaction must lie between 120 and 150, and a sliding door's between 110 and 160.
	FLOAT HandBandOffset(const APawn* Pawn, const AActor* Interaction)
	{
		return std::fabs(Pawn->Location.Z - Pawn->CollisionHeight + HAND_HEIGHT - Interaction->Location.Z);
	}

	// Bit of the second actor flag word NPC pawns carry.
	constexpr DWORD NPC_PAWN_FLAG = 0x40;
	// The player's GUI slot of the lock-picking rig.
	constexpr INT PICK_LOCK_GUI_TYPE = 2;
	// An NPC stands this far from the door, whatever its size.
	constexpr FLOAT NPC_DOOR_RADIUS = 35.f;

	// A null pawn counts as no NPC, so callers may pass a controller's pawn unchecked.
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
	// The object between this interaction and the door is tried first: its owner is the door.
	// Failing that, Owner itself may be the door. If neither is, Door stays null and the
	// interaction offers nothing.
	Door = Owner ? Cast<AEBaseDoor>(Owner->Owner) : nullptr;
	if (!Door) Door = Cast<AEBaseDoor>(Owner);
}

// For an unrotated owner at the origin, side 1 gives (-45.5, -42, 0) and the other side (-45.5,
// 42, 0). The side flips Y alone, so both points lie at the same distance along the door.
FVector AEDoorInteraction::CoopStandPoint(BYTE Side) const
{
	if (!Owner) return Location;
	const FCoords Axes = DoorAxes(Owner->Rotation);
	const FVector X = FVector(1.f, 0.f, 0.f).TransformVectorBy(Axes);
	FVector Y = FVector(0.f, 1.f, 0.f).TransformVectorBy(Axes);
	if (Side != 1) Y = -Y;
	return Owner->Location - Y * COOP_STAND_ACROSS - X * COOP_STAND_ALONG;
}

UBOOL AEDoorInteraction::IsReachable()
{
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	if (!Pawn || !Door || !Owner) return 0;
	if (HandBandOffset(Pawn, this) > SWING_HAND_BAND) return 0;
	const BYTE Side = Door->GetSide(Pawn->Location, 0);
	// Side 1 lies towards negative Y, hence the -1. Starting on the pawn's own side keeps the door
	// itself from blocking the line.
	const FVector From = Owner->LocalToWorld(FVector(0.f, SIGHT_OFFSET * (Side == 1 ? -1.f : 1.f), 0.f));
	FVector HitLocation, HitNormal;
	AActor* Hit = Trace(HitLocation, HitNormal, Pawn->Location, From, FVector(0.f, 0.f, 0.f), nullptr, SIGHT_TRACE_TYPE, 0);
	if (LevelInfo && LevelInfo->IsCoopMap())
	{
		// Only a closed door asks for free standing room beside it; an open or moving one skips
		// this test.
		if (Door->DoorState == DS_Closed && !Pawn->PointCheck(CoopStandPoint(Side), COOP_STAND_ROOM, STAND_TRACE_TYPE, 0)) return 0;
		// In co-operative play one controller at a time may hold this interaction, so another one
		// that has it as its current interaction makes it unreachable.
		for (AController* C = LevelInfo->FirstController; C; C = C->NextController)
			if (C != UserController && appCurrentInteractionOf(C) == this) return 0;
	}
	// The line is clear if it hits nothing or ends at the pawn itself.
	return !Hit || Hit == Pawn;
}

// Does nothing for a user who is no AEPlayerController or who gets no rig from his GUI. Door is
// not tested here, so the caller must have done that.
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
	// Keys and Kinds are read with the same index, and the door enables entries by that index too,
	// so a new use needs its place in both tables.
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
	// At a closed door these uses are offered only from the interaction side. The optic cable is
	// added separately below, because it is not bound to that side.
	if (Door->DoorState != DS_Closed || Door->IsOnInteractionSide(Pawn))
		for (INT Use : {DU_Open, DU_Stealth, DU_Bash, DU_Close, DU_Pick, DU_Break})
			if (Entries[Use].bEnabled) AddInteractText(Out, Entries[Use].Text, Entries[Use].Kind);
	if (Entries[DU_Optic].bEnabled) AddInteractText(Out, Entries[DU_Optic].Text, Entries[DU_Optic].Kind);
}

void AEDoorInteraction::SlideAtUsePace()
{
	// Assigned rather than multiplied, so repeated uses do not add up: DrawScale 1 with an X scale
	// of 2 gives 2.6 seconds each time.
	Door->MoveTime = Door->DrawScale * Door->DrawScale3D.X * SLIDE_USE_PACE;
	Door->bLinearMove = 1;
}

void AEDoorInteraction::InitInteract(AController* User, BYTE Kind)
{
	// A door that serves no door offers nothing and refuses every use.
	if (!Door || !User) return;
	// A door in use by an NPC is refused to others, whereas a player's use does not keep another
	// controller out at this point.
	if (CurrentUser && CurrentUser != User && IsNpcPawn(CurrentUser->Pawn)) return;
	APawn* Pawn = User->Pawn;
	// StopInteract takes this mark off again, unless the door asks to keep it or a player's pawn
	// is the one stopping.
	if (IsNpcPawn(Pawn)) InteractFlags |= IF_Locked;
	APlayerController* Player = Cast<APlayerController>(User);
	const UBOOL bCarrying = Player && Player->IsInState(FName(TEXT("s_Carry")));
	appSetCurrentInteraction(User, this);
	CurrentUser = User;
	const UBOOL bSide1 = Pawn && Door->GetSide(Pawn->Location, 0) == 1;
	// The side is stored for SetPawnPosition, which places the pawn by this flag and does not ask
	// the door again.
	DoorInteractFlags = bSide1 ? (DoorInteractFlags | DIF_UserOnSide1) : (DoorInteractFlags & ~DIF_UserOnSide1);
	Door->DoorUseFlags &= ~DUF_Bashed;
	InteractKind = Kind;
	// A door that cannot be opened at all is treated like a locked one when state and label are
	// chosen.
	const UBOOL bLocked = Door->IsLockedFor(Pawn) || !(Door->DoorOptions & DO_CanOpen);
	FName State = FName(bCarrying ? TEXT("s_Carry") : TEXT("s_OpenDoor"));
	FName Label = NAME_None;
	UBOOL bGo = 1;
	switch (Kind)
	{
	case DIK_Open:
		if (Player && Player->IsInState(FName(TEXT("s_FirstPersonTargeting")))) appSetReturnLabel(User, FName(TEXT("BackToFirstPerson")));
		// Only players get the locked label; an NPC goes on to the door's state whether or not the
		// door is locked.
		if (Player && bLocked) Label = FName(TEXT("Locked"));
		else if (Door->DoorState == DS_Closed) Label = FName(TEXT("UnLocked"));
		else if (Door->DoorState == DS_Closing)
		{
			// Turning back a door that shuts: the door's script reverses it.
			const UBOOL bCoop = GTheEngine && GTheEngine->IsCoopGame();
			// In a co-operative game only the player whose pawn set the door moving may turn it
			// back; for others no state is started.
			if (bCoop && !(Door->Instigator == Pawn && Pawn && Pawn->IsPlayerPawn())) bGo = 0;
			else
			{
				if (Player) appSetReturnLabel(User, NAME_None);
				// The event takes its arguments as a block of memory, so the struct holds just the
				// one actor reference it is given.
				struct { AActor* Actor; } Parms{Door};
				Door->RaiseEvent(FName(TEXT("MakeGroupReturn")), &Parms);
				CurrentUser = nullptr;
				if (bCoop) StopInteract(User);
				return;
			}
		}
		else bGo = 0;
		break;
	case DIK_SlideOpen:
		if (!Player || !bLocked)
		{
			SlideAtUsePace();
			const AESlidingDoor* Sliding = Cast<AESlidingDoor>(Door);
			Label = FName((Sliding && (Sliding->SlideOptions & SLO_ForceStand)) ? TEXT("SlideOpenForceStand") : TEXT("SlideOpen"));
		}
		else Label = FName(TEXT("SlideOpenLocked"));
		break;
	case DIK_SlideClose:
		SlideAtUsePace();
		Label = FName(TEXT("SlideClose"));
		break;
	case DIK_Bash:
	{
		Door->DoorUseFlags |= DUF_Bashed;
		const UBOOL bTargeting = Player && Player->IsInState(FName(TEXT("s_FirstPersonTargeting")));
		if (bTargeting) appSetReturnLabel(User, FName(TEXT("BackToFirstPerson")));
		// An unlocked door that is not closed gets the stealth bash; a locked or closed one gets
		// the ordinary bash with its matching label.
		if (!bLocked && Door->DoorState != DS_Closed)
		{
			State = FName(TEXT("s_OpenDoorStealth"));
			Label = FName(TEXT("BashStealth"));
			// The stealth bash is the player's own move; an NPC has none.
			bGo = Player != nullptr;
		}
		else
		{
			// Interact switches on InteractKind, so a bash against a locked door takes the plain
			// opening branch there, without the bash's speed or noise.
			if (bLocked) InteractKind = DIK_Open;
			State = FName(TEXT("s_OpenDoor"));
			Label = FName(bLocked ? TEXT("BashLocked") : TEXT("BashUnLocked"));
		}
		break;
	}
	case DIK_StealthOpen:
		if (bLocked)
		{
			InteractKind = DIK_Open;
			State = FName(TEXT("s_OpenDoor"));
			Label = FName(TEXT("Locked"));
		}
		else
		{
			// A stealth use begins as an opening one; the STEALTHCLOSE input can change that
			// before StopInteract reads the flag.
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
		// With no current user recorded, the NPC test at the top of this method does not hold the
		// door while the lock is being picked.
		CurrentUser = nullptr;
		StartPickLock(User);
		if (bCarrying)
		{
			eventActorGotoState(User, FName(TEXT("s_Carry")), FName(TEXT("DoPick")));
			// A carrying player stays in s_Carry, so the rig's use is started directly. The
			// comparison with this keeps the method from calling itself.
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
	// Cases that cleared bGo skip the state change yet still reach the base class below; those
	// that returned earlier reach neither.
	if (bGo) eventActorGotoState(User, State, Label);
	AEInteractObject::InitInteract(User, Kind);
}

void AEDoorInteraction::Interact(AController* User)
{
	if (!Door) return;
	APawn* Pawn = User ? User->Pawn : nullptr;
	const UBOOL bPlayer = Cast<APlayerController>(User) != nullptr;
	// Goes by the stored InteractKind, which InitInteract may have changed from the kind the user
	// asked for.
	switch (InteractKind)
	{
	case DIK_SlideOpen:
	case DIK_Open:
		// An NPC's slide is slowed here and then scaled by 0.8 below, 1.2 times in all: 2.6
		// seconds become 3.12. An NPC opening a swing door gets the 0.8 alone.
		if (InteractKind == DIK_SlideOpen && !bPlayer) Door->MoveTime *= 1.5f;
		// A lock holds back players only; an NPC triggers the door regardless.
		if (!Door->IsLockedFor(Pawn) || !bPlayer)
		{
			if (!bPlayer) Door->MoveTime *= 0.8f;
			Door->eventTrigger(Pawn, Pawn);
		}
		break;
	case DIK_StealthOpen:
		// The hand pushes the door open from here (the door's hand-push physics).
		Door->Physics = DPH_HandPush;
		// No trigger is sent on this path, so the opening state is set by hand. StopInteract later
		// completes the movement.
		Door->DoorState = DS_Opening;
		break;
	case DIK_Bash:
	{
		Door->MoveTime *= 0.3f;
		Door->eventTrigger(Pawn, Pawn, FName(TEXT("Bash")));
		// Only a player's bash makes a noise for the AI; an NPC's bash triggers the door silently
		// in that respect.
		if (bPlayer)
		{
			FAINoise Noise;
			Noise.Radius = AEGameplayObject::NoiseRadius(BASH_LOUDNESS);
			Noise.Kind = BASH_NOISE_KIND;
			Noise.Location = Door->Location;
			Noise.Instigator = Pawn;
			appMakeAINoise(Level, Noise);
		}
		break;
	}
	case DIK_BreakLock:
		Door->DoorFlags |= DF_OpenedPriority73;
		// Unlocked before the trigger, so the door is no longer locked when it is told to open.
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
		// Interact scales MoveTime in place, so the class default is put back here; otherwise the
		// factors would pile up from one use to the next.
		if (const AEBaseDoor* Defaults = Cast<AEBaseDoor>(Door->GetClass()->GetDefaultObject())) Door->MoveTime = Defaults->MoveTime;
		// A hand-pushed door may be left half way, so it is sent on to fully open or closed. That
		// covers a plain open on a door still in hand-push physics too.
		if (InteractKind == DIK_StealthOpen || (InteractKind == DIK_Open && Door->Physics == DPH_HandPush))
		{
			Door->DoorSoundFlags |= DSF_SilentNext;
			eventActorGotoState(Door, FName(TEXT("s_Interpolating")), FName((DoorInteractFlags & DIF_StealthCloses) ? TEXT("Close") : TEXT("Open")));
		}
	}
	if (APlayerController* Player = Cast<APlayerController>(User))
		if (InteractKind == DIK_OpticCable || Player->IsInState(FName(TEXT("s_OpticCable")))) Player->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
	// Another interaction, such as the lock-picking rig, may have become current in the meantime
	// and must not be cleared.
	if (User && appCurrentInteractionOf(User) == this) appSetCurrentInteraction(User, nullptr);
	CurrentUser = nullptr;
	if (!(Pawn && Pawn->IsPlayerPawn()) && !(Door && (Door->DoorUseFlags & DUF_KeepsNpcMark))) InteractFlags &= ~IF_Locked;
	AEInteractObject::StopInteract(User);
}

void AEDoorInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !Owner) return;
	// For an NPC the fixed 35 gives offsets of 1.2 * 35 = 42 and 1.3 * 35 = 45.5, the same spot
	// that CoopStandPoint names.
	const FLOAT R = IsNpcPawn(UserPawn) ? NPC_DOOR_RADIUS : UserPawn->CollisionRadius;
	const FCoords Axes = DoorAxes(Owner->Rotation);
	const FVector X = FVector(1.f, 0.f, 0.f).TransformVectorBy(Axes);
	FVector Y = FVector(0.f, 1.f, 0.f).TransformVectorBy(Axes);
	if (!(DoorInteractFlags & DIF_UserOnSide1)) Y = -Y;
	FPawnPlacement Placement;
	Placement.StartLocation = UserPawn->Location;
	Placement.StartRotation = UserPawn->Rotation;
	Placement.TargetLocation = Owner->Location - Y * (1.2f * R) - X * (1.3f * R);
	// Y points from the user's side towards the door, so the pawn ends up facing it.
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
	// The two stealth commands merely set or clear the flag; the door moves by it when
	// StopInteract picks the Open or Close label.
	if (A == TEXT("STEALTHOPEN")) DoorInteractFlags &= ~DIF_StealthCloses;
	else if (A == TEXT("STEALTHCLOSE")) DoorInteractFlags |= DIF_StealthCloses;
	else if (A == TEXT("STEALTHRELEASE") && Door) eventActorGotoState(Door, FName(TEXT("s_Interpolating")), FName(TEXT("Open")));
	else if (A == TEXT("HANDLE") && Door) Door->TurnHandle(CurrentUser ? CurrentUser->Pawn : nullptr, InputEvent == 1);
	return 0;
}

void AESlidingDoorInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	Door = Cast<AESlidingDoor>(Owner);
	if (!Door) return;
	UPrimitive* Primitive = Door->GetPrimitive();
	FBox Box = Primitive ? Primitive->GetCollisionBoundingBox(Door) : FBox();
	if (Box.IsValid)
	{
		// The box is scaled by both draw scales before its edge is used. An unscaled Max.X of 64
		// at scale 2 becomes 128, which puts the interaction at X 103 in the door's frame.
		const FVector Scale = Door->DrawScale3D * Door->DrawScale;
		Box.Min = FVector(Box.Min.X * Scale.X, Box.Min.Y * Scale.Y, Box.Min.Z * Scale.Z);
		Box.Max = FVector(Box.Max.X * Scale.X, Box.Max.Y * Scale.Y, Box.Max.Z * Scale.Z);
	}
	SetRelativeLocation(FVector(Box.Max.X - SLIDE_EDGE_INSET, 0.f, 0.f));
	SetCollisionSize(Door->CollisionRadius + SLIDE_REACH_MARGIN, Door->CollisionHeight);
}

UBOOL AESlidingDoorInteraction::IsReachable()
{
	APawn* Pawn = UserController ? UserController->Pawn : nullptr;
	// Unlike the swing door's test, this one traces no sight line and ignores other users; the
	// height band alone decides, with its edge included.
	return Pawn && Door && HandBandOffset(Pawn, this) <= SLIDE_HAND_BAND;
}

void AESlidingDoorInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !Door) return;
	const FLOAT R = UserPawn->CollisionRadius;
	if (IsNpcPawn(UserPawn) && UserPawn->Controller)
	{
		// An NPC's side is taken from where it is heading, not from where it stands. A player
		// keeps the side that InitInteract stored.
		const UBOOL bSide1 = Door->GetSide(UserPawn->Controller->Destination, 0) == 1;
		DoorInteractFlags = bSide1 ? (DoorInteractFlags | DIF_UserOnSide1) : (DoorInteractFlags & ~DIF_UserOnSide1);
	}
	const FCoords Axes = DoorAxes(Owner ? Owner->Rotation : Rotation);
	const FVector X = FVector(1.f, 0.f, 0.f).TransformVectorBy(Axes);
	FVector Y = FVector(0.f, 1.f, 0.f).TransformVectorBy(Axes);
	if (!(DoorInteractFlags & DIF_UserOnSide1)) Y = -Y;
	FVector Target = Location - Y * (1.2f * R);
	// With radius 40 on side 1 of an unrotated door, the pawn stands at (-40, -48) from the
	// interaction to slide it open and at (80, -48) to slide it shut. An NPC takes the first spot
	// for both.
	if (IsNpcPawn(UserPawn) || InteractKind == DIK_SlideOpen) Target = Target - X * R;
	else if (InteractKind == DIK_SlideClose) Target = Target + X * (2.f * R);
	FPawnPlacement Placement;
	Placement.StartLocation = UserPawn->Location;
	Placement.StartRotation = UserPawn->Rotation;
	Placement.TargetLocation = Target;
	Placement.TargetRotation = Y.Rotation();
	appSetPawnPlacement(UserPawn, Placement);
	struct { APawn* Pawn; FVector Location; } Parms{UserPawn, Target};
	RaiseEvent(FName(TEXT("AdjustPawnPosition")), &Parms);
}
