// The inventory's slots and selections: stacks that grow by copies, refusals
// that change nothing, removal from the top only, the NPC's endless stacks,
// the selection events a player's controller is told, and the counts from
// outside (pickups, stored records, script) that must not break the slots.
#include "InventoryTestSupport.h"

using gameplaytest::InventoryRoomTest;

// Each test gets a new holder, a new inventory and a cleared log from the base fixture's SetUp, so
// none depends on the order they run in. The holder has no controller until a test calls
// ControlHolder.
class InventorySlots : public InventoryRoomTest
{
protected:
	// Copies take their class's defaults; these test classes carry no hand flag.
	static void HandCopies(const TArray<AEInventoryItem*>& Items, UBOOL bHand)
	{
		// The whole flag word is replaced, not just the hand bit, so with bHand at 0 the items end
		// with no flags at all.
		for (AEInventoryItem* I : Items) I->ItemFlags = bHand ? static_cast<DWORD>(IIF_HandItem) : 0u;
	}
};

TEST_F(InventorySlots, AnItemOfQuantityThreeBecomesASlotOfThreeCopiesInTheHoldersLevel)
{
	// ControlHolder has to come before Item, which copies the holder's controller into the new
	// item; the other way round the item would carry the controller from before.
	AController* C = ControlHolder(0);
	AInventoryTestGrenade* G = Item<AInventoryTestGrenade>(3, 0);
	Inventory->AddItem(G);
	ASSERT_EQ(1, Inventory->Slots.Num());
	// Quantity is a unit's place in the stack, counted from the bottom: the item brought in with 3
	// ends at 1 and its two copies hold 2 and 3. The top's Quantity is therefore the size of the
	// stack.
	EXPECT_EQ((std::vector<INT>{1, 2, 3}), Quantities(AInventoryTestGrenade::StaticClass()));
	EXPECT_EQ(G, Inventory->Slots(0).Items(0));
	for (AEInventoryItem* I : Inventory->Slots(0).Items)
	{
		EXPECT_EQ(Level, I->Level);
		EXPECT_EQ(C, I->HolderController);
		EXPECT_EQ(Holder, I->Owner);
		EXPECT_NE(INDEX_NONE, Level->Actors.FindItemIndex(I)) << "a copy is an actor of the level";
	}
	EXPECT_EQ(3, Count("AddedToInventory"));
	// The lookup by name answers with the top of the slot, here the copy holding 3 and not G at
	// the bottom.
	EXPECT_EQ(Inventory->Slots(0).Items.Last(), Inventory->GetItemByClassName(AInventoryTestGrenade::StaticClass()->GetFName()));
}

TEST_F(InventorySlots, AnItemTheTopRefusesChangesNothing)
{
	ControlHolder(0);
	AInventoryTestItem* First = Item<AInventoryTestItem>(2);
	Inventory->AddItem(First);
	AInventoryTestItem* Top = static_cast<AInventoryTestItem*>(Inventory->Slots(0).Items.Last());
	// Items start with Accepts at -1, which answers every question yes and lets the stack of two
	// form. Only the finished top is then set to refuse.
	Top->Accepts = 0;
	InventoryLog().clear();
	AInventoryTestItem* Second = Item<AInventoryTestItem>(4);
	EXPECT_FALSE(Inventory->CanAddItem(Second));
	// AddItem is called although CanAddItem has just said no, since it must refuse by itself and
	// leave Quantity at 4 rather than renumber the item as a unit.
	Inventory->AddItem(Second);
	EXPECT_EQ((std::vector<INT>{1, 2}), Quantities(AInventoryTestItem::StaticClass()));
	EXPECT_EQ(4, Second->Quantity);
	EXPECT_EQ(0, Count("AddedToInventory"));
}

TEST_F(InventorySlots, AStackStopsGrowingWhereItsTopStopsAccepting)
{
	ControlHolder(0);
	Inventory->AddItem(Item<AInventoryTestItem>(1));
	// A single yes: the first CanAddThisItem question is granted and takes Accepts to 0, so a
	// second one put to this unit would be refused.
	static_cast<AInventoryTestItem*>(Inventory->Slots(0).Items.Last())->Accepts = 1;
	AInventoryTestItem* More = Item<AInventoryTestItem>(5);
	More->Accepts = 0;
	Inventory->AddItem(More);
	// The old top lets More in; More, the new top, refuses its own copies.
	EXPECT_EQ((std::vector<INT>{1, 2}), Quantities(AInventoryTestItem::StaticClass()));
	EXPECT_EQ(More, Inventory->Slots(0).Items.Last());
}

