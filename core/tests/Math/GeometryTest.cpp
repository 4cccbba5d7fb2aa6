/*
 * Checks the geometry routines for distances, intersections, clipping and push-out against answers
 * that can be worked out by hand. Inputs are mostly small whole numbers, many built on 3-4-5
 * triangles, and rows of a table cover the ordinary case beside touching, parallel and degenerate
 * ones. Routines report through a return code plus output arguments, so outputs are often preset
 * to a value that no correct result has. On a miss, outputs are mostly left unchecked. BoxHull
 * builds the hulls for the overlap and plane tests.
 */
#include "core/Math/Geometry.h"
#include "core/Math/MathTypes.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

using coretest::ExpectNear;

namespace
{
	// An axis-aligned box hull in the corner numbering of the face table
	// (bit 0 of the index picks Y, bit 1 Z, bit 2 X, with the faces' winding).
	FConvexHull BoxHull(const FVector& Lo, const FVector& Hi)
	{
		// The columns choose Hi over Lo for X, Y and Z. The Z choice runs the other way in corners
		// 4 to 7: corner 4 is (Hi.X, Lo.Y, Hi.Z) and corner 6 has Lo.Z.
		static const INT Bits[8][3] = {
			{ 0, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 1, 1 }, { 1, 0, 1 }, { 1, 1, 1 }, { 1, 0, 0 }, { 1, 1, 0 } };
		FConvexHull H;
		for (INT i = 0; i < 8; i++)
			H.Corners[i] = FVector(Bits[i][0] ? Hi.X : Lo.X, Bits[i][1] ? Hi.Y : Lo.Y, Bits[i][2] ? Hi.Z : Lo.Z);
		// All six normals point into the box, so an inside point is in front of every plane.
		// Turning one outward would break the hull tests that rely on the faces.
		H.Planes[0] = FPlane(Lo, FVector(1, 0, 0));
		H.Planes[1] = FPlane(Hi, FVector(-1, 0, 0));
		H.Planes[2] = FPlane(Lo, FVector(0, 1, 0));
		H.Planes[3] = FPlane(Hi, FVector(0, -1, 0));
		H.Planes[4] = FPlane(Lo, FVector(0, 0, 1));
		H.Planes[5] = FPlane(Hi, FVector(0, 0, -1));
		return H;
	}
}

