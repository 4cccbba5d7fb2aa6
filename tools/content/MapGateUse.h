// The first map's corridor gate as a door the player works: a sliding door
// of the game's script class, whose own interaction stands at the gate on
// room A's side, offering to open it while it is shut and to close it while
// it is open; its script opens it when the use triggers it.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class ULevel;

// Puts the game's sliding door in the gate's place, posed and switched as
// the gate was, with its interaction. False with Error when the gate or the
// door's class is missing.
bool appMakeFirstMapGateUsable(UObject* Package, ULevel* Level, FString& Error);
