/*
 * Builds a view volume as six unit planes and eight corners, from a projection matrix or an
 * axis-aligned box, and tests points, boxes, spheres and other volumes against it. Plane normals
 * point inward, so a positive PlaneDot is inside and zero counts as outside. Planes and corners
 * must describe the same volume, since the frustum-against-frustum test uses both. A volume marked
 * invalid culls nothing: the containment and intersection tests answer yes for it.
 */
#include "engine/Scene/Frustum.h"

#include <cmath>

// Each row indexes Corners in order round the face. SegmentHitsQuad splits a quad between its
// first and third corner and QuadsIntersect takes neighbours as edges, so a crossed order would
// break both.
const INT FFrustum::FaceCorners[6][4] = {{0, 1, 3, 2}, {6, 0, 2, 4}, {6, 7, 1, 0}, {5, 7, 6, 4}, {5, 4, 2, 3}, {5, 3, 1, 7}};

namespace
{
	// Even entries lie at clip depth 0, odd ones at depth 1. FaceCorners depends on this order:
	// its row 0, 1, 3, 2 is the y = 1 face.
	const FLOAT ClipCorners[8][3] = {
		{1.f, 1.f, 0.f}, {1.f, 1.f, 1.f}, {-1.f, 1.f, 0.f}, {-1.f, 1.f, 1.f},
		{-1.f, -1.f, 0.f}, {-1.f, -1.f, 1.f}, {1.f, -1.f, 0.f}, {1.f, -1.f, 1.f}};

	UBOOL IsFiniteMatrix(const FMatrix& M)
	{
		for (const auto& Row : M.M)
			for (FLOAT V : Row)
				if (!std::isfinite(V)) return 0;
		return 1;
	}

	// A plane of the column combination K (normal K0..K2, d = -K3), made unit.
	UBOOL MakeUnitPlane(FLOAT K0, FLOAT K1, FLOAT K2, FLOAT K3, FPlane& Out)
	{
		const FLOAT Length = std::sqrt(K0 * K0 + K1 * K1 + K2 * K2);
		// Negated so that a NaN length fails too; Out is then left untouched.
		if (!(Length > 0.f) || !std::isfinite(Length)) return 0;
		const FLOAT R = 1.f / Length;
		Out = FPlane(K0 * R, K1 * R, K2 * R, -K3 * R);
		return 1;
	}

	// The segment A-B meets the triangle P0 P1 P2 (closed on both).
	UBOOL SegmentHitsTriangle(const FVector& A, const FVector& B, const FVector& P0, const FVector& P1, const FVector& P2)
	{
		const FVector Dir = B - A;
		const FVector E1 = P1 - P0, E2 = P2 - P0;
		const FVector H = Dir ^ E2;
		const FLOAT Det = E1 | H;
		// A segment parallel to the triangle, or a triangle without area, counts as a miss, so
		// coplanar overlap is not reported.
		if (std::fabs(Det) < 1e-12f) return 0;
		const FLOAT Inv = 1.f / Det;
		const FVector S = A - P0;
		const FLOAT U = (S | H) * Inv;
		if (U < 0.f || U > 1.f) return 0;
		const FVector Q = S ^ E1;
		const FLOAT V = (Dir | Q) * Inv;
		if (V < 0.f || U + V > 1.f) return 0;
		// T runs from 0 at A to 1 at B, so a hit past either end is dropped.
		const FLOAT T = (E2 | Q) * Inv;
		return T >= 0.f && T <= 1.f;
	}

	UBOOL SegmentHitsQuad(const FVector& A, const FVector& B, const FVector (&Q)[4])
	{
		return SegmentHitsTriangle(A, B, Q[0], Q[1], Q[2]) || SegmentHitsTriangle(A, B, Q[0], Q[2], Q[3]);
	}

	void FaceQuad(const FFrustum& F, INT Face, FVector (&Out)[4])
	{
		for (INT k = 0; k < 4; ++k) Out[k] = F.Corners[FFrustum::FaceCorners[Face][k]];
	}

	// Two quadrilaterals meet when an edge of one passes through the other.
	UBOOL QuadsIntersect(const FVector (&P)[4], const FVector (&Q)[4])
	{
		for (INT k = 0; k < 4; ++k)
		{
			if (SegmentHitsQuad(P[k], P[(k + 1) & 3], Q)) return 1;
			if (SegmentHitsQuad(Q[k], Q[(k + 1) & 3], P)) return 1;
		}
		return 0;
	}