TEST(GeometryDistances, PointsSegmentsAndTriangles)
{
	FLOAT Alpha = -1.f;
	// Both ends coincide, so there is no direction to project on. The distance is that to the
	// point, sqrt(3*3 + 4*4) = 5, and Alpha falls back to 0.
	EXPECT_FLOAT_EQ(appPointDistToSegmentAlpha(FVector(1, 1, 1), FVector(1, 1, 1), FVector(4, 5, 1), Alpha), 5.f);
	EXPECT_EQ(Alpha, 0.f);
	// Alpha is the position along the segment, held to 0..1. For (13, 0, 4) it stops at 1, and the
	// distance from B is sqrt(3*3 + 4*4) = 5.
	struct Case { FVector P; FLOAT Dist, Alpha; };
	const Case Cases[] = {
		{ FVector(-3, 4, 0), 5.f, 0.f },   // before A
		{ FVector(5, 3, 0), 3.f, 0.5f },   // over the middle
		{ FVector(13, 0, 4), 5.f, 1.f },   // past B
	};
	for (const Case& C : Cases)
	{
		EXPECT_FLOAT_EQ(appPointDistToSegmentAlpha(FVector(0, 0, 0), FVector(10, 0, 0), C.P, Alpha), C.Dist);
		EXPECT_FLOAT_EQ(Alpha, C.Alpha);
		// The point comes first here but third in the Alpha form. All are FVector, so the compiler
		// will not catch a mix-up.
		EXPECT_FLOAT_EQ(appPointDistToSegment(C.P, FVector(0, 0, 0), FVector(10, 0, 0)), C.Dist);
	}
	FVector Closest;
	EXPECT_FLOAT_EQ(appClosestPointOnSegment(Closest, FVector(5, 3, 0), FVector(0, 0, 0), FVector(10, 0, 0)), 3.f);
	EXPECT_EQ(Closest, FVector(5, 0, 0));

	// Skew segments one unit apart, parallel ones, and a zero-length one.
	EXPECT_NEAR(appSegmentSegmentDist(FVector(-1, 0, 0), FVector(1, 0, 0), FVector(0, -1, 1), FVector(0, 1, 1)), 1.f, 1e-6f);
	EXPECT_NEAR(appSegmentSegmentDist(FVector(0, 0, 0), FVector(4, 0, 0), FVector(1, 2, 0), FVector(3, 2, 0)), 2.f, 1e-6f);
	// The segments are parallel but do not overlap along X, so the nearest ends decide: (1, 0, 0)
	// and (3, 4, 0) differ by 2 and 4.
	EXPECT_NEAR(appSegmentSegmentDist(FVector(0, 0, 0), FVector(1, 0, 0), FVector(4, 4, 0), FVector(3, 4, 0)), std::sqrt(4.f + 16.f), 1e-5f);
	EXPECT_NEAR(appSegmentSegmentDist(FVector(2, 0, 0), FVector(2, 0, 0), FVector(0, 0, 0), FVector(0, 0, 3)), 2.f, 1e-6f);
	FLOAT S, T;
	// This form returns the square of the distance, 3 * 3 = 9. S and T are the fractions along the
	// first and second segment where they come closest.
	EXPECT_NEAR(appSegmentSegmentDistSq(FVector(0, 0, 0), FVector(2, 0, 0), FVector(1, -1, 3), FVector(1, 1, 3), S, T), 9.f, 1e-5f);
	EXPECT_NEAR(S, 0.5f, 1e-6f);
	EXPECT_NEAR(T, 0.5f, 1e-6f);

	// The long edge lies on x + y = 4, so (3, 3, 0) is (6 - 4) / sqrt(2) = sqrt(2) away. (8, 3, 0)
	// projects past the end of that edge, which leaves vertex B, 4 and 3 away.
	struct TriCase { FVector P; FLOAT Dist; };
	const FVector A(0, 0, 0), B(4, 0, 0), C(0, 4, 0);
	const TriCase Tri[] = {
		{ FVector(1, 1, 3), 3.f },         // over the face
		{ FVector(-3, -4, 0), 5.f },       // beyond vertex A
		{ FVector(2, -2, 0), 2.f },        // beyond edge AB
		{ FVector(3, 3, 0), std::sqrt(2.f) }, // beyond the long edge
		{ FVector(8, 3, 0), 5.f },         // beyond vertex B
	};
	for (const TriCase& Case : Tri)
		EXPECT_NEAR(appPointTriangleDist(Case.P, A, B, C), Case.Dist, 1e-5f);
	// A triangle without area is its edges, never NaN.
	EXPECT_NEAR(appPointTriangleDist(FVector(1, 1, 0), FVector(0, 0, 0), FVector(2, 0, 0), FVector(4, 0, 0)), 1.f, 1e-6f);
	// With all three corners in one place the triangle acts as a point.
	EXPECT_NEAR(appPointTriangleDist(FVector(0, 0, 2), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0)), 2.f, 1e-6f);

	EXPECT_NEAR(appPointRectangleDistSq(FVector(1, 1, 2), FVector(0, 0, 0), FVector(4, 0, 0), FVector(0, 4, 0), S, T), 4.f, 1e-6f);
	// S and T are held to the rectangle, so the nearest point is the corner (4, 0, 0) and the
	// squared distance is 2*2 + 3*3 = 13.
	EXPECT_NEAR(appPointRectangleDistSq(FVector(6, -3, 0), FVector(0, 0, 0), FVector(4, 0, 0), FVector(0, 4, 0), S, T), 13.f, 1e-5f);
	EXPECT_EQ(S, 1.f);
	EXPECT_EQ(T, 0.f);
	EXPECT_EQ(appSegmentRectangleDistSq(FVector(1, 1, -1), FVector(1, 1, 1), FVector(0, 0, 0), FVector(4, 0, 0), FVector(0, 4, 0)), 0.f);
	EXPECT_NEAR(appSegmentRectangleDistSq(FVector(1, 1, 2), FVector(3, 1, 2), FVector(0, 0, 0), FVector(4, 0, 0), FVector(0, 4, 0)), 4.f, 1e-5f);
	// The segment crosses the rectangle's plane at x = 6, outside it. The side at x = 4 is 2 away,
	// giving 4 squared.
	EXPECT_NEAR(appSegmentRectangleDistSq(FVector(6, 1, 3), FVector(6, 1, -3), FVector(0, 0, 0), FVector(4, 0, 0), FVector(0, 4, 0)), 4.f, 1e-5f);
}