TEST_F(InventorySlots, AGrowingSelectedStackHandsTheNewTopToThePlayer)
{
	AController* C = ControlHolder(0);
	AInventoryTestItem* Pistol = Item<AInventoryTestItem>(1);
	AInventoryTestRifle* Rifle = Item<AInventoryTestRifle>(1);
	Inventory->AddItem(Pistol);
	Inventory->AddItem(Rifle);
	// Selecting the rifle first and the pistol after it leaves the rifle as PreviousItem. If the
	// growing stack were treated as a switch, the old pistol would overwrite it and the check
	// below would show that.
	Inventory->SelectItem(Rifle);
	Inventory->SelectItem(Pistol);
	ASSERT_EQ(Pistol, Inventory->HandItem);
	ASSERT_EQ(Rifle, Inventory->PreviousItem);
	InventoryLog().clear();

	AInventoryTestItem* Second = Item<AInventoryTestItem>(1);
	Inventory->AddItem(Second);
	EXPECT_EQ(Second, Inventory->HandItem);
	EXPECT_EQ(Rifle, Inventory->PreviousItem) << "a stack of the same class does not count as a switch";
	// The log holds all receivers in one sequence, so this fixes the order between items and
	// controller: the player hears of the switch before the old top is unselected, and of the new
	// hand object last. The indices 2 to 5 below rely on this order.
	const std::vector<std::string> Expected = {"CanAddThisItem", "AddedToInventory", "NotifySwitchItem", "UnSelect", "Select", "ChangeHandObject"};
	ASSERT_EQ(Expected, Names());
	const FInventoryLog& L = InventoryLog();
	EXPECT_EQ(C, L[2].Receiver);
	EXPECT_EQ(Second, L[2].Item);
	EXPECT_EQ(Pistol, L[3].Receiver);
	EXPECT_TRUE(L[3].bFlag) << "the following item is of the same class";
	EXPECT_EQ(Second, L[4].Receiver);
	EXPECT_EQ(Second, L[5].Item);
}

