// AEDoorInteraction: the interaction at a door through which a player or an
// NPC opens it, opens it by stealth, bashes it, breaks its lock, closes it,
// picks its lock or slides an optic cable under it. The native half chooses
// the controller's state and label for each choice, drives the door and
// places the pawn; the door's and the controller's scripts play the rest.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AEBaseDoor;

// The kinds of a door use, as the HUD's lines carry them.
enum EDoorInteractKind : BYTE
{
	DIK_Open = 0,
	DIK_SlideOpen = 1,
	DIK_StealthOpen = 2,
	DIK_Bash = 3,
	DIK_BreakLock = 4,
	DIK_Close = 5,
	DIK_SlideClose = 6,
	DIK_PickLock = 7,
	DIK_OpticCable = 8,
};

// Bits of AEDoorInteraction::DoorInteractFlags.
enum EDoorInteractFlags : DWORD
{
	DIF_UserOnSide1 = 0x1,
	DIF_StealthCloses = 0x2,
	DIF_OpticStarted = 0x4,
};

class AEDoorInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEDoorInteraction, AEInteractObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AEBaseDoor* Door = nullptr;
	AController* CurrentUser = nullptr;
	BYTE InteractKind = DIK_Open;
	DWORD DoorInteractFlags = 0;
	INT OpticCableValue = 0;

	// Serves the door it stands on: its owner's owner (a knob's door), else its owner.
	void PostBeginPlay() override;
	// At the height of the pawn's hands, in sight of the door's side the pawn
	// is on and, in co-operative play, with room to stand beside a shut door
	// and no other player at it.
	UBOOL IsReachable() override;
	// The door's uses for the pawn: all it enables on the interaction's side
	// or while it is not shut, the optic cable anywhere.
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void SetInteractKind(BYTE Kind) override { InteractKind = Kind; }
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;
	UBOOL IsBusy() override { return CurrentUser && InteractKind != DIK_OpticCable; }

	// Where a player stands beside the shut door in co-operative play, on Side.
	FVector CoopStandPoint(BYTE Side) const;

private:
	// A slide use moves the door at the pace of the pawn's own slide.
	void SlideAtUsePace();
	// The rig of the player's lock-pick GUI takes up the door; the player goes on through its interaction.
	void StartPickLock(AController* User);
};

// The same interaction for a sliding door: it is the door's own, stands at
// the door's leading edge and reaches from either side.
class AESlidingDoorInteraction : public AEDoorInteraction
{
	DECLARE_CLASS(AESlidingDoorInteraction, AEDoorInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor() {}

public:
	void PostBeginPlay() override;
	UBOOL IsReachable() override;
	void SetPawnPosition(APawn* UserPawn) override;
};
