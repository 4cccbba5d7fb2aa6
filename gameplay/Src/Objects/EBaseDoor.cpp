// The door's poses, its motion between them, its side and lock tests, the
// sounds and priority entries of its states, and the openers that serve it.
#include "gameplay/Objects/EBaseDoor.h"

#include "ai/Manager/AISubManagers.h"
#include "core/Math/Coords.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/EngineEvents.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"
#include "engine/World/Primitive.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

#include <algorithm>

IMPLEMENT_CLASS(AEBaseDoor)
IMPLEMENT_CLASS(AEDoorOpener)

namespace
{
	// Static initialisation makes these calls, so the accessors are installed without any code
	// having to ask for them.
	const UBOOL GBaseDoorInstalled = appInstallStaticClassAccessor(TEXT("AEBaseDoor"), &AEBaseDoor::StaticClass);
	const UBOOL GDoorOpenerInstalled = appInstallStaticClassAccessor(TEXT("AEDoorOpener"), &AEDoorOpener::StaticClass);

	// Bit of the first actor flag word that door actors carry.
	constexpr DWORD DOOR_FLAG = 0x40000;
	// Bit of the second actor flag word: the door is in motion.
	constexpr DWORD DOOR_MOVING = 0x1000000;
	// A motion never takes less than this: a zero move time ends in one tick.
	constexpr FLOAT MIN_MOVE_TIME = 0.005f;
	// The sound kind of a sound a player's use makes: the actor's roll-off.
	constexpr BYTE PLAYER_SOUND_KIND = 8;

	FCoords Turn(const FRotator& R) { return FCoords(FVector(0.f, 0.f, 0.f)) * R; }
	// The X axis turned by the rotation; GetSide uses it as the line that divides the two sides.
	FVector FacingOf(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(Turn(R)); }

	UAudioSubsystem* Audio() { return GTheEngine ? GTheEngine->Audio : nullptr; }

	// Stops Sound on the door when the audio subsystem reports it playing there.
	UBOOL StopIfPlaying(AActor* Door, USound* Sound, FLOAT Fade)
	{
		UAudioSubsystem* A = Audio();
		// The sound is stopped only where it is reported playing, and the result tells DoorMove
		// whether it still has to try another sound.
		if (!A || !Sound || !A->IsPlaying(Door, Sound)) return 0;
		A->StopSound(Door, Sound, Fade, 0);
		return 1;
	}

	// The surround rig measures a door from its frame, which stays put while the leaf moves.
	UBOOL ReadAmbienceDoor(AActor* Actor, FAmbienceDoor& View)
	{
		AEBaseDoor* Door = Cast<AEBaseDoor>(Actor);
		if (!Door || !(Door->DoorOptions & DO_Ambience)) return 0;
		View.Portal = &Door->AmbiencePortal;
		View.Point = Door->GetClosedLocation();
		// Asks for the full openness, with the linked source and cap doors taken into account.
		View.Openness = Door->GetDoorOpenness(0);
		return 1;
	}
	const FAmbienceDoorReader GAmbienceDoorReaderInstalled = appInstallAmbienceDoorReader(&ReadAmbienceDoor);
}

