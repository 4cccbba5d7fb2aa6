// The actor family's natives found by name: seven tables, one lookup each
// (actor, level information, zone information, volume, controller, player
// controller, HUD), installed by the program entry.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Package/StaticClassRegistry.h"

// Installs the seven lookups; answers how many were new (a second call adds none).
INT appInstallActorNativeLookups();
