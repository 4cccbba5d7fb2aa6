// The first map's 3D level map: a scale model of room A, the corridor and
// room B, one box mesh each, that the organiser's map page orbits.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The model stands in the solid rock below the rooms, where no player sees it but through the map.
	inline constexpr FLOAT ModelScale = 1.f / 16.f;
	inline const FVector ModelOrigin(0.f, 0.f, -4096.f);
}

// Places the model's room meshes and the map system that holds them, and gives the level info its map.
bool appPlaceFirstMap3DMap(UObject* Package, ULevel* Level, FString& Error);
