// The first map's behaviour patterns and search points: the soldier's
// pattern of the NPC in room B, and the places in room B it searches when
// alarmed.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

#include <vector>

class ULevel;

namespace FirstMap
{
	// Off the NPC's start and the crate, in three corners of room B.
	inline std::vector<FVector> SearchPoints()
	{
		const FLOAT Z = RoomBFloor + 40.f;
		return {FVector(1900.f, 350.f, Z), FVector(1200.f, 350.f, Z), FVector(1850.f, -400.f, Z)};
	}
}

// Gives every NPC controller of the level a soldier pattern; false with Error when one finds no room.
bool appGiveNpcsSoldierPatterns(ULevel* Level, FString& Error);
// Gives every NPC controller of the level a soldier pattern and places the
// search points; false with Error when one finds no room.
bool appPlaceFirstMapPatterns(ULevel* Level, FString& Error);