TEST(GeometryIntersections, SegmentsCrossTouchAndCollinear)
{
	struct Case { FVector A0, A1, B0, B1; bool Hit; FVector Point; };
	const Case Cases[] = {
		{ FVector(0, 0, 0), FVector(2, 2, 0), FVector(0, 2, 0), FVector(2, 0, 0), true, FVector(1, 1, 0) },
		{ FVector(0, 0, 0), FVector(1, 0, 0), FVector(1, 0, 0), FVector(1, 1, 0), true, FVector(1, 0, 0) },   // meet at the ends
		{ FVector(0, 0, 0), FVector(2, 0, 0), FVector(1, 0, 0), FVector(3, 0, 0), false, FVector() },         // collinear overlap
		{ FVector(0, 0, 0), FVector(2, 0, 0), FVector(0, 1, 0), FVector(2, 1, 0), false, FVector() },         // parallel apart
		{ FVector(0, 0, 0), FVector(1, 1, 0), FVector(3, 0, 0), FVector(2, 1, 0), false, FVector() },         // lines cross beyond both
		// Only X and Y decide; the point takes the first segment's Z.
		{ FVector(0, 0, 0), FVector(2, 2, 4), FVector(0, 2, 50), FVector(2, 0, -50), true, FVector(1, 1, 2) },
	};
	for (const Case& C : Cases)
	{
		// Read back only on a hit, so the table promises nothing about Point after a miss.
		FVector Point(-9, -9, -9);
		EXPECT_EQ(appSegmentsIntersect(C.A0, C.A1, C.B0, C.B1, Point) != 0, C.Hit);
		if (C.Hit) { ExpectNear(Point, C.Point, 1e-6f, "crossing"); }
	}

	FVector W;
	FLOAT Len2, Params[2];
	INT Kind;
	// Each line is a point and a direction, not two points. The call succeeds for crossing and
	// collinear lines and fails only for parallel ones that lie apart, so Kind is needed to tell
	// the first two apart.
	EXPECT_TRUE(appLineIntersect2D(FVector(0, 0, 0), FVector(1, 0, 0), FVector(5, 0, 9), FVector(-2, 0, 1), W, Len2, Kind, Params));
	EXPECT_EQ(Kind, LINES_Collinear); // differ only in Z
	EXPECT_EQ(Len2, 1.f);
	// W equals the second point minus the first with Z kept, although Z plays no part in the
	// classification.
	EXPECT_EQ(W, FVector(5, 0, 9));
	EXPECT_FALSE(appLineIntersect2D(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(3, 0, 0), W, Len2, Kind, Params));
	EXPECT_EQ(Kind, LINES_Parallel);
	// The lines meet at (1, 0): half of the first direction (2, 0) and one whole second direction
	// up from (1, -1).
	EXPECT_TRUE(appLineIntersect2D(FVector(0, 0, 0), FVector(2, 0, 0), FVector(1, -1, 0), FVector(0, 1, 0), W, Len2, Kind, Params));
	EXPECT_EQ(Kind, LINES_Crossing);
	EXPECT_FLOAT_EQ(Params[0], 0.5f);
	EXPECT_FLOAT_EQ(Params[1], 1.f);

	// Both rays reach (1, 1) after one step. With the first direction reversed, the lines still
	// cross there but behind that ray's start.
	EXPECT_TRUE(appRaysIntersect2D(FVector(0, 0, 0), FVector(1, 1, 0), FVector(2, 0, 0), FVector(-1, 1, 0)));
	EXPECT_FALSE(appRaysIntersect2D(FVector(0, 0, 0), FVector(-1, -1, 0), FVector(2, 0, 0), FVector(-1, 1, 0)));
}

TEST(GeometryIntersections, RayAgainstSegment)
{
	// Value is the fraction along B0 to B1, not the distance along the ray. The first ray meets
	// (4, -1)..(4, 3) at y = 0, which is 1/4 of the way. On a collinear hit it marks the near end,
	// or the ray's start if that lies on the segment.
	struct Case { FVector P, Dir, B0, B1; bool Hit; FLOAT Value; };
	const Case Cases[] = {
		{ FVector(0, 0, 0), FVector(1, 0, 0), FVector(4, -1, 0), FVector(4, 3, 0), true, 0.25f },
		{ FVector(0, 0, 0), FVector(-1, 0, 0), FVector(4, -1, 0), FVector(4, 3, 0), false, 0.f },  // behind the ray
		{ FVector(0, 0, 0), FVector(1, 0, 0), FVector(4, 1, 0), FVector(4, 3, 0), false, 0.f },    // misses the segment
		{ FVector(0, 0, 0), FVector(1, 0, 0), FVector(2, 0, 0), FVector(6, 0, 0), true, 0.f },     // collinear ahead: near end B0
		{ FVector(0, 0, 0), FVector(1, 0, 0), FVector(6, 0, 0), FVector(2, 0, 0), true, 1.f },     // collinear ahead: near end B1
		{ FVector(3, 0, 0), FVector(1, 0, 0), FVector(2, 0, 0), FVector(6, 0, 0), true, 0.25f },   // starts on it
		{ FVector(9, 0, 0), FVector(1, 0, 0), FVector(2, 0, 0), FVector(6, 0, 0), false, 0.f },    // collinear behind
	};
	for (const Case& C : Cases)
	{
		FLOAT Value = -1.f;
		EXPECT_EQ(appRaySegmentIntersect2D(C.P, C.Dir, C.B0, C.B1, Value) != 0, C.Hit) << C.P.X << " " << C.B0.X;
		if (C.Hit) { EXPECT_NEAR(Value, C.Value, 1e-6f); }
	}
}

