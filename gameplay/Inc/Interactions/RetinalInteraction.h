// AERetinalScannerInteraction: a player uses a retinal scanner by holding a
// grabbed NPC in front of it, or hacks it when it can be hacked.
// AECoopRetinalScannerInt: the same for the co-operative mode, which also
// tells the scanner which partner started; in a networked game where not
// every player wears a headset, the grab-scan goes through the partners'
// readiness handshake first.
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

// Bits of the co-operative retinal interaction's flag word.
enum ECoopRetinalFlags : DWORD
{
	CRIF_Retinal = 0x2,
};

class AECoopRetinalScannerInt : public AECoopInteractObject
{
	DECLARE_CLASS(AECoopRetinalScannerInt, AECoopInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AERetinalScanner* RetinalScanner = nullptr;
	// Whether every player wears a headset, asked once and kept (-1: not asked yet).
	INT HeadsetAnswer = -1;

	void PostBeginPlay() override;
	UBOOL IsReachable() override;
	// "ERROR" without a scanner; a routed grab-scan offers the dispatch's own lines.
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	UBOOL CanCoopInteract() override;

	AERetinalScanner* BoundScanner();
	// A networked game without every headset, before the handshake has started the scan.
	UBOOL IsRouted();

private:
	// Set while the dispatch starts this interaction for a routed scan: that start is the scan itself.
	UBOOL bStartedByDispatch = 0;
};
