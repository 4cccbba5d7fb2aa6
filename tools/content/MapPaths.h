// The first map's navigation points: a path node at each stop of the NPC's
// patrol round room B, listed with the player start as the level's
// navigation points, and the reach specs between them that the path
// builder's scout walked.
#pragma once

#include "core/Base/Strings.h"

class ULevel;

// False with Error when a node finds no room or no spec could be built.
bool appBuildFirstMapPaths(ULevel* Level, FString& Error);
// Chains the level's navigation points, in the order of its actor list, from
// the level information's first one; the number chained.
INT appListNavigationPoints(ULevel* Level);