TEST(GeometryIntersections, CirclesAndSpheres)
{
	// A positive code counts the meeting points. -1 means a shared centre, -2 one circle inside
	// the other and -3 too far apart. W holds the radius. Only X and Y count, so centres 7 apart
	// in Z are still the same centre.
	struct Case { FSphere C1, C2; INT Code; };
	const Case Cases[] = {
		{ FSphere(FVector(1, 1, 0), 2.f), FSphere(FVector(1, 1, 7), 2.f), -1 }, // same centre in 2D
		{ FSphere(FVector(0, 0, 0), 1.f), FSphere(FVector(5, 0, 0), 1.f), -3 },
		{ FSphere(FVector(0, 0, 0), 5.f), FSphere(FVector(1, 0, 0), 1.f), -2 },
		{ FSphere(FVector(0, 0, 0), 2.f), FSphere(FVector(5, 0, 0), 3.f), 1 },  // touching outside
		{ FSphere(FVector(0, 0, 0), 5.f), FSphere(FVector(2, 0, 0), 3.f), 1 },  // touching inside
		{ FSphere(FVector(0, 0, 0), 5.f), FSphere(FVector(8, 0, 0), 5.f), 2 },
	};
	for (const Case& C : Cases)
	{
		FVector P1, P2;
		const INT Code = appCirclesIntersect2D(C.C1, C.C2, P1, P2);
		EXPECT_EQ(Code, C.Code) << C.C2.Center.X;
		// The points have meaning only for a positive code. When the circles just touch, P1 and P2
		// must both still hold a valid point.
		if (Code > 0)
		{
			// Every reported point lies on both circles.
			for (const FVector& P : { P1, P2 })
			{
				EXPECT_NEAR(FVector(P.X - C.C1.Center.X, P.Y - C.C1.Center.Y, 0).Size2D(), C.C1.W, 1e-4f);
				EXPECT_NEAR(FVector(P.X - C.C2.Center.X, P.Y - C.C2.Center.Y, 0).Size2D(), C.C2.W, 1e-4f);
			}
		}
		// The centres are 8 apart with radii of 5, so the chord sits at x = 4 and reaches sqrt(25
		// - 16) = 3 to either side. The order of the two points is fixed as well.
		if (Code == 2)
		{
			ExpectNear(P1, FVector(4, 3, 0), 1e-4f, "upper point");
			ExpectNear(P2, FVector(4, -3, 0), 1e-4f, "lower point");
		}
	}

	FSphere Circle;
	FVector Normal;
	// Here 1 means that the spheres share a circle, and Circle returns its centre and radius. The
	// numbers are those of the last circle case turned onto Z, so the radius is 3 again. The
	// normal points from the first centre to the second.
	EXPECT_EQ(appSpheresIntersect(FSphere(FVector(0, 0, 0), 5.f), FSphere(FVector(0, 0, 8), 5.f), Circle, Normal), 1);
	ExpectNear(Circle.Center, FVector(0, 0, 4), 1e-5f, "circle centre");
	EXPECT_NEAR(Circle.W, 3.f, 1e-5f);
	ExpectNear(Normal, FVector(0, 0, 1), 1e-6f, "circle normal");
	EXPECT_EQ(appSpheresIntersect(FSphere(FVector(0, 0, 0), 1.f), FSphere(FVector(0, 0, 3), 1.f), Circle, Normal), -3);
	// Concentric spheres give -2, whereas circles with a shared centre have a code of their own,
	// -1.
	EXPECT_EQ(appSpheresIntersect(FSphere(FVector(0, 0, 0), 2.f), FSphere(FVector(0, 0, 0), 2.f), Circle, Normal), -2); // concentric
	EXPECT_EQ(appSpheresIntersect(FSphere(FVector(0, 0, 0), 5.f), FSphere(FVector(1, 0, 0), 1.f), Circle, Normal), -2);

	FVector Point, Dir;
	// The fourth number is the plane's offset along its normal, so these are x = 2 and y = 3. They
	// meet in a line along Z.
	EXPECT_TRUE(appPlanesIntersect(FPlane(1, 0, 0, 2), FPlane(0, 1, 0, 3), Point, Dir));
	ExpectNear(Point, FVector(2, 3, 0), 1e-6f, "planes point");
	ExpectNear(Dir, FVector(0, 0, 1), 1e-6f, "planes dir");
	// The second normal is twice the first, so the planes are parallel even though the numbers
	// differ.
	EXPECT_FALSE(appPlanesIntersect(FPlane(1, 0, 0, 2), FPlane(2, 0, 0, 3), Point, Dir));
}

