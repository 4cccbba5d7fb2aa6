// The first map's decal: a scorched stain ringed with chalk on room A's
// floor, in the corner behind the player start, where a player who turns
// round finds the floor darkened and the chalk brighter than the stone.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The stain's middle, on room A's floor, and its half size across.
	inline const FVector DecalAt(-420.f, -420.f, -100.f);
	inline constexpr float DecalHalfSize = 48.f;
	// Texels across the stain's volume.
	inline constexpr int DecalVolumeSize = 32;
}

// The stain's volume, its decal material, the thin mesh that carries it just
// above the floor and its actor; false with Error when one of them cannot be made.
bool appPlaceFirstMapDecal(UObject* Package, ULevel* Level, FString& Error);
