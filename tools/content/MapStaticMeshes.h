// The first map's static meshes: one crate mesh, a cube with its collision
// data, shared by every crate actor placed from the layout.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class ULevel;
class UStaticMesh;

// A cube of the given half size centred on the origin, made in Outer as Name,
// render and collision data built, every face wound to face outwards.
UStaticMesh* appBuildCrateMesh(UObject* Outer, const TCHAR* Name, FLOAT HalfSize, FString& Error);

// Places the layout's crates in Level: static actors drawing and colliding
// with the crate mesh, blocking every collision channel.
bool appPlaceFirstMapCrates(UObject* Package, ULevel* Level, FString& Error);
