#include "gameplay/Inventory/EInventory.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"

#include <cstddef>

IMPLEMENT_CLASS(UEInventory)

namespace
{
	const UBOOL GInventoryInstalled = appInstallStaticClassAccessor(TEXT("UEInventory"), &UEInventory::StaticClass);

	struct FItemParms { AEInventoryItem* Item; UBOOL ReturnValue; };
	struct FInventoryParms { UEInventory* Inventory; };
	struct FUnSelectParms { UEInventory* Inventory; UBOOL bSameClass; };
	struct FSwitchParms { AEInventoryItem* NewItem; };
	struct FHandObjectParms { AEInventoryItem* Item; UBOOL bFlag; };

	// An item without script answer takes what is offered.
	UBOOL AsksCanAdd(AEInventoryItem* Asked, AEInventoryItem* Offered)
	{
		FItemParms P{Offered, 1};
		Asked->RaiseEvent(FName(TEXT("CanAddThisItem")), &P);
		return P.ReturnValue != 0;
	}

	void Raise(AEInventoryItem* Item, const TCHAR* Event) { Item->RaiseEvent(FName(Event)); }

	UBOOL ClassIsNamed(UClass* Class, FName Name)
	{
		for (UClass* C = Class; C; C = C->GetSuperClass())
			if (C->GetFName() == Name) return 1;
		return 0;
	}
}

