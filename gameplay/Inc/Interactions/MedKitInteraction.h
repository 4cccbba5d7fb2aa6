// AEMedKitInteraction: opens a med kit's lid, takes a med item out and heals
// the player by it; script's animation labels call its input actions.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AEGameplayObject;
class AEMedKit;

// Heal factors by the mission's difficulty (1 easy, 3 hard; any other plain).
inline constexpr FLOAT MEDKIT_EasyHeal = 3.0f;
inline constexpr FLOAT MEDKIT_HardHeal = 0.33f;
// The slot whose mesh marks an item as a syringe.
inline constexpr INT MEDKIT_SyringeSlot = 3;

class AEMedKitInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEMedKitInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AEMedKit* MedKit = nullptr;
	AEGameplayObject* HeldMedic = nullptr;
	AController* MedKitUser = nullptr;

	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	// A player at full health has nothing to heal.
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;

	AEMedKit* BoundKit();
	static INT MaxHealthOf(const APawn* Pawn);

private:
	// Each item taken out heals once.
	UBOOL bHealPending = 0;
};
