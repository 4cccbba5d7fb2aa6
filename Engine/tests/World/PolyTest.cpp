// Polygons: splits by a plane (every outcome, slivers, touching vertices, the
// vertex limit), clean-up, measures, line tests, and the polygon list's stored form.
#include "engine/World/Poly.h"
#include "engine/World/Polys.h"

#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
	// Builds a polygon whose normal follows from the winding: points running counter-clockwise
	// seen from +Z give (0, 0, 1). The number of points is not checked against FPOLY_MAX_VERTICES,
	// and a failed CalcNormal is ignored, so callers must pass a short outline that is not a line.
	FPoly MakePoly(std::initializer_list<FVector> Points)
	{
		FPoly P;
		P.Init();
		for (const FVector& V : Points) P.Vertices[P.VertexCount++] = V;
		P.CalcNormal();
		P.Base = P.Vertices[0];
		return P;
	}

	FBox BoxOf(const FPoly& P) { return P.GetBox(FVector(0, 0, 0)); }
	bool Within(const FBox& Outer, const FVector& V)
	{
		// The slack absorbs rounding in cut points, which are computed and not copied from the
		// source polygon.
		const FLOAT E = 1e-4f;
		return V.X >= Outer.Min.X - E && V.Y >= Outer.Min.Y - E && V.Z >= Outer.Min.Z - E
			&& V.X <= Outer.Max.X + E && V.Y <= Outer.Max.Y + E && V.Z <= Outer.Max.Z + E;
	}

	// Expected is the outcome with output polygons. A FrontCount of 0 or more also tells the loop
	// that the call without outputs must answer SP_Split, even where the finished cut settles on
	// one side.
	struct FSplitCase
	{
		const char* Name;
		std::vector<FVector> Points;
		INT Expected;
		INT FrontCount; // -1: not checked
		INT BackCount;
	};
}

TEST(PolySplit, ClassifiesAndCutsAgainstTheGroundPlane)
{
	// The plane is Z = 0, so a vertex's distance is its Z, and the band is 0.25 to each side. In
	// the last row the vertex at +0.25 counts as on the plane and goes to both pieces: the front
	// gets it, (10, 0, 10) and one crossing, which makes 3, and the back gets it, two lower
	// corners and the same crossing, which makes 4. In the sliver row the front would keep too few
	// vertices to be a polygon, so it ends empty and the result turns into SP_Back.
	const FSplitCase Cases[] = {
		{"front", {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}}, SP_Front, -1, -1},
		{"back", {{0, 0, -5}, {10, 0, -5}, {10, 10, -5}}, SP_Back, -1, -1},
		{"coplanar though it straddles within the band", {{0, 0, 0.2f}, {10, 0, -0.2f}, {10, 10, 0.24f}, {0, 10, -0.24f}}, SP_Coplanar, -1, -1},
		{"spanning square", {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, SP_Split, 4, 4},
		{"sliver in front at exactly +thresh", {{-10, 0, -10}, {10, 0, -10}, {0, 0, 0.25f}}, SP_Back, 0, 3},
		{"touching at exactly -thresh stays in front", {{-10, 0, 10}, {10, 0, 10}, {0, 0, -0.25f}}, SP_Front, 3, 0},
		{"a vertex at +thresh before a crossing", {{-10, 0, -10}, {-10, 0, 0.25f}, {10, 0, 10}, {10, 0, -10}}, SP_Split, 3, 4},
	};
	for (const FSplitCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FPoly P;
		P.Init();
		for (const FVector& V : C.Points) P.Vertices[P.VertexCount++] = V;
		P.PolyFlags = 0x4;
		FPoly Front, Back;
		// Without outputs only the classification is made.
		EXPECT_EQ(P.SplitWithPlane(FVector(0, 0, 0), FVector(0, 0, 1), nullptr, nullptr, 0), C.FrontCount >= 0 ? SP_Split : C.Expected);
		// Asserted, since the counts and pieces below mean nothing after a different outcome.
		ASSERT_EQ(P.SplitWithPlane(FVector(0, 0, 0), FVector(0, 0, 1), &Front, &Back, 0), C.Expected);
		if (C.FrontCount >= 0)
		{
			EXPECT_EQ(Front.VertexCount, C.FrontCount);
			EXPECT_EQ(Back.VertexCount, C.BackCount);
		}
		if (C.FrontCount >= 0)
		{
			// Holds for the sliver row too: the front piece takes over the flags and the cut mark
			// even though it ends with no vertices.
			EXPECT_EQ(Front.PolyFlags, 0x4u | PF_EdCut);
			// No piece reaches beyond the polygon it was cut from.
			for (INT i = 0; i < Front.VertexCount; ++i) EXPECT_TRUE(Within(BoxOf(P), Front.Vertices[i]));
			for (INT i = 0; i < Back.VertexCount; ++i) EXPECT_TRUE(Within(BoxOf(P), Back.Vertices[i]));
			// The limit is the band's edge and not 0, because a vertex inside the band is kept
			// where it is and not moved onto the plane.
			for (INT i = 0; i < Front.VertexCount; ++i) EXPECT_GE(Front.Vertices[i].Z, -0.25f);
			for (INT i = 0; i < Back.VertexCount; ++i) EXPECT_LE(Back.Vertices[i].Z, 0.25f);
		}
	}
}

