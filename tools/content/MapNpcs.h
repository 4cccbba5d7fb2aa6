// The first map's non-player characters: where they stand and what they are set to.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class ULevel;

namespace FirstMap
{
	// Room B, off the walk in from the ledge, turned toward the ledge the player comes down.
	inline const FVector NpcStart(1536.f, -256.f, RoomBFloor + 84.f);
	inline constexpr INT NpcYaw = 32768;
}

// Spawns the map's NPCs; false with Error when one finds no room.
bool appPlaceFirstMapNpcs(ULevel* Level, FString& Error);
