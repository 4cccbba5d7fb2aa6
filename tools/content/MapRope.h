// The first map's hanging rope: a soft-body rope tied to room B's ceiling
// near the +Y wall, hanging down to a little above the floor, so that the
// player who walks down into room B sees it sway when he brushes past it.
// Its particles and links are made here as the editing tools make them and
// saved with the map; the game only loads and steps it.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class AESBRopeActor;
class UObject;
class ULevel;

namespace FirstMap
{
	// The rope's anchor under room B's ceiling, and its segments.
	inline const FVector RopeAnchor(1300.f, 330.f, Ceiling - 4.f);
	inline constexpr INT RopeSegments = 14;
	inline constexpr FLOAT RopeSegmentLength = 20.f;
	inline constexpr FLOAT RopeRadius = 2.5f;
	inline constexpr INT RopeSides = 6;
	// Gravity the rope feels, in the world.
	inline constexpr FLOAT RopeGravity = -500.f;
	inline constexpr INT RopePictureSize = 32;
}

// False with Error when the rope actor, its body or its material cannot be made.
bool appPlaceFirstMapRope(UObject* Package, ULevel* Level, FString& Error);
// The map's hanging rope; none when the level holds none.
AESBRopeActor* appFindFirstMapRope(ULevel* Level);