	// 0: some plane of A has every corner of B outside; 1: a corner of B is inside A; -1 undecided.
	INT CornerTest(const FFrustum& A, const FFrustum& B)
	{
		for (const FPlane& P : A.Planes)
		{
			INT Outside = 0;
			for (const FVector& C : B.Corners)
				if (P.PlaneDot(C) <= 0.f) ++Outside;
			// Corners outside different planes prove nothing; one plane must have all eight
			// outside to part the volumes.
			if (Outside == 8) return 0;
		}
		for (const FVector& C : B.Corners)
			if (A.ContainsPoint(C)) return 1;
		return -1;
	}
}

FFrustum::FFrustum(const FMatrix& M)
{
	const FLOAT Det = M.Determinant();
	IsValid = IsFiniteMatrix(M) && Det != 0.f && std::isfinite(Det);
	// With no usable inverse the identity still gives the corners finite values, while IsValid
	// stays 0.
	const FMatrix Inverse = IsValid ? M.Inverse() : FMatrix::Identity;
	for (INT i = 0; i < 8; ++i)
	{
		const FPlane C = Inverse.TransformPlane(FPlane(ClipCorners[i][0], ClipCorners[i][1], ClipCorners[i][2], 1.f));
		// The homogeneous divide: (2, 4, 6, 2) becomes (1, 2, 3).
		const FLOAT R = C.W != 0.f ? 1.f / C.W : 0.f;
		Corners[i] = FVector(C.X * R, C.Y * R, C.Z * R);
	}
	const FLOAT (&A)[4][4] = M.M;
	// Points are row vectors, so each clip coordinate comes from a column of M. Inside means x and
	// y between -w and w, and z between 0 and w: x < w gives column 3 minus column 0, and z > 0 is
	// column 2 alone.
	const FLOAT K[6][4] = {
		{A[0][3] - A[0][0], A[1][3] - A[1][0], A[2][3] - A[2][0], A[3][3] - A[3][0]},
		{A[0][3] + A[0][0], A[1][3] + A[1][0], A[2][3] + A[2][0], A[3][3] + A[3][0]},
		{A[0][3] + A[0][1], A[1][3] + A[1][1], A[2][3] + A[2][1], A[3][3] + A[3][1]},
		{A[0][3] - A[0][1], A[1][3] - A[1][1], A[2][3] - A[2][1], A[3][3] - A[3][1]},
		{A[0][3] - A[0][2], A[1][3] - A[1][2], A[2][3] - A[2][2], A[3][3] - A[3][2]},
		{A[0][2], A[1][2], A[2][2], A[3][2]}};
	for (INT p = 0; p < FP_Count; ++p)
		if (!MakeUnitPlane(K[p][0], K[p][1], K[p][2], K[p][3], Planes[p])) IsValid = 0;
	for (const FVector& C : Corners)
		if (!std::isfinite(C.X) || !std::isfinite(C.Y) || !std::isfinite(C.Z)) IsValid = 0;
}

FFrustum FFrustum::FromBox(const FBox& Box)
{
	FFrustum F;
	const FVector& Mn = Box.Min;
	const FVector& Mx = Box.Max;
	// PlaneDot subtracts W. With X from -10 to 30, a point at 5 scores 5 + 10 = 15 here and -5 +
	// 30 = 25 on the opposite plane.
	F.Planes[0] = FPlane(1.f, 0.f, 0.f, Mn.X);
	F.Planes[1] = FPlane(0.f, 1.f, 0.f, Mn.Y);
	F.Planes[2] = FPlane(0.f, 0.f, 1.f, Mn.Z);
	F.Planes[3] = FPlane(-1.f, 0.f, 0.f, -Mx.X);
	F.Planes[4] = FPlane(0.f, -1.f, 0.f, -Mx.Y);
	F.Planes[5] = FPlane(0.f, 0.f, -1.f, -Mx.Z);
	for (INT i = 0; i < 8; ++i)
	{
		const FLOAT* C = ClipCorners[i];
		// The same sign order as ClipCorners, so FaceCorners fits a box too.
		F.Corners[i] = FVector(C[0] > 0.f ? Mx.X : Mn.X, C[1] > 0.f ? Mx.Y : Mn.Y, C[2] > 0.f ? Mx.Z : Mn.Z);
	}
	return F;
}

