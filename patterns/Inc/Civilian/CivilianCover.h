// The cover edges a threat leaves on a navigation mesh: runs of the mesh's
// outline that face away from the threat, joined into polylines, each with
// the two corners a frightened NPC can slip round. The shadow test tells
// whether a point lies behind one of them as seen from the threat.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"
#include "ai/Manager/CoverGroups.h"

class UENavMesh;

// V laid flat on the floor.
inline FVector appFlatVector(const FVector& V) { return FVector(V.X, V.Y, 0.f); }

// Rebuilds Out from the mesh's outline edge list ((vertex, vertex, kind)
// triples, consecutive triples chained into loops) as seen from Threat.
// Triples that name no vertex of the mesh are skipped, never read.
void appComputeCoverEdges(const UENavMesh& Mesh, const FVector& Threat, TArray<FCoverEdge>& Out);

// True when X lies in the shadow that some cover edge casts from T; Found
// receives the indices of those edges, each once. With a non-empty Filter
// only edges with an end among its vertices count.
UBOOL appGetShadowEdges(const UENavMesh& Mesh, const FVector& X, const FVector& T, const TArray<FCoverEdge>& Edges,
	TArray<INT>& Found, const TArray<INT>* Filter = nullptr);

// How far along Edge, from its corner, a walker coming along Direction turns
// round the corner with 35 units of clearance. The angle's cosine is kept
// off both ends so a straight or folded-back corner gives a finite answer.
FLOAT appCornerOffset(const FVector& Direction, const FVector& Edge);
