// The swinging door: the side it swings away to, its knob and the keypad's
// handles, the uses it offers a pawn, the hand that pushes it and the pawn
// thrown back by a bash; the knob that serves it.
#include "gameplay/Objects/ESwingingDoor.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Info.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EPawn.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Objects/EKeyPad.h"

#include <algorithm>

IMPLEMENT_CLASS(AEKnob)
IMPLEMENT_CLASS(AESwingingDoor)

namespace
{
	// Each accessor is installed as a side effect of initialising these constants. The UBOOL they
	// hold is not read again here, but removing either line would drop the registration.
	const UBOOL GKnobInstalled = appInstallStaticClassAccessor(TEXT("AEKnob"), &AEKnob::StaticClass);
	const UBOOL GSwingingDoorInstalled = appInstallStaticClassAccessor(TEXT("AESwingingDoor"), &AESwingingDoor::StaticClass);

	// The knob's turner turns this fast on each axis.
	constexpr INT KNOB_TURNER_RATE = 75000;
	// A locked door's knob jiggles slowly; an unlocked one turns.
	constexpr INT KNOB_LOCKED_RATE = 4000;
	constexpr INT KNOB_FREE_RATE = 12000;
	// The physics mode that turns an actor at its rotation rate.
	constexpr BYTE PHYS_ROTATING = 4;
	// Where the knob and the handles sit on the door, in its frame.
	constexpr FLOAT KNOB_X = 100.f;
	constexpr FLOAT HANDLE_X = 107.f;
	// A quarter turn: 16383, as every quarter turn the doors' fittings take.
	constexpr INT QUARTER_TURN = 16383;
	// The pawn's own hand-push flag (the hand leads the push, not the finger).
	constexpr DWORD PAWN_HAND_PUSH = 0x2;
	// The pawn's mark that the door it pushes is blocked.
	constexpr DWORD PAWN_DOOR_BLOCKED = 0x2000000;
	// A bash throws a pawn back this fast, and hurts a player this much.
	constexpr FLOAT BASH_THROW_SPEED = 300.f;
	constexpr FLOAT BASH_MOMENTUM = 8000.f;
	constexpr INT BASH_PLAYER_DAMAGE = 2000;
	constexpr INT BASH_PLAYER_DAMAGE_TYPE = 8;
	constexpr INT BASH_NPC_DAMAGE_TYPE = 5;
	// Set on the game information while a bash hurts a pawn.
	constexpr DWORD GAME_BASH_DAMAGE = 0x8;

	// R is turned into a coordinate frame at the origin, with no translation. The two helpers
	// below carry a unit axis through that frame, so they give the world direction of an actor's
	// own X or Y axis at rotation R, with length one.
	FCoords Frame(const FRotator& R) { return FCoords(FVector(0.f, 0.f, 0.f)) * R; }
	FVector AxisX(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(Frame(R)); }
	FVector AxisY(const FRotator& R) { return FVector(0.f, 1.f, 0.f).TransformVectorBy(Frame(R)); }

	// A null actor answers false, so callers can pass an instigator or contact without testing it
	// first.
	UBOOL IsNpcPawn(const AActor* A) { return A && A->IsPawnActor() && A->HasFlag2(AF2_IsAIPawn); }
	UBOOL HasHandPush(const APawn* P)
	{
		// Cast wants a pointer that is not const, hence the const_cast; the pawn is only read. A
		// pawn that is not an AEPawn has no such flag and counts as not pushing with the hand.
		const AEPawn* E = Cast<AEPawn>(const_cast<APawn*>(P));
		return E && (E->PawnFlagsA & PAWN_HAND_PUSH);
	}
}

void AEKnob::StaticConstructor()
{
}

