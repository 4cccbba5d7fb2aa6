// The first map's navigation mesh: triangles over its three floors, joined
// by ramps over the step and off the ledge, with holes where the crates
// stand, built against the level and kept in the map's package.
#pragma once

#include "core/Base/Strings.h"

#include <vector>

class UENavMesh;
class UObject;
class ULevel;

namespace FirstMap
{
	inline constexpr const TCHAR* NavMeshName = TEXT("NavMesh");
	// The level information's switches of the corridor's door: shut, NPCs
	// find no way between the rooms; open, the corridor leads through again.
	inline constexpr const TCHAR* CorridorShutSwitch = TEXT("CorridorDoorShut");
	inline constexpr const TCHAR* CorridorOpenSwitch = TEXT("CorridorDoorOpen");
}

// Places the actor that will own the mesh: static, hidden, colliding with nothing.
bool appPlaceFirstMapNavMeshActor(ULevel* Level, FString& Error);

// Makes the mesh in Package as NavMesh, gives it to the level's mesh actor
// with the corridor's door switches, and builds it against Level.
UENavMesh* appBuildFirstMapNavMesh(UObject* Package, ULevel* Level, FString& Error);

// A flat floor's mesh at height Z: a grid of quads over the lines Xs by Ys
// (sorted here), made in Package as NavMesh, given to the level's mesh actor
// and built against Level.
UENavMesh* appBuildFloorNavMesh(UObject* Package, ULevel* Level, const std::vector<FLOAT>& Xs, const std::vector<FLOAT>& Ys, FLOAT Z, FString& Error);
