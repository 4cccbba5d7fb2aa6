// The script natives of UEInventory.
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"

#include "../GameplayNatives.h"

// Arguments are taken from the script frame before the object is checked, so the frame is read to
// the end even when Self is no inventory. An Item of another class reaches AddItem as null.
static void intUEInventoryexecAddItem(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Item)
	P_FINISH
	if (UEInventory* I = GameplayNativeSelf<UEInventory>(Self, Stack)) I->AddItem(Cast<AEInventoryItem>(Item));
}
// The number is the index by which compiled script calls the native, so it must agree with the
// script declaration and be unique.
IMPLEMENT_NATIVE_FUNCTION(intUEInventoryexecAddItem, 1210)

static void intUEInventoryexecCanAddItem(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Item)
	P_FINISH
	UEInventory* I = GameplayNativeSelf<UEInventory>(Self, Stack);
	// The result is written even without an inventory, so the script gets 0 and not a leftover
	// value.
	P_RESULT(INT, I ? I->CanAddItem(Cast<AEInventoryItem>(Item)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intUEInventoryexecCanAddItem, 1211)

static void intUEInventoryexecRemoveItem(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Reads must follow the order of the script's parameters. A call that leaves out the last two
	// removes a Count of 1 with bAll off.
	P_GET(UObject*, Item)
	P_GET_OPT(INT, Count, 1)
	P_GET_OPT(INT, bAll, 0)
	P_FINISH
	if (UEInventory* I = GameplayNativeSelf<UEInventory>(Self, Stack)) I->RemoveItem(Cast<AEInventoryItem>(Item), Count, bAll != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intUEInventoryexecRemoveItem, 1212)

static void intUEInventoryexecRemoveAll(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Needed even with no parameters, to close the argument list in the frame.
	P_FINISH
	if (UEInventory* I = GameplayNativeSelf<UEInventory>(Self, Stack)) I->RemoveAll();
}
IMPLEMENT_NATIVE_FUNCTION(intUEInventoryexecRemoveAll, 1213)

static void intUEInventoryexecGetItemByClassName(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, ClassName)
	P_FINISH
	UEInventory* I = GameplayNativeSelf<UEInventory>(Self, Stack);
	// Script sees null both for no match and for no inventory.
	P_RESULT(UObject*, I ? I->GetItemByClassName(ClassName) : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intUEInventoryexecGetItemByClassName, 1214)

static void intUEInventoryexecSelectItem(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Item)
	P_FINISH
	if (UEInventory* I = GameplayNativeSelf<UEInventory>(Self, Stack)) I->SelectItem(Cast<AEInventoryItem>(Item));
}
IMPLEMENT_NATIVE_FUNCTION(intUEInventoryexecSelectItem, 1215)

static void intUEInventoryexecGetSelectedItem(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, bSecondary)
	P_FINISH
	UEInventory* I = GameplayNativeSelf<UEInventory>(Self, Stack);
	// The script flag is turned round: bSecondary of 0 passes true to GetSelection, any other
	// value false.
	P_RESULT(UObject*, I ? I->GetSelection(bSecondary == 0) : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intUEInventoryexecGetSelectedItem, 1216)

static void intUEInventoryexecUnselectItem(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// NewItem may be null, and an object that is no inventory item is also passed on as null.
	P_GET(UObject*, Item)
	P_GET(INT, bSwitching)
	P_GET(UObject*, NewItem)
	P_FINISH
	if (UEInventory* I = GameplayNativeSelf<UEInventory>(Self, Stack))
		I->UnselectItem(Cast<AEInventoryItem>(Item), bSwitching != 0, Cast<AEInventoryItem>(NewItem));
}
IMPLEMENT_NATIVE_FUNCTION(intUEInventoryexecUnselectItem, 1217)
