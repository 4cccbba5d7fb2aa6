// AEBaseDoor: the native half of every door. A door moves between a closed
// pose, taken from where it was placed, and an open pose over its move time,
// knows which side of its plane a point lies on, can be locked from one side
// or both and works with an opener on each side. Opening and shutting it
// applies the level's door switches it names, so NPCs plan through the
// doorway only while it is open; the navigation mesh's door switches tell
// the doors they govern to go back to their state.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

#include "core/Base/Strings.h"
#include "engine/Audio/AmbiencePortal.h"

class AEDoorOpener;
class AEInteractObject;
class USound;

// The uses a door offers a pawn, in the order the door is asked about them.
enum EDoorUse : INT
{
	DU_Open = 0,
	DU_Stealth,
	DU_Bash,
	DU_Break,
	DU_Close,
	DU_Pick,
	DU_Optic,
	DU_Count,
};

// One use as the door interaction offers it; the door enables it and may give it its own kind and text.
struct FDoorUseEntry
{
	INT bEnabled = 0;
	BYTE Kind = 0;
	FString Text;
};

// Values of AEBaseDoor::DoorState.
enum EDoorState : BYTE
{
	DS_Closed = 0,
	DS_Open = 1,
	DS_Opening = 2,
	DS_Closing = 3,
};

// Bits of AEBaseDoor::DoorOptions.
enum EDoorOptions : DWORD
{
	DO_CanOpen = 0x1,
	// The door is a portal between two ambience zones: the surround rig crossfades there.
	DO_Ambience = 0x4,
};

// Bits of AEBaseDoor::DoorSoundFlags.
enum EDoorSoundFlags : DWORD
{
	DSF_LoudOpen = 0x1,  // a player opening it makes AI noise
	DSF_SilentNext = 0x2, // the next start sound is skipped
};

// Bits of AEBaseDoor::DoorFlags.
enum EDoorFlags : DWORD
{
	DF_OpenedPriority73 = 0x2,
	DF_PlayerTriggered = 0x4,
	// The openness has been latched at zero by the door it follows.
	DF_OpennessLatched = 0x8,
};

// The five values a lock-picking rig is handed for the door's lock.
enum { DOOR_LOCK_PIN_COUNT = 5 };

// Bits of AEBaseDoor::DoorUseFlags, the door interaction's marks on the door.
enum EDoorUseFlags : DWORD
{
	DUF_Bashed = 0x1,
	// An NPC's use keeps the interaction held after it ends.
	DUF_KeepsNpcMark = 0x2,
};

// Entries the door makes in the level's priority list.
enum EDoorPriority : BYTE
{
	DPR_Opened = 62,
	DPR_OpenedMarked = 73,
	DPR_Opening = 74,
};

// The physics modes of a door: its own motion, and a hand pushing it.
enum EDoorPhysics : BYTE
{
	DPH_DoorMove = 5,
	DPH_HandPush = 6,
};

class AEBaseDoor : public AEGameplayObject
{
	DECLARE_CLASS(AEBaseDoor, AEGameplayObject, 0x100000, Tessera)
	void StaticConstructor();

public:
	DWORD DoorOptions = 0;
	// How an NPC gets by the door: 0 opening it, 1 it stands open, 2 and 3 passing it as it is
	// (1 and 2 let a soldier by without using the door).
	BYTE DoorKind = 0;
	// 0 unlocked; 1 or 2 locked from that side; 3 from both.
	BYTE LockSide = 0;
	AEDoorOpener* FrontOpener = nullptr;
	AEDoorOpener* BackOpener = nullptr;
	AEBaseDoor* PartnerDoor = nullptr;
	FLOAT MoveTime = 1.f;
	BYTE DoorState = DS_Closed;
	// The side handed to SetDoorState at begin play.
	BYTE InitialSide = 0;
	BYTE bLinearMove = 0;
	// 0: the pattern event goes when the door has opened; 1: when it has closed.
	BYTE PatternEventTiming = 0;
	FName PatternName;
	FName PatternLabel;
	USound* OpenSound = nullptr;
	USound* OpenedSound = nullptr;
	USound* ClosedSound = nullptr;
	USound* CloseSound = nullptr;
	DWORD DoorSoundFlags = 0;
	DWORD DoorFlags = 0;
	FVector ClosedLocation{0.f, 0.f, 0.f};
	// The location change from the closed to the open pose, in the door's frame.
	FVector OpenOffset{0.f, 0.f, 0.f};
	FVector TargetOffset{0.f, 0.f, 0.f};
	FVector ClosedRelLocation{0.f, 0.f, 0.f};
	FVector StartLocation{0.f, 0.f, 0.f};
	FVector DoorTargetPoint{0.f, 0.f, 0.f};
	FRotator ClosedRotation{0, 0, 0};
	// The rotation change from the closed to the open pose.
	FRotator OpenRotation{0, 0, 0};
	FRotator TargetRotation{0, 0, 0};
	FRotator StartRotation{0, 0, 0};
	FLOAT MoveAlpha = 0.f;
	FLOAT MoveRate = 1.f;
	AActor* DoorUser = nullptr;
	FLOAT ForcedOpenness = 0.f;
	INT BodyRefreshState = 0;
	AActor* OpennessLink = nullptr;
	// A door whose fully open state opens this one for good (sight and sound
	// pass from then on), and a door this one is never more open than.
	AEBaseDoor* OpennessSource = nullptr;
	AEBaseDoor* OpennessCap = nullptr;
	// The pawn that last touched a swinging door, and when.
	APawn* LastPushedPawn = nullptr;
	FLOAT LastPushTime = 0.f;
	// The values the lock-picking rig is handed for this door's lock.
	INT LockPins[DOOR_LOCK_PIN_COUNT] = {};
	DWORD DoorUseFlags = 0;
	// The next door of an elevator's arrival ring.
	AActor* LinkedDoor = nullptr;
	// The level information's door switches applied when the door has opened
	// and when it starts to shut (none: the door changes no navigation mesh).
	FName OpenedDoorSwitch;
	FName ClosingDoorSwitch;
	// The ambience zones on the door's two sides, read while DO_Ambience is set.
	FAmbiencePortal AmbiencePortal;

