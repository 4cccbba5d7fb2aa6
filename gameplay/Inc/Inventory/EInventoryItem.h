// AEInventoryItem: the base of everything a character carries (weapons,
// thrown ammunition, plain items): the fields the inventory and the weapons
// read, and the blend through which an item moves from one bone of its
// carrier to another.
#pragma once

#include "core/Base/Strings.h"
#include "gameplay/Objects/EGameplayObject.h"

class AController;

enum EInventoryItemFlags : DWORD
{
	IIF_HandItem = 0x1,
	// A partner may be handed it (or, in a main gun's launcher, the round loaded there).
	IIF_Shareable = 0x2,
};

// The item state that the inventory refuses to select.
constexpr BYTE ITEMSTATE_Unselectable = 1;
// Alpha units per second by which a move between bones blends out.
constexpr FLOAT INVENTORYITEM_AttachBlendRate = 3.0f;

class AEInventoryItem : public AEGameplayObject
{
	DECLARE_CLASS(AEInventoryItem, AEGameplayObject, 0, Tessera)
	void StaticConstructor();

	FString ItemName;
	BYTE ItemState = 0;
	// Units the actor stands for when it arrives; its position in its slot once held.
	INT Quantity = 0;
	DWORD ItemFlags = 0;
	FName PrevAttachBone;
	FLOAT AttachBlendAlpha = 0.f;
	AController* HolderController = nullptr;

	UBOOL IsHandItem() const { return (ItemFlags & IIF_HandItem) != 0; }

	// What the mesh's bone placement asks while a move between bones blends.
	void GetAttachBlend(FName& PreviousBone, FLOAT& Alpha, FLOAT& Rate) override
	{
		PreviousBone = PrevAttachBone;
		Alpha = AttachBlendAlpha;
		Rate = INVENTORYITEM_AttachBlendRate;
	}
	void SetAttachBlendAlpha(FLOAT Alpha) override { AttachBlendAlpha = Alpha; }
	// A move to another bone starts from the bone the item is on now.
	void BeginAttachBlend() override
	{
		PrevAttachBone = AttachBoneName;
		AttachBlendAlpha = 1.0f;
	}
};
