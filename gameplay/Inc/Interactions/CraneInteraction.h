// AECraneInteraction: a player works a crane's desk through its control stick
// in front of his view; his partner, when there is one, gets a comm on his own
// pawn to guide him by the moves he presses.
#pragma once

#include "gameplay/Interactions/PopObjectInteractions.h"

class AECommInteraction;
class AECraneController;

class AECraneInteraction : public AEPopObjectInteraction
{
	DECLARE_CLASS(AECraneInteraction, AEPopObjectInteraction, 0x100000, TesseraGameplay)
	void StaticConstructor();

public:
	AECraneController* CraneController = nullptr;
	AECommInteraction* PartnerComm = nullptr;

	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
};
