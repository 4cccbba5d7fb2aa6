// The order of a level's actor list that the engine's ticks, saves and the
// renderer rely on: the level information and the default brush first, then
// the static actors (placement kinds first, the rest after), static lights,
// and the dynamic part, where an owner always comes before what it owns and a
// pawn's controller before the pawn.
#pragma once

#include "core/Base/CoreTypes.h"

class ULevel;

enum
{
	// Keep the dynamic part in its order and reset every actor's render data (after a load).
	ACTORSORT_KeepDynamicOrder = 2,
};

// Where the groups of the sorted list end.
struct FLevelActorBoundaries
{
	INT StaticKindsEnd = 0;
	INT StaticOthersEnd = 0;
	INT FirstDynamicActor = 0;
};

// Rebuilds the level's actor list (empty entries dropped) and sets its first dynamic actor.
FLevelActorBoundaries appSortLevelActors(ULevel* Level, INT Mode);
