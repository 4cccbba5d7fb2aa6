/*
 * Checks the questions asked of a finished mesh: which triangle lies below a point, where a point
 * projects to, what a pair of triangles can see, which area a triangle is in, and how segments and
 * points near the outline are treated. Lookups run first from a table of hand-worked cases, then
 * through Locate for flags, hints, masks and the second set. Each test changes the fixture's
 * four-triangle floor directly, so derived data such as mask bits must be rebuilt before the
 * lookup that depends on it.
 */
#include "NavMeshFixture.h"

#include <string>

namespace
{
	using navtest::NavMeshTest;

	struct FLocateCase
	{
		const char* Name;
		FVector P;
		// The triangle the search tries first, then its neighbours; -1 or an index outside the
		// mesh means a plain scan.
		INT Hint;
		// With 1 a floor too far below is refused: a point at height 200 still finds it, one at
		// 250 does not. With 0 the drop has no such limit.
		INT LimitDrop;
		INT Exclusions;
		INT Expected;  // -1: nothing found
		// Read only when a triangle is expected, because a failed lookup leaves the point as it
		// was.
		FLOAT DroppedZ;
	};

	// Answers worked out by hand on the fixture's floor.
	const FLocateCase LocateCases[] = {
		{"BelowTheDiagonalOfTheFirstSquare", FVector(75, 25, 50), -1, 1, NAV_EXCLUDE_USUAL, 0, 0.f},
		{"AboveTheDiagonalOfTheFirstSquare", FVector(25, 75, 50), -1, 1, NAV_EXCLUDE_USUAL, 1, 0.f},
		{"BelowTheDiagonalOfTheSecondSquare", FVector(150, 20, 50), -1, 1, NAV_EXCLUDE_USUAL, 2, 0.f},
		{"AboveTheDiagonalOfTheSecondSquare", FVector(120, 80, 50), -1, 1, NAV_EXCLUDE_USUAL, 3, 0.f},
		{"FromAFarHintThroughItsNeighbours", FVector(75, 25, 50), 2, 1, NAV_EXCLUDE_USUAL, 0, 0.f},
		{"HintOutsideTheMeshCountsAsNone", FVector(75, 25, 50), 99, 1, NAV_EXCLUDE_USUAL, 0, 0.f},
		{"TooFarAboveTheFloor", FVector(75, 25, 250), -1, 1, NAV_EXCLUDE_USUAL, -1, 0.f},
		{"FarAboveWithoutTheLimit", FVector(75, 25, 250), -1, 0, NAV_EXCLUDE_USUAL, 0, 0.f},
		{"JustWithinTheLimit", FVector(75, 25, 200), -1, 1, NAV_EXCLUDE_USUAL, 0, 0.f},
		{"BelowTheFloor", FVector(75, 25, -10), -1, 1, NAV_EXCLUDE_USUAL, -1, 0.f},
		{"BesideTheMesh", FVector(250, 50, 50), -1, 1, NAV_EXCLUDE_USUAL, -1, 0.f},
		{"OnAVertexExactly", FVector(100, 100, 0), -1, 1, NAV_EXCLUDE_USUAL, 0, 0.f},
	};

	class NavMeshLocate : public NavMeshTest, public ::testing::WithParamInterface<FLocateCase> {};

	// Where triangles touch, one has to win: the point on vertex 4 belongs to 0, 1 and 3, and the
	// lookup gives 0.
	TEST_P(NavMeshLocate, FindsTheTriangleBelow)
	{
		const FLocateCase& C = GetParam();
		// 7 is neither a triangle of this floor nor -1, so a failed lookup must itself write -1.
		INT Found = 7;
		FVector Q(1, 2, 3);
		const INT Result = Mesh->FindTriangle(NAME_None, C.P, Found, Q, C.Hint, C.LimitDrop, 0, C.Exclusions);
		EXPECT_EQ(Found, C.Expected);
		EXPECT_EQ(Result, C.Expected >= 0 ? 1 : 0);
		if (C.Expected >= 0) EXPECT_EQ(Q, FVector(C.P.X, C.P.Y, C.DroppedZ));
		else EXPECT_EQ(Q, FVector(1, 2, 3)) << "a failed lookup leaves the point alone";
	}