// Name and offset come from the same identifier, so a renamed member cannot keep an old offset
// under a new name.
#define SWING_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AESwingingDoor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SWING_MEMBER(KnobMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{SWING_MEMBER(HandleMode), NMK_Byte},
		{SWING_MEMBER(OpenRotationSide1), NMK_Rotator},
		{SWING_MEMBER(OpenRotationSide2), NMK_Rotator},
		{SWING_MEMBER(SwingOptions), NMK_Int},
		{SWING_MEMBER(LockPickSide), NMK_Byte},
		{SWING_MEMBER(FrontHandle), NMK_Object, 1, AActor::StaticClass()},
		{SWING_MEMBER(BackHandle), NMK_Object, 1, AActor::StaticClass()},
		{SWING_MEMBER(Knob), NMK_Object, 1, AEKnob::StaticClass()},
		{SWING_MEMBER(FrontHandleMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{SWING_MEMBER(BackHandleMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{SWING_MEMBER(SwingFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Gives the door its knob. The knob is spawned even when HandleMode hides its mesh, because
// KnobInteraction takes the door's own interaction from the knob's zone. A knob that is already
// present ends the call, so running this twice does not leave two.
void AESwingingDoor::PostBeginPlay()
{
	AEBaseDoor::PostBeginPlay();
	if (!Level || Knob) return;
	Knob = Cast<AEKnob>(Level->SpawnActor(AEKnob::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this));
	if (!Knob) return;
	Knob->StaticMesh = HandleMode ? nullptr : KnobMesh;
	// The knob is moved and turned to match the door before SetBase ties it there. Tying it first
	// would attach it at the door's origin, where it was spawned.
	Level->FarMoveActor(Knob, LocalToWorld(FVector(KNOB_X, 0.f, GetHandleHeight())), 0, 1);
	Knob->SetRotation(Rotation);
	Knob->SetBase(this);
	Knob->bHasTurner = 1;
	Knob->TurnerRates[0] = Knob->TurnerRates[1] = Knob->TurnerRates[2] = KNOB_TURNER_RATE;
}

void AESwingingDoor::OnDestroyActor()
{
	AEBaseDoor::OnDestroyActor();
	// The slot is cleared once the knob is destroyed, so KnobInteraction and TurnHandle find
	// nothing to use on a door that is going away.
	if (Knob && Level) Level->DestroyActor(Knob);
	Knob = nullptr;
}

// The dot product of the current and closed X axes is the cosine of the angle between them, so the
// value falls as the door swings: 1 when shut, 0.5 at 60 degrees, and 0 from a quarter turn on,
// where the negative cosine is cut off.
FLOAT AESwingingDoor::GetPoseOpenness()
{
	return std::max(0.f, AxisX(Rotation) | AxisX(ClosedRotation));
}

AEInteractObject* AESwingingDoor::KnobInteraction() const
{
	return Knob ? Cast<AEInteractObject>(Knob->InteractionZone) : nullptr;
}

void AESwingingDoor::LinkOpener(UBOOL bFront)
{
	UpdateHandles();
	AEBaseDoor::LinkOpener(bFront);
}

// Brings the handles in line with the opener. The back opener is considered only when there is no
// front one, so a front opener that is no keypad rules even if the back one is. With a keypad both
// handles are placed and HandleMode becomes 1; otherwise both are destroyed and a mode of 1
// returns to 0, while other modes are kept.
void AESwingingDoor::UpdateHandles()
{
	AEDoorOpener* Opener = FrontOpener ? FrontOpener : BackOpener;
	if (Cast<AEKeyPad>(Opener))
	{
		PlaceHandle(FrontHandle, FrontHandleMesh, 1);
		PlaceHandle(BackHandle, BackHandleMesh, 0);
		HandleMode = 1;
		return;
	}
	for (AActor** Handle : {&FrontHandle, &BackHandle})
	{
		if (*Handle && Level) Level->DestroyActor(*Handle);
		*Handle = nullptr;
	}
	if (HandleMode == 1) HandleMode = 0;
}

// Fills Slot with a handle, or reuses the one already in it, so UpdateHandles may call this
// repeatedly without piling up actors. Slot is a reference, and the spawned actor is stored
// straight into the door's own member.
void AESwingingDoor::PlaceHandle(AActor*& Slot, UStaticMesh* Mesh, UBOOL bFront)
{
	if (!Slot && Level) Slot = Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, Location, Rotation, nullptr, 1);
	AEGameplayObject* Handle = Cast<AEGameplayObject>(Slot);
	if (!Handle) return;
	Handle->DamageFlags &= ~GDF_Destructible;
	Handle->SetCollisionSize(1.f, 1.f);
	Handle->StaticMesh = Mesh;
	Handle->ActorFlags3 &= ~(AF3_SingleZone | AF3_UseSimpleCollision);
	const FVector Offset(HANDLE_X, 0.f, GetHandleHeight());
	const FRotator Turn(0, QUARTER_TURN, 0);
	// Offset and turn are given while the handle is based on this leaf, so they are measured in
	// its frame. Only then may the back handle change its base; doing that earlier would measure
	// them from the partner leaf.
	if (bFront || PartnerDoor)
	{
		Handle->SetBase(this);
		Handle->SetRelativeLocation(Offset);
		Handle->SetRelativeRotation(Turn);
		// A double door's back handle rides on the other leaf.
		if (!bFront) Handle->SetBase(PartnerDoor);
		return;
	}
	if (Level)
	{
		Level->FarMoveActor(Handle, LocalToWorld(Offset), 0, 1);
		// The move has no distance and is made for its rotation alone, since the line before has
		// already put the handle in place.
		FCheckResult Hit = FreshCheckResult();
		Level->MoveActor(Handle, FVector(0.f, 0.f, 0.f), Rotation + Turn, Hit);
	}
}

// Starts or stops the knob according to the lock as this pawn meets it. A press on an unlocked
// door sets 12000 and a second press sets 0. If the door was locked at the first press, the knob
// turns at 4000, and a press after unlocking raises it to 12000 instead of stopping it. A door
// with a HandleMode has no visible knob to turn.
void AESwingingDoor::TurnHandle(APawn* Pawn, UBOOL bPressed)
{
	if (HandleMode || !Knob || !Knob->bHasTurner) return;
	const INT Rate = IsLockedFor(Pawn) ? KNOB_LOCKED_RATE : KNOB_FREE_RATE;
	// A second press at the same lock state stops the knob.
	if (bPressed && Knob->TurnRate == Rate) bPressed = 0;
	Knob->SetPhysics(PHYS_ROTATING);
	Knob->TurnRate = bPressed ? Rate : 0;
}

void AESwingingDoor::SetDoorState(BYTE State, BYTE Side)
{
	AEBaseDoor::SetDoorState(State, Side);
	// Only the open state picks a new OpenRotation; in the other states the one chosen earlier
	// stays in force.
	if (State == DS_Open) OpenRotation = GetOpenRotation(Side);
}

void AESwingingDoor::StartOpening()
{
	// The door swings away from the pawn that opens it.
	if (!IsMoving() && Instigator && Instigator->IsPawnActor())
		OpenRotation = GetSide(Instigator->Location, 0) == 1 ? OpenRotationSide2 : OpenRotationSide1;
	// The target must be settled before the base begins the swing. A door already moving keeps its
	// target, so a second pawn on the other side cannot reverse it halfway.
	AEBaseDoor::StartOpening();
}

// The mark set by TriggerDoor lasts until the door is shut again. Until then GetInteractionFor
// sends NPCs to the knob.
void AESwingingDoor::NotifyClosed()
{
	AEBaseDoor::NotifyClosed();
	SwingFlags &= ~SWF_NpcTriggered;
}

void AESwingingDoor::Unlock()
{
	AEBaseDoor::Unlock();
	// The partner's lock side is cleared directly. Calling its Unlock instead would come back to
	// this door through its own partner link and never end.
	if (PartnerDoor) PartnerDoor->LockSide = 0;
}

void AESwingingDoor::TriggerDoor(AActor* Other, APawn* EventInstigator)
{
	if (!Other) return;
	// The mark is set before the base acts on the trigger, so whatever asks for an interaction
	// during that call already gets the knob for an NPC.
	if (IsNpcPawn(EventInstigator)) SwingFlags |= SWF_NpcTriggered;
	AEBaseDoor::TriggerDoor(Other, EventInstigator);
}

// Chooses between the knob and the opener. The knob answers for a pawn whose kind has already
// triggered the door, for a door without an opener, and when the base finds nothing. The answer is
// still null if the door has no knob.
AEInteractObject* AESwingingDoor::GetInteractionFor(AActor* Actor)
{
	const UBOOL bPlayer = Actor && Actor->IsPlayerPawn();
	if ((bPlayer && (DoorFlags & DF_PlayerTriggered)) || (IsNpcPawn(Actor) && (SwingFlags & SWF_NpcTriggered)) || !HasOpener())
		return KnobInteraction();
	AEInteractObject* Answer = AEBaseDoor::GetInteractionFor(Actor);
	return Answer ? Answer : KnobInteraction();
}

// Both leaves of a double door must agree, and then this leaf's knob must be the interaction it
// offers the pawn.
UBOOL AESwingingDoor::IsOnInteractionSide(APawn* Pawn)
{
	if (AEBaseDoor* Partner = PartnerDoor)
	{
		// The partner answers for itself alone: its link back is taken away while it does.
		AEBaseDoor* Back = Partner->PartnerDoor;
		// With the link in place the partner would ask this leaf, which would ask the partner
		// again, without end. The link has to be put back before any return, or the pair would
		// stay split.
		Partner->PartnerDoor = nullptr;
		const UBOOL bPartner = Partner->IsOnInteractionSide(Pawn);
		Partner->PartnerDoor = Back;
		if (!bPartner) return 0;
	}
	AEInteractObject* Own = KnobInteraction();
	return Own && GetInteractionFor(Pawn) == Own;
}

// Switches on the uses that suit the door's state. Entries not mentioned for that state are left
// as the caller passed them, so they should arrive cleared. A missing pawn is treated as standing
// on side 1, and only a player can count as carrying.
void AESwingingDoor::GetAvailableInteractions(APawn* Pawn, FDoorUseEntry (&Entries)[DU_Count])
{
	const BYTE Side = Pawn ? GetSide(Pawn->Location, 0) : 1;
	APlayerController* Player = Pawn && Pawn->IsPlayerPawn() ? Cast<APlayerController>(Pawn->Controller) : nullptr;
	const UBOOL bCarrying = Player && Player->IsInState(FName(TEXT("s_Carry")));
	switch (DoorState)
	{
	case DS_Closed:
		if (!IsLockedFor(Pawn))
		{
			Entries[DU_Open].bEnabled = 1;
			Entries[DU_Stealth].bEnabled = !(SwingOptions & SWO_NoStealth) && !bCarrying;
			Entries[DU_Bash].bEnabled = (DoorOptions & DO_CanOpen) && !bCarrying;
		}
		else
		{
			// Zero lets the lock be worked from both sides. With LockPickSide 2, a pawn on side 1
			// is offered neither picking nor breaking.
			const UBOOL bFromHere = LockPickSide == 0 || LockPickSide == Side;
			Entries[DU_Pick].bEnabled = bFromHere;
			Entries[DU_Break].bEnabled = bFromHere && !bCarrying;
		}
		Entries[DU_Optic].bEnabled = !bCarrying && !(SwingOptions & SWO_NoOpticCable);
		break;
	case DS_Open:
		Entries[DU_Close].bEnabled = 1;
		break;
	case DS_Opening:
		// A door being eased open by hand can still be opened fully or bashed; one swinging by
		// itself can only be closed.
		if (Physics == DPH_HandPush)
		{
			Entries[DU_Open].bEnabled = 1;
			Entries[DU_Bash].bEnabled = 1;
		}
		else Entries[DU_Close].bEnabled = 1;
		break;
	case DS_Closing:
		Entries[DU_Open].bEnabled = 1;
		break;
	default:
		break;
	}
}

// Poses the door from the pawn's hand on each call instead of advancing it by a speed, which is
// why the elapsed time is not used.
void AESwingingDoor::PhysHandPush(FLOAT DeltaSeconds)
{
	(void)DeltaSeconds;
	APawn* P = Instigator;
	if (!P || !Level) return;
	const BYTE Side = GetSide(P->Location, 0);
	const UBOOL bHand = P->IsPlayerPawn() && HasHandPush(P);
	const TCHAR* Bone;
	if (P->IsPlayerPawn()) Bone = Side == 1 ? (bHand ? TEXT("B R Hand") : TEXT("B R Finger1")) : (bHand ? TEXT("B L Hand") : TEXT("B L Finger1"));
	else Bone = Side == 2 ? TEXT("B L Hand") : TEXT("B R Hand");
	FVector Point = P->GetBoneLocation(FName(Bone));
	// Bringing the point to the door's own height leaves only yaw in the facing, so a raised or
	// lowered hand does not tilt the door.
	Point.Z = Location.Z;
	if (Knob)
	{
		FVector Along = AxisY(Knob->Rotation);
		if (Side == 2) Along = -Along;
		// The push point is shifted off the bone along the knob's Y axis, reversed for side 2: 11
		// units when a player leads with the hand, 7 otherwise. NPCs use the hand bone but still
		// get 7, as bHand is only set for players.
		Point = Point + Along * (bHand ? 11.f : 7.f);
	}
	FRotator Facing = (Point - Location).Rotation();
	FCheckResult Hit = FreshCheckResult();
	// The door turns in place, and the outcome is written to the pawn on every call, so the
	// blocked mark clears as soon as a turn succeeds.
	const UBOOL bMoved = Level->MoveActor(this, FVector(0.f, 0.f, 0.f), Facing, Hit);
	if (bMoved) P->PawnFlags &= ~PAWN_DOOR_BLOCKED;
	else P->PawnFlags |= PAWN_DOOR_BLOCKED;
}

// Settles what a touch by a pawn does. The order matters: a player's touch is recorded whatever
// follows, an NPC using the door is let off with 1 before it could be thrown, and a door closing
// on someone other than its user raises an event and returns 0. Only an opening door whose knob
// interaction is a bash goes on to throw the pawn.
UBOOL AESwingingDoor::PawnContact(AActor* Other)
{
	APawn* Pawn = Other && Other->IsPawnActor() ? Cast<APawn>(Other) : nullptr;
	if (!Pawn) return 0;
	if (Pawn->IsPlayerPawn())
	{
		LastPushedPawn = Pawn;
		LastPushTime = Level ? static_cast<FLOAT>(Level->TimeSeconds) : 0.f;
	}
	if (Pawn == Instigator && IsNpcPawn(Pawn)) return 1;
	if (Instigator && Pawn != Instigator && DoorState == DS_Closing)
	{
		eventMakeGroupReturn(Pawn);
		return 0;
	}
	const AEDoorInteraction* Use = Cast<AEDoorInteraction>(KnobInteraction());
	if (!(IsMoving() && DoorState == DS_Opening && Use && Use->InteractKind == DIK_Bash)) return 0;
	FVector Dir = AxisY(Rotation);
	if (GetSide(Pawn->Location, 0) == 1) Dir = -Dir;
	Pawn->Velocity = Pawn->Velocity + Dir * BASH_THROW_SPEED;
	AGameInfo* Game = LevelInfo ? LevelInfo->Game : nullptr;
	// The flag is raised only around the damage call and then put back as it was. If it was
	// already set it stays set, and other bits changed by the damage code survive.
	const DWORD Before = Game ? Game->GameInfoFlags : 0;
	if (Game) Game->GameInfoFlags |= GAME_BASH_DAMAGE;
	FTakeDamageParms Parms;
	const UBOOL bPlayer = Pawn->IsPlayerPawn();
	// An NPC takes no damage from the bash itself, but the event is still raised with the momentum
	// and its own damage type.
	Parms.Damage = bPlayer ? BASH_PLAYER_DAMAGE : 0;
	Parms.Instigator = Instigator;
	Parms.HitLocation = Pawn->Location;
	Parms.HitNormal = Dir;
	Parms.Momentum = Dir * BASH_MOMENTUM;
	Parms.DamageType = bPlayer ? BASH_PLAYER_DAMAGE_TYPE : BASH_NPC_DAMAGE_TYPE;
	appRaiseTakeDamage(Pawn, Parms);
	if (Game) Game->GameInfoFlags = (Game->GameInfoFlags & ~GAME_BASH_DAMAGE) | (Before & GAME_BASH_DAMAGE);
	HkRefreshBody();
	return 1;
}