// Builds the name and the offset from one token, so the two cannot drift apart in the table below.
#define DOOR_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEBaseDoor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{DOOR_MEMBER(DoorOptions), NMK_Int},
		{DOOR_MEMBER(LockSide), NMK_Byte},
		{DOOR_MEMBER(FrontOpener), NMK_Object, 1, AEDoorOpener::StaticClass()},
		{DOOR_MEMBER(BackOpener), NMK_Object, 1, AEDoorOpener::StaticClass()},
		{DOOR_MEMBER(PartnerDoor), NMK_Object, 1, AEBaseDoor::StaticClass()},
		{DOOR_MEMBER(MoveTime), NMK_Float},
		{DOOR_MEMBER(DoorState), NMK_Byte},
		{DOOR_MEMBER(InitialSide), NMK_Byte},
		{DOOR_MEMBER(bLinearMove), NMK_Byte},
		{DOOR_MEMBER(PatternEventTiming), NMK_Byte},
		{DOOR_MEMBER(PatternName), NMK_Name},
		{DOOR_MEMBER(PatternLabel), NMK_Name},
		{DOOR_MEMBER(OpenSound), NMK_Object, 1, USound::StaticClass()},
		{DOOR_MEMBER(OpenedSound), NMK_Object, 1, USound::StaticClass()},
		{DOOR_MEMBER(ClosedSound), NMK_Object, 1, USound::StaticClass()},
		{DOOR_MEMBER(CloseSound), NMK_Object, 1, USound::StaticClass()},
		{DOOR_MEMBER(DoorSoundFlags), NMK_Int},
		{DOOR_MEMBER(DoorFlags), NMK_Int},
		{DOOR_MEMBER(OpenOffset), NMK_Vector},
		{DOOR_MEMBER(OpenRotation), NMK_Rotator},
		{DOOR_MEMBER(OpenedDoorSwitch), NMK_Name},
		{DOOR_MEMBER(ClosingDoorSwitch), NMK_Name},
		{DOOR_MEMBER(OpennessSource), NMK_Object, 1, AEBaseDoor::StaticClass()},
		{DOOR_MEMBER(OpennessCap), NMK_Object, 1, AEBaseDoor::StaticClass()},
		{DOOR_MEMBER(LastPushedPawn), NMK_Object, 1, APawn::StaticClass()},
		{DOOR_MEMBER(LastPushTime), NMK_Float},
		{DOOR_MEMBER(LockPins), NMK_Int, DOOR_LOCK_PIN_COUNT},
		{DOOR_MEMBER(DoorUseFlags), NMK_Int},
		{DOOR_MEMBER(LinkedDoor), NMK_Object, 1, AActor::StaticClass()},
		{DOOR_MEMBER(DoorKind), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	appRegisterAmbiencePortalMembers(GetClass(), CPP_PROPERTY_OFFSET(AmbiencePortal));
	ActorFlags1 |= DOOR_FLAG;
}

void AEBaseDoor::PostBeginPlay()
{
	if (FrontOpener) FrontOpener->AddDoor(this);
	if (BackOpener) BackOpener->AddDoor(this);
	// Linking the front comes first, so an opener named on both sides stays at the front and the
	// back slot is cleared.
	LinkOpener(1);
	LinkOpener(0);
	if (Level)
	{
		FCheckResult Hit = FreshCheckResult();
		// A move of zero length still sets the normalized rotation, by way of the level.
		Level->MoveActor(this, FVector(0.f, 0.f, 0.f), Rotation.Normalized(), Hit);
	}
	else Rotation = Rotation.Normalized();
	// Recorded before SetDoorState below, which builds its poses from these values. The placed
	// pose is therefore the closed one, even for a door that starts open.
	ClosedLocation = Location;
	ClosedRotation = Rotation;
	if (UPrimitive* Primitive = GetPrimitive())
	{
		const FBox Box = Primitive->GetCollisionBoundingBox(this);
		// The middle of the collision box in the closed pose; an invalid box leaves the point as
		// it was.
		if (Box.IsValid) DoorTargetPoint = (Box.Min + Box.Max) * 0.5f;
	}
	OpennessLink = this;
	ForcedOpenness = 1.f;
	DoorFlags &= ~DF_OpennessLatched;
	// A closed door with side 0 already stands where it should. A door set to start open is put
	// into its open pose here, without sound or motion.
	if (DoorState != DS_Closed || InitialSide != 0) SetDoorState(DoorState, InitialSide);
	AEGameplayObject::PostBeginPlay();
}

// Links a newly assigned opener at once, with the same rules as at the start of play.
void AEBaseDoor::OnPropertyChanged(UObject* Property)
{
	AEGameplayObject::OnPropertyChanged(Property);
	if (!Property) return;
	if (Property->GetFName() == FName(TEXT("FrontOpener"), NameFindOnly)) LinkOpener(1);
	else if (Property->GetFName() == FName(TEXT("BackOpener"), NameFindOnly)) LinkOpener(0);
}

void AEBaseDoor::LinkOpener(UBOOL bFront)
{
	AEDoorOpener* Chosen = bFront ? FrontOpener : BackOpener;
	if (!Chosen) return;
	AEDoorOpener*& Other = bFront ? BackOpener : FrontOpener;
	// Other is a reference to the member, so this clears the slot itself: one opener cannot serve
	// both sides, and the side being linked wins.
	if (Other == Chosen) Other = nullptr;
	Chosen->AttachToDoor(this);
}

void AEBaseDoor::SetBase(AActor* NewBase, FVector FloorNormal, UBOOL bNotify)
{
	AEGameplayObject::SetBase(NewBase, FloorNormal, bNotify);
	// Takes the offset from the new base as the closed one, so the door should be standing closed
	// when it is based.
	ClosedRelLocation = RelativeLocation;
}