TEST(GeometryIntersections, LinesAgainstTrianglesAndSpheres)
{
	// The caller supplies the normal N along with the corners, and it must match their plane.
	const FVector A(0, 0, 0), B(4, 0, 0), C(0, 4, 0), N(0, 0, 1);
	struct Case { FVector Origin, Dir; bool Hit; FLOAT T; };
	// T counts in lengths of Dir: from z = 2 with a direction of length 2, the plane is reached at
	// T = 1. A hit needs T to be at least zero, and corners belong to the triangle.
	const Case Cases[] = {
		{ FVector(1, 1, 5), FVector(0, 0, -1), true, 5.f },
		{ FVector(1, 1, 5), FVector(0, 0, 1), false, 0.f },    // triangle behind the origin
		{ FVector(3, 3, 5), FVector(0, 0, -1), false, 0.f },   // beyond the long edge
		{ FVector(1, 1, 5), FVector(1, 0, 0), false, 0.f },    // in the plane's direction
		{ FVector(0, 0, 2), FVector(0, 0, -2), true, 1.f },    // through a corner
	};
	for (const Case& Cs : Cases)
	{
		FLOAT T = -1.f;
		EXPECT_EQ(appLineTriangleIntersect(Cs.Origin, Cs.Dir, A, B, C, N, T) != 0, Cs.Hit) << Cs.Origin.X << " " << Cs.Dir.Z;
		if (Cs.Hit) { EXPECT_NEAR(T, Cs.T, 1e-6f); }
	}
	// Dominant X and Y normals use the other projections.
	FLOAT T;
	// The triangle lies in the plane x = 0, where dropping Z would flatten it to a line. The
	// projection has to drop X instead.
	EXPECT_TRUE(appLineTriangleIntersect(FVector(5, 1, 1), FVector(-1, 0, 0), FVector(0, 0, 0), FVector(0, 4, 0), FVector(0, 0, 4), FVector(1, 0, 0), T));
	EXPECT_NEAR(T, 5.f, 1e-6f);
	EXPECT_TRUE(appLineTriangleIntersect(FVector(1, 5, 1), FVector(0, -1, 0), FVector(0, 0, 0), FVector(0, 0, 4), FVector(4, 0, 0), FVector(0, 1, 0), T));
	// A degenerate triangle is never hit.
	EXPECT_FALSE(appLineTriangleIntersect(FVector(1, 0, 5), FVector(0, 0, -1), FVector(0, 0, 0), FVector(2, 0, 0), FVector(4, 0, 0), N, T));

	FLOAT Dist = 0.f;
	// Dist is a true distance and not a multiple of the direction: from x = -10 to the surface at
	// x = -2 it is 8, although the direction has length 2.
	EXPECT_TRUE(appLineSphereIntersect(FVector(-10, 0, 0), FVector(2, 0, 0), FVector(0, 0, 0), 2.f, Dist));
	EXPECT_NEAR(Dist, 8.f, 1e-5f);
	EXPECT_TRUE(appLineSphereIntersect(FVector(0.5f, 0, 0), FVector(1, 0, 0), FVector(0, 0, 0), 2.f, Dist)); // from inside: the exit
	EXPECT_NEAR(Dist, 1.5f, 1e-5f);
	EXPECT_FALSE(appLineSphereIntersect(FVector(10, 0, 0), FVector(1, 0, 0), FVector(0, 0, 0), 2.f, Dist));   // sphere behind
	EXPECT_FALSE(appLineSphereIntersect(FVector(-10, 3, 0), FVector(1, 0, 0), FVector(0, 0, 0), 2.f, Dist));
	EXPECT_FALSE(appLineSphereIntersect(FVector(-10, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), 2.f, Dist));  // no direction
}

