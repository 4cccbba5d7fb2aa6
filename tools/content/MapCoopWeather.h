// Room B's weather in the co-operative map: its zone's states, a storm and a
// calm chosen by key, and the lightning high in the room with the lights it
// flashes and its storm, selected by the same key as the zone's.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	inline constexpr INT StormKey = 1;
	inline constexpr INT CalmKey = 2;
	// Room B's four switchable values while calm, and what the storm brings.
	inline constexpr INT CalmValues[4] = {1, 1, 1, 1};
	inline constexpr INT StormValues[4] = {2, 0, 3, 0};
	inline constexpr FLOAT StormDelay = 2.f;
	inline const TCHAR* const StormPattern = TEXT("RoomBWeather");
	inline const TCHAR* const StormLabel = TEXT("Storm");
	// The lightning's two lights, either side of it under the ceiling.
	inline constexpr FLOAT LightningLightSpread = 160.f;
}

// Gives room B's zone its states and the co-operative map's lightning its
// lights and storm; false with Error when the zone or the lightning is
// missing or a light cannot be placed.
bool appPlaceCoopMapWeather(UObject* Package, ULevel* Level, FString& Error);
