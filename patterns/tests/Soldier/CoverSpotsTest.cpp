// Cover spots on a floor of ten by ten squares with one pillar cut out of it
// (x and y 500..600): where a soldier stands at the pillar's corner or along
// its face, which face a way runs out through, which side the pillar shelters,
// and which outline corners may be used. Vertex (i, j) of the floor is j * 11 + i.
#include "PatternFixture.h"
#include "SoldierWallLevel.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"
#include "ai/NavMesh/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace patterntest;

namespace
{
	// A row of ten squares has eleven vertices, so the whole floor has 121, numbered 0 to 120.
	// V(5, 5) is 60 and V(6, 6) is 72, the pillar's near and far corners.
	constexpr INT V(INT i, INT j) { return j * 11 + i; }

	// SetUp builds the floor, its outline and one soldier anew for each test, so a test may change
	// edge flags or append entries without disturbing the next one. Within a test the mesh is
	// shared by its cases, which is why the loops write back whatever an earlier case changed.
	class CoverSpotsTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 10);
			// Squares are numbered ten to a row, unlike the vertices, and hold two triangles each.
			// The pillar is square 5 * 10 + 5 = 55, so triangles 110 and 111 go. They must go
			// before the linking, because the border read below has to include the pillar's faces.
			for (INT t : {2 * 55, 2 * 55 + 1})
			{
				Mesh->Triangles(t).bEnabled = 0;
				Mesh->Triangles(t).Flags |= 0x1;
			}
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			// The border comes as pairs of vertices, while the outline is kept as triples: from,
			// to, flags. Each pair gets flags 6, which the tests below use for a closed,
			// full-height face. The test on e + 1 keeps a half pair from being read.
			for (INT e = 0; e + 1 < Mesh->BorderEdges.Num(); e += 2)
				for (INT X : {Mesh->BorderEdges(e), Mesh->BorderEdges(e + 1), 6}) Mesh->Edges.AddItem(X);
			Soldier = AddPatternNpc<ABaseSoldier>(50.f);
		}
		// The outline entry from vertex A to vertex B; -1 when the outline has none.
		INT Entry(INT A, INT B) const
		{
			// The direction counts: an entry from B to A is no match. Testing 3 * e + 2 against
			// the size means that a triple is read only when all three of its numbers are there.
			for (INT e = 0; 3 * e + 2 < Mesh->Edges.Num(); ++e)
				if (Mesh->Edges(3 * e) == A && Mesh->Edges(3 * e + 1) == B) return e;
			return -1;
		}
		// Finds the entry that leads into a corner, which is how IsVertexUsable is told which
		// corner is meant. The first match is returned, and -1 must be ruled out before the result
		// is used as an index.
		INT EntryEndingAt(INT B) const
		{
			for (INT e = 0; 3 * e + 2 < Mesh->Edges.Num(); ++e)
				if (Mesh->Edges(3 * e + 1) == B) return e;
			return -1;
		}

		UENavMesh* Mesh = nullptr;
		ABaseSoldier* Soldier = nullptr;
	};

	// A corner spot moves from A towards both B and C: with B to the left and C below, (500, 500)
	// becomes (495, 495). A face spot moves along A to B and 5 away from C, so a C above the face
	// gives y 495.
	TEST_F(CoverSpotsTest, ASpotStandsAtThePillarsCornerOrAlongItsFaceAndOnlyOnTheMesh)
	{
		struct FCase
		{
			const char* What;
			INT A, B, C;
			DWORD Flags;
			INT Kind;
			FVector Target;
			UBOOL bPlaced;
			// Expected for refused spots too: the corner spot inside the pillar is still written
			// as (505, 505), though no triangle holds it.
			FVector Location;
			// The row that starts with 0x3c ends with 0x04, so the bits 0x38 do not survive the
			// call.
			DWORD FlagsAfter;
			// The loop seeds the spot with -1, so -1 here means that the call left the offset
			// alone, as it does for the long face. A corner spot gets 0 and the other faces get
			// the distance from A, such as 68.889 for x 568.889.
			FLOAT EdgeOffset;
		} const Cases[] = {
			{"a corner spot stands 5 out along both walls, with no edge offset", V(5, 5), V(4, 5), V(5, 4), 0x02, 8, {550.f, 1000.f, 0.f},
				1, {495.f, 495.f, 5.f}, 0x02, 0.f},
			{"a corner spot inside the pillar is off the mesh", V(5, 5), V(6, 5), V(5, 6), 0x02, 8, {550.f, 1000.f, 0.f}, 0, {505.f, 505.f, 5.f},
				0x02, 0.f},
			{"a far target before a long face: 75 along it", V(5, 5), V(6, 5), V(5, 6), 0x3c, 8, {550.f, 1000.f, 0.f}, 1, {575.f, 495.f, 5.f},
				0x04, -1.f},
			{"a face not marked long takes the half-angle offset", V(5, 5), V(6, 5), V(5, 6), 0, 0, {550.f, 1000.f, 0.f}, 1,
				{568.889f, 495.f, 5.f}, 0, 68.889f},
			{"a target within 300 never makes a long face", V(5, 5), V(6, 5), V(5, 6), 0, 8, {550.f, 700.f, 0.f}, 1, {566.963f, 495.f, 5.f}, 0,
				66.963f},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			FCoverSpot Spot;
			Spot.VertexA = Case.A;
			Spot.VertexB = Case.B;
			Spot.VertexC = Case.C;
			Spot.SpotFlags = Case.Flags;
			Spot.EdgeKind = Case.Kind;
			Spot.EdgeOffset = -1.f;
			// Leftovers of an earlier use of the spot. The checks below want the area triangle
			// back at -1 and both lists empty, whether or not the spot could be placed.
			Spot.AreaTriangle = 7;
			Spot.BlockedTriangles.AddItem(3);
			Spot.PathTriangles.AddItem(4);
			EXPECT_EQ(Case.bPlaced, Soldier->PrepareCoverSpot(Mesh, NAME_None, Spot, Case.Target));
			EXPECT_TRUE(Spot.Location.Equals(Case.Location, 0.01f)) << Spot.Location.X << ' ' << Spot.Location.Y << ' ' << Spot.Location.Z;
			EXPECT_EQ(Case.FlagsAfter, Spot.SpotFlags);
			EXPECT_NEAR(Case.EdgeOffset, Spot.EdgeOffset, 0.01f);
			EXPECT_EQ(-1, Spot.AreaTriangle);
			EXPECT_EQ(0, Spot.BlockedTriangles.Num());
			EXPECT_EQ(0, Spot.PathTriangles.Num());
			// The expected triangle is looked up from the finished location instead of being
			// written in the table, so the test does not depend on how the grid cuts a square in
			// two.
			if (Case.bPlaced)
			{
				INT Triangle = -1;
				FVector Dropped;
				Mesh->FindTriangle(NAME_None, Spot.Location, Triangle, Dropped, -1, 0, 0, 4097);
				EXPECT_EQ(Triangle, Spot.Triangle);
			}
		}
	}

	// The bad indices lie on both sides of the valid range 0 to 120: -3 below it, 121 just past it
	// and 5000 far beyond. One row has good vertices throughout and is refused for the excluded
	// one alone.
	TEST_F(CoverSpotsTest, ASpotNamingNoThirdVertexTheExcludedOneOrVerticesTheMeshLacksIsRefused)
	{
		struct FCase
		{
			const char* What;
			INT A, B, C, Excluded;
		} const Cases[] = {
			{"no third vertex", V(5, 5), V(6, 5), -1, -1},
			{"the vertex the soldier may not use", V(5, 5), V(6, 5), V(5, 6), V(5, 5)},
			{"a second vertex beyond the mesh's", V(5, 5), 5000, V(5, 6), -1},
			{"a first vertex below 0", -3, V(6, 5), V(5, 6), -1},
			{"a third vertex beyond the mesh's", V(5, 5), V(6, 5), 121, -1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The excluded vertex belongs to the soldier, not to the spot, and outlives a case, so
			// every case sets it, with -1 where none is excluded.
			Soldier->ExcludedVertex = Case.Excluded;
			FCoverSpot Spot;
			Spot.VertexA = Case.A;
			Spot.VertexB = Case.B;
			Spot.VertexC = Case.C;
			// A mark to show that a refused spot keeps the triangle it came with.
			Spot.Triangle = 42;
			EXPECT_FALSE(Soldier->PrepareCoverSpot(Mesh, NAME_None, Spot, FVector(550.f, 1000.f, 0.f)));
			EXPECT_EQ(42, Spot.Triangle);
			// The excluded vertex is the soldier's own business; bad vertices shelter from nothing.
			if (Case.Excluded < 0) EXPECT_FALSE(ABaseSoldier::IsTargetCovered(Mesh, Spot, FVector(550.f, 1000.f, 0.f)));
		}
	}

	// A way up the middle crosses the bottom face at y 500 and the top face at y 600, and the
	// answer is the second. The bottom face stays closed in every row, yet skipping or opening the
	// top one yields no edge at all, so a face crossed on the way in is no fallback.
	TEST_F(CoverSpotsTest, TheBlockingEdgeIsTheFaceTheWayLeavesThePillarByFarthestAlong)
	{
		struct FCase
		{
			const char* What;
			FVector From, To;
			// Written to the top face alone: 6 is closed, 2 is low and 1 is open. The other faces
			// keep the 6 from SetUp.
			INT TopFlags;
			UBOOL bSkipLow;
			// A set, because the two vertices may be reported in either order.
			std::set<INT> Edge; // empty: none
		} const Cases[] = {
			{"up through the pillar: out by its top face", {550.f, 300.f, 0.f}, {550.f, 800.f, 0.f}, 6, 0, {V(5, 6), V(6, 6)}},
			{"down through the pillar: out by its bottom face", {550.f, 800.f, 0.f}, {550.f, 300.f, 0.f}, 6, 0, {V(5, 5), V(6, 5)}},
			{"a way ending before the pillar", {550.f, 300.f, 0.f}, {550.f, 450.f, 0.f}, 6, 0, {}},
			{"a way ending inside the pillar only enters it: the face it enters by does not count", {550.f, 300.f, 0.f}, {550.f, 550.f, 0.f}, 6, 0,
				{}},
			{"a way from inside the pillar leaves it by its top face", {550.f, 550.f, 0.f}, {550.f, 800.f, 0.f}, 6, 0, {V(5, 6), V(6, 6)}},
			{"a way beside the pillar", {450.f, 300.f, 0.f}, {450.f, 800.f, 0.f}, 6, 0, {}},
			{"a low top face counts unless low faces are skipped", {550.f, 300.f, 0.f}, {550.f, 800.f, 0.f}, 2, 0, {V(5, 6), V(6, 6)}},
			{"a low top face skipped", {550.f, 300.f, 0.f}, {550.f, 800.f, 0.f}, 2, 1, {}},
			{"an open top face never blocks", {550.f, 300.f, 0.f}, {550.f, 800.f, 0.f}, 1, 0, {}},
			{"a way ending 100 above the face's ends", {550.f, 300.f, 100.f}, {550.f, 800.f, 100.f}, 6, 0, {}},
			{"a way ending 99 above them", {550.f, 300.f, 99.f}, {550.f, 800.f, 99.f}, 6, 0, {V(5, 6), V(6, 6)}},
		};
		// The outline may run round the pillar in either direction, so both are tried. The
		// assertion below matters because Top is used to index Edges, and -1 would point before
		// its start.
		const INT Top = Entry(V(6, 6), V(5, 6)) >= 0 ? Entry(V(6, 6), V(5, 6)) : Entry(V(5, 6), V(6, 6));
		ASSERT_GE(Top, 0);
		// An outline entry naming vertices the mesh lacks is passed over.
		for (INT X : {9999, V(5, 6), 6}) Mesh->Edges.AddItem(X);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Mesh->Edges(3 * Top + 2) = Case.TopFlags;
			// Neither a vertex of these faces nor -1, so the checks for -1 show that a failed
			// search writes both outputs.
			INT One = 77, Two = 77;
			const UBOOL bFound = ABaseSoldier::FindBlockingBorderEdge(Mesh, Case.From, Case.To, One, Two, Case.bSkipLow);
			EXPECT_EQ(!Case.Edge.empty(), bFound);
			if (Case.Edge.empty())
			{
				EXPECT_EQ(-1, One);
				EXPECT_EQ(-1, Two);
			}
			else
				EXPECT_EQ(Case.Edge, (std::set<INT>{One, Two}));
		}
	}

	// The spots are filled by hand and not passed through PrepareCoverSpot: the vertices, the
	// flags and the table point are enough for the answer.
	TEST_F(CoverSpotsTest, ThePillarSheltersTargetsBehindItsCornerOrItsFace)
	{
		struct FCase
		{
			const char* What;
			DWORD Flags;
			INT C;
			// All zero stands for no table point. From (100, 300) to (1000, 700) a line passes y
			// 478 at x 500 and y 522 at x 600, so the face's ends at y 500 lie on different sides
			// of it. From (550, 1000) it passes above both.
			FVector TablePoint;
			FVector Target;
			UBOOL bCovered;
		} const Cases[] = {
			{"corner: a target beyond the pillar", 0x02, V(5, 4), {0.f, 0.f, 0.f}, {500.f, 900.f, 0.f}, 1},
			{"corner: a target on the soldier's side", 0x02, V(5, 4), {0.f, 0.f, 0.f}, {500.f, 100.f, 0.f}, 0},
			{"face: a target straight beyond it", 0, V(5, 6), {0.f, 0.f, 0.f}, {550.f, 1000.f, 0.f}, 1},
			{"face: a target on the soldier's side", 0, V(5, 6), {0.f, 0.f, 0.f}, {550.f, 300.f, 0.f}, 0},
			{"face: a target past its end with no table point", 0, V(5, 6), {0.f, 0.f, 0.f}, {1000.f, 700.f, 0.f}, 0},
			{"face: past its end, the table point's line runs between its ends", 0, V(5, 6), {100.f, 300.f, 0.f}, {1000.f, 700.f, 0.f}, 1},
			{"face: past its end, both ends on one side of the table point's line", 0, V(5, 6), {550.f, 1000.f, 0.f}, {1000.f, 700.f, 0.f}, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			FCoverSpot Spot;
			Spot.VertexA = V(5, 5);
			// Flag 0x02 makes it a corner spot, whose B lies along the outer wall line to the
			// left. A face spot needs B at the other end of the pillar's bottom face.
			Spot.VertexB = (Case.Flags & 0x02) ? V(4, 5) : V(6, 5);
			Spot.VertexC = Case.C;
			Spot.SpotFlags = Case.Flags;
			Spot.TablePoint = Case.TablePoint;
			EXPECT_EQ(Case.bCovered, ABaseSoldier::IsTargetCovered(Mesh, Spot, Case.Target));
		}
	}

	TEST_F(CoverSpotsTest, AnOutlineCornerIsUsableUnlessItOrTheNextEntryIsOpenOrADoorwayOrADoorTouchesIt)
	{
		// IsVertexUsable takes the number of an outline entry, not of a vertex, and judges the
		// corner where that entry ends. The entry leaving the corner is judged with it, so the
		// test needs both.
		const INT Into = EntryEndingAt(V(5, 5));
		ASSERT_GE(Into, 0);
		INT Out = -1;
		for (INT e = 0; 3 * e + 2 < Mesh->Edges.Num(); ++e)
			if (Mesh->Edges(3 * e) == V(5, 5)) Out = e;
		ASSERT_GE(Out, 0);
		struct FCase
		{
			const char* What;
			// 0x10 marks a doorway, and 0x16 is that bit added to the closed 6, so the doorway
			// rules the corner out even with the closed bits set.
			INT IntoFlags, OutFlags;
			UBOOL bDoor;
			UBOOL bUsable;
		} const Cases[] = {
			{"a closed corner", 6, 6, 0, 1},
			{"the entry itself open", 1, 6, 0, 0},
			{"the entry itself a doorway", 0x10, 6, 0, 0},
			{"the entry after the corner open", 6, 1, 0, 0},
			{"the entry after the corner a doorway", 6, 0x16, 0, 0},
			{"a low entry is still usable", 2, 2, 0, 1},
			{"a door's triangle holds the corner", 6, 6, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Flags and door links stay on the mesh from case to case, so all three are set
			// afresh. Otherwise one open entry would spoil the rows after it.
			Mesh->Edges(3 * Into + 2) = Case.IntoFlags;
			Mesh->Edges(3 * Out + 2) = Case.OutFlags;
			Mesh->DoorLinks.Empty();
			if (Case.bDoor)
			{
				FNavDoorLink Door;
				// The lower triangle of the square left of the pillar holds vertex (5, 5).
				Door.TriangleA = 2 * 54;
				// Far past the floor's 200 triangles, so the door can be matched by its first
				// triangle alone.
				Door.TriangleB = 999999;
				Mesh->DoorLinks.AddItem(Door);
			}
			EXPECT_EQ(Case.bUsable, ABaseSoldier::IsVertexUsable(Mesh, Into));
		}
		EXPECT_FALSE(ABaseSoldier::IsVertexUsable(Mesh, -1));
		// One past the last entry, the first number that must be refused at the upper end.
		EXPECT_FALSE(ABaseSoldier::IsVertexUsable(Mesh, Mesh->Edges.Num() / 3));
		EXPECT_FALSE(ABaseSoldier::IsVertexUsable(nullptr, 0));
	}

	// The expected values fit 35 + 35 / sin(angle) with the sine and 35 + 35 / tan(angle / 2)
	// without it. At 90 degrees both give 70; at 120 degrees they give 75.41 and 55.21. For equal
	// directions, 2509.94 is what a cosine held at 0.9999 gives.
	TEST(CoverOffsets, TheOffsetFromTwoWallsGrowsAsTheirAngleCloses)
	{
		struct FCase
		{
			FVector A, B;
			UBOOL bSine;
			FLOAT Offset;
		} const Cases[] = {
			{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 1, 70.f},
			{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 0, 70.f},
			{{1.f, 0.f, 0.f}, {-0.5f, 0.8660254f, 0.f}, 1, 75.4145f},
			{{1.f, 0.f, 0.f}, {-0.5f, 0.8660254f, 0.f}, 0, 55.2073f},
			// The same direction twice: large, not infinite.
			{{1.f, 0.f, 0.f}, {3.f, 0.f, 0.f}, 1, 2509.94f},
		};
		for (const FCase& Case : Cases) EXPECT_NEAR(Case.Offset, ABaseSoldier::CornerOffset(Case.A, Case.B, Case.bSine), 0.5f);
	}

	// The first row steps from x 450 to 490. The way to (550, 800) leaves the pillar at about x
	// 526 on the top face, so the corner (500, 600) is aimed at, 30 above the floor. From x 590
	// the pillar's bottom wall hides both corners, and the answer is no.
	TEST_F(CoverSpotsTest, ASideStepFiresPastTheVisibleEndOfTheEdgeInTheWayOrStraightAtTheTarget)
	{
		USoldierWallLevel* Walls = ::ConstructObject<USoldierWallLevel>(USoldierWallLevel::StaticClass(), GTransientPackage);
		// Keeps the level from being garbage collected while the test holds it by a plain pointer.
		// It is paired with the removal at the end.
		Walls->AddToRootSet();
		// The pillar's sides, just inside its outline, and a short wall on the floor at x 430..470, y 500.
		Walls->Walls = {{501.f, 501.f, 599.f, 501.f}, {599.f, 501.f, 599.f, 599.f}, {599.f, 599.f, 501.f, 599.f}, {501.f, 599.f, 501.f, 501.f},
			{430.f, 500.f, 470.f, 500.f}};
		Soldier->Level = Walls;
		Soldier->Controller->NavMesh = Mesh;
		APawn* Pawn = Soldier->GetPawn();
		AActor* Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		struct FCase
		{
			const char* What;
			FVector At, Target;
			UBOOL bWallIsEnemy;
			UBOOL bFound;
			// A refused shot still fills in the point, with the target itself.
			FVector Point;
		} const Cases[] = {
			{"the top face stands in the way, its left end seen", {450.f, 300.f, 40.f}, {550.f, 800.f, 0.f}, 0, 1, {500.f, 600.f, 30.f}},
			{"its left end hidden, the right one seen", {610.f, 300.f, 40.f}, {550.f, 800.f, 0.f}, 0, 1, {600.f, 600.f, 30.f}},
			{"both ends hidden", {550.f, 300.f, 40.f}, {550.f, 800.f, 0.f}, 0, 0, {550.f, 800.f, 0.f}},
			{"nothing of the outline in the way, nothing of the level", {300.f, 300.f, 40.f}, {340.f, 800.f, 0.f}, 0, 1, {340.f, 800.f, 0.f}},
			{"nothing of the outline in the way, a wall of the level", {410.f, 300.f, 40.f}, {450.f, 800.f, 0.f}, 0, 0, {450.f, 800.f, 0.f}},
			{"the enemy itself in the way does not block", {410.f, 300.f, 40.f}, {450.f, 800.f, 0.f}, 1, 1, {450.f, 800.f, 0.f}},
			{"a target 150 off the floor", {450.f, 300.f, 40.f}, {550.f, 1150.f, 0.f}, 0, 0, {550.f, 1150.f, 0.f}},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Pawn->Location = Case.At;
			Pawn->Rotation = FRotator(0, 16384, 0); // facing up the floor: the step goes 40 to +x
			Soldier->Controller->Enemy = Cast<APawn>(Enemy);
			Walls->WallActor = Case.bWallIsEnemy ? Enemy : nullptr;
			const INT TracesBefore = Walls->Traces;
			// Storage for the script's one local variable, at offset 0, where the native writes
			// the point it chose.
			alignas(16) BYTE Locals[16] = {};
			scripttest::RegisterTestTokens();
			FScriptAssembler Code;
			Code.Native(2113).VectorConst(Case.Target.X, Case.Target.Y, Case.Target.Z).Token(scripttest::Local).Byte(0).EndParms();
			// Neither 0 nor 1, so a native that returns without writing its answer fails the
			// comparison.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Soldier, &Answer);
			EXPECT_EQ(Case.bFound, Answer);
			const FVector Point = *reinterpret_cast<const FVector*>(Locals);
			EXPECT_TRUE(Point.Equals(Case.Point, 0.01f)) << Point.X << ' ' << Point.Y << ' ' << Point.Z;
			// A case may be settled without a trace, and the level would then still hold the
			// values of an earlier one, so they are checked only when the count has grown.
			if (Walls->Traces > TracesBefore)
			{
				EXPECT_NEAR(Case.At.X + 40.f, Walls->LastStart.X, 0.01f) << "from the step to the right";
				EXPECT_EQ(FVector(6.f, 6.f, 2.f), Walls->LastExtent);
				EXPECT_EQ(0x40028u, Walls->LastFlags);
				EXPECT_EQ(Pawn, Walls->LastSource);
			}
		}
		// The soldier lets go of the level before the level loses its protection from collection.
		Soldier->Level = nullptr;
		Walls->RemoveFromRootSet();
	}
}

