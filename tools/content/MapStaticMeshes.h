// The first map's static meshes: one crate mesh, a cube with its collision
// data, shared by every crate actor placed from the layout.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Color.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;
class UMaterial;
class UStaticMesh;
class AStaticMeshActor;

// The drawing kind of an actor drawn with its static mesh, and the
// collision preset that answers every channel with the actor's primitive.
inline constexpr BYTE DrawAsStaticMesh = 8;
inline constexpr BYTE BlocksEveryChannel = 4;

// A box of the given half sizes centred on the origin, painted one colour,
// made in Outer as Name (its paint as Name + "Paint"), render and collision
// data built; null with Error when a size is not above 0 or a build fails.
UStaticMesh* appBuildBoxMesh(UObject* Outer, const TCHAR* Name, const FVector& HalfSize, FColor Color, FString& Error);
// The same box with every face of Material.
UStaticMesh* appBuildBoxMeshOf(UObject* Outer, const TCHAR* Name, const FVector& HalfSize, UMaterial* Material, FString& Error);

// A static actor in Level at At drawing a box of HalfSize in Color (its mesh
// made in Package as Name) and blocking every collision channel with the box's
// faces; none with Error when the mesh fails or the box finds no room.
AStaticMeshActor* appPlaceBlockingBox(UObject* Package, ULevel* Level, const TCHAR* Name, const FVector& At, const FVector& HalfSize,
	FColor Color, FString& Error);

// A cube of the given half size centred on the origin, made in Outer as Name,
// render and collision data built, every face wound to face outwards.
UStaticMesh* appBuildCrateMesh(UObject* Outer, const TCHAR* Name, FLOAT HalfSize, FString& Error);

// Places the layout's crates in Level: static actors drawing and colliding
// with the crate mesh, blocking every collision channel.
bool appPlaceFirstMapCrates(UObject* Package, ULevel* Level, FString& Error);