	// The case names become part of the test names, so they must be unique and made of letters,
	// digits or underscores.
	INSTANTIATE_TEST_SUITE_P(Floor, NavMeshLocate, ::testing::ValuesIn(LocateCases),
		[](const ::testing::TestParamInfo<FLocateCase>& Info) { return std::string(Info.param.Name); });

	// The drop limit is always on here, and -1 comes back when nothing is found.
	INT Locate(const UENavMesh& M, FName Name, const FVector& P, INT Hint = -1, INT Alternate = 0, INT Exclusions = NAV_EXCLUDE_USUAL)
	{
		INT Found = -1;
		FVector Q(0, 0, 0);
		M.FindTriangle(Name, P, Found, Q, Hint, 1, Alternate, Exclusions);
		return Found;
	}

	TEST_F(NavMeshTest, FlagsDecideWhichTrianglesALookupMaySee)
	{
		// Both points are over triangle 0; Deep is 250 above it, beyond the drop limit.
		const FVector InT0(75, 25, 50), Deep(75, 25, 250);
		Mesh->Triangles(0).Flags = NTF_Avoided;
		EXPECT_EQ(Locate(*Mesh, NAME_None, InT0), -1) << "the usual exclusions skip avoided triangles";
		EXPECT_EQ(Locate(*Mesh, NAME_None, InT0, -1, 0, 0), 0) << "with no exclusions it is found";
		Mesh->Triangles(0).Flags = NTF_ExcludedA;
		EXPECT_EQ(Locate(*Mesh, NAME_None, InT0), 0);
		EXPECT_EQ(Locate(*Mesh, NAME_None, InT0, -1, 0, NAV_EXCLUDE_WIDE), -1);
		Mesh->Triangles(0).Flags = NTF_DeepDropAllowed;
		EXPECT_EQ(Locate(*Mesh, NAME_None, Deep), 0) << "a deep-drop triangle is found far below the point";
	}

	// The enabled bit is checked for scanned triangles and for the hint's neighbours, but not for
	// the hint itself. With 0 disabled, hint 0 still returns it, while hint 3, its neighbour, does
	// not lead to it.
	TEST_F(NavMeshTest, ADisabledHintIsStillTakenButNotFoundByTheScan)
	{
		const FVector InT0(75, 25, 50);
		Mesh->Triangles(0).bEnabled = 0;
		EXPECT_EQ(Locate(*Mesh, NAME_None, InT0), -1);
		EXPECT_EQ(Locate(*Mesh, NAME_None, InT0, 0), 0);
		EXPECT_EQ(Locate(*Mesh, NAME_None, InT0, 3), -1) << "a disabled neighbour of the hint is not taken";
	}

