/*
 * Tests and clips shapes against a convex set of planes whose positive side is outside. Boxes and
 * spheres are classed by their signed distance to each plane, and polygons are cut by one plane
 * after another. The frustum test feeds each frustum face through that clipper.
 */
#include "engine/Scene/PlaneVolume.h"

#include "engine/Scene/Frustum.h"

#include <cmath>

UBOOL FScenePolygon::AddVertex(const FVector& V)
{
	if (NumVertices >= MAX_VERTICES) return 0;
	Vertices[NumVertices++] = V;
	return 1;
}

void FScenePolygon::Reverse()
{
	// Normal and vertex order are turned together so that they keep agreeing.
	Normal = -Normal;
	for (INT i = 0, j = NumVertices - 1; i < j; ++i, --j)
	{
		const FVector T = Vertices[i];
		Vertices[i] = Vertices[j];
		Vertices[j] = T;
	}
}

UBOOL FPlaneVolume::AddPlane(const FPlane& Plane)
{
	if (NumPlanes >= MAX_PLANES) return 0;
	Planes[NumPlanes++] = Plane;
	return 1;
}

INT FPlaneVolume::TestBox(const FVector& Centre, const FVector& Extent) const
{
	INT Result = VT_Inside;
	for (INT i = 0; i < NumPlanes; ++i)
	{
		const FPlane& P = Planes[i];
		const FLOAT D = P.PlaneDot(Centre);
		// The box's reach along the plane's normal: half sizes (1, 2, 3) against normal (0, 0, 1)
		// give 3.
		const FLOAT R = std::fabs(P.X) * Extent.X + std::fabs(P.Y) * Extent.Y + std::fabs(P.Z) * Extent.Z;
		if (D - R > 0.f) return VT_Outside;
		// Keep going, since a later plane may still put the box outside.
		if (D + R > 0.f) Result = VT_Straddles;
	}
	return Result;
}

INT FPlaneVolume::TestSphere(const FVector& Centre, FLOAT Radius) const
{
	INT Result = VT_Inside;
	for (INT i = 0; i < NumPlanes; ++i)
	{
		// The radius is compared directly, so the planes need unit normals.
		const FLOAT D = Planes[i].PlaneDot(Centre);
		if (D - Radius > 0.f) return VT_Outside;
		if (D + Radius > 0.f) Result = VT_Straddles;
	}
	return Result;
}

void FPlaneVolume::ClipPolygon(FScenePolygon& Polygon) const
{
	for (INT p = 0; p < NumPlanes && Polygon.NumVertices > 0; ++p)
	{
		const FPlane& Plane = Planes[p];
		FScenePolygon Out;
		Out.Normal = Polygon.Normal;
		const INT N = Polygon.NumVertices;
		for (INT i = 0; i < N; ++i)
		{
			const FVector& A = Polygon.Vertices[i];
			const FVector& B = Polygon.Vertices[(i + 1) % N];
			const FLOAT DA = Plane.PlaneDot(A), DB = Plane.PlaneDot(B);
			if (DA <= 0.f) Out.AddVertex(A);
			// The edge crosses from one side to the other: keep the crossing.
			if ((DA <= 0.f) != (DB <= 0.f))
			{
				// The ends lie on different sides, so the divisor is never zero: -1 and 3 give
				// 0.25.
				const FLOAT T = DA / (DA - DB);
				Out.AddVertex(A + (B - A) * T);
			}
		}
		// A sliver of fewer than three vertices has no area left to see through.
		if (Out.NumVertices < 3) Out.NumVertices = 0;
		Polygon = Out;
	}
}

UBOOL FPlaneVolume::TestFrustumFaces(const FFrustum& Frustum) const
{
	for (const auto& Face : FFrustum::FaceCorners)
	{
		FScenePolygon Polygon;
		for (INT k : Face) Polygon.AddVertex(Frustum.Corners[k]);
		ClipPolygon(Polygon);
		if (Polygon.NumVertices > 0) return 1;
	}
	return 0;
}
