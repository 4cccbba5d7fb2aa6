// AECoopShareEquipment: the co-operative line through which a player hands the
// item in his hands (or the round in his gun's launcher) to his partner. Every
// co-operative player controller holds one; the global manager offers it while
// the partners stand close and pairs the two halves when one starts it.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

class AEInventoryItem;

// Bits of the controllers' words that the sharing reads and writes.
enum ECoopShareFlags : DWORD
{
	CSF_Sharing = 0x10000,        // in the co-operative flag word: a share is running
	CF2_PartnerCannotShare = 0x40, // in the second flag word
};

class AECoopShareEquipment : public AECoopInteractObject
{
	DECLARE_CLASS(AECoopShareEquipment, AECoopInteractObject, 0, Tessera)
	void StaticConstructor();

	AEInventoryItem* ShareItem = nullptr;

	void PostBeginPlay() override;
	// Offered to a user while no share runs anywhere.
	UBOOL IsReachable() override;
	void AddInteractItems(TArray<FInteractionText>& Out, AController* User) override;
	void InitInteract(AController* User, BYTE Kind) override;
	void Interact(AController* User) override;
	void StopInteract(AController* User) override;
	UBOOL CanCoopInteract() override;

	// What the owner could hand over now: the shareable item in his hands, or
	// the shareable round his main gun's launcher holds; none otherwise.
	AEInventoryItem* FindShareableItem() const;

private:
	AController* OwnerController() const;
};
