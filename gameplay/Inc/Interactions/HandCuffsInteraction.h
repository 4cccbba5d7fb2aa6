// AEHandCuffsInteraction: owned by handcuffs, it offers their picking, hands
// the player over to the rig's own interaction and removes itself once the
// handcuffs are open.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

// The kind the rig's own interaction is started with for handcuffs.
inline constexpr BYTE HANDCUFFS_PickKind = 123;

class AEHandCuffsInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEHandCuffsInteraction, AEInteractObject, 0, TesseraGameplay)

	void PostBeginPlay() override;
	// Offered wherever the manager offers it: no line to the pawn is asked.
	UBOOL IsReachable() override { return 1; }
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	// The picking succeeded: the handcuffs have nothing more to offer.
	void Interact(AController* User) override;
	// The picking was given up: the interaction stays for another attempt.
	void StopInteract(AController* User) override;
};
