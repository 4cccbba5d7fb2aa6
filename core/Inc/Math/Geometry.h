// Distance, intersection, overlap, clipping and push-out tests over the math types.
// None keeps state; "2D" means X and Y only. Degenerate input gives "no hit" or zero.
#pragma once

#include "core/Math/Vector.h"
#include "core/Math/Plane.h"

struct FCoords;
struct FBox;

// A convex hexahedron: 8 corners, then 6 face planes whose positive side is the inside.
// Faces as corners, in test order: (0,1,3,2) (6,0,2,4) (6,7,1,0) (5,7,6,4) (5,4,2,3) (5,3,1,7).
struct FConvexHull
{
	FVector Corners[8];
	FPlane Planes[6];
};

// Kinds of appLineIntersect2D.
enum ELineIntersection2D { LINES_Parallel = 0, LINES_Crossing = 1, LINES_Collinear = 2 };

// Distances.
FLOAT appPointDistToSegment(const FVector& P, const FVector& A, const FVector& B);
FLOAT appPointDistToSegmentAlpha(const FVector& A, const FVector& B, const FVector& P, FLOAT& Alpha);
FLOAT appClosestPointOnSegment(FVector& Closest, const FVector& P, const FVector& A, const FVector& B);
FLOAT appSegmentSegmentDist(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1);
FLOAT appSegmentSegmentDistSq(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1, FLOAT& S, FLOAT& T);
FLOAT appPointTriangleDist(const FVector& P, const FVector& A, const FVector& B, const FVector& C);
// Rectangle Corner + S E0 + T E1 (S, T in 0..1, E0 and E1 perpendicular).
FLOAT appPointRectangleDistSq(const FVector& P, const FVector& Corner, const FVector& E0, const FVector& E1, FLOAT& S, FLOAT& T);
FLOAT appSegmentRectangleDistSq(const FVector& A0, const FVector& A1, const FVector& Corner, const FVector& E0, const FVector& E1);

// Intersections and overlaps.
// Lines P + s D1 and Q + t D2 in 2D; Params = (s, t) when they cross.
UBOOL appLineIntersect2D(const FVector& P, const FVector& D1, const FVector& Q, const FVector& D2,
	FVector& W, FLOAT& Len2, INT& Kind, FLOAT Params[2]);
UBOOL appSegmentsIntersect(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1, FVector& Point);
UBOOL appRaysIntersect2D(const FVector& P, const FVector& D1, const FVector& Q, const FVector& D2);
// Value = the fraction along B0->B1 where the ray meets it.
UBOOL appRaySegmentIntersect2D(const FVector& P, const FVector& Dir, const FVector& B0, const FVector& B1, FLOAT& Value);
UBOOL appLineTriangleIntersect(const FVector& Origin, const FVector& Dir, const FVector& A, const FVector& B, const FVector& C,
	const FVector& Normal, FLOAT& T);
UBOOL appLineSphereIntersect(const FVector& Start, const FVector& Dir, const FVector& Center, FLOAT Radius, FLOAT& Dist);
// Hits of the line Start + t Delta with the capsule around Base -> Base + Axis; returns their count (0..2).
INT appLineCapsuleIntersect(const FVector& Start, const FVector& Delta, const FVector& Base, const FVector& Axis, FLOAT Radius, FLOAT T[2]);
UBOOL appSegmentCapsuleIntersect(const FVector& Start, const FVector& End, const FVector& Base, const FVector& Top, FLOAT Radius, FLOAT& T);
UBOOL appSegmentBoxIntersect(const FVector& Start, const FVector& End, const FBox& Box, const FVector& Center, const FCoords& Coords);
UBOOL appTrianglesIntersect(const FVector T1[3], const FVector T2[3]);
UBOOL appTrianglesIntersect(const FVector& A0, const FVector& A1, const FVector& A2, const FVector& B0, const FVector& B1, const FVector& B2);
UBOOL appQuadsIntersect(const FVector Q1[4], const FVector Q2[4]);
UBOOL appQuadsIntersect(const FVector& A0, const FVector& A1, const FVector& A2, const FVector& A3,
	const FVector& B0, const FVector& B1, const FVector& B2, const FVector& B3);
UBOOL appConvexHullsIntersect(const FConvexHull& H1, const FConvexHull& H2);
UBOOL appHullStraddlesPlane(const FVector Corners[8], const FPlane& Plane);
// -1 coincident, -3 apart, -2 one inside the other, 1 touching (P1), 2 crossing (P1, P2).
INT appCirclesIntersect2D(const FSphere& C1, const FSphere& C2, FVector& P1, FVector& P2);
// -3 apart, -2 no single circle, 1 with the circle of intersection and its plane's normal.
INT appSpheresIntersect(const FSphere& S1, const FSphere& S2, FSphere& Circle, FVector& Normal);
UBOOL appPlanesIntersect(const FPlane& P1, const FPlane& P2, FVector& Point, FVector& Dir);
// Where the line through A and B meets the plane (A and B on opposite sides).
FVector appLinePlaneIntersection(const FVector& A, const FVector& B, const FPlane& Plane);

// Push-out and bases.
UBOOL appPushOutOfCylinder(FVector& P, const FVector& Center, FLOAT HalfHeight, FLOAT Radius);
UBOOL appPushOutOfCapsule(FVector& P, const FVector& A, const FVector& B, FLOAT Radius);
// Two unit vectors perpendicular to Axis; both zero for a zero axis.
void appPerpendicularBasis(FVector& U, FVector& V, const FVector& Axis);
void appOrthonormalBasis(const FVector& N, FVector& U, FVector& V);
FLOAT appTripleProduct(const FVector& A, const FVector& B, const FVector& C);
// Normalises Axis in place, then rotates V by Angle radians about it.
void appRotateAroundAxis(FVector& Result, const FVector& V, DOUBLE Angle, FVector& Axis);