	// --- Actor and gameplay-object overrides -----------------------------------
	void PostBeginPlay() override;
	void OnPropertyChanged(UObject* Property) override;
	void SetBase(AActor* NewBase, FVector FloorNormal = FVector(0, 0, 1), UBOOL bNotify = 1) override;
	// Runs the door's motion and, as the door's script would, reports its end.
	void PerformPhysics(FLOAT DeltaSeconds) override;
	// Back to the closed pose: what map loading and a door switch ask.
	void ResetState() override { SetDoorState(DS_Closed, 0); }
	FVector GetTargetPoint() override { return DoorTargetPoint; }

	// --- The door's own virtuals ------------------------------------------------
	virtual void PhysHandPush(FLOAT DeltaSeconds) { (void)DeltaSeconds; }
	virtual void Unlock() { LockSide = 0; }
	virtual void TurnHandle(APawn* Pawn, UBOOL bPressed) { (void)Pawn; (void)bPressed; }
	virtual void LinkOpener(UBOOL bFront);
	virtual void CloseDoor(APawn* Pawn);
	// Jumps to the closed (0) or open (1) pose without motion; the moving
	// states change nothing.
	virtual void SetDoorState(BYTE State, BYTE Side);
	virtual FRotator GetOpenRotation(BYTE Side) { (void)Side; return OpenRotation; }
	virtual void StartOpening();
	virtual void StartClosing();
	virtual void NotifyOpened();
	virtual void NotifyClosed();
	virtual void TriggerDoor(AActor* Other, APawn* EventInstigator);
	virtual UBOOL CanBeOpenedBy(AActor* Actor, AActor* Flag) { (void)Actor; (void)Flag; return (DoorOptions & DO_CanOpen) != 0; }
	// The interaction of the opener on Actor's side: a player pawn's side is
	// where it stands, an NPC pawn's where its controller is heading; none for anything else.
	virtual AEInteractObject* GetInteractionFor(AActor* Actor);
	// The plain door offers none of its uses; the kinds of door enable theirs.
	virtual void GetAvailableInteractions(APawn* Pawn, FDoorUseEntry (&Entries)[DU_Count]) { (void)Pawn; (void)Entries; }
	// Switches the collision of the openers' interactions, the partner door's too.
	virtual void NotifyOpeners(UBOOL bCollide);
	virtual UBOOL IsOnInteractionSide(APawn* Pawn);

	// --- Operations for the AI, the audio and the openers ----------------------
	// 1 or 2: the side of the door's plane Point lies on, in the closed pose
	// or the current one. A point on the plane counts as side 1.
	BYTE GetSide(const FVector& Point, UBOOL bClosedPose) const;
	UBOOL IsLockedFor(APawn* Pawn) const;
	// Through the base when the door has one.
	FVector GetClosedLocation() const;
	UBOOL IsMoving() const;
	// The height of a handle above the door's origin, at the bottom of its box.
	FLOAT GetHandleHeight();
	// How much a sliding or swinging door blocks sight and sound, 1 shut and
	// 0 fully open; bOwnOnly leaves out the door it is capped by.
	FLOAT GetDoorOpenness(UBOOL bOwnOnly);

	void eventClose();
	void eventMakeGroupReturn(AActor* Actor);

protected:
	void StartMove(UBOOL bClosing);
	void DoorMove(FLOAT DeltaSeconds);
	// Kind 8 (the actor's roll-off) when a player moves the door, else 0.
	void PlayDoorSound(USound* Sound);
	UBOOL IsPlayerInstigated() const;
	void SendDoorPatternEvent();
	void ApplyNamedDoorSwitch(FName Key);
	// The pose's own openness, for a door not opened for good nor forced.
	virtual FLOAT GetPoseOpenness() { return DoorState == DS_Open ? 0.f : 1.f; }
	// Whether a player looks at this door through his remote-view device.
	UBOOL IsRemotelyViewed() const;

private:
	// Set while the door answers its openness: doors following each other in a loop are asked once.
	UBOOL bAskingOpenness = 0;
};

// AEDoorOpener: the base of the devices that open doors. It keeps the doors
// it opens (each door adds itself at begin play) and the actors it triggers
// with "Activate" and "Deactivate".
class AEDoorOpener : public AEGameplayObject
{
	DECLARE_CLASS(AEDoorOpener, AEGameplayObject, 0x100000, Tessera)
	void StaticConstructor();

public:
	TArray<AActor*> Targets;
	TArray<AEBaseDoor*> Doors;

	virtual void AttachToDoor(AEBaseDoor* Door) { (void)Door; }
	virtual void DeactivateTargets();

	void OpenFor(APawn* Pawn);
	void AddDoor(AEBaseDoor* Door) { Doors.AddItem(Door); }
	// The opener on the far side of door Index from Opener (none when there is none).
	AEDoorOpener* GetFarSideOpener(AEDoorOpener* Opener, INT Index) const;
};
