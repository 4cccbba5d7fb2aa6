// AESwingingDoor: a door that turns on its hinge away from whoever opens it,
// with a knob whose interaction serves it and, beside a keypad, two handles
// in place of the knob. A pawn's hand can push it open, and a pawn standing
// in the way of a door bashed open is thrown back. AEKnob: the knob, a door
// opener whose interaction serves the door.
#pragma once

#include "gameplay/Objects/EBaseDoor.h"

class UStaticMesh;

// Bits of AESwingingDoor::SwingOptions.
enum ESwingOptions : DWORD
{
	SWO_NoOpticCable = 0x1,
	SWO_NoStealth = 0x2,
};

// Bits of AESwingingDoor::SwingFlags.
enum ESwingFlags : DWORD
{
	SWF_NpcTriggered = 0x1,
};

class AEKnob : public AEDoorOpener
{
	DECLARE_CLASS(AEKnob, AEDoorOpener, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	// What the knob's turner holds: whether the door gave it one, its three
	// axis rates, and the rate it turns at now (0: still).
	UBOOL bHasTurner = 0;
	INT TurnerRates[3] = {};
	INT TurnRate = 0;
};

class AESwingingDoor : public AEBaseDoor
{
	DECLARE_CLASS(AESwingingDoor, AEBaseDoor, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	UStaticMesh* KnobMesh = nullptr;
	// 0: the knob shows and turns; 1: the keypad's handles stand in for it; other values: neither.
	BYTE HandleMode = 0;
	FRotator OpenRotationSide1{0, 0, 0};
	FRotator OpenRotationSide2{0, 0, 0};
	DWORD SwingOptions = 0;
	// The side a locked door is picked and broken from; 0 both.
	BYTE LockPickSide = 0;
	AActor* FrontHandle = nullptr;
	AActor* BackHandle = nullptr;
	AEKnob* Knob = nullptr;
	UStaticMesh* FrontHandleMesh = nullptr;
	UStaticMesh* BackHandleMesh = nullptr;
	DWORD SwingFlags = 0;

	void PostBeginPlay() override;
	FLOAT GetOpenness() override { return GetDoorOpenness(0); }
	void OnDestroyActor() override;

	void PhysHandPush(FLOAT DeltaSeconds) override;
	void Unlock() override;
	void TurnHandle(APawn* Pawn, UBOOL bPressed) override;
	void LinkOpener(UBOOL bFront) override;
	void SetDoorState(BYTE State, BYTE Side) override;
	FRotator GetOpenRotation(BYTE Side) override { return Side == 1 ? OpenRotationSide1 : OpenRotationSide2; }
	void StartOpening() override;
	void NotifyClosed() override;
	AEInteractObject* GetInteractionFor(AActor* Actor) override;
	void GetAvailableInteractions(APawn* Pawn, FDoorUseEntry (&Entries)[DU_Count]) override;
	// The handles and the knob carry no interaction of the door's to switch.
	void NotifyOpeners(UBOOL bCollide) override { (void)bCollide; }
	void TriggerDoor(AActor* Other, APawn* EventInstigator) override;
	UBOOL IsOnInteractionSide(APawn* Pawn) override;

	// Whether the door has an opener on either side.
	UBOOL HasOpener() const { return FrontOpener || BackOpener; }
	// A pawn touched the door; true when the touch is the door's business
	// (its own NPC passing, or a pawn thrown back by a bash).
	UBOOL PawnContact(AActor* Other);
	// Places the keypad's handles when an opener is a keypad, else takes them away.
	void UpdateHandles();

protected:
	FLOAT GetPoseOpenness() override;
	void PlaceHandle(AActor*& Slot, UStaticMesh* Mesh, UBOOL bFront);
	AEInteractObject* KnobInteraction() const;
};