FVector AEBaseDoor::GetClosedLocation() const
{
	// On a base the closed place travels with it; otherwise it stays at the recorded world
	// position.
	return Base ? Base->LocalToWorld(ClosedRelLocation) : ClosedLocation;
}

UBOOL AEBaseDoor::IsMoving() const
{
	return (ActorFlags2 & DOOR_MOVING) != 0;
}

// Jumps to a state without playing sounds or calling the notify methods. For the opening and
// closing states only the state is stored: no pose is set and no motion begins.
void AEBaseDoor::SetDoorState(BYTE State, BYTE Side)
{
	ActorFlags2 &= ~DOOR_MOVING;
	MoveAlpha = 0.f;
	if (State == DS_Closed || State == DS_Open)
	{
		// The relative closed place is refreshed from the world one, so GetClosedLocation agrees
		// with the pose set here.
		if (Base) ClosedRelLocation = Base->WorldToLocal(ClosedLocation);
		FVector Goal = ClosedLocation;
		FRotator Pose = ClosedRotation;
		if (State == DS_Open)
		{
			Goal = ClosedLocation + OpenOffset.TransformVectorBy(Turn(Rotation));
			Pose = ClosedRotation + GetOpenRotation(Side);
		}
		if (Level) Level->FarMoveActor(this, Goal, 0, 1);
		else Location = Goal;
		SetRotation(Pose);
	}
	DoorState = State;
}

UBOOL AEBaseDoor::IsPlayerInstigated() const
{
	// Decides the kind of door sounds and whether priorities are added, so Instigator has to be
	// set before a motion starts.
	return Instigator && Instigator->IsPlayerPawn();
}

void AEBaseDoor::PlayDoorSound(USound* Sound)
{
	if (Sound) appActorPlaySound(this, Sound, IsPlayerInstigated() ? PLAYER_SOUND_KIND : 0);
}

void AEBaseDoor::StartOpening()
{
	// A door that is not fully closed reopens quietly, and the flag also silences the sound at the
	// end. Reversing a closing door, for example, plays neither OpenSound nor, in NotifyOpened,
	// OpenedSound.
	if ((DoorSoundFlags & DSF_SilentNext) || DoorState != DS_Closed) DoorSoundFlags |= DSF_SilentNext;
	else
	{
		PlayDoorSound(OpenSound);
		DoorSoundFlags &= ~DSF_SilentNext;
	}
	// The closing sound may still be playing from the motion that this one reverses.
	StopIfPlaying(this, CloseSound, 1.f);
	DoorState = DS_Opening;
	StartMove(0);
	if (IsPlayerInstigated()) AddToPriorityList(DPR_Opening);
}

void AEBaseDoor::StartClosing()
{
	if (DoorState == DS_Closed) return;
	// Tested before the state changes, so a repeated call on a closing door restarts the motion
	// but not the sound.
	if (!(DoorSoundFlags & DSF_SilentNext) && DoorState != DS_Closing) PlayDoorSound(CloseSound);
	DoorState = DS_Closing;
	StartMove(1);
	// The way through goes as soon as the door starts to shut.
	ApplyNamedDoorSwitch(ClosingDoorSwitch);
}

void AEBaseDoor::StartMove(UBOOL bClosing)
{
	// The motion starts from the present pose, so a door reversed halfway does not jump. It still
	// takes the full MoveTime for the shorter way.
	StartLocation = Location;
	StartRotation = Rotation;
	MoveAlpha = 0.f;
	Physics = DPH_DoorMove;
	ActorFlags2 |= DOOR_MOVING;
	// Progress per second: a MoveTime of 2 gives 0.5, while 0 is raised to 0.005 and gives 200.
	MoveRate = 1.f / std::max(MoveTime, MIN_MOVE_TIME);
	// Targets are offsets from the closed pose, so zero means closed.
	TargetOffset = bClosing ? FVector(0.f, 0.f, 0.f) : OpenOffset;
	TargetRotation = bClosing ? FRotator(0, 0, 0) : OpenRotation;
}