	TEST_F(NavMeshTest, AHintTooFarBelowFallsBackToTheNearestDrop)
	{
		// A second floor 300 units down under the first square: the hint lies
		// too deep, so the scan picks the floor within reach.
		const INT Base = Mesh->Vertices.Num();
		for (const FVector& P : {FVector(0, 0, -300), FVector(100, 0, -300), FVector(100, 100, -300)}) Mesh->Vertices.AddItem(P);
		// The vertices had to go in first, as MakeTriangle reads them for the centroid. The new
		// triangle gets index 4, the hint used below, and lies 350 under the point.
		Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, Base, Base + 1, Base + 2, -1, -1, -1));
		EXPECT_EQ(Locate(*Mesh, NAME_None, FVector(75, 25, 50), 4), 0);
		Mesh->Triangles(0).bEnabled = 0;
		EXPECT_EQ(Locate(*Mesh, NAME_None, FVector(75, 25, 50), 4), -1) << "the only floor below is beyond the limit";
	}

	TEST_F(NavMeshTest, MasksLimitWhatANamedSearcherFinds)
	{
		FNavMaskEntry Mask;
		Mask.Key = FName(TEXT("Guard"));
		// Only T1 is allowed; T3 lies past the end of the list.
		for (INT a : {0, 1, 0}) Mask.Allowed.AddItem(a);
		Mesh->MaskEntries.AddItem(Mask);
		// Turns the Allowed lists into the Mask bits of the triangles, so it has to follow the
		// edit of the lists.
		Mesh->RebuildMaskBits();
		const FName Guard(TEXT("Guard")), Stranger(TEXT("Stranger"));
		EXPECT_EQ(Locate(*Mesh, Guard, FVector(75, 25, 50)), -1);
		EXPECT_EQ(Locate(*Mesh, Guard, FVector(25, 75, 50)), 1);
		EXPECT_EQ(Locate(*Mesh, Guard, FVector(120, 80, 50)), -1);
		EXPECT_EQ(Locate(*Mesh, Stranger, FVector(75, 25, 50)), 0) << "a name without a record is not restricted";
		EXPECT_EQ(Locate(*Mesh, NAME_None, FVector(120, 80, 50)), 3);
	}

	TEST_F(NavMeshTest, MaskListLongerThanTheMeshStopsAtItsEnd)
	{
		FNavMaskEntry Mask;
		Mask.Key = FName(TEXT("Guard"));
		for (INT i = 0; i < 9; ++i) Mask.Allowed.AddItem(1);
		Mesh->MaskEntries.AddItem(Mask);
		// The second set must be filled before the rebuild, which writes the bits into both sets.
		// The first record is bit 0, hence the mask value 1.
		Mesh->AltTriangles = Mesh->Triangles;
		Mesh->RebuildMaskBits();
		for (INT t = 0; t < 4; ++t)
		{
			EXPECT_EQ(Mesh->Triangles(t).Mask, 1u);
			EXPECT_EQ(Mesh->AltTriangles(t).Mask, 1u);
		}
	}

	TEST_F(NavMeshTest, TheSecondSetIsSearchedWhenAsked)
	{
		Mesh->AltTriangles = Mesh->Triangles;
		// Only the second set loses triangle 0, so the two lookups differ by the Alternate
		// argument alone.
		Mesh->AltTriangles(0).bEnabled = 0;
		EXPECT_EQ(Locate(*Mesh, NAME_None, FVector(75, 25, 50), -1, 1), -1);
		EXPECT_EQ(Locate(*Mesh, NAME_None, FVector(75, 25, 50), -1, 0), 0);
	}

	TEST_F(NavMeshTest, ProjectionDropsOntoTheTriangleOrStepsInsideItsNearestEdge)
	{
		FVector Q(0, 0, 0);
		EXPECT_EQ(Mesh->ProjectToTriangle(FVector(75, 25, 40), 0, Q), 1);
		EXPECT_EQ(Q, FVector(75, 25, 0));
		// Beside T0's bottom edge: the nearest point is (50, 0, 0), then 2 units
		// towards the centroid (66.67, 33.33, 0).
		EXPECT_EQ(Mesh->ProjectToTriangle(FVector(50, -30, 0), 0, Q), 0);
		// The direction is about (0.447, 0.894), which puts the result near (50.89, 1.79, 0), just
		// inside the edge.
		const FVector ToCentre = (Mesh->Triangles(0).Centroid - FVector(50, 0, 0)).SafeNormal();
		EXPECT_NEAR(Q.X, 50 + 2 * ToCentre.X, 1e-4);
		EXPECT_NEAR(Q.Y, 2 * ToCentre.Y, 1e-4);
		EXPECT_NEAR(Q.Z, 0, 1e-4);
	}

	TEST_F(NavMeshTest, SmallQueriesOnTheFloor)
	{
		// Triangles 0 and 3 both have this edge, and the lower index is returned. The order of the
		// two vertices does not matter: (5, 1) is found as well.
		EXPECT_EQ(Mesh->FindTriangleWithEdge(1, 4), 0);
		EXPECT_EQ(Mesh->FindTriangleWithEdge(5, 1), 2);
		EXPECT_EQ(Mesh->FindTriangleWithEdge(0, 5), -1);
		INT Shared[2];
		EXPECT_EQ(Mesh->GetSharedEdge(0, 3, Shared), 1);
		EXPECT_EQ(Shared[0], 1);
		EXPECT_EQ(Shared[1], 4);
		EXPECT_EQ(Mesh->GetSharedEdge(1, 2, Shared), 0);
		// The array still held 1 from the call before, so a failed query overwrites it.
		EXPECT_EQ(Shared[0], -1) << "only a whole edge is reported";
		FVector Normal(9, 9, 9);
		Mesh->GetTriangleNormal(1, Normal);
		EXPECT_EQ(Normal, FVector(0, 0, 1)) << "turned upwards whatever the winding";
	}

	TEST_F(NavMeshTest, CoverValuesSitTwoBitsPerPairLowFirst)
	{
		// Three triangles: the pair (row 2, column 1) is bit 14, bits 6 and 7 of byte 1.
		Mesh->Triangles.Remove(3);
		// A pair's number is row * triangle count + column, so the size is worked out again after
		// the removal.
		Mesh->TableSize = UENavMesh::TableBytesFor(3);
		Mesh->CoverTable = static_cast<BYTE*>(appMalloc(Mesh->TableSize, TEXT("UECoverTable")));
		for (INT i = 0; i < Mesh->TableSize; ++i) Mesh->CoverTable[i] = 0;
		// 0x80 sets bit 7 and leaves bit 6 clear. The low bit comes first, so the pair reads
		// binary 10, which is 2.
		Mesh->CoverTable[1] = 0x80;
		EXPECT_EQ(Mesh->GetCoverValue(2, 1), 2);
		EXPECT_EQ(Mesh->GetCoverValue(1, 2), 0);
		TArray<INT> List, Out;
		Mesh->GetMaxVisibility(List, Out);
		EXPECT_EQ(Out.Num(), 0) << "no list, no values";
		List.AddItem(2);
		List.AddItem(0);
		Mesh->CoverTable[0] = 0x01; // (0, 0) = 1
		Mesh->GetMaxVisibility(List, Out);
		ASSERT_EQ(Out.Num(), 3);
		// The list names rows, and each output is the largest value in one column over those rows.
		// Column 0 takes 1 from row 0, column 1 takes 2 from row 2, and column 2 has only zeros.
		EXPECT_EQ(Out(0), 1);
		EXPECT_EQ(Out(1), 2);
		EXPECT_EQ(Out(2), 0);
	}

	TEST_F(NavMeshTest, AreasAnswerWithTheirDoorTriangles)
	{
		// Must be asked before any area is added, since an empty list is what makes the whole mesh
		// one region.
		EXPECT_EQ(Mesh->InSameArea(0, 3), 1) << "no areas: one region";
		FNavArea Left, Right;
		for (INT t : {0, 1}) Left.Triangles.AddItem(t);
		Left.Extra.AddItem(3);
		Right.Triangles.AddItem(2);
		Mesh->Areas.AddItem(Left);
		Mesh->Areas.AddItem(Right);
		EXPECT_EQ(Mesh->InSameArea(0, 3), 1);
		EXPECT_EQ(Mesh->InSameArea(1, 2), 0);
		EXPECT_EQ(Mesh->GetAreaOf(3, 0), 0) << "a door triangle is found through the hint";
		// Extra triangles are looked at only in the hinted area. Without a hint the search covers
		// the areas' own triangles, and 3 is in none of them.
		EXPECT_EQ(Mesh->GetAreaOf(3, -1), -1);
		EXPECT_EQ(Mesh->GetAreaOf(2, 0), 1);
		EXPECT_EQ(Mesh->GetAreaOf(2, 5), 1) << "a hint past the areas is ignored";
		TArray<INT> Out;
		Mesh->GetAreaExtra(7, Out);
		EXPECT_EQ(Out.Num(), 0);
	}
}

