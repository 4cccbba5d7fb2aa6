// The first map's AI zone: room B's NPC is its member, and a gate across the
// corridor's end at the ledge tells it when the player comes down into room B
// or goes back up.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class ULevel;

namespace FirstMap
{
	// The gate stands on the ledge's line and faces room B (yaw 0 looks along +X):
	// its radius spans the corridor's end, its height room B from floor to ceiling.
	inline const FVector AIGateAt(LedgeX, 0.f, (RoomBFloor + Ceiling) * 0.5f);
	inline constexpr FLOAT AIGateRadius = CorridorHalfWidth;
	inline constexpr FLOAT AIGateHalfHeight = (Ceiling - RoomBFloor) * 0.5f;
	// Longer than the NPC's search of room B takes: one sighting raises the level's alarm once.
	inline constexpr FLOAT AIZoneCalmDelay = 60.f;
}

// Places room B's AI zone with every NPC of the level as its member, and its
// gate; false with Error when one finds no room.
bool appPlaceFirstMapAIZone(ULevel* Level, FString& Error);
