// AETelemetricLockInteraction: serves one lock of a dual lock: a player places
// a telemetric device on it, or, once the device sits on its partner, picks it
// with the lock-picking rig.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AEDualLock;
class AETelemetricDevice;

enum ETelemetricUse : BYTE
{
	TU_Place = 0,
	TU_Pick = 1,
};

// The dual lock's state byte: a device was placed on it, or on its partner.
enum EDualLockState : BYTE
{
	DLS_DevicePlaced = 1,
	DLS_PartnerPlaced = 2,
};

class AETelemetricLockInteraction : public AEInteractObject
{
	DECLARE_CLASS(AETelemetricLockInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AController* TelemetricUser = nullptr;
	AEDualLock* DualLock = nullptr;
	AETelemetricDevice* TelemetricDevice = nullptr;

	void PostBeginPlay() override;
	UBOOL IsReachable() override { return 1; }
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;

	// What the dual lock's script holds: its state byte, its partner and its pins.
	static BYTE* LockStateOf(AActor* Lock);
	static AEDualLock* PartnerOf(AActor* Lock);

private:
	// The device of this lock: the one spawned before, or a new one.
	AETelemetricDevice* Device(AController* User);
	void SeatDevice();
};
