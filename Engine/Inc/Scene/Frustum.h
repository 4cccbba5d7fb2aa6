// FFrustum: a closed convex volume of eight corners and six inward-facing
// planes, made from a world-to-screen matrix (a view or a light's shadow
// view) or from a box (a light's sphere of influence). Culling code asks it
// about points, boxes, spheres, planes and other frusta.
#pragma once

#include "core/Math/Matrix.h"
#include "core/Math/Box.h"

struct FFrustum
{
	enum EPlane { FP_Right = 0, FP_Left, FP_Bottom, FP_Top, FP_Far, FP_Near, FP_Count };

	// Images of the clip-space points (1,1,0), (1,1,1), (-1,1,0), (-1,1,1),
	// (-1,-1,0), (-1,-1,1), (1,-1,0), (1,-1,1); a box frustum keeps the same order
	// with X and Y from Max for +1 and Min for -1, Z from Min for 0 and Max for 1.
	FVector Corners[8];
	// A point P is inside a plane when Plane.PlaneDot(P) > 0.
	FPlane Planes[FP_Count];
	// A frustum made from a matrix without an inverse bounds nothing: every
	// test then answers "inside" so that nothing is culled by mistake.
	UBOOL IsValid = 1;

	// The corner quadruples of the six faces.
	static const INT FaceCorners[6][4];

	FFrustum() = default;
	explicit FFrustum(const FMatrix& WorldToScreen);
	static FFrustum FromBox(const FBox& Box);

	// A point on the plane counts as outside.
	UBOOL IsPointOutside(const FVector& Point, INT Plane) const;
	UBOOL ContainsPoint(const FVector& Point) const;
	// Only the side and far planes are tested: a box behind the eye passes.
	UBOOL IntersectsBox(const FVector& Min, const FVector& Max) const;
	// A sphere touching a plane from outside counts as outside.
	UBOOL IntersectsSphere(const FVector& Centre, FLOAT Radius) const;
	// Centre at the corners' average, radius out to corner 0.
	FSphere GetBoundingSphere() const;
	FLOAT DistanceTo(const FVector& Point) const;

	// Whether the corners lie on both sides of the plane.
	static UBOOL StraddlesPlane(const FVector (&Corners)[8], const FPlane& Plane);
	UBOOL StraddlesPlane(const FPlane& Plane) const { return !IsValid || StraddlesPlane(Corners, Plane); }
	static UBOOL IntersectsFrustum(const FFrustum& A, const FFrustum& B);
};

// The plane moved by a matrix: the normal as a direction (made unit again), a
// point of the plane as a position, W through the moved point.
FPlane appTransformPlaneByMatrix(const FPlane& Plane, const FMatrix& M);
