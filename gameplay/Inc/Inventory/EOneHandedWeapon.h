// AEOneHandedWeapon: a weapon held in one hand.
#pragma once

#include "gameplay/Inventory/EWeapon.h"

class AEOneHandedWeapon : public AEWeapon
{
	DECLARE_CLASS(AEOneHandedWeapon, AEWeapon, 0, Tessera)
	// A one-handed weapon's flash is tuned shorter.
	void PostBeginPlay() override;
};
