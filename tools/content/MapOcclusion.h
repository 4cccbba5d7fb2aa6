// The first map's acoustic zone: the walls that block sound, one
// occlusion-zone actor covering every room, and the occlusion file worked out
// from them beside the map.
#pragma once

#include "core/Base/Strings.h"

class ULevel;

namespace FirstMap
{
	// A wall stretch blocks sound when it stands solid from the floor this high at least.
	inline constexpr FLOAT SoundWallHeight = 160.f;
}

// Flags the foot of every solid wall stretch as blocking sound and places the
// occlusion-zone actor; false with Error when the actor cannot be placed.
bool appAddFirstMapOcclusion(ULevel* Level, FString& Error);
// Works out the level's acoustic zones and writes "<map>_sound.occ" beside MapFile.
bool appWriteMapOcclusion(ULevel* Level, const FString& MapFile, FString& Error);