void AEBaseDoor::NotifyOpened()
{
	// The old state is read before it is overwritten below, so a second notice for an open door
	// makes no sound.
	if (DoorState != DS_Open && !(DoorSoundFlags & DSF_SilentNext)) PlayDoorSound(OpenedSound);
	DoorSoundFlags &= ~DSF_SilentNext;
	DoorState = DS_Open;
	// Timing 0 sends the event on opening and 1 on closing, in NotifyClosed; other values send
	// none.
	if (PatternEventTiming == 0) SendDoorPatternEvent();
	if (IsPlayerInstigated())
	{
		PriorityByte = 0;
		const BYTE Priority = (DoorFlags & DF_OpenedPriority73) ? DPR_OpenedMarked : DPR_Opened;
		AddToPriorityList(Priority);
		// A door a player left open is a change the NPCs may notice, under the
		// same code as its notice priority, until it is shut again.
		appMarkChangedInLevel(this, Priority, Instigator);
	}
	ApplyNamedDoorSwitch(OpenedDoorSwitch);
}

void AEBaseDoor::NotifyClosed()
{
	if (PriorityByte == DPR_Opened) PriorityByte = 0;
	// Once a player has triggered the door, its openers' targets are left active when it shuts.
	if (!(DoorFlags & DF_PlayerTriggered))
	{
		if (FrontOpener) FrontOpener->DeactivateTargets();
		if (BackOpener) BackOpener->DeactivateTargets();
	}
	if (!(DoorSoundFlags & DSF_SilentNext) && DoorState == DS_Closing) PlayDoorSound(ClosedSound);
	DoorSoundFlags &= ~DSF_SilentNext;
	if (DoorUser)
	{
		// The event is raised before the pointer is dropped, since the pointer is the way to reach
		// the pawn.
		DoorUser->RaiseEvent(ENGINE_EndEvent);
		DoorUser = nullptr;
	}
	if (Instigator)
	{
		Instigator->RaiseEvent(ENGINE_EndEvent);
		// Forgetting the instigator keeps the next motion from being taken for the same player's
		// doing.
		Instigator = nullptr;
	}
	DoorState = DS_Closed;
	appClearChangedInLevel(this);
	// Sent last, so whoever handles the event finds the door already in its closed state.
	if (PatternEventTiming == 1) SendDoorPatternEvent();
}

void AEBaseDoor::SendDoorPatternEvent()
{
	// Both names are needed, and a level information of another class sends nothing.
	if (PatternName == NAME_None || PatternLabel == NAME_None) return;
	if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo)) Info->SendPatternLabel(PatternName, PatternLabel, nullptr);
}

void AEBaseDoor::ApplyNamedDoorSwitch(FName Key)
{
	// The switches are the level's: a door loaded but not yet begun may not know its level information.
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : LevelInfo;
	if (Key != NAME_None && Info) Info->ApplyDoorSwitch(Key, 0);
}

void AEBaseDoor::CloseDoor(APawn* Pawn)
{
	// Set first, so whatever handles the Close event already sees who is closing the door.
	Instigator = Pawn;
	eventClose();
}

void AEBaseDoor::eventClose()
{
	RaiseEvent(FName(TEXT("Close")));
}

void AEBaseDoor::eventMakeGroupReturn(AActor* Actor)
{
	struct { AActor* Actor; } Parms{Actor};
	RaiseEvent(FName(TEXT("MakeGroupReturn")), &Parms);
}

FLOAT AEBaseDoor::GetHandleHeight()
{
	FLOAT Bottom = 0.f;
	if (UPrimitive* Primitive = GetPrimitive())
	{
		const FBox Box = Primitive->GetCollisionBoundingBox(this);
		if (Box.IsValid) Bottom = Box.Min.Z;
	}
	return DrawScale * DrawScale3D.Z * Bottom + 95.f;
}

UBOOL AEBaseDoor::IsRemotelyViewed() const
{
	// Walks the level's controller list; a player counts only with an active remote view device
	// aimed at this very door.
	for (AController* C = LevelInfo ? LevelInfo->FirstController : nullptr; C; C = C->NextController)
	{
		const AEPlayerController* Player = Cast<AEPlayerController>(C);
		if (Player && Player->RVD && Player->RVD->bActive && Player->RVDAimActor == this) return 1;
	}
	return 0;
}

