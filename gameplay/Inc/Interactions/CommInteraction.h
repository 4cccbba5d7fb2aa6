// AECommInteraction: the partner's side of a device one player works: riding
// on the partner's pawn, it lets him guide the worker by the moves he presses,
// which the worker's screen shows.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AECommInteraction : public AEInteractObject
{
	DECLARE_CLASS(AECommInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AController* CommUser = nullptr;

	// Offered while walking; in use, only to leave it.
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	// A second start ends the use instead.
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
	// Each move pressed reaches the user's script on its own; nothing is consumed.
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;
};
