// The first map's special geometry: the ledge at the end of the corridor,
// which a player in room B climbs onto (or hangs from), and a beam across
// room B with the element its walk follows.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

#include "MapLayout.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The ledge's edge runs across the corridor's mouth at the corridor's floor.
	inline const FVector LedgeEdgeA(LedgeX, CorridorHalfWidth, CorridorFloor);
	inline const FVector LedgeEdgeB(LedgeX, -CorridorHalfWidth, CorridorFloor);
	// The beam: a plank along room B on the side away from its crates, off the time demos' path
	// and out of the views the reference pictures keep.
	inline constexpr FLOAT BeamHalfLength = 192.f;
	inline constexpr FLOAT BeamHalfSize = 6.f;
	// It lies low on the floor, its top a step up, so a player walks onto it toward its middle.
	inline const FVector BeamAt(LedgeX + 512.f, -280.f, RoomBFloor + 10.f);
}

// Adds the ledge and the beam to Level's special geometry and places the beam's
// plank; false with Error when its mesh fails or it finds no room.
bool appPlaceFirstMapTraversal(UObject* Package, ULevel* Level, FString& Error);