FLOAT AEBaseDoor::GetDoorOpenness(UBOOL bOwnOnly)
{
	if (IsRemotelyViewed()) return 0.f;
	// Once latched, the door answers 0 without asking its source again; PostBeginPlay clears the
	// latch.
	if (DoorFlags & DF_OpennessLatched) return 0.f;
	// Doors that follow or cap each other in a loop: the door asked again
	// answers from its own pose, so the question ends.
	const UBOOL bFollowLinks = !bAskingOpenness;
	bAskingOpenness = 1;
	FLOAT Value = 1.f;
	if (bFollowLinks && OpennessSource && OpennessSource != this && OpennessSource->GetDoorOpenness(0) == 0.f)
	{
		DoorFlags |= DF_OpennessLatched;
		Value = 0.f;
	}
	else
	{
		// A forced value of 1 means that nothing is forced, and the pose decides.
		Value = ForcedOpenness != 1.f ? ForcedOpenness : GetPoseOpenness();
		// The lower value wins: a door at 0.8 with a cap at 0.3 answers 0.3. The cap is asked for
		// its own openness, so its own cap is left out.
		if (!bOwnOnly && bFollowLinks && OpennessCap && OpennessCap != this) Value = std::min(Value, OpennessCap->GetDoorOpenness(1));
	}
	// Only the outermost call clears the mark; a nested call doing so would let a loop of doors go
	// on.
	if (bFollowLinks) bAskingOpenness = 0;
	return Value;
}

void AEBaseDoor::TriggerDoor(AActor* Other, APawn* EventInstigator)
{
	(void)Other;
	// Remembered on the door: IsLockedFor then lets any pawn through, and NotifyClosed leaves the
	// targets alone.
	if (EventInstigator && EventInstigator->IsPlayerPawn()) DoorFlags |= DF_PlayerTriggered;
	NotifyOpeners(0);
}

AEInteractObject* AEBaseDoor::GetInteractionFor(AActor* Actor)
{
	APawn* Pawn = Cast<APawn>(Actor);
	if (!Pawn) return nullptr;
	FVector Point;
	// A player is judged by where he stands, an AI pawn by where its controller is heading. Any
	// other pawn gets no interaction.
	if (Pawn->IsPlayerPawn()) Point = Pawn->Location;
	else if (Pawn->HasFlag2(AF2_IsAIPawn) && Pawn->Controller) Point = Pawn->Controller->Destination;
	else return nullptr;
	AEDoorOpener* Opener = GetSide(Point, 0) == 1 ? FrontOpener : BackOpener;
	return Opener ? Cast<AEInteractObject>(Opener->InteractionZone) : nullptr;
}

UBOOL AEBaseDoor::IsOnInteractionSide(APawn* Pawn)
{
	AEInteractObject* Own = Cast<AEInteractObject>(InteractionZone);
	// The test of Own matters: with no zone here and none found for the pawn, two nulls would
	// compare equal.
	return Own && GetInteractionFor(Pawn) == Own;
}

void AEBaseDoor::NotifyOpeners(UBOOL bCollide)
{
	// The partner door's openers are switched along with these, so both leaves change together;
	// empty slots are skipped.
	AEDoorOpener* Openers[] = {FrontOpener, BackOpener, PartnerDoor ? PartnerDoor->FrontOpener : nullptr, PartnerDoor ? PartnerDoor->BackOpener : nullptr};
	for (AEDoorOpener* Opener : Openers)
		if (AActor* Its = Opener ? Opener->InteractionZone : nullptr) Its->SetCollision(bCollide);
}

void AEBaseDoor::PerformPhysics(FLOAT DeltaSeconds)
{
	if (BodyRefreshState == 2)
	{
		// Advanced before the call, so the refresh is done once and not on every tick.
		BodyRefreshState = 3;
		HkRefreshBody();
	}
	if (Physics == DPH_DoorMove)
	{
		// The end of the motion is seen as a change across DoorMove, so the flag has to be read
		// before it.
		const UBOOL bWasMoving = IsMoving();
		DoorMove(DeltaSeconds);
		// The door's script watches the end of the motion; without one the
		// native half reports it itself, in the same frame.
		if (bWasMoving && !IsMoving())
		{
			if (DoorState == DS_Opening) NotifyOpened();
			else if (DoorState == DS_Closing) NotifyClosed();
		}
	}
	else if (Physics == DPH_HandPush) PhysHandPush(DeltaSeconds);
}