TEST(GeometryIntersections, CapsulesAlongAcrossAndDegenerate)
{
	// The ends are the centres of the caps, so with radius 1 the capsule reaches from z = -2 to z
	// = 2.
	const FVector Base(0, 0, -1), Top(0, 0, 1);
	struct Case { FVector Start, End; bool Hit; FLOAT T; };
	// T is the fraction of the segment at entry: from z = 10 down to 2 is 8 of 20, or 0.4. At z =
	// 1.5 the ray passes 0.5 above the cap's centre, where the cap is sqrt(1 - 0.25) = sqrt(0.75)
	// wide to each side.
	const Case Cases[] = {
		{ FVector(0, 0, 10), FVector(0, 0, -10), true, 0.4f },   // along the axis downward: top cap at z = 2
		{ FVector(0, 0, -10), FVector(0, 0, 10), true, 0.4f },   // upward: bottom cap at z = -2
		{ FVector(-5, 0, 0), FVector(5, 0, 0), true, 0.4f },     // across the side at x = -1
		{ FVector(-5, 0, 1.5f), FVector(5, 0, 1.5f), true, (5.f - std::sqrt(0.75f)) / 10.f }, // through the top cap
		{ FVector(-5, 3, 0), FVector(5, 3, 0), false, 0.f },
		{ FVector(-5, 0, 0), FVector(-3, 0, 0), false, 0.f },    // stops short
		{ FVector(0, 0, 0), FVector(0, 0, 0), false, 0.f },      // no direction
	};
	for (const Case& C : Cases)
	{
		// The preset differs from the 2 expected on a miss, which proves that the call writes T
		// then as well. 2 lies outside the 0..1 of a real hit, so callers can look for the
		// smallest T.
		FLOAT T = -1.f;
		EXPECT_EQ(appSegmentCapsuleIntersect(C.Start, C.End, Base, Top, 1.f, T) != 0, C.Hit) << C.Start.X << " " << C.Start.Z;
		if (C.Hit) { EXPECT_NEAR(T, C.T, 1e-5f); }
		else { EXPECT_EQ(T, 2.f); }
	}
	// A capsule without height is a sphere.
	FLOAT T;
	// The sphere around x = 1 starts at x = 0, half way along the segment.
	EXPECT_TRUE(appSegmentCapsuleIntersect(FVector(-5, 0, 0), FVector(5, 0, 0), FVector(1, 0, 0), FVector(1, 0, 0), 1.f, T));
	EXPECT_NEAR(T, 0.5f, 1e-5f);

	FVector U, V;
	// An axis without length has no perpendiculars; the result is zero vectors and not NaN.
	appPerpendicularBasis(U, V, FVector(0, 0, 0));
	EXPECT_EQ(U, FVector(0, 0, 0));
	EXPECT_EQ(V, FVector(0, 0, 0));
	// A helper vector that is fixed would fail for an axis parallel to it, so two coordinate axes
	// are tried beside a slanted one.
	const FVector Axes[] = { FVector(0, 0, 1), FVector(1, 0, 0), FVector(0.3f, -0.9f, 0.1f).SafeNormal() };
	for (const FVector& Axis : Axes)
	{
		appPerpendicularBasis(U, V, Axis);
		EXPECT_NEAR(U.Size(), 1.f, 1e-5f);
		EXPECT_NEAR(V.Size(), 1.f, 1e-5f);
		EXPECT_NEAR(U | Axis, 0.f, 1e-5f);
		EXPECT_NEAR(V | Axis, 0.f, 1e-5f);
		EXPECT_NEAR(U | V, 0.f, 1e-5f);
		// The axis comes first here but last in appPerpendicularBasis.
		appOrthonormalBasis(Axis, U, V);
		EXPECT_NEAR(U | Axis, 0.f, 1e-5f);
		EXPECT_NEAR(V.Size(), 1.f, 1e-5f);
	}
}

