// AEElevatorPanel: the panel that drives an elevator car, a mover, between
// its floors: it sends the car to a floor by rewriting the mover's second key
// and triggering it, steps the shown floor number while the car moves and,
// on arrival, opens the doors of the car and of the floor, the requests that
// came meanwhile waiting for the doors; AEElevatorButton, the call button
// outside at a floor.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AEKeyButton;
class AMover;
class USound;
class UMaterial;
class UStaticMesh;

// Bits of FElevatorFloor::FloorFlags.
enum EElevatorFloorFlags : DWORD
{
	EFF_SecondCarDoors = 0x1,
	EFF_NoDoors = 0x2,
};

struct FElevatorFloor
{
	INT Number = 0;
	INT MoverKey = 0;
	// The key's position from the mover's base, read at set-up.
	FVector Position{0.f, 0.f, 0.f};
	TArray<AActor*> Doors;
	AActor* CallButton = nullptr;
	DWORD FloorFlags = 0;
	USound* ArrivalSound = nullptr;
};

// Bits of AEElevatorPanel::PanelFlags.
enum EElevatorPanelFlags : DWORD
{
	EPF_Busy = 0x2,
};

// The panel's keys, by kind.
enum EElevatorKey : BYTE
{
	EK_LastFloor = 0,
	EK_NextFloor = 1,
	EK_ThisFloor = 2,
	EK_PreviousFloor = 3,
	EK_FirstFloor = 4,
	EK_Count = 5,
};

class AEElevatorPanel : public AEGameplayObject
{
	DECLARE_CLASS(AEElevatorPanel, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AMover* Mover = nullptr;
	TArray<AActor*> CarDoorsA;
	TArray<AActor*> CarDoorsB;
	TArray<FElevatorFloor> Floors;
	INT QueuedFloor = -1;
	INT CurrentFloor = -1;
	TArray<AEKeyButton*> Buttons;
	TArray<AEGameplayObject*> DisplayDigits;
	TArray<AEGameplayObject*> KeyLights;
	INT SelectedKey = -1;
	// Doors still to report in the running door cycle; -1 none (0 before set-up).
	INT PendingDoors = 0;
	DWORD PanelFlags = 0;
	UMaterial* HighlightMaterial = nullptr;
	AEElevatorPanel* CloseUpPanel = nullptr;
	TArray<UStaticMesh*> KeyMeshes;
	TArray<UStaticMesh*> KeyLightMeshes;
	FLOAT StepInterval = 0.f;
	DOUBLE StepStart = 0.0;
	FLOAT LightTimer = 0.f;
	INT PreviousFloor = -1;
	INT DisplayedFloor = 0;
	FLOAT PanelMoveTime = 0.f;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;
	void GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation) override;

	// Reads the floors' key positions off the mover and finds the floor the car is at.
	void SetupElevator();
	void GoToFloor(INT Index, UBOOL bFromDoorCycle, UBOOL bByButton);
	// The car has arrived (PendingDoors -1), or a door of the arrival's cycle has finished.
	void DoorCycleStep();
	// Links the arrival's doors into one ring through each door's next-door link.
	static void LinkDoorRing(const TArray<AActor*>& Car, const TArray<AActor*>& FloorDoors);
	void PressSelectedKey();
	void UpdateKeys();
	void SetKeyLights(UBOOL bOn);
	// Makes Copy the close-up of this panel that the player works.
	void MakeCloseUp(AEElevatorPanel* Copy);
	// One light per key, the first time the panel is used up close.
	void CreateKeyLights();
	// The floor whose call button Button is, when the panel is powered.
	void CallFromButton(AActor* Button);
	UBOOL IsBusy() const { return (PanelFlags & EPF_Busy) != 0; }
	// The floor the key of Kind sends the car to (-1: it moves nothing).
	INT TargetFloorOf(BYTE Kind) const;

	void eventUpdateDisplays(INT Number);
};

class AEElevatorButton : public AEGameplayObject
{
	DECLARE_CLASS(AEElevatorButton, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AEElevatorPanel* Panel = nullptr;
};