TEST(PolySplit, PrecisionNarrowsTheBand)
{
	// All vertices lie 0.1 from the plane. That is inside the normal band of 0.25 but outside the
	// narrower one chosen by the last argument.
	const FPoly P = MakePoly({{-10, 0, -0.1f}, {10, 0, -0.1f}, {10, 0, 0.1f}, {-10, 0, 0.1f}});
	EXPECT_EQ(P.SplitWithPlane(FVector(0, 0, 0), FVector(0, 0, 1), nullptr, nullptr, 0), SP_Coplanar);
	FPoly Front, Back;
	EXPECT_EQ(P.SplitWithPlane(FVector(0, 0, 0), FVector(0, 0, 1), &Front, &Back, 1), SP_Split);
}

TEST(PolySplit, PiecesPastTheVertexLimitFailInsteadOfOverrunning)
{
	FPoly P;
	P.Init();
	for (INT i = 0; i < FPOLY_MAX_VERTICES; ++i)
	{
		// The step is a sixteenth of a circle, so the outline closes evenly only while
		// FPOLY_MAX_VERTICES is 16. Vertex 4 falls at 90 degrees and is the top at Z 100; its
		// neighbours are at about 92.4, well below the cutting plane at 99.
		const double A = i * 2.0 * 3.14159265358979 / 16.0;
		P.Vertices[P.VertexCount++] = FVector(static_cast<FLOAT>(100 * std::cos(A)), 0, static_cast<FLOAT>(100 * std::sin(A)));
	}
	// Cutting off the top vertex leaves 15 + 2 on the back.
	FPoly Front, Back;
	EXPECT_EQ(P.SplitWithPlane(FVector(0, 0, 99), FVector(0, 0, 1), &Front, &Back, 0), SP_Overflow);
	// Both outputs are emptied on overflow, so a caller that ignores the result finds no
	// half-built piece.
	EXPECT_EQ(Front.VertexCount, 0);
	EXPECT_EQ(Back.VertexCount, 0);
	EXPECT_EQ(P.SplitWithPlaneFast(FPlane(0, 0, 1, 99), &Front, &Back, 0), SP_Overflow);
	// Split keeps the polygon whole then, as its no-overflow mode does.
	FPoly Whole = P;
	EXPECT_EQ(Whole.Split(FVector(0, 0, 1), FVector(0, 0, 99), 0, 0), FPOLY_MAX_VERTICES);
	EXPECT_EQ(Whole.Vertices[4], P.Vertices[4]);
	// A full polygon refuses the insertion with 0 and keeps its count.
	EXPECT_EQ(P.InsertVertex(3, FVector(1, 2, 3)), 0);
	EXPECT_EQ(P.VertexCount, FPOLY_MAX_VERTICES);
}

