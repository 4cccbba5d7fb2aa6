// AESecondaryAmmo: thrown or launched ammunition, which the inventory keeps
// ready beside the item in the hand instead of in it.
#pragma once

#include "gameplay/Inventory/EInventoryItem.h"

class AESecondaryAmmo : public AEInventoryItem
{
	DECLARE_CLASS(AESecondaryAmmo, AEInventoryItem, 0, Tessera)
};