void UEInventory::StaticConstructor()
{
	// A slot is a structure in an array: its item list and script's word.
	const FNativeMember SlotMembers[] = {
		{TEXT("Items"), static_cast<INT>(offsetof(FInventorySlot, Items)), NMK_ObjectArray, 1, AEInventoryItem::StaticClass()},
		{TEXT("Extra"), static_cast<INT>(offsetof(FInventorySlot, Extra)), NMK_Int},
	};
	UStruct* Slot = appMakeNativeMemberStruct(GetClass(), TEXT("InventorySlot"), SlotMembers, appNativeMemberCount(SlotMembers),
		static_cast<INT>(sizeof(FInventorySlot)));
	const FNativeMember Members[] = {
		{TEXT("Holder"), CPP_PROPERTY_OFFSET(Holder), NMK_Object, 1, APawn::StaticClass()},
		{TEXT("HandItem"), CPP_PROPERTY_OFFSET(HandItem), NMK_Object, 1, AEInventoryItem::StaticClass()},
		{TEXT("SecondaryItem"), CPP_PROPERTY_OFFSET(SecondaryItem), NMK_Object, 1, AEInventoryItem::StaticClass()},
		{TEXT("PreviousItem"), CPP_PROPERTY_OFFSET(PreviousItem), NMK_Object, 1, AEInventoryItem::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("Slots"), CPP_PROPERTY_OFFSET(Slots), TEXT(""), CPF_Edit);
	appRegisterStructProperty(A, TEXT("SlotsElement"), 0, Slot, TEXT(""), CPF_Edit);
}

void UEInventory::PostLoad()
{
	// After the whole load: the items' own fields are read by then.
	UObject::PostLoad();
	Sanitise();
}

void UEInventory::Sanitise()
{
	// A save edited or damaged on disk may hold holes, mixed classes, one
	// actor twice or more units than a slot takes: what breaks a rule is
	// dropped, what remains is numbered again.
	TArray<AEInventoryItem*> Seen;
	for (INT s = 0; s < Slots.Num(); )
	{
		TArray<AEInventoryItem*>& Items = Slots(s).Items;
		UClass* Class = nullptr;
		for (INT i = 0; i < Items.Num(); )
		{
			AEInventoryItem* Item = Items(i);
			const UBOOL bKeep = Item && (!Class || Item->GetClass() == Class) &&
				Seen.FindItemIndex(Item) == INDEX_NONE && i < INVENTORY_MaxStack;
			if (!bKeep)
			{
				Items.Remove(i);
				continue;
			}
			Class = Item->GetClass();
			Seen.AddItem(Item);
			Item->Quantity = ++i;
		}
		if (Items.Num() == 0) Slots.Remove(s);
		else ++s;
	}
	AEInventoryItem** Selections[] = {&HandItem, &SecondaryItem, &PreviousItem};
	for (AEInventoryItem** S : Selections)
		if (*S && Seen.FindItemIndex(*S) == INDEX_NONE) *S = nullptr;
	if (SecondaryItem && !SecondaryItem->IsA(AESecondaryAmmo::StaticClass())) SecondaryItem = nullptr;
}

FInventorySlot* UEInventory::FindSlotByClassName(FName ClassName)
{
	if (ClassName == NAME_None) return nullptr;
	for (FInventorySlot& S : Slots)
		if (S.Items.Num() > 0 && S.Items(0) && ClassIsNamed(S.Items(0)->GetClass(), ClassName)) return &S;
	return nullptr;
}

AEInventoryItem* UEInventory::GetItemByClassName(FName ClassName)
{
	FInventorySlot* S = FindSlotByClassName(ClassName);
	return S ? S->Items.Last() : nullptr;
}

UBOOL UEInventory::IsInInventory(AEInventoryItem* Item)
{
	// By the item's own class: a name lookup also matches derived classes, and
	// a slot of a derived class held first would hide every item of the base.
	if (!Item) return 0;
	const INT s = FindSlotByTopClass(Item->GetClass());
	return s != INDEX_NONE && Slots(s).Items.FindItemIndex(Item) != INDEX_NONE;
}

INT UEInventory::CountOf(UClass* Class) const
{
	const INT s = FindSlotByTopClass(Class);
	return s == INDEX_NONE ? 0 : Slots(s).Items.Num();
}

INT UEInventory::FindSlotByTop(AEInventoryItem* Top) const
{
	for (INT s = 0; s < Slots.Num(); ++s)
		if (Slots(s).Items.Num() > 0 && Slots(s).Items.Last() == Top) return s;
	return INDEX_NONE;
}

INT UEInventory::FindSlotByTopClass(UClass* Class) const
{
	for (INT s = 0; s < Slots.Num(); ++s)
		if (Slots(s).Items.Num() > 0 && Slots(s).Items.Last() && Slots(s).Items.Last()->GetClass() == Class) return s;
	return INDEX_NONE;
}

APlayerController* UEInventory::PlayerController() const
{
	return Holder ? Cast<APlayerController>(Holder->Controller) : nullptr;
}

AEInventoryItem* UEInventory::SpawnCopy(AEInventoryItem* Item)
{
	ULevel* Level = Holder && Holder->Level ? Holder->Level : Item->Level;
	if (!Level) return nullptr;
	AEInventoryItem* Copy = Cast<AEInventoryItem>(
		Level->SpawnActor(Item->GetClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1, 0, Item->Owner));
	if (!Copy) return nullptr;
	Copy->HolderController = Item->HolderController;
	Copy->Owner = Item->Owner;
	return Copy;
}

void UEInventory::Append(FInventorySlot& Slot, AEInventoryItem* Item)
{
	Slot.Items.AddItem(Item);
	Item->Quantity = Slot.Items.Num();
	Raise(Item, TEXT("AddedToInventory"));
}

UBOOL UEInventory::CanAddItem(AEInventoryItem* Item)
{
	if (!Item) return 0;
	FInventorySlot* S = FindSlotByClassName(Item->GetClass()->GetFName());
	return AsksCanAdd(S ? S->Items.Last() : Item, Item);
}

void UEInventory::AddItem(AEInventoryItem* Item)
{
	// An actor already held would stand twice in its slot and break the numbering.
	if (!Item || IsInInventory(Item)) return;
	const INT Found = FindSlotByTopClass(Item->GetClass());
	const INT Wanted = Item->Quantity;
	if (Found != INDEX_NONE)
	{
		AEInventoryItem* Top = Slots(Found).Items.Last();
		const UBOOL bWasSelected = IsSelected(Top);
		const UBOOL bWasPrevious = Top == PreviousItem;
		if (!AsksCanAdd(Top, Item) || Slots(Found).Items.Num() >= INVENTORY_MaxStack) return;
		Append(Slots(Found), Item);
		AEInventoryItem* Q = Item;
		for (INT E = Wanted - 1; E > 0 && Slots(Found).Items.Num() < INVENTORY_MaxStack; --E)
		{
			if (!AsksCanAdd(Q, nullptr)) break;
			AEInventoryItem* Copy = SpawnCopy(Item);
			if (!Copy) break;
			Append(Slots(Found), Copy);
			Q = Copy;
		}
		if (bWasSelected) SelectItem(Q);
		else if (bWasPrevious) PreviousItem = Q;
		return;
	}
	const INT s = Slots.AddZeroed();
	Append(Slots(s), Item);
	// The count comes from pickups and stored records: the copies are capped
	// by the slot's size and each is asked, as copies joining a stack are.
	AEInventoryItem* Q = Item;
	for (INT E = Wanted - 1; E > 0 && Slots(s).Items.Num() < INVENTORY_MaxStack; --E)
	{
		if (!AsksCanAdd(Q, nullptr)) break;
		AEInventoryItem* Copy = SpawnCopy(Item);
		if (!Copy) break;
		Append(Slots(s), Copy);
		Q = Copy;
	}
}

void UEInventory::RemoveItem(AEInventoryItem* Item, INT Count, UBOOL bAll)
{
	if (!Item) return;
	const UBOOL bRefill = !bAll && Item->HolderController && Item->HolderController->IsA(AAIController::StaticClass());
	INT s = FindSlotByTop(Item);
	if (s == INDEX_NONE) return;
	TArray<AEInventoryItem*>& Items = Slots(s).Items;
	// A count beyond the stack, or below nothing, is taken at the nearest bound.
	INT N = bAll ? Items.Num() : Count;
	if (N > Items.Num()) N = Items.Num();
	if (N <= 0) return;
	// The other removed actors are folded into Item's count; left alive they
	// would stay in the level at the origin, owned by nobody's inventory.
	TArray<AEInventoryItem*> Removed;
	for (INT i = Items.Num() - N; i < Items.Num(); ++i) Removed.AddItem(Items(i));
	Items.Remove(Items.Num() - N, N);
	Item->Quantity = N;
	const UBOOL bEmptied = Items.Num() == 0 && !bRefill;
	if (bEmptied) Raise(Item, TEXT("RemovedFromInventory"));
	if (bRefill)
		if (AEInventoryItem* Copy = SpawnCopy(Item)) Append(Slots(s), Copy);
	// A selection on an actor that left would hand the player, and every later
	// switch, an item the inventory no longer holds: what stays of the stack
	// takes its place, as a growing stack hands over its new top.
	for (AEInventoryItem* R : Removed)
	{
		if (!IsSelected(R)) continue;
		if (Slots(s).Items.Num() > 0) SelectItem(Slots(s).Items.Last());
		if (IsSelected(R)) UnselectItem(R, 0, nullptr);
	}
	if (bEmptied) Slots.Remove(s);
	for (AEInventoryItem* R : Removed)
		if (R == PreviousItem) PreviousItem = nullptr;
	for (AEInventoryItem* R : Removed)
		if (R != Item && R->Level) R->Level->DestroyActor(R);
}

void UEInventory::RemoveAll()
{
	// Empty slots are dropped first: their top cannot be removed, and the walk
	// over the first slot would never move on.
	for (INT s = Slots.Num() - 1; s >= 0; --s)
		if (Slots(s).Items.Num() == 0 || !Slots(s).Items.Last()) Slots.Remove(s);
	while (Slots.Num() > 0)
	{
		AEInventoryItem* Top = Slots(0).Items.Last();
		const INT Before = Slots.Num();
		RemoveItem(Top, 0, 1);
		if (Top->Level) Top->Level->DestroyActor(Top);
		if (Slots.Num() >= Before) Slots.Remove(0);
	}
}

void UEInventory::SelectItem(AEInventoryItem* Item)
{
	if (!Item || !IsInInventory(Item) || Item->ItemState == ITEMSTATE_Unselectable) return;
	APlayerController* C = PlayerController();
	FInventoryParms Self{this};
	if (Item->IsA(AESecondaryAmmo::StaticClass()))
	{
		if (SecondaryItem && SecondaryItem != Item) UnselectItem(SecondaryItem, 0, Item);
		SecondaryItem = Item;
		Item->RaiseEvent(FName(TEXT("Select")), &Self);
		return;
	}
	if (Item == HandItem) return;
	if (Item->IsHandItem())
	{
		if (HandItem)
		{
			if (C)
			{
				FSwitchParms P{Item};
				C->RaiseEvent(FName(TEXT("NotifySwitchItem")), &P);
			}
			UnselectItem(HandItem, 1, Item);
		}
		HandItem = Item;
	}
	Item->RaiseEvent(FName(TEXT("Select")), &Self);
	if (C && Item->IsHandItem())
	{
		FHandObjectParms P{Item, 0};
		C->RaiseEvent(FName(TEXT("ChangeHandObject")), &P);
	}
}

void UEInventory::UnselectItem(AEInventoryItem* Item, UBOOL bSwitching, AEInventoryItem* NewItem)
{
	if (!Item) return;
	APlayerController* C = PlayerController();
	if (!NewItem || NewItem->GetClass() != Item->GetClass()) PreviousItem = Item;
	FUnSelectParms P{this, NewItem && NewItem->GetClass() == Item->GetClass()};
	if (Item == HandItem)
	{
		Item->RaiseEvent(FName(TEXT("UnSelect")), &P);
		HandItem = nullptr;
		if (C && !bSwitching)
		{
			FHandObjectParms H{nullptr, 0};
			C->RaiseEvent(FName(TEXT("ChangeHandObject")), &H);
		}
	}
	else if (Item == SecondaryItem)
	{
		Item->RaiseEvent(FName(TEXT("UnSelect")), &P);
		SecondaryItem = nullptr;
	}
}

void UEInventory::SelectPrevious()
{
	if (PreviousItem) SelectItem(PreviousItem);
}

UEInventory* appInventoryOf(APawn* Pawn, UBOOL bCreate)
{
	AEPawn* P = Cast<AEPawn>(Pawn);
	if (!P) return nullptr;
	UEInventory* Inventory = Cast<UEInventory>(P->Inventory);
	if (Inventory || !bCreate) return Inventory;
	// Beside the pawn in its level's package, so a saved game keeps it with the pawn.
	Inventory = ConstructObject<UEInventory>(UEInventory::StaticClass(), P->GetOuter());
	if (!Inventory) return nullptr;
	Inventory->Holder = P;
	P->Inventory = Inventory;
	return Inventory;
}
