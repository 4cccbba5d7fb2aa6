// UEInventory: what one character carries. Items are grouped in slots, one
// per item class; the last item of a slot is the stack's top and stands for
// all of it. The container also keeps the item in the hand, the ready
// secondary ammunition and the item selected before, and tells items and the
// player's controller of every change through their script events.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Base/DynamicArray.h"

class AEInventoryItem;
class APawn;
class APlayerController;

struct FInventorySlot
{
	TArray<AEInventoryItem*> Items; // oldest first, the top last
	INT Extra = 0;                  // script's word
};

// The most units one slot holds: a stack's Quantity arrives from pickups,
// travel and saved records, and each unit is an actor.
constexpr INT INVENTORY_MaxStack = 99;

class UEInventory : public UObject
{
	DECLARE_CLASS(UEInventory, UObject, 0, Tessera)
	void StaticConstructor();

	APawn* Holder = nullptr;
	TArray<FInventorySlot> Slots;
	AEInventoryItem* HandItem = nullptr;
	AEInventoryItem* SecondaryItem = nullptr;
	AEInventoryItem* PreviousItem = nullptr;

	void PostLoad() override;

	FInventorySlot* FindSlotByClassName(FName ClassName);
	AEInventoryItem* GetItemByClassName(FName ClassName);
	UBOOL IsInInventory(AEInventoryItem* Item);
	UBOOL IsSelected(AEInventoryItem* Item) const { return Item && (Item == HandItem || Item == SecondaryItem); }
	AEInventoryItem* GetSelection(UBOOL bPrimary) const { return bPrimary ? HandItem : SecondaryItem; }
	APawn* GetHolder() const { return Holder; }
	// The units held of the slot whose top has exactly Class; 0 without one.
	INT CountOf(UClass* Class) const;

	UBOOL CanAddItem(AEInventoryItem* Item);
	void AddItem(AEInventoryItem* Item);
	void RemoveItem(AEInventoryItem* Item, INT Count, UBOOL bAll);
	void RemoveAll();
	void SelectItem(AEInventoryItem* Item);
	void UnselectItem(AEInventoryItem* Item, UBOOL bSwitching, AEInventoryItem* NewItem);
	void SelectPrevious();

private:
	INT FindSlotByTop(AEInventoryItem* Top) const;
	INT FindSlotByTopClass(UClass* Class) const;
	APlayerController* PlayerController() const;
	// A new actor of Item's class at the origin with its holder and owner; none when the level refuses.
	AEInventoryItem* SpawnCopy(AEInventoryItem* Item);
	void Append(FInventorySlot& Slot, AEInventoryItem* Item);
	// What a loaded save holds is kept only as far as it keeps the slots' rules.
	void Sanitise();
};

// The inventory a pawn of the game carries; with bCreate one is made for a pawn without (none for other pawns).
UEInventory* appInventoryOf(APawn* Pawn, UBOOL bCreate);
