// Room B's ladder, which the player climbs (a crawlable board against the near
// wall), and its thin wooden panel, which the hand gun shoots through.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

#include "MapLayout.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The ladder stands against room B's near wall beside the ledge, clear of
	// the guard's patrol and search points and behind every view that looks
	// into the room, from the floor up to 300 units.
	inline constexpr FLOAT LadderHalfDepth = 4.f;
	inline constexpr FLOAT LadderHalfWidth = 48.f;
	inline constexpr FLOAT LadderHalfHeight = 150.f;
	inline const FVector LadderAt(LedgeX + LadderHalfDepth, -350.f, RoomBFloor + LadderHalfHeight);
	// The panel: thin enough for a shot's exit search (it looks 20 units behind the entry).
	inline constexpr FLOAT PanelHalfDepth = 2.f;
	inline constexpr FLOAT PanelHalfWidth = 40.f;
	inline constexpr FLOAT PanelHalfHeight = 60.f;
	inline const FVector PanelAt(LedgeX + 80.f, 420.f, RoomBFloor + PanelHalfHeight);
	// A wooden board: the least power a shot needs to pass (above 10, spending 10).
	inline constexpr BYTE PanelPenetrationKind = 1;
}

// Places the ladder and the panel in Level; false with Error when a mesh fails or finds no room.
bool appPlaceFirstMapRoomBProps(UObject* Package, ULevel* Level, FString& Error);
