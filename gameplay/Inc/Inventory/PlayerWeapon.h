// The player's hand gun of the built-in content: a script-side class of the
// game's package extending the hand gun. Its frame puts it into the first
// player's inventory and hand, and fires it on each press of the player's
// fire button, reloading an empty clip from what is carried.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class AController;
class AEWeapon;
class UObject;

#define PLAYER_HANDGUN_CLASS TEXT("GHHandGun")
// Where the gun is held, ahead, right and up from the holder's centre in his view's yaw.
inline const FVector PLAYER_HANDGUN_HandOffset(20.f, 14.f, 12.f);

// Builds the class into Package (the game's script package); false with Error.
UBOOL appBuildPlayerWeaponClass(UObject* Package, FString& Error);
// The controller's fire button, a byte its script-side class declares ("bFire").
UBOOL appFireButtonOf(AController* C);
// One frame of the weapon's script: find its holder, follow it, fire on a press.
void appPlayerWeaponFrame(AEWeapon* Weapon);