TEST(PolySplit, FastSplitAndFrontClipping)
{
	const FPoly Square = MakePoly({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}});
	FPoly Front, Back;
	ASSERT_EQ(Square.SplitWithPlaneFast(FPlane(1, 0, 0, 0), &Front, &Back, 0), SP_Split);
	EXPECT_EQ(Front.VertexCount, 4);
	EXPECT_EQ(Back.VertexCount, 4);
	for (INT i = 0; i < Front.VertexCount; ++i) EXPECT_GE(Front.Vertices[i].X, 0.f);
	// Tolerant: small overhangs do not count as presence.
	EXPECT_EQ(Square.SplitWithPlaneFast(FPlane(0, 0, 1, -0.1f), nullptr, nullptr, 1), SP_Coplanar);
	// The square lies 0.1 in front of the plane at Z -0.1. The exact mode counts that as front,
	// the tolerant mode as no presence at all.
	EXPECT_EQ(Square.SplitWithPlaneFast(FPlane(0, 0, 1, -0.1f), nullptr, nullptr, 0), SP_Front);
	// Only a strip 0.1 wide, from X 9.9 to 10, is in front. The tolerant mode overlooks it and
	// answers back, while the exact mode reports a split.
	EXPECT_EQ(Square.SplitWithPlaneFast(FPlane(1, 0, 0, 9.9f), nullptr, nullptr, 1), SP_Back);
	EXPECT_EQ(Square.SplitWithPlaneFast(FPlane(1, 0, 0, 9.9f), nullptr, nullptr, 0), SP_Split);

	FPoly Clipped = Square;
	// Split keeps the part on the normal's side, here X 5 to 10, in the polygon itself and returns
	// its vertex count. A polygon wholly behind the plane gives 0.
	EXPECT_EQ(Clipped.Split(FVector(1, 0, 0), FVector(5, 0, 0), 0, 0), 4);
	EXPECT_FLOAT_EQ(BoxOf(Clipped).Min.X, 5.f);
	FPoly Behind = Square;
	EXPECT_EQ(Behind.Split(FVector(1, 0, 0), FVector(50, 0, 0), 0, 0), 0);

	FPoly Many;
	Many.Init();
	// The step is a fourteenth of a circle in radians, which puts no vertex on the plane X = 0.
	for (INT i = 0; i < 14; ++i) Many.Vertices[Many.VertexCount++] = FVector(static_cast<FLOAT>(std::cos(i * 0.4487989)) * 10, static_cast<FLOAT>(std::sin(i * 0.4487989)) * 10, 0);
	// An ordinary cut would leave 7 front vertices and 2 crossings, 9 in all. With the third
	// argument set, the polygon stays at its 14 vertices.
	EXPECT_EQ(Many.Split(FVector(1, 0, 0), FVector(0, 0, 0), 1, 0), 14);
	EXPECT_EQ(Many.VertexCount, 14);
	// The no-overflow mode only spares polygons that would be cut; one wholly behind the plane is
	// still dropped.
	EXPECT_EQ(Many.Split(FVector(1, 0, 0), FVector(50, 0, 0), 1, 0), 0);
}

TEST(PolyCleanUp, FixDropsRepeatsComparedWithTheLastKeptVertex)
{
	struct FCase { const char* Name; std::vector<FVector> Points; INT Expected; };
	// Vertices 0.001 apart count as repeats and 0.003 apart do not. The comparison wraps around,
	// so the first and last vertex can be repeats of each other. The degenerate triangle is left
	// with two distinct points, too few for a polygon, and its count becomes 0.
	const FCase Cases[] = {
		{"duplicated corner", {{0, 0, 0}, {10, 0, 0}, {10.001f, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 4},
		{"first repeats the last", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0.001f, 0, 0}}, 4},
		{"degenerate triangle", {{0, 0, 0}, {0, 0, 0.001f}, {10, 0, 0}}, 0},
		{"far enough apart", {{0, 0, 0}, {0.003f, 0, 0}, {0, 10, 0}}, 3},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FPoly P;
		P.Init();
		for (const FVector& V : C.Points) P.Vertices[P.VertexCount++] = V;
		EXPECT_EQ(P.Fix(), C.Expected);
		EXPECT_EQ(P.VertexCount, C.Expected);
	}
}

