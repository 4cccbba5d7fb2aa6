// AERetinalScannerInteraction: a player uses a retinal scanner by holding a
// grabbed NPC in front of it, or hacks it when it can be hacked.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AERetinalScanner;

inline constexpr BYTE RETINAL_HackKind = 99;

class AERetinalScannerInteraction : public AEInteractObject
{
	DECLARE_CLASS(AERetinalScannerInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AERetinalScanner* RetinalScanner = nullptr;

	void PostBeginPlay() override;
	// With a grabbed NPC, or on a scanner that can be hacked; never while the partner uses the same scanner.
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	void SetPawnPosition(APawn* UserPawn) override;

	AERetinalScanner* BoundScanner();
};
