// The classes the first map's characters are placed with: script classes
// over the NPC body and its controller, kept in the map's own package so
// that the map brings them wherever it is loaded, so that a struck
// character's body and mind have the unconscious state to lie in, and whose
// body answers the close action's traces (and the shots' channel with them).
// The guards' rifle is one of them: a weapon class with a full clip and the
// reach of a shot across a room, which a guard's shoot goal fires.
#pragma once

#include "core/Base/Strings.h"

class UClass;
class UObject;

#define GUARD_BODY_CLASS TEXT("GHGuard")
#define GUARD_MIND_CLASS TEXT("GHGuardController")
#define GUARD_WEAPON_CLASS TEXT("GHGuardRifle")

namespace FirstMap
{
	// A rifle's clip, and what it carries besides; a shot reaches across room B and the corridor.
	inline constexpr INT GuardRifleClip = 30;
	inline constexpr INT GuardRifleSpare = 90;
	inline constexpr INT GuardRifleRange = 3000;
	// A hit takes a tenth of a player's health, and pushes him as the hand gun's does.
	inline constexpr INT GuardRifleDamage = 10;
	inline constexpr INT GuardRifleMomentum = 3000;
}

// Builds the three classes into Package; false with Error.
bool appBuildGuardClasses(UObject* Package, FString& Error);

// The class Name (one of the three above) of Package (the map's), built there
// first when it lacks them; none with Error.
UClass* appGuardClass(UObject* Package, const TCHAR* Name, FString& Error);
