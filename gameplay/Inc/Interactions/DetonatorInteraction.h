// AEDetonatorInteraction: a player works his detonator of the pair through a
// close-up copy in front of his view: left and right step the selection over
// its buttons, the interaction key presses the selected one (through the
// partners' readiness handshake when not every player wears a headset).
#pragma once

#include "gameplay/Interactions/PopObjectInteractions.h"

class AEDetonator;

class AEDetonatorInteraction : public AEPopObjectInteraction
{
	DECLARE_CLASS(AEDetonatorInteraction, AEPopObjectInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AEDetonator* Detonator = nullptr;

	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
	// In front of the detonator, facing it.
	void SetPawnPosition(APawn* UserPawn) override;
	INT InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic) override;
};
