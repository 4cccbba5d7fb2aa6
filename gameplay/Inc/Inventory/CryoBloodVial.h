// AECryoBloodVial: the blood sample a player carries to a cryo tank; the tank
// takes it only when its blood type is the tank's own.
#pragma once

#include "gameplay/Inventory/EInventoryItem.h"

class AECryoBloodVial : public AEInventoryItem
{
	DECLARE_CLASS(AECryoBloodVial, AEInventoryItem, 0, TesseraGameplay)
	void StaticConstructor();

	BYTE BloodType = 0;
};
