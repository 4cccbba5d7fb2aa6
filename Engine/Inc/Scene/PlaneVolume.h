// FPlaneVolume: a convex volume of up to 32 outward-facing planes (a point is
// outside a plane when its plane distance is positive), as the view volumes
// seen through portals and the occluders behind anti-portals are kept; and
// FScenePolygon, the convex polygon those volumes are built from and clip.
#pragma once

#include "core/Math/Plane.h"

struct FFrustum;

// Results of the volume tests.
enum EVolumeTest
{
	VT_Inside = 1,    // inside every plane
	VT_Outside = 2,   // wholly outside at least one plane
	VT_Straddles = 3, // across at least one plane, outside none
};

struct FScenePolygon
{
	// Clipping a polygon by 32 planes adds at most one vertex per plane.
	enum { MAX_VERTICES = 64 };

	FVector Normal = FVector(0.f, 0.f, 0.f);
	INT NumVertices = 0;
	FVector Vertices[MAX_VERTICES];

	// False when the polygon is full.
	UBOOL AddVertex(const FVector& V);
	// Reverses the winding and turns the normal round with it.
	void Reverse();
};

struct FPlaneVolume
{
	enum { MAX_PLANES = 32 };

	FPlane Planes[MAX_PLANES];
	INT NumPlanes = 0;

	// False (and nothing added) when the volume is full.
	UBOOL AddPlane(const FPlane& Plane);
	INT TestBox(const FVector& Centre, const FVector& Extent) const;
	INT TestSphere(const FVector& Centre, FLOAT Radius) const;
	// Keeps the part of the polygon inside every plane; it may end empty.
	void ClipPolygon(FScenePolygon& Polygon) const;
	// Some face of the frustum keeps a vertex once clipped by this volume.
	UBOOL TestFrustumFaces(const FFrustum& Frustum) const;
};
