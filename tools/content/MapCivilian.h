// The first map's civilian: a bystander in room A who hides from the player.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class ULevel;

namespace FirstMap
{
	// Room A's back corner, reading the wall: the player coming in at the start
	// and walking on to the corridor stays behind him. An alarm sets him off; he
	// hides from the player in the corridor behind the walls beside its mouth,
	// and runs from a player in the room. (The room's crates are too low to hide behind.)
	inline const FVector CivilianStart(-400.f, 380.f, RoomAFloor + 84.f);
	inline constexpr INT CivilianYaw = 32768;
}

// Places the civilian with his controller and his civilian pattern; false with Error when something finds no room.
bool appPlaceFirstMapCivilian(ULevel* Level, FString& Error);