TEST(GeometryIntersections, BoxesPolygonsAndHulls)
{
	// The box is given around its own origin and then moved to Center, so in X it spans 9 to 11.
	const FBox Box(FVector(-1, -1, -1), FVector(1, 1, 1));
	const FVector Center(10, 0, 0);
	const FCoords& Axes = GMath.IdentityCoords;
	EXPECT_TRUE(appSegmentBoxIntersect(FVector(5, 0, 0), FVector(15, 0, 0), Box, Center, Axes));
	EXPECT_TRUE(appSegmentBoxIntersect(FVector(5, 1, 0), FVector(15, 1, 0), Box, Center, Axes));    // touching a face
	EXPECT_FALSE(appSegmentBoxIntersect(FVector(5, 1.1f, 0), FVector(15, 1.1f, 0), Box, Center, Axes));
	// Stops at x = 8.5, short of the face at x = 9.
	EXPECT_FALSE(appSegmentBoxIntersect(FVector(5, 0, 0), FVector(8.5f, 0, 0), Box, Center, Axes));
	// The cross axes separate a diagonal segment that passes the box's edge.
	// The line x + y = 12.5 passes the corner (11, 1); each axis alone sees overlap.
	EXPECT_FALSE(appSegmentBoxIntersect(FVector(9.5f, 3, 0), FVector(13, -0.5f, 0), Box, Center, Axes));
	// This segment lies on x + y = 11.5, inside the corner's sum of 12, so it cuts the corner off
	// and hits.
	EXPECT_TRUE(appSegmentBoxIntersect(FVector(9.5f, 2, 0), FVector(12, -0.5f, 0), Box, Center, Axes));

	const FVector T1[3] = { FVector(0, 0, 0), FVector(4, 0, 0), FVector(0, 4, 0) };
	// This triangle stands in the plane x = 1 and meets z = 0 from (1, 1) to (1, 2), inside T1.
	const FVector Piercing[3] = { FVector(1, 1, -1), FVector(1, 1, 1), FVector(1, 3, 1) };
	const FVector Above[3] = { FVector(1, 1, 1), FVector(2, 1, 1), FVector(1, 2, 1) };
	// Coplanar triangles have no line where their planes meet, so they need an overlap test within
	// the plane. The second pair has x + y of at least 10, well beyond T1's long edge at 4.
	const FVector Coplanar[3] = { FVector(1, 1, 0), FVector(6, 1, 0), FVector(1, 6, 0) };
	const FVector CoplanarApart[3] = { FVector(5, 5, 0), FVector(9, 5, 0), FVector(5, 9, 0) };
	EXPECT_TRUE(appTrianglesIntersect(T1, Piercing));
	EXPECT_FALSE(appTrianglesIntersect(T1, Above));
	EXPECT_TRUE(appTrianglesIntersect(T1, Coplanar));
	EXPECT_FALSE(appTrianglesIntersect(T1, CoplanarApart));
	EXPECT_TRUE(appTrianglesIntersect(T1[0], T1[1], T1[2], Piercing[0], Piercing[1], Piercing[2]));
	// The second quad stands at x = 1 and meets the first for y from 1 to 2. In the next check it
	// stands at x = 3, past the first one's edge.
	EXPECT_TRUE(appQuadsIntersect(FVector(0, 0, 0), FVector(2, 0, 0), FVector(2, 2, 0), FVector(0, 2, 0),
		FVector(1, 1, -1), FVector(1, 1, 1), FVector(1, 3, 1), FVector(1, 3, -1)));
	EXPECT_FALSE(appQuadsIntersect(FVector(0, 0, 0), FVector(2, 0, 0), FVector(2, 2, 0), FVector(0, 2, 0),
		FVector(3, 1, -1), FVector(3, 1, 1), FVector(3, 3, 1), FVector(3, 3, -1)));

	// The rows are chosen so that no single test is enough. The bar passes right through with no
	// corner inside either hull, so only edges against faces can find it.
	struct HullCase { FVector Lo2, Hi2; bool Overlap; };
	const HullCase Hulls[] = {
		{ FVector(0, 0, 0), FVector(2, 2, 2), true },           // identical: only the faces decide
		{ FVector(3, 0, 0), FVector(5, 2, 2), false },          // apart along X
		{ FVector(1, 1, 1), FVector(3, 3, 3), true },           // a corner inside
		{ FVector(0.5f, 0.5f, 0.5f), FVector(1.5f, 1.5f, 1.5f), true }, // wholly inside
		{ FVector(-1, 0.5f, 0.5f), FVector(3, 1.5f, 1.5f), true }, // a bar through it: no corner inside either
	};
	const FConvexHull H1 = BoxHull(FVector(0, 0, 0), FVector(2, 2, 2));
	for (const HullCase& C : Hulls)
	{
		const FConvexHull H2 = BoxHull(C.Lo2, C.Hi2);
		// Overlap must not depend on the order of the arguments. With one hull wholly inside the
		// other, only one order has the first hull's corners inside the second.
		EXPECT_EQ(appConvexHullsIntersect(H1, H2) != 0, C.Overlap) << C.Lo2.X;
		EXPECT_EQ(appConvexHullsIntersect(H2, H1) != 0, C.Overlap) << C.Lo2.X;
	}

	// Floor cuts the box at half its height. Corners must lie on both sides to count as
	// straddling, so the flat box with every corner on the plane does not.
	const FPlane Floor(FVector(0, 0, 1), FVector(0, 0, 1));
	EXPECT_TRUE(appHullStraddlesPlane(H1.Corners, Floor));
	EXPECT_FALSE(appHullStraddlesPlane(H1.Corners, FPlane(FVector(0, 0, 5), FVector(0, 0, 1))));
	EXPECT_FALSE(appHullStraddlesPlane(BoxHull(FVector(0, 0, 1), FVector(2, 2, 1)).Corners, Floor)); // all on the plane
}

