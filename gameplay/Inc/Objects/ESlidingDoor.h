// AESlidingDoor: a door that slides along a vector from where it was placed.
// Its own interaction serves it from either side; it offers opening while
// shut and closing while open, and lets its script answer every trigger.
#pragma once

#include "gameplay/Objects/EBaseDoor.h"

class AESlidingDoor : public AEBaseDoor
{
	DECLARE_CLASS(AESlidingDoor, AEBaseDoor, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	// Where the door slides, from its closed location.
	FVector SlideOffset{0.f, 0.f, 0.f};
	// Bit 0: the slide-open use is played standing.
	DWORD SlideOptions = 0;
	AActor* DoorZone = nullptr;

	AActor* GetRegionZone() override { return DoorZone; }
	void PostBeginPlay() override;
	FLOAT GetOpenness() override { return GetDoorOpenness(0); }
	void StartOpening() override;
	void NotifyClosed() override;
	AEInteractObject* GetInteractionFor(AActor* Actor) override;
	void GetAvailableInteractions(APawn* Pawn, FDoorUseEntry (&Entries)[DU_Count]) override;
	void TriggerDoor(AActor* Other, APawn* EventInstigator) override;
	UBOOL CanBeOpenedBy(AActor* Actor, AActor* Flag) override;

protected:
	FLOAT GetPoseOpenness() override;
};

// Bits of AESlidingDoor::SlideOptions.
enum ESlideOptions : DWORD
{
	SLO_ForceStand = 0x1,
};