namespace
{
	using navtest::NavMeshTest;

	// The result reads opposite to the method's name: 0 means the segment passes through an
	// enabled triangle, 1 means it is clear.
	TEST_F(NavMeshTest, SegmentsThroughTheFloorHitIt)
	{
		EXPECT_EQ(Mesh->SegmentHitsMesh(FVector(75, 25, 50), FVector(75, 25, -50)), 0);
		EXPECT_EQ(Mesh->SegmentHitsMesh(FVector(75, 25, 50), FVector(75, 25, 10)), 1) << "ends above the floor";
		EXPECT_EQ(Mesh->SegmentHitsMesh(FVector(75, 25, 50), FVector(75, 25, 0)), 1) << "ending on the floor is clear";
		EXPECT_EQ(Mesh->SegmentHitsMesh(FVector(300, 25, 50), FVector(300, 25, -50)), 1) << "beside the mesh";
		EXPECT_EQ(Mesh->SegmentHitsMesh(FVector(0, 0, 0), FVector(75, 25, -50)), 1) << "from a vertex of the first candidate";
		Mesh->Triangles(0).bEnabled = 0;
		EXPECT_EQ(Mesh->SegmentHitsMesh(FVector(75, 25, 50), FVector(75, 25, -50)), 1);
	}

	TEST_F(NavMeshTest, PushOffTheOutline)
	{
		// The outline runs anticlockwise seen from above, inside to the left.
		for (INT v : {0, 1, 1, 2, 2, 5, 5, 4, 4, 3, 3, 0}) Mesh->BorderEdges.AddItem(v);
		// On the middle of the bottom edge: 10 in, 10 up, no lookup.
		FVector P(50, 0, 0);
		// The last argument is a vertex the point is known to sit on, or -1 for a free point. The
		// bottom edge runs along +x, so its left side, the inside, is +y.
		Mesh->PushOffBorder(NAME_None, P, -1);
		EXPECT_EQ(P, FVector(50, 10, 10));
		// A free point is matched only inside an edge's bounding box, which
		// for an edge along an axis is the edge itself: 5 units off, the point
		// is over the floor and left alone.
		P = FVector(50, 5, 0);
		Mesh->PushOffBorder(NAME_None, P, -1);
		EXPECT_EQ(P, FVector(50, 5, 0));
		// In the corner at vertex 0: along the bisector into the floor.
		P = FVector(0, 0, 0);
		Mesh->PushOffBorder(NAME_None, P, 0);
		// The edges (3, 0) and (0, 1) have the inward directions +x and +y. Ten units along their
		// bisector is about 7.07 on each axis, and the 10 upwards is added separately.
		const FLOAT Step = 10.f / std::sqrt(2.f);
		EXPECT_NEAR(P.X, Step, 1e-4);
		EXPECT_NEAR(P.Y, Step, 1e-4);
		EXPECT_NEAR(P.Z, 10, 1e-4);
		// Vertex 1 sits where two outline edges run in line: pushed square to them.
		P = FVector(100, 0, 0);
		Mesh->PushOffBorder(NAME_None, P, 1);
		EXPECT_NEAR(P.X, 100, 1e-4);
		EXPECT_NEAR(P.Y, 10, 1e-4);
		EXPECT_NEAR(P.Z, 10, 1e-4);
		// Far from every edge and over the floor: left alone.
		P = FVector(75, 40, 5);
		Mesh->PushOffBorder(NAME_None, P, -1);
		EXPECT_EQ(P, FVector(75, 40, 5));
	}
}