TEST(GeometryPlanes, ClipTriangleCounts)
{
	const FPlane Plane(FVector(0, 0, 0), FVector(0, 0, 1)); // front is +Z
	struct Case { FVector A, B, C; INT Count; };
	// Each kept vertex and each cut edge adds a point. One vertex behind leaves 2 + 2 = 4, two
	// behind leave 1 + 2 = 3. A triangle that only touches the plane from behind gives 0, not a
	// single point.
	const Case Cases[] = {
		{ FVector(0, 0, 1), FVector(1, 0, 1), FVector(0, 1, 1), 3 },     // wholly in front
		{ FVector(0, 0, -1), FVector(1, 0, -1), FVector(0, 1, -1), 0 },  // wholly behind
		{ FVector(0, 0, 1), FVector(1, 0, 1), FVector(0, 1, -1), 4 },    // one vertex behind
		{ FVector(0, 0, 1), FVector(1, 0, -1), FVector(0, 1, -1), 3 },   // two behind
		{ FVector(0, 0, 0), FVector(1, 0, -1), FVector(0, 1, -1), 0 },   // touching with one vertex: nothing left
		{ FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), 3 },     // in the plane counts as front
	};
	for (const Case& C : Cases)
	{
		// Four is the most that one plane can leave of a triangle, so the output array needs that
		// many places.
		FVector Out[4];
		const INT Count = Plane.ClipTriangle(C.A, C.B, C.C, Out);
		EXPECT_EQ(Count, C.Count) << C.A.Z << C.B.Z << C.C.Z;
		for (INT i = 0; i < Count; i++) EXPECT_GE(Plane.PlaneDot(Out[i]), -1e-6f);
	}
	FVector Out[4];
	// Asserts, since the checks below read points that exist only if the clip gave three. Z runs
	// from 1 to -1 on both cut edges, so each is cut at its middle.
	ASSERT_EQ(Plane.ClipTriangle(FVector(0, 0, 1), FVector(2, 0, -1), FVector(0, 2, -1), Out), 3);
	ExpectNear(Out[1], FVector(1, 0, 0), 1e-6f, "edge A-B meets the plane");
	ExpectNear(Out[2], FVector(0, 1, 0), 1e-6f, "edge C-A meets the plane");

	// Side returns 0 on the plane, 1 in front and 2 behind; it is a code and not a signed value.
	EXPECT_EQ(Plane.Side(FVector(0, 0, -1)), 2);
	EXPECT_EQ(Plane.Side(FVector(0, 0, 1)), 1);
	EXPECT_EQ(Plane.Side(FVector(5, 5, 0)), 0);
	ExpectNear(Plane.OffsetAlong(FVector(3, 4, 5), 0, 0, -1), FVector(3, 4, 0), 0.f, "projection");
	ExpectNear(appLinePlaneIntersection(FVector(0, 0, 4), FVector(0, 0, -4), Plane), FVector(0, 0, 0), 0.f, "line meets plane");
	// With no crossing to find, the first point comes back unchanged.
	EXPECT_EQ(appLinePlaneIntersection(FVector(0, 0, 4), FVector(1, 0, 4), Plane), FVector(0, 0, 4)); // parallel: no NaN
	// The order of the points sets the direction: origin, +X, +Y gives a normal of +Z. W is the
	// plane's offset along it, 2.
	const FPlane Through(FVector(0, 0, 2), FVector(1, 0, 2), FVector(0, 1, 2));
	ExpectNear(Through, FVector(0, 0, 1), 0.f, "normal of three points");
	EXPECT_EQ(Through.W, 2.f);
}

TEST(GeometryPushOut, CylinderAndCapsule)
{
	// The cylinder reaches 5 up and down from its centre and has radius 2. A point leaves through
	// the nearest surface: (1.5, 0, 0) is 0.5 from the side but 5 from either end. On the axis the
	// call reports a move although the point stays where it was.
	struct Case { FVector P; bool Moved; FVector Result; };
	const Case Cases[] = {
		{ FVector(0, 0, 4.5f), true, FVector(0, 0, 5) },    // nearest the top
		{ FVector(0, 0, -4.5f), true, FVector(0, 0, -5) },  // nearest the bottom
		{ FVector(1.5f, 0, 0), true, FVector(2, 0, 0) },    // nearest the side
		{ FVector(0, 0, 0), true, FVector(0, 0, 0) },       // on the axis: no sideways direction
		{ FVector(3, 0, 0), false, FVector(3, 0, 0) },
		{ FVector(0, 0, 5), false, FVector(0, 0, 5) },      // on the top: not inside
	};
	for (const Case& C : Cases)
	{
		FVector P = C.P;
		EXPECT_EQ(appPushOutOfCylinder(P, FVector(0, 0, 0), 5.f, 2.f) != 0, C.Moved);
		ExpectNear(P, C.Result, 1e-6f, "cylinder");
	}

	// Only X is used, as the radius.
	const FVector Radii[] = { FVector(0.5f, 0, 0), FVector(5.f, 0, 0) };
	for (const FVector& R : Radii)
	{
		// A point exactly on the first end has no direction to be pushed in. It moves by a fixed
		// 0.1 along X, whatever the radius.
		FVector AtA(1, 2, 3);
		EXPECT_TRUE(appPushOutOfCapsule(AtA, FVector(1, 2, 3), FVector(1, 2, 9), R.X));
		EXPECT_EQ(AtA, FVector(1.1f, 2, 3));
	}
	// The push is straight away from the axis out to the radius, so X goes from 0.5 to 2 and Z
	// stays at 4.
	FVector Near(0.5f, 0, 4);
	EXPECT_TRUE(appPushOutOfCapsule(Near, FVector(0, 0, 0), FVector(0, 0, 10), 2.f));
	ExpectNear(Near, FVector(2, 0, 4), 1e-6f, "capsule side");
	FVector Far(3, 0, 4);
	EXPECT_FALSE(appPushOutOfCapsule(Far, FVector(0, 0, 0), FVector(0, 0, 10), 2.f));

	FVector Axis(0, 0, 2), Result;
	appRotateAroundAxis(Result, FVector(1, 0, 0), 3.14159265358979 / 2, Axis);
	// The axis went in with length 2 and is normalised in place, so callers must expect their
	// vector to change.
	EXPECT_EQ(Axis, FVector(0, 0, 1));
	ExpectNear(Result, FVector(0, 1, 0), 1e-6f, "rotate about Z");
	// X, Y and Z in this order span a unit cube with a positive sign; swapping two of them would
	// give -1.
	EXPECT_EQ(appTripleProduct(FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)), 1.f);
}
