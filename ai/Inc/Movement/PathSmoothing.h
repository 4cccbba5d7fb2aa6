// A corridor of mesh triangles pulled tight into the points a walker turns
// at: what every path length an NPC measures is made of.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class UENavMesh;

// Out starts at From, ends at To and holds the corners between; a corridor
// whose neighbours share no edge is cut where the break is.
void appSmoothCorridor(const UENavMesh& NavMesh, const FVector& From, const FVector& To, const TArray<INT>& Corridor, TArray<FVector>& Out);