TEST_F(InventorySlots, RemovalTakesUnitsFromTheTopOnly)
{
	// Left lists the quantities that stay, bottom first. The removed actor stands for all units
	// taken, so taking two of three leaves {1} in the slot and turns the top's Quantity from 3 to
	// 2. Where nothing is removed, the target keeps its place number, such as 2 for the middle
	// unit. RemovedFromInventory is expected only when the stack is gone entirely.
	struct FCase
	{
		const char* What;
		INT Count;
		UBOOL bAll;
		UBOOL bTop;
		std::vector<INT> Left;
		INT Quantity; // of the removed actor
		INT RemovedEvents;
	};
	const FCase Cases[] = {
		{"one of three", 1, 0, 1, {1, 2}, 1, 0},
		{"two of three", 2, 0, 1, {1}, 2, 0},
		{"the whole stack", 0, 1, 1, {}, 3, 1},
		{"more than the stack is the stack", 7, 0, 1, {}, 3, 1},
		{"a negative count removes nothing", -2, 0, 1, {1, 2, 3}, 3, 0},
		{"an item below the top removes nothing", 1, 0, 0, {1, 2, 3}, 2, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Inventory->RemoveAll();
		ControlHolder(0);
		Inventory->AddItem(Item<AInventoryTestItem>(3));
		ASSERT_EQ(1, Inventory->Slots.Num());
		// Taken by value, because RemoveItem changes the slot's own array and the checks below
		// still need the units that left it.
		const TArray<AEInventoryItem*> Before = Inventory->Slots(0).Items;
		AEInventoryItem* Target = Case.bTop ? Before.Last() : Before(1);
		InventoryLog().clear();
		Inventory->RemoveItem(Target, Case.Count, Case.bAll);
		EXPECT_EQ(Case.Left, Quantities(AInventoryTestItem::StaticClass()));
		EXPECT_EQ(Case.Quantity, Target->Quantity);
		EXPECT_EQ(Case.RemovedEvents, Count("RemovedFromInventory"));
		EXPECT_FALSE(Target->IsPendingDestroy()) << "the removed actor is the caller's";
		// The other units it now stands for are gone from the level, not left at the origin.
		const INT Left = static_cast<INT>(Case.Left.size());
		// The last entry is left out because it is the removed actor itself. With two of three
		// taken, Left is 1 and only Before(1) is checked; with one taken the loop has nothing to
		// check.
		for (INT i = Left; i < Before.Num() - 1; ++i) EXPECT_TRUE(Before(i)->IsPendingDestroy()) << i;
		if (Left == 0) { EXPECT_EQ(0, Inventory->Slots.Num()) << "an empty slot goes"; }
	}
}

TEST_F(InventorySlots, AnNpcsLastUnitIsReplacedAtOnce)
{
	ControlHolder(1);
	Inventory->AddItem(Item<AInventoryTestItem>(1));
	AEInventoryItem* Top = Inventory->Slots(0).Items.Last();
	InventoryLog().clear();
	Inventory->RemoveItem(Top, 1, 0);
	// The slot is refilled within the same call, so for the item's events the stack never ran out.
	EXPECT_EQ(0, Count("RemovedFromInventory"));
	ASSERT_EQ(1, Inventory->Slots.Num());
	ASSERT_EQ(1, Inventory->Slots(0).Items.Num());
	EXPECT_NE(Top, Inventory->Slots(0).Items(0)) << "a fresh copy";
	EXPECT_EQ(1, Inventory->Slots(0).Items(0)->Quantity);
	// The count is again 1, as in the first removal; only bAll differs, and it alone stops the
	// refill.
	Inventory->RemoveItem(Inventory->Slots(0).Items(0), 1, 1);
	EXPECT_EQ(0, Inventory->Slots.Num()) << "removing all is not refilled";
}

TEST_F(InventorySlots, TakingPartOfASelectedStackHandsTheSelectionToWhatStays)
{
	struct FCase
	{
		const char* What;
		UBOOL bNpc;
		UBOOL bSecondary;
		INT Count;
		UBOOL bAll;
		UBOOL bTopSelected; // afterwards the top of what stays is selected, else nothing is
	};
	const FCase Cases[] = {
		{"one from a player's hand stack", 0, 0, 1, 0, 1},
		{"two from a player's ready ammunition", 0, 1, 2, 0, 1},
		{"two from an NPC's ammunition, refilled on top", 1, 1, 2, 0, 1},
		{"the whole stack leaves nothing selected", 0, 0, 0, 1, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		Inventory->RemoveAll();
		// The selections are cleared by hand so that a case cannot pass on a pointer left by the
		// one before it.
		Inventory->HandItem = Inventory->SecondaryItem = Inventory->PreviousItem = nullptr;
		ControlHolder(Case.bNpc);
		AEInventoryItem* First = Case.bSecondary ? static_cast<AEInventoryItem*>(Item<AInventoryTestGrenade>(3, 0))
												 : static_cast<AEInventoryItem*>(Item<AInventoryTestItem>(3));
		Inventory->AddItem(First);
		ASSERT_EQ(1, Inventory->Slots.Num());
		const TArray<AEInventoryItem*> Before = Inventory->Slots(0).Items;
		// Only First got its flag from Item. The top is a copy without the hand flag, and
		// SelectItem would not put it in the hand unless the flag were set here.
		HandCopies(Before, !Case.bSecondary);
		AEInventoryItem* Top = Before.Last();
		Inventory->SelectItem(Top);
		// A reference to the inventory's field, not a copy of the pointer, so the checks after
		// RemoveItem see the new selection.
		AEInventoryItem*& Selection = Case.bSecondary ? Inventory->SecondaryItem : Inventory->HandItem;
		ASSERT_EQ(Top, Selection);

		Inventory->RemoveItem(Top, Case.Count, Case.bAll);
		if (Case.bTopSelected)
		{
			ASSERT_EQ(1, Inventory->Slots.Num());
			EXPECT_EQ(Inventory->Slots(0).Items.Last(), Selection);
		}
		else
			EXPECT_EQ(nullptr, Selection);
		EXPECT_NE(Top, Inventory->HandItem);
		EXPECT_NE(Top, Inventory->SecondaryItem);
		EXPECT_NE(Top, Inventory->PreviousItem) << "nor can it be selected again";
		EXPECT_FALSE(Top->IsPendingDestroy()) << "the removed actor is the caller's";
	}
}

TEST_F(InventorySlots, AnNpcsRefilledLastUnitIsTheNewSelection)
{
	ControlHolder(1);
	Inventory->AddItem(Item<AInventoryTestGrenade>(1, 0));
	AEInventoryItem* Top = Inventory->Slots(0).Items.Last();
	Inventory->SelectItem(Top);
	ASSERT_EQ(Top, Inventory->SecondaryItem);
	// No older unit is left to take the selection over, so it has to pass to the copy made during
	// this call.
	Inventory->RemoveItem(Top, 1, 0);
	ASSERT_EQ(1, Inventory->Slots(0).Items.Num());
	EXPECT_NE(Top, Inventory->Slots(0).Items(0));
	EXPECT_EQ(Inventory->Slots(0).Items(0), Inventory->SecondaryItem) << "the fresh copy";
}

TEST_F(InventorySlots, ASelectionOnARemovedUnitBelowTheTopIsLetGoWhenNothingTakesIt)
{
	// The selection may rest on any held unit; when the top it would pass to
	// refuses to be selected, the hand is emptied rather than left outside.
	ControlHolder(0);
	Inventory->AddItem(Item<AInventoryTestItem>(3));
	const TArray<AEInventoryItem*> Before = Inventory->Slots(0).Items;
	HandCopies(Before, 1);
	Inventory->SelectItem(Before(1));
	ASSERT_EQ(Before(1), Inventory->HandItem);
	// Taking two of three leaves only Before(0), so it is the one unit the selection could pass
	// to. Making it unselectable closes that way, while Before(1), the selected unit, is among
	// those taken.
	Before(0)->ItemState = ITEMSTATE_Unselectable;
	InventoryLog().clear();
	Inventory->RemoveItem(Before.Last(), 2, 0);
	EXPECT_EQ(nullptr, Inventory->HandItem);
	EXPECT_EQ(nullptr, Inventory->PreviousItem);
	EXPECT_EQ(1, Count("UnSelect"));
	EXPECT_TRUE(Before(1)->IsPendingDestroy()) << "folded into the removed top, it is no one's";
}

TEST_F(InventorySlots, SelectionFollowsTheItemsKindAndState)
{
	AController* C = ControlHolder(0);
	AInventoryTestItem* Pistol = Item<AInventoryTestItem>(1);
	AInventoryTestRifle* Locked = Item<AInventoryTestRifle>(1);
	AInventoryTestGrenade* Grenade = Item<AInventoryTestGrenade>(2, 0);
	Locked->ItemState = ITEMSTATE_Unselectable;
	for (AEInventoryItem* I : {static_cast<AEInventoryItem*>(Pistol), static_cast<AEInventoryItem*>(Locked), static_cast<AEInventoryItem*>(Grenade)})
		Inventory->AddItem(I);
	InventoryLog().clear();
	Inventory->SelectItem(Locked);
	EXPECT_TRUE(InventoryLog().empty()) << "an unselectable item is not selected";
	EXPECT_EQ(nullptr, Inventory->HandItem);

	// Grenade is the lower of two units, yet the selection stays on the very unit asked for and
	// does not move to the top.
	Inventory->SelectItem(Grenade);
	EXPECT_EQ(Grenade, Inventory->SecondaryItem);
	EXPECT_EQ(nullptr, Inventory->HandItem) << "ammunition is kept ready, not in the hand";
	Inventory->SelectItem(Pistol);
	EXPECT_EQ(Pistol, Inventory->HandItem);
	EXPECT_EQ(Pistol, Inventory->GetSelection(1));
	EXPECT_EQ(Grenade, Inventory->GetSelection(0));

	InventoryLog().clear();
	Inventory->UnselectItem(Pistol, 0, nullptr);
	EXPECT_EQ(nullptr, Inventory->HandItem);
	EXPECT_EQ(Pistol, Inventory->PreviousItem);
	ASSERT_EQ((std::vector<std::string>{"UnSelect", "ChangeHandObject"}), Names());
	EXPECT_EQ(C, InventoryLog()[1].Receiver);
	EXPECT_EQ(nullptr, InventoryLog()[1].Item);
	// Unselecting kept the pistol as PreviousItem, and that is what brings it back to the hand
	// here.
	Inventory->SelectPrevious();
	EXPECT_EQ(Pistol, Inventory->HandItem);
}

TEST_F(InventorySlots, AClassNameFindsTheFirstSlotOfThatClassOrADerivedOne)
{
	ControlHolder(0);
	AInventoryTestRifle* Rifle = Item<AInventoryTestRifle>(1);
	AInventoryTestItem* Plain = Item<AInventoryTestItem>(1);
	Inventory->AddItem(Rifle);
	Inventory->AddItem(Plain);
	// Slots are searched in the order they were filled, and a derived class matches, so the rifle
	// hides the plain item from a lookup by the base class's name.
	EXPECT_EQ(Rifle, Inventory->GetItemByClassName(AInventoryTestItem::StaticClass()->GetFName())) << "the rifle derives from it and comes first";
	EXPECT_EQ(Rifle, Inventory->GetItemByClassName(AInventoryTestRifle::StaticClass()->GetFName()));
	EXPECT_EQ(nullptr, Inventory->GetItemByClassName(NAME_None));
	EXPECT_EQ(nullptr, Inventory->GetItemByClassName(AInventoryTestGrenade::StaticClass()->GetFName()));
}

TEST_F(InventorySlots, AnItemOfABaseClassStaysSelectableBehindASlotOfADerivedClass)
{
	ControlHolder(0);
	AInventoryTestRifle* Rifle = Item<AInventoryTestRifle>(1);
	AInventoryTestItem* Plain = Item<AInventoryTestItem>(1);
	Inventory->AddItem(Rifle);
	Inventory->AddItem(Plain);
	// A lookup by class name would find the rifle here, so the item has to be recognised by its
	// own identity to count as held.
	EXPECT_TRUE(Inventory->IsInInventory(Plain));
	Inventory->SelectItem(Plain);
	EXPECT_EQ(Plain, Inventory->HandItem);
	Inventory->AddItem(Plain);
	// The count is by exact class: the rifle derives from this one but is not included, otherwise
	// the answer would be 2.
	EXPECT_EQ(1, Inventory->CountOf(AInventoryTestItem::StaticClass())) << "nor is it added twice";
}

TEST_F(InventorySlots, AnItemAlreadyHeldIsNotAddedAgain)
{
	ControlHolder(0);
	AInventoryTestItem* Pistol = Item<AInventoryTestItem>(1);
	Inventory->AddItem(Pistol);
	// The pistol still accepts everything, so it is not its own refusal that keeps the stack at
	// one unit.
	Inventory->AddItem(Pistol);
	EXPECT_EQ((std::vector<INT>{1}), Quantities(AInventoryTestItem::StaticClass()));
	EXPECT_EQ(1, Pistol->Quantity);
}

TEST_F(InventorySlots, AHugeQuantityFromOutsideIsCappedAtTheStackSize)
{
	ControlHolder(0);
	Inventory->AddItem(Item<AInventoryTestGrenade>(2000000000, 0));
	EXPECT_EQ(INVENTORY_MaxStack, Inventory->CountOf(AInventoryTestGrenade::StaticClass()));
	INT InLevel = 0;
	// Counting the level's actors as well as the slot shows that surplus copies were not spawned
	// and then left lying in the level.
	for (INT i = 0; i < Level->Actors.Num(); ++i) InLevel += Cast<AInventoryTestGrenade>(Level->Actors(i)) != nullptr;
	EXPECT_EQ(INVENTORY_MaxStack, InLevel) << "the item and its copies, no more";
}

TEST_F(InventorySlots, RemovingEverythingEndsOnAnEmptySlot)
{
	ControlHolder(0);
	AInventoryTestItem* Pistol = Item<AInventoryTestItem>(2);
	Inventory->AddItem(Pistol);
	Inventory->AddItem(Item<AInventoryTestGrenade>(1, 0));
	// A zeroed slot holds no items, so there is no top to remove from it. Placed at the front, it
	// must not stop RemoveAll from reaching the two filled slots behind it.
	Inventory->Slots.InsertZeroed(0);
	Inventory->RemoveAll();
	EXPECT_EQ(0, Inventory->Slots.Num());
	// Either outcome will do: the actor may be marked for destruction or already be out of the
	// level's list.
	EXPECT_TRUE(Pistol->IsPendingDestroy() || Level->Actors.FindItemIndex(Pistol) == INDEX_NONE);
}