TEST(PolyCleanUp, RemoveCollinearsAndSplitInHalf)
{
	// (5, 0, 0) lies on the straight edge between its neighbours and is the vertex that goes.
	FPoly P = MakePoly({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
	EXPECT_EQ(P.RemoveCollinears(), 1);
	EXPECT_EQ(P.VertexCount, 4);
	// The outline turns inward at (5, 2, 0), and the call answers 0 for it.
	FPoly Concave = MakePoly({{0, 0, 0}, {10, 0, 0}, {5, 2, 0}, {10, 10, 0}, {0, 10, 0}});
	EXPECT_EQ(Concave.RemoveCollinears(), 0);

	FPoly Hex = MakePoly({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 3, 0}, {0, 2, 0}});
	FPoly Other;
	// The cut runs from vertex 3 to vertex 0. Hex keeps vertices 0 to 3 and Other takes 3, 4, 5
	// and 0, so both ends of the cut are in each half and 6 vertices become 4 + 4.
	Hex.SplitInHalf(&Other);
	EXPECT_EQ(Hex.VertexCount, 4);
	EXPECT_EQ(Other.VertexCount, 4);
	EXPECT_EQ(Other.Vertices[0], FVector(2, 2, 0));
	EXPECT_EQ(Other.Vertices[3], FVector(0, 0, 0));
	EXPECT_TRUE(Hex.PolyFlags & PF_EdCut);
	EXPECT_TRUE(Other.PolyFlags & PF_EdCut);
}

TEST(PolyMeasures, AreaNormalsAndFinalize)
{
	FPoly Unit = MakePoly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
	// Area returns twice the surface: the unit square is two triangles whose cross products each
	// have length 1, and the sum is not halved.
	EXPECT_FLOAT_EQ(Unit.Area(), 2.f);
	EXPECT_EQ(Unit.Normal, FVector(0, 0, 1));

	FPoly Line;
	Line.Init();
	for (const FVector& V : {FVector(0, 0, 0), FVector(1, 0, 0), FVector(2, 0, 0)}) Line.Vertices[Line.VertexCount++] = V;
	// Here 1 means failure, as points on one line span no plane. Finalize passes the failure on as
	// -1.
	EXPECT_EQ(Line.CalcNormal(), 1);
	EXPECT_EQ(Line.Finalize(1), -1);

	FPoly Fresh;
	Fresh.Init();
	// Filled by hand and not through MakePoly, so that the normal is still unset and Finalize has
	// to work it out. It must also supply texture axes, of unit length, at right angles and lying
	// in the polygon's plane.
	for (const FVector& V : {FVector(0, 0, 0), FVector(10, 0, 0), FVector(10, 10, 0)}) Fresh.Vertices[Fresh.VertexCount++] = V;
	EXPECT_EQ(Fresh.Finalize(1), 0);
	EXPECT_EQ(Fresh.Normal, FVector(0, 0, 1));
	EXPECT_NEAR(Fresh.TextureU.Size(), 1.f, 1e-5f);
	EXPECT_NEAR(Fresh.TextureU | Fresh.TextureV, 0.f, 1e-5f);
	EXPECT_NEAR(Fresh.TextureU | Fresh.Normal, 0.f, 1e-5f);

	// Reversing flips the normal and the vertex order together, so the last vertex (0, 1, 0) comes
	// first.
	Unit.Reverse();
	EXPECT_EQ(Unit.Normal, FVector(0, 0, -1));
	EXPECT_EQ(Unit.Vertices[0], FVector(0, 1, 0));
	FPoly Tri = MakePoly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
	// Corner values belong to their vertices and must swap with them; in a triangle the middle one
	// stays in place.
	Tri.CornerValues[0] = 7;
	Tri.CornerValues[2] = 9;
	Tri.Reverse();
	EXPECT_EQ(Tri.CornerValues[0], 9u);
	EXPECT_EQ(Tri.CornerValues[2], 7u);
}

TEST(PolyTests, PlaneAndLineTests)
{
	FPoly P = MakePoly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
	// Measured from the first vertex, whatever Base says.
	P.Base = FVector(0, 0, 50);
	EXPECT_TRUE(P.OnPlane(FVector(5, 5, 0.05f)));
	EXPECT_FALSE(P.OnPlane(FVector(5, 5, 0.2f)));
	EXPECT_TRUE(P.IsBackfaced(FVector(5, 5, 10)));
	EXPECT_TRUE(P.OnPoly(FVector(5, 5, 0)));
	EXPECT_FALSE(P.OnPoly(FVector(15, 5, 0)));

	FVector Hit;
	EXPECT_TRUE(P.DoesLineIntersect(FVector(5, 5, 10), FVector(5, 5, -10), &Hit));
	EXPECT_EQ(Hit, FVector(5, 5, 0));
	// A segment that starts on the plane does not count as crossing it. The next two lines miss
	// because one stops at Z 1, before the plane, and the other crosses it at X 15, outside the
	// outline.
	EXPECT_FALSE(P.DoesLineIntersect(FVector(5, 5, 0), FVector(5, 5, -10), &Hit));
	EXPECT_FALSE(P.DoesLineIntersect(FVector(5, 5, 10), FVector(5, 5, 1), nullptr));
	EXPECT_FALSE(P.DoesLineIntersect(FVector(15, 5, 10), FVector(15, 5, -10), nullptr));
	// A segment in the plane has no crossing: no division by zero.
	EXPECT_FALSE(P.DoesLineIntersect(FVector(1, 1, 0), FVector(9, 9, 0), nullptr));
	// A line parallel to the plane gives back its first point, in both overloads.
	EXPECT_EQ(FLinePlaneIntersection(FVector(1, 2, 3), FVector(4, 5, 3), FVector(0, 0, 0), FVector(0, 0, 1)), FVector(1, 2, 3));
	EXPECT_EQ(FLinePlaneIntersection(FVector(1, 2, 3), FVector(4, 5, 3), FPlane(0, 0, 1, 0)), FVector(1, 2, 3));
	// The plane is Z = 1. Going from 4 to -4, it is met 3/8 of the way along, at 4 - 3 = 1.
	EXPECT_EQ(FLinePlaneIntersection(FVector(0, 0, 4), FVector(0, 0, -4), FPlane(0, 0, 1, 1)), FVector(0, 0, 1));

	FPoly Q = P;
	// Puts Base back on the polygon's own plane before it is compared with other polygons.
	Q.Base = FVector(0, 0, 0);
	FPoly Above = MakePoly({{0, 0, 0.005f}, {1, 0, 0.005f}, {1, 1, 0.005f}});
	EXPECT_TRUE(Q.IsCoplanar(Above));
	// The wall stands at X 5 and reaches 5 units to both sides of Q, while Q reaches to both sides
	// of the wall. The nearly coplanar polygon gives 0.
	FPoly Wall = MakePoly({{5, 0, -5}, {5, 10, -5}, {5, 10, 5}, {5, 0, 5}});
	EXPECT_EQ(Q.Faces(Wall), 1);
	EXPECT_EQ(Q.Faces(Above), 0);
}

TEST(PolyTransform, MovesPointsAndTurnsNormals)
{
	FPoly P = MakePoly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
	FModelCoords Coords;
	// A quarter turn about Z for both points and vectors.
	Coords.PointXform = FCoords(FVector(0, 0, 0), FVector(0, -1, 0), FVector(1, 0, 0), FVector(0, 0, 1));
	Coords.VectorXform = Coords.PointXform;
	// For the last vertex, (10, 10, 0) less (10, 0, 0) is (0, 10, 0), the turn makes it (-10, 0,
	// 0), and the final offset lifts it to Z 5. The negative orientation reverses the vertices
	// only; unlike Reverse, it leaves the normal unflipped.
	P.Transform(Coords, FVector(10, 0, 0), FVector(0, 0, 5), -1.f);
	// Reversed by the negative orientation.
	EXPECT_EQ(P.Vertices[0], FVector(-10, 0, 5));
	EXPECT_EQ(P.Vertices[1], FVector(0, 0, 5));
	EXPECT_EQ(P.Vertices[2], FVector(0, -10, 5));
	EXPECT_EQ(P.Normal, FVector(0, 0, 1));

	EXPECT_EQ(P.GetMaterialSize(), FVector(256, 256, 0));
	worldtest::FHooksScope Hooks;
	// The address serves only as a non-null material. No UMaterial lies behind it, so the size
	// must come from the installed hooks, while a null material gives 256 by 256.
	P.Material = reinterpret_cast<UMaterial*>(&Hooks);
	EXPECT_EQ(P.GetMaterialSize(), FVector(64, 32, 0));
	FPoly Empty;
	Empty.Init();
	EXPECT_FALSE(Empty.GetBox(FVector(1, 1, 1)).IsValid);
}

TEST(PolysStore, RoundTripKeepsPolygonsAndClearsRunTimeFlag)
{
	UPolys* Polys = worldtest::NewObject<UPolys>();
	FPoly P = MakePoly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
	P.PolyFlags = 0x10000004;
	P.Link = 7;
	P.BrushPolygon = -1;
	P.PolyValue = 99;
	Polys->List.AddItem(P);
	// The 10 keeps the first three points off one line, so a normal exists. A second polygon with
	// another vertex count shows that the reader stays in step after the first.
	Polys->List.AddItem(MakePoly({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}, {1, 1, 1}}));

	// PolyValue is stored from version 40 on, so data of version 39 must read back 0 where 124
	// gives 99.
	for (INT Version : {124, 39})
	{
		SCOPED_TRACE(Version);
		const TArray<BYTE> Bytes = worldtest::Save(Polys, Version);
		UPolys* Loaded = worldtest::NewObject<UPolys>();
		ASSERT_TRUE(worldtest::Load(Loaded, Bytes, Version));
		ASSERT_EQ(Loaded->List.Num(), 2);
		EXPECT_EQ(Loaded->List(0).VertexCount, 3);
		EXPECT_EQ(Loaded->List(0).Vertices[2], FVector(10, 10, 0));
		EXPECT_EQ(Loaded->List(0).PolyFlags, 0x4u);
		EXPECT_EQ(Loaded->List(0).Link, 7);
		EXPECT_EQ(Loaded->List(0).PolyValue, Version >= 40 ? 99u : 0u);
		EXPECT_EQ(Loaded->List(0).AuxIndex, INDEX_NONE);
		EXPECT_EQ(Loaded->List(1).Vertices[3], FVector(1, 1, 1));
		worldtest::DeleteObject(Loaded);
	}
	worldtest::DeleteObject(Polys);
}

