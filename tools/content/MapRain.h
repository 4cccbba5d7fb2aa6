// The first map's rain: a rain volume along room B's -Y wall, between the
// ladder and the glass pane, from floor to ceiling, its sheets of falling
// streaks drawn across the player's view as through a window onto the rain.
// The strip lies outside what room A sees down the corridor, so the rain
// shows once the player is in room B. The level's weather brings showers and
// dry spells in turn, fading the rain in and out.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The volume's origin on room B's floor, and its half extents along x and y.
	inline const FVector RainAt(1450.f, -400.f, RoomBFloor);
	inline constexpr FLOAT RainExtentX = 200.f;
	inline constexpr FLOAT RainExtentY = 80.f;
	inline constexpr FLOAT RainHeight = Ceiling - RoomBFloor;
	// Sheets every 48 units, a streak texture repeat every 96 units.
	inline constexpr FLOAT RainSpacing = 48.f;
	inline constexpr FLOAT RainScale = 96.f;
	inline constexpr INT RainPictureSize = 32;
}

// False with Error when the volume, its material, its streak picture or the weather cannot be made.
bool appPlaceFirstMapRain(UObject* Package, ULevel* Level, FString& Error);
