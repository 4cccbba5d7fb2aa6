// AEPlaceableCharge: an explosive the player sticks on a wall; AEChargeInteraction:
// the placing spot, whose first use puts a new charge into the player
// character's hand and whose second use, for a remote charge, sets it off
// from far enough away.
#pragma once

#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/EGameplayObject.h"

class APlayerController;
class AEChargeInteraction;

class AEPlaceableCharge : public AEGameplayObject
{
	DECLARE_CLASS(AEPlaceableCharge, AEGameplayObject, 0, TesseraGameplay)

	// The owner as a player controller, none when it is not one.
	APlayerController* OwnerController = nullptr;
	// The placing spot that made it.
	AEChargeInteraction* ChargeInteraction = nullptr;

	void PostBeginPlay() override;
	// Sticks the charge on what lies ahead of the owner's pawn, facing the pawn,
	// and tells the interaction it is placed.
	void PlaceOnWall();
};

enum EChargeProgress : DWORD
{
	CHP_Placed = 0x1,
};

enum EChargeOptions : DWORD
{
	CHO_Remote = 0x1,
	CHO_Silent = 0x2,
};

enum EChargeInteractKind : BYTE
{
	CHK_Place = 0,
	CHK_Detonate = 1,
};

class AEChargeInteraction : public AEObjectiveInteraction
{
	DECLARE_CLASS(AEChargeInteraction, AEObjectiveInteraction, 0, TesseraGameplay)

	UClass* ChargeClass = nullptr;
	AEPlaceableCharge* Charge = nullptr;
	DWORD ChargeProgress = 0;
	DWORD ChargeOptions = 0;
	FLOAT MinDetonateDistance = 0.f;
	FLOAT RemoteUseRadius = 0.f;
	// -1 keeps the charge class's own value.
	FLOAT BlastValue = -1.f;
	FLOAT BlastInnerRadius = -1.f;
	FLOAT BlastOuterRadius = -1.f;
	FName PlacedPattern;
	FName PlacedLabel;

	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	// Ends the use and removes the placing spot from the level.
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;

	UBOOL IsPlaced() const { return (ChargeProgress & CHP_Placed) != 0; }
	UBOOL IsRemote() const { return (ChargeOptions & CHO_Remote) != 0; }

protected:
	// A remote charge's blast makes no noise and takes the spot's radii where
	// it has them, and the spot reaches as far as a remote use does.
	void ArmRemoteCharge();

private:
	void PlaceInHand(AController* User);
};