TEST(PolysStore, RefusesBadCountsAndVertexCounts)
{
	UPolys* Polys = worldtest::NewObject<UPolys>();
	const INT Header = worldtest::Save(Polys).Num(); // object part and the two counts
	Polys->List.AddItem(MakePoly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
	const TArray<BYTE> Good = worldtest::Save(Polys);
	// The counts are 4 bytes each with the low byte first, so Header - 8 and Header - 4 hold their
	// low bytes. The polygon's vertex count is the single byte at Header. These checks pin the
	// offsets that the cases below overwrite.
	ASSERT_EQ(Good(Header - 8), 1);
	ASSERT_EQ(Good(Header - 4), 1);
	ASSERT_EQ(Good(Header), 3);

	// Each case changes one byte of a good save. Header - 5 is the top byte of the first count,
	// where 0x80 sets the sign.
	struct FCase { const char* Name; INT Offset; BYTE Value; };
	const FCase Cases[] = {
		{"17 vertices", Header, 17},
		{"negative vertex count", Header, 0x81},
		{"count beyond the bytes", Header - 8, 200},
		{"negative count", Header - 5, 0x80},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		TArray<BYTE> Bad = Good;
		Bad(C.Offset) = C.Value;
		UPolys* Loaded = worldtest::NewObject<UPolys>();
		EXPECT_FALSE(worldtest::Load(Loaded, Bad));
		// A refused load must leave the list empty, without polygons read before the fault was
		// noticed.
		EXPECT_EQ(Loaded->List.Num(), 0);
		worldtest::DeleteObject(Loaded);
	}
	worldtest::ExpectEveryCutRefused<UPolys>(Good, Header, [](UPolys& Loaded) { EXPECT_EQ(Loaded.List.Num(), 0); });
	worldtest::DeleteObject(Polys);
}