UBOOL FFrustum::IsPointOutside(const FVector& Point, INT Plane) const
{
	if (!IsValid || Plane < 0 || Plane >= FP_Count) return 0;
	return Planes[Plane].PlaneDot(Point) <= 0.f;
}

UBOOL FFrustum::ContainsPoint(const FVector& Point) const
{
	if (!IsValid) return 1;
	for (const FPlane& P : Planes)
		if (!(P.PlaneDot(Point) > 0.f)) return 0;
	return 1;
}

UBOOL FFrustum::IntersectsBox(const FVector& Min, const FVector& Max) const
{
	if (!IsValid) return 1;
	for (INT p = FP_Right; p <= FP_Far; ++p)
	{
		INT Outside = 0;
		for (INT c = 0; c < 8; ++c)
		{
			// The bits of c pick the corner: c = 5 is Max.X, Min.Y, Max.Z.
			const FVector Corner((c & 1) ? Max.X : Min.X, (c & 2) ? Max.Y : Min.Y, (c & 4) ? Max.Z : Min.Z);
			if (Planes[p].PlaneDot(Corner) <= 0.f) ++Outside;
		}
		if (Outside == 8) return 0;
	}
	// Conservative: a box that misses the volume near an edge may still not lie wholly behind one
	// plane, and then passes.
	return 1;
}

UBOOL FFrustum::IntersectsSphere(const FVector& Centre, FLOAT Radius) const
{
	if (!IsValid) return 1;
	// Unit normals make PlaneDot a distance: with radius 5, a centre 4 behind a plane passes and
	// one 5 behind is rejected.
	for (const FPlane& P : Planes)
		if (P.PlaneDot(Centre) <= -Radius) return 0;
	return 1;
}

FSphere FFrustum::GetBoundingSphere() const
{
	FVector Sum(0.f, 0.f, 0.f);
	for (const FVector& C : Corners) Sum += C;
	const FVector Centre = Sum * 0.125f;
	return FSphere(Centre, (Corners[0] - Centre).Size());
}

FLOAT FFrustum::DistanceTo(const FVector& Point) const
{
	if (ContainsPoint(Point)) return 0.f;
	const FSphere S = GetBoundingSphere();
	// Measured to the bounding sphere, so a point outside the planes but within the sphere also
	// gives 0.
	const FLOAT D = (Point - S.Center).Size() - S.W;
	return D > 0.f ? D : 0.f;
}

UBOOL FFrustum::StraddlesPlane(const FVector (&C)[8], const FPlane& Plane)
{
	// Corner 0 picks the side, with zero counted as in front. A later corner must then be strictly
	// on the other side.
	const UBOOL FirstBehind = Plane.PlaneDot(C[0]) < 0.f;
	for (INT i = 1; i < 8; ++i)
	{
		const FLOAT D = Plane.PlaneDot(C[i]);
		if (FirstBehind ? D > 0.f : D < 0.f) return 1;
	}
	return 0;
}

UBOOL FFrustum::IntersectsFrustum(const FFrustum& A, const FFrustum& B)
{
	if (!A.IsValid || !B.IsValid) return 1;
	const INT AB = CornerTest(A, B);
	if (AB >= 0) return AB;
	const INT BA = CornerTest(B, A);
	if (BA >= 0) return BA;
	// No plane parted the volumes and neither holds a corner of the other, so they can only meet
	// where an edge pierces a face, as two crossed bars do.
	for (INT i = 0; i < 6; ++i)
	{
		FVector P[4];
		FaceQuad(A, i, P);
		for (INT j = 0; j < 6; ++j)
		{
			FVector Q[4];
			FaceQuad(B, j, Q);
			if (QuadsIntersect(P, Q)) return 1;
		}
	}
	return 0;
}

FPlane appTransformPlaneByMatrix(const FPlane& Plane, const FMatrix& M)
{
	const FVector Normal = M.TransformNormal(FVector(Plane.X, Plane.Y, Plane.Z)).SafeNormal();
	// The normal times W is a point on the plane only if the normal has unit length. Normal (0, 0,
	// 1) with W = 5, moved by 3 along Z, gives the point (0, 0, 8) and a new W of 8.
	const FVector Point = M.TransformFVector(FVector(Plane.X, Plane.Y, Plane.Z) * Plane.W);
	return FPlane(Normal, Point | Normal);
}
