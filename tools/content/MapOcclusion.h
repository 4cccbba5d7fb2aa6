// The first map's acoustic zones: the walls that block sound, room A with the
// corridor and room B, joined by the zone portal at the ledge, and the
// occlusion file worked out from them beside the map.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class ULevel;

namespace FirstMap
{
	// A wall stretch blocks sound when it stands solid from the floor this high at least.
	inline constexpr FLOAT SoundWallHeight = 160.f;
	// The rooms' zones in the layout and where their zone actors stand.
	inline constexpr INT RoomAZone = 1;
	inline constexpr INT RoomBZone = 2;
	inline const FVector RoomAZoneAt(0.f, -256.f, 0.f);
	inline const FVector RoomBZoneAt(1536.f, 0.f, -100.f);
}

// Gives each room's zone an actor of its own (room A's zone takes in the
// corridor); placed before the other actors so that they find it as their zone.
bool appPlaceFirstMapZones(ULevel* Level, FString& Error);

// Flags the foot of every solid wall stretch as blocking sound, the zone
// portal as an acoustic portal, and places an occlusion-zone actor for each
// room side of it; false with Error when an actor cannot be placed.
bool appAddFirstMapOcclusion(ULevel* Level, FString& Error);
// Works out the level's acoustic zones and writes "<map>_sound.occ" beside MapFile.
bool appWriteMapOcclusion(ULevel* Level, const FString& MapFile, FString& Error);
