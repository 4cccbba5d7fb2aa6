// The first map's navigation mesh: triangles over its three floors, joined
// by ramps over the step and off the ledge, with holes where the crates
// stand, built against the level and kept in the map's package.
#pragma once

#include "core/Base/Strings.h"

class UENavMesh;
class UObject;
class ULevel;

namespace FirstMap
{
	inline constexpr const TCHAR* NavMeshName = TEXT("NavMesh");
}

// Makes the mesh in Package as NavMesh and builds it against Level.
UENavMesh* appBuildFirstMapNavMesh(UObject* Package, ULevel* Level, FString& Error);
