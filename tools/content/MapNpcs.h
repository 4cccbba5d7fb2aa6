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

	// The NPC's patrol: a closed loop round room B's middle, clear of its crate,
	// with a wait at two opposite corners. Its points stand at a pawn's centre height.
	inline constexpr const TCHAR* PatrolPathName = TEXT("RoomBPatrol");
	struct FPatrolStop
	{
		FVector Location;
		FLOAT WaitTime;
		INT Yaw;
	};
	inline const FPatrolStop PatrolStops[] = {
		{FVector(1280.f, -320.f, RoomBFloor + 84.f), 2.f, 16384},
		{FVector(1792.f, -320.f, RoomBFloor + 84.f), 0.f, 0},
		{FVector(1792.f, 128.f, RoomBFloor + 84.f), 2.f, 49152},
		{FVector(1280.f, 128.f, RoomBFloor + 84.f), 0.f, 0},
	};
}

// Spawns the map's NPCs; false with Error when one finds no room.
bool appPlaceFirstMapNpcs(ULevel* Level, FString& Error);
