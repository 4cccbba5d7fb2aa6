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
	// Where room B's squad, a marker that draws nothing, stands: the room's middle.
	inline const FVector RoomBSquadAt(1536.f, 0.f, RoomBFloor + 84.f);
}

// Gives every NPC controller of the level a soldier pattern; false with Error when one finds no room.
bool appGiveNpcsSoldierPatterns(ULevel* Level, FString& Error);
// Makes room B's guards (the NPCs placed beyond the ledge) one squad: a group
// pattern each guard's body names as the group it starts in; false with Error
// when it finds no room or fewer than two guards.
bool appFormRoomBSquad(ULevel* Level, FString& Error);
// Gives every NPC controller of the level a soldier pattern, makes room B's
// guards a squad and places the search points; false with Error when one finds no room.
bool appPlaceFirstMapPatterns(ULevel* Level, FString& Error);
