/*
 * Registers the members of inventory items and secondary ammo with the engine's property system,
 * each class adding its own.
 */
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"

IMPLEMENT_CLASS(AEInventoryItem)
IMPLEMENT_CLASS(AESecondaryAmmo)

namespace
{
	const UBOOL GInventoryItemInstalled = appInstallStaticClassAccessor(TEXT("AEInventoryItem"), &AEInventoryItem::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AESecondaryAmmo"), &AESecondaryAmmo::StaticClass);
}

// Fills the name and offset of an entry from one token, so the two cannot drift apart.
#define ITEM_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

// Quantity is an item's place in its stack while held, and a count of units while it is being
// added or removed.
void AEInventoryItem::StaticConstructor()
{
	// The blend is a move in progress, not something a save keeps.
	const FNativeMember Members[] = {
		{ITEM_MEMBER(ItemName), NMK_Str},
		{ITEM_MEMBER(ItemState), NMK_Byte},
		{ITEM_MEMBER(Quantity), NMK_Int},
		{ITEM_MEMBER(ItemFlags), NMK_Int},
		{ITEM_MEMBER(HolderController), NMK_Object, 1, AController::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// AELauncherAttach::Fire reads LaunchKind to choose between a throw and a straight shot.
void AESecondaryAmmo::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ITEM_MEMBER(LaunchKind), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}
