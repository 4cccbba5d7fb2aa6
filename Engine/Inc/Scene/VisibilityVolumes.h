// The volumes a view builds while it floods its zones: the volume seen
// through a portal polygon from the eye, and the volume an anti-portal's
// convex hull hides from the eye.
#pragma once

#include "engine/Scene/PlaneVolume.h"

#include "core/Base/Strings.h"
#include "core/Math/Matrix.h"

#include <vector>

class FChunkStack;
class FPoly;

// How the eye looks at the polygons: perspective from a point, or
// orthographic along a direction.
struct FVolumeEye
{
	FVector Origin = FVector(0.f, 0.f, 0.f);
	FVector Direction = FVector(1.f, 0.f, 0.f);
	UBOOL Orthographic = 0;
};

// Plane 0 is the polygon's own, then one plane per edge while fewer than 31
// are held. The polygon faces the eye and is wound so that its three-point
// normal is its normal. None for a polygon of fewer than 3 vertices or when
// the stack refuses.
FPlaneVolume* appBuildPolygonVolume(FChunkStack& Stack, const FScenePolygon& Polygon, const FVolumeEye& Eye);

// A convex hull in its actor's local space: faces with outward planes and
// their vertices (three-point normal = face normal), and the edges between
// them. An edge names its two faces and, in each, the vertex where the edge
// ends in that face's winding.
struct FOccluderHull
{
	struct FFace
	{
		FPlane Plane;
		std::vector<FVector> Vertices;
	};
	struct FEdge
	{
		INT Faces[2] = {INDEX_NONE, INDEX_NONE};
		INT Vertices[2] = {INDEX_NONE, INDEX_NONE};
	};
	std::vector<FFace> Faces;
	std::vector<FEdge> Edges;

	// Faces from polygons (a brush's), rewound where needed, edges paired by
	// their end points. False with Why when the polygons do not close a hull.
	UBOOL BuildFromPolys(const FPoly* Polys, INT Count, FString* Why = nullptr);
	// Every face and vertex an edge names exists.
	UBOOL IsConsistent(FString* Why = nullptr) const;
};

// The faces that look at the eye and the silhouette edges, in world space by
// LocalToWorld; at most 32 planes. None for a damaged hull.
FPlaneVolume* appBuildAntiPortalVolume(FChunkStack& Stack, const FVector& Eye, const FOccluderHull& Hull, const FMatrix& LocalToWorld);
