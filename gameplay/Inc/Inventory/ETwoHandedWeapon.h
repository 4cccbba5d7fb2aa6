// AETwoHandedWeapon: a weapon held in both hands.
#pragma once

#include "gameplay/Inventory/EWeapon.h"

class AETwoHandedWeapon : public AEWeapon
{
	DECLARE_CLASS(AETwoHandedWeapon, AEWeapon, 0, Tessera)
};
