// The first map's weapon: the player's hand gun, lying at the player start;
// its script puts it into the player's hand once he is there.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class ULevel;
class UObject;

namespace FirstMap
{
	// A pistol's worth: a clip of eight loaded, the clips the player carries
	// given by his loadout, a shot across the whole map.
	inline constexpr INT HandGunClip = 8;
	inline constexpr INT HandGunRange = 4096;
	inline constexpr INT HandGunDamage = 50;
	inline constexpr INT HandGunMomentum = 3000;
	// Steady at rest; walking or shooting widens the cone to four degrees at most.
	inline constexpr FLOAT HandGunBestSpread = 0.f;
	inline constexpr FLOAT HandGunWorstSpread = 1.f;
	inline constexpr FLOAT HandGunSpreadRecovery = 2.f;
	// Drawn as a small box the player carries.
	inline constexpr FLOAT HandGunHalfSize = 4.f;
}

// The game package's hand gun class holds one loaded clip by default: the
// ammunition a reset goes back to, to which a loadout adds its clips; false
// with Error when the class is missing.
bool appGiveTheHandGunItsClip(UObject* GamePackage, FString& Error);

// Places the hand gun; false with Error when its class or a place for it is missing.
bool appPlaceFirstMapWeapons(UObject* Package, ULevel* Level, FString& Error);