void AEBaseDoor::DoorMove(FLOAT DeltaSeconds)
{
	if (!IsMoving()) return;
	const FVector Before = Location;
	// Capped at 1 so that a long frame ends exactly on the target.
	const FLOAT G = std::min(MoveAlpha + DeltaSeconds * MoveRate, 1.f);
	// The curve starts and ends gently: progress 0.25 gives 0.15625 and 0.5 gives 0.5. A linear
	// door uses the progress as it is.
	const FLOAT E = bLinearMove ? G : 3.f * G * G - 2.f * G * G * G;
	const FRotator NewRotation = appSlerpRotator(E, ClosedRotation + TargetRotation, StartRotation);
	// Worked out again on each tick because the closed place can travel with the base.
	const FVector Goal = GetClosedLocation() + TargetOffset.TransformVectorBy(Turn(Rotation));
	const FVector NewLocation = StartLocation + (Goal - StartLocation) * E;
	UBOOL bMoved = 1;
	if (Level)
	{
		FCheckResult Hit = FreshCheckResult();
		bMoved = Level->MoveActor(this, NewLocation - Location, NewRotation, Hit);
	}
	else
	{
		Location = NewLocation;
		Rotation = NewRotation;
	}
	if (bMoved)
	{
		// Progress counts only when the move succeeded, so a blocked door tries the same stretch
		// again on the next tick instead of skipping ahead.
		MoveAlpha = G;
		if (G >= 1.f)
		{
			ActorFlags2 &= ~DOOR_MOVING;
			MoveAlpha = 0.f;
		}
	}
	else if (!StopIfPlaying(this, OpenSound, 0.1f)) StopIfPlaying(this, CloseSound, 0.1f);
	// Taken from the distance really covered, so a blocked door has none; a zero time step would
	// divide by zero.
	if (DeltaSeconds > 0.f) Velocity = (Location - Before) / DeltaSeconds;
}

BYTE AEBaseDoor::GetSide(const FVector& Point, UBOOL bClosedPose) const
{
	const FVector Origin = bClosedPose ? ClosedLocation : Location;
	const FVector F = FacingOf(bClosedPose ? ClosedRotation : Rotation);
	const FVector D = Point - Origin;
	// The sign of the flat cross product picks the side, ignoring height. Facing along X, a point
	// at Y -5 gives -5 and side 1, and one at Y 5 gives side 2. A point exactly on the line counts
	// as side 1.
	return F.X * D.Y - F.Y * D.X <= 0.f ? 1 : 2;
}

UBOOL AEBaseDoor::IsLockedFor(APawn* Pawn) const
{
	// LockSide 0 is unlocked, 1 and 2 lock the side that GetSide numbers the same way, and 3 locks
	// both.
	if (LockSide == 0) return 0;
	if (!Pawn) return 1;
	// Precedes the side tests, so AI pawns pass even a door locked on both sides.
	if (Pawn->HasFlag2(AF2_IsAIPawn) || (DoorFlags & DF_PlayerTriggered)) return 0;
	if (LockSide == 3) return 1;
	return GetSide(Pawn->Location, 0) == LockSide;
}

void AEDoorOpener::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Targets"), CPP_PROPERTY_OFFSET(Targets), NMK_ObjectArray, 1, AActor::StaticClass()},
		{TEXT("Doors"), CPP_PROPERTY_OFFSET(Doors), NMK_ObjectArray, 1, AEBaseDoor::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEDoorOpener::OpenFor(APawn* Pawn)
{
	// Doors are told before the targets, so the interaction zones have lost their collision by the
	// time the targets react.
	for (INT i = 0; i < Doors.Num(); ++i)
		if (Doors(i)) Doors(i)->TriggerDoor(this, Pawn);
	static const FName Activate(TEXT("Activate"), NameAddPermanent);
	for (INT i = 0; i < Targets.Num(); ++i)
		if (Targets(i)) Targets(i)->eventTrigger(this, Pawn, Activate);
}

void AEDoorOpener::DeactivateTargets()
{
	static const FName Deactivate(TEXT("Deactivate"), NameAddPermanent);
	// No pawn is passed on, as closing is not credited to anyone.
	for (INT i = 0; i < Targets.Num(); ++i)
		if (Targets(i)) Targets(i)->eventTrigger(this, nullptr, Deactivate);
}

AEDoorOpener* AEDoorOpener::GetFarSideOpener(AEDoorOpener* Opener, INT Index) const
{
	if (Index < 0 || Index >= Doors.Num()) return nullptr;
	AEBaseDoor* Door = Cast<AEBaseDoor>(Doors(Index));
	if (!Door) return nullptr;
	// An opener that is not the door's front one gets the front opener back, even if it does not
	// belong to this door at all.
	return Door->FrontOpener == Opener ? Door->BackOpener : Door->FrontOpener;
}
