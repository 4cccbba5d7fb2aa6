// AECoopRevive: the co-operative line through which a player brings his downed
// partner back with a revive syringe, his own or one he takes from the
// partner. Every co-operative player controller holds one; the global manager
// offers it while a partner is down within reach.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AEInventoryItem;

enum ECoopReviveFlags : DWORD
{
	CRVF_ReviveAllowed = 0x1,
};

class AECoopRevive : public AECoopInteractObject
{
	DECLARE_CLASS(AECoopRevive, AECoopInteractObject, 0, Tessera)
	void StaticConstructor();

	DWORD ReviveFlags = 0;

	void PostBeginPlay() override;
	UBOOL IsReachable() override { return 1; }
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	// Allowed, and a syringe on either side.
	UBOOL CanCoopInteract() override;

	// The syringe C's pawn carries, or none.
	static AEInventoryItem* SyringeOf(AController* C);

private:
	// One action takes at most one syringe from the partner, however often it is started.
	UBOOL bTookSyringe = 0;
};
