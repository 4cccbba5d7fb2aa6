// The first map's bark table, held by its level information: the guard speaks
// up when it sets out to search, with the map fix's alert as its line (the
// game has no recorded voices), in every voice set.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class ULevel;

// False with Error when the level has no game level information or the line cannot be made.
bool appFillFirstMapBarks(UObject* Package, ULevel* Level, FString& Error);
