// FPlane: a plane (normal X, Y, Z and W, points on it satisfy N.P = W), also a float colour
// (R, G, B, A in 0..1); FSphere: a bounding sphere with the same four-float layout.
#pragma once

#include "core/Math/Vector.h"

struct FCoords;

struct FPlane : public FVector
{
	FLOAT W = 0.f;

	FPlane() = default;
	FPlane(FLOAT InX, FLOAT InY, FLOAT InZ, FLOAT InW) : FVector(InX, InY, InZ), W(InW) {}
	FPlane(const FVector& Normal, FLOAT InW) : FVector(Normal), W(InW) {}
	// Through Base with the given normal.
	FPlane(const FVector& Base, const FVector& Normal) : FVector(Normal), W(Base | Normal) {}
	// Through three points, normal (B - A) x (C - A) made unit (zero when degenerate).
	FPlane(const FVector& A, const FVector& B, const FVector& C) : FVector(((B - A) ^ (C - A)).SafeNormal()) { W = A | *this; }

	bool operator==(const FPlane& P) const { return X == P.X && Y == P.Y && Z == P.Z && W == P.W; }
	bool operator!=(const FPlane& P) const { return !(*this == P); }
	FPlane Flip() const { return FPlane(-X, -Y, -Z, -W); }

	// Signed distance of P for a unit normal.
	FLOAT PlaneDot(const FVector& P) const { return X * P.X + Y * P.Y + Z * P.Z - W; }
	// 2 behind, 1 in front, 0 exactly on the plane.
	INT Side(const FVector& P) const;
	// The plane in Frame's own terms, for an orthonormal frame (a rotation and a
	// move, as level geometry is placed): the normal projected on the axes, W
	// less the projected normal's dot with the projected origin. A zero normal
	// stays zero with W unchanged.
	FPlane TransformBy(const FCoords& Frame) const;
	// P + PlaneDot(P) * (Dx, Dy, Dz).
	FVector OffsetAlong(const FVector& P, FLOAT Dx, FLOAT Dy, FLOAT Dz) const;
	// The part of triangle ABC on the front side: returns 0, 3 or 4 vertices in Out.
	INT ClipTriangle(const FVector& A, const FVector& B, const FVector& C, FVector Out[4]) const;
};

struct FSphere
{
	FVector Center;
	FLOAT W = 0.f; // radius

	FSphere() = default;
	FSphere(const FVector& InCenter, FLOAT Radius) : Center(InCenter), W(Radius) {}
	// Centre of the points' box, radius just over the farthest point; all zero without points.
	FSphere(const FVector* Points, INT Count);
};
