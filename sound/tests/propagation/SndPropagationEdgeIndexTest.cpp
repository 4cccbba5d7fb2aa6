// What a zone's edge index says of a segment, checked on small plans and
// against testing every wall of a plan one by one; and the corner-to-corner
// paths sound takes round the walls it blocks.
#include "SndPropagationFixture.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
	// The segment meets a wall that does not share one of its ends, wall by wall.
	bool CrossesAnyWall(const SNDZone& Z, float X1, float Y1, float X2, float Y2)
	{
		for (const SNDPolygon& P : Z.Polygons)
		{
			const int32_t Sides = P.Closed ? P.NodeCount : P.NodeCount - 1;
			for (int32_t k = 0; k < Sides; ++k)
			{
				const SNDNode& E = Z.Nodes[static_cast<size_t>(P.FirstNode + k)];
				const SNDNode& F = Z.Nodes[static_cast<size_t>(P.FirstNode + (k + 1) % P.NodeCount)];
				const auto Is = [](const SNDNode& N, float X, float Y) { return N.X == X && N.Y == Y; };
				if (Is(E, X1, Y1) || Is(E, X2, Y2) || Is(F, X1, Y1) || Is(F, X2, Y2)) continue;
				const double O1 = Orient(X1, Y1, X2, Y2, E.X, E.Y), O2 = Orient(X1, Y1, X2, Y2, F.X, F.Y);
				const double O3 = Orient(E.X, E.Y, F.X, F.Y, X1, Y1), O4 = Orient(E.X, E.Y, F.X, F.Y, X2, Y2);
				if (O1 * O2 <= 0 && O3 * O4 <= 0) return true;
			}
		}
		return false;
	}
}

TEST_F(SndPropagationTest, TheEdgeIndexBlocksWhatCrossesOrGrazesAWallButNotWhatSharesItsEnd)
{
	FPlan Plan = PillarHall();
	// A slanted wall from (1, 7) to (3, 9), and an upright one at x = 8 from y 1 to 3.
	Plan.Closed({{1, 7}, {3, 9}}, 0).Closed({{8, 1}, {8, 3}}, 0);
	SNDZone* Zone = MakeZone(Plan);
	ASSERT_NE(Zone, nullptr);
	const struct
	{
		const char* Name;
		float XA, YA, XB, YB;
		bool Blocked;
	} Cases[] = {
		{"clear below the pillar", 1, 2, 7, 3, false},
		{"between two corners of one pillar side", 4, 4, 6, 4, false},
		{"across the slanted wall", 1, 9, 3, 7, true},
		{"beside the slanted wall", 1, 8.5f, 2, 9.5f, false},
		{"ending on the slanted wall's middle", 1, 9, 2, 8, true},
		{"upright, beside the upright wall", 7.5f, 0.5f, 7.5f, 3.5f, false},
		{"upright along the upright wall, overlapping it", 8, 0.5f, 8, 2, true},
		{"upright along the upright wall, meeting its end", 8, 3, 8, 4, false},
		{"upright along the upright wall, past its end", 8, 3.5f, 8, 4, false},
		{"upright across the slanted wall between its corners", 2, 7, 2, 9, true},
		{"upright across the pillar's top", 5, 5.5f, 5, 7, true},
		{"upright below the pillar", 5, 1, 5, 3.9f, false},
		{"crossing the upright wall", 7, 2, 9, 2.5f, true},
		{"ending at the upright wall's top corner", 7, 2, 8, 3, false},
		{"left of every wall", -3, 1, -1, 2, false},
		{"right of every wall", 11, 1, 12, 9, false},
		{"out through the hall's wall", 9, 9, 11, 9.5f, true},
		{"from a point on the hall's wall", 10, 5, 9, 5, true},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(SndIsBlocked(Zone->EdgeIndex, C.XA, C.YA, C.XB, C.YB), C.Blocked);
		// Either way round.
		EXPECT_EQ(SndIsBlocked(Zone->EdgeIndex, C.XB, C.YB, C.XA, C.YA), C.Blocked);
		EXPECT_EQ(SndIsVisible(*Zone, C.XA, C.YA, C.XB, C.YB), !C.Blocked);
	}
	// One slab per distinct corner x: 0, 1, 3, 4, 6, 8, 10.
	ASSERT_EQ(Zone->EdgeIndex.Slabs.size(), 7u);
	for (size_t s = 0; s + 1 < Zone->EdgeIndex.Slabs.size(); ++s)
		for (const SNDEdgeEntry& E : Zone->EdgeIndex.Slabs[s].Entries)
			if (E.Kind != SND_EDGE_ENDS)
			{
				ASSERT_GE(E.Link, 0);
				EXPECT_EQ(Zone->EdgeIndex.Slabs[s + 1].Entries[static_cast<size_t>(E.Link)].Edge, E.Edge);
			}

	// A zone of door corners only has no wall to index.
	FPlan Doors;
	Doors.Nodes = {{0, 0, 0, 0}, {0, 2, 0, 0}};
	Doors.Doors.push_back({0, 1, 1.f, 3, 0});
	SNDZone* Doorway = MakeZone(Doors);
	ASSERT_NE(Doorway, nullptr);
	EXPECT_TRUE(Doorway->EdgeIndex.Slabs.empty());
	EXPECT_TRUE(SndIsVisible(*Doorway, -1, 1, 1, 1));
}

TEST_F(SndPropagationTest, TheEdgeIndexAgreesWithTestingEveryWall)
{
	SNDZone* Zone = MakeZone(SlantedWalls());
	ASSERT_NE(Zone, nullptr);
	std::mt19937 Random(20261229);
	std::uniform_real_distribution<float> Coordinate(-1.f, 21.f);
	int Blocked = 0;
	for (int i = 0; i < 4000; ++i)
	{
		float X1 = Coordinate(Random), Y1 = Coordinate(Random), X2 = Coordinate(Random), Y2 = Coordinate(Random);
		// Every fourth upright, every fourth from a corner.
		if (i % 4 == 1) X2 = X1;
		if (i % 4 == 2)
		{
			const SNDNode& N = Zone->Nodes[static_cast<size_t>(i / 4) % Zone->Nodes.size()];
			X1 = N.X, Y1 = N.Y;
		}
		const bool Expected = CrossesAnyWall(*Zone, X1, Y1, X2, Y2);
		Blocked += Expected;
		ASSERT_EQ(SndIsBlocked(Zone->EdgeIndex, X1, Y1, X2, Y2), Expected) << i << ": (" << X1 << ", " << Y1 << ") - (" << X2 << ", " << Y2 << ")";
	}
	// Both answers are well represented.
	EXPECT_GT(Blocked, 1000);
	EXPECT_LT(Blocked, 3000);
}

TEST_F(SndPropagationTest, APolygonCrossesASegmentUnlessItOnlyTouchesTheSegmentsEnds)
{
	SNDZone* Zone = MakeZone(PillarHall());
	ASSERT_NE(Zone, nullptr);
	const SNDPolygon& Pillar = Zone->Polygons[1];
	const struct
	{
		const char* Name;
		SNDPathPoint A, B;
		bool Crosses;
	} Cases[] = {
		{"through it", SndPt(2, 5, Zone), SndPt(8, 5, Zone), true},
		{"beside its box", SndPt(2, 7, Zone), SndPt(8, 7, Zone), false},
		{"from corner to corner along a side", SndPt(4, 4, Zone), SndPt(6, 4, Zone), false},
		{"from corner to corner across it", SndPt(4, 4, Zone), SndPt(6, 6, Zone), false},
		{"from a corner through the far side", SndPt(4, 4, Zone), SndPt(7, 5, Zone), true},
		{"touching a corner on the way", SndPt(3, 5, Zone), SndPt(5, 3, Zone), true},
	};
	for (const auto& C : Cases) EXPECT_EQ(SndPolygonCrossesSegment(*Zone, Pillar, C.A, C.B), C.Crosses) << C.Name;
}

TEST_F(SndPropagationTest, SoundBendsRoundCornersByTheShortestWayTheTableKeeps)
{
	SNDZone* Split = MakeZone(SplitRoom());
	SNDZone* Hall = MakeZone(PillarHall());
	ASSERT_TRUE(Split && Hall);
	// The pillar's corners each join the two beside them, never the one across.
	std::vector<int32_t> Near;
	SndNodeNeighbours(*Hall, 4, Near);
	EXPECT_NE(std::find(Near.begin(), Near.end(), 5), Near.end());
	EXPECT_NE(std::find(Near.begin(), Near.end(), 7), Near.end());
	EXPECT_EQ(std::find(Near.begin(), Near.end(), 6), Near.end());
	// The hall's own corners bend nothing: no sound turns there.
	for (int32_t Corner = 0; Corner < 4; ++Corner) EXPECT_EQ(std::find(Near.begin(), Near.end(), Corner), Near.end()) << Corner;

	const float Tips = std::hypot(2.9f, 6.f) + 0.2f + std::hypot(2.9f, 6.f);
	const struct
	{
		const char* Name;
		SNDZone* Zone;
		SNDPathPoint A, B;
		float Length;
		std::vector<int32_t> Corners;
	} Cases[] = {
		{"round the wall's end", Split, SndPt(2, 2), SndPt(8, 2), Tips, {2, 3}},
		{"straight, where they see each other", Split, SndPt(2, 9), SndPt(8, 9), 6.f, {}},
		{"round the pillar's lower side", Hall, SndPt(2, 5), SndPt(8, 5), 2 * std::hypot(2.f, 1.f) + 2.f, {4, 5}},
		{"round one pillar corner", Hall, SndPt(3, 5), SndPt(5, 3), 2 * std::sqrt(2.f), {4}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		std::vector<SNDPathPoint> Points;
		EXPECT_NEAR(SndPointPath(*C.Zone, C.A, C.B, &Points), C.Length, 1e-4f);
		ASSERT_EQ(Points.size(), C.Corners.size());
		for (size_t i = 0; i < Points.size(); ++i)
		{
			EXPECT_EQ(Points[i].X, C.Zone->Nodes[static_cast<size_t>(C.Corners[i])].X) << i;
			EXPECT_EQ(Points[i].Y, C.Zone->Nodes[static_cast<size_t>(C.Corners[i])].Y) << i;
		}
	}
	// The table between corners, either way round.
	const SNDPathCell& Cell = Split->Table[SndZoneCellIndex(Split->Nodes.size(), 2, 3)];
	EXPECT_NEAR(Cell.Length, 0.2f, 1e-6f);
	EXPECT_EQ(Cell.NextFromFirst, 3);
	EXPECT_EQ(Cell.NextFromSecond, 2);
	EXPECT_EQ(Split->Table[SndZoneCellIndex(Split->Nodes.size(), 5, 5)].Length, 0.f);
	// The chain between neighbours is just the two of them.
	std::vector<SNDPathPoint> Chain;
	SndAppendNodeChain(*Split, 3, 2, Chain);
	ASSERT_EQ(Chain.size(), 2u);
	EXPECT_EQ(Chain[0].X, 5.1f);
	EXPECT_EQ(Chain[1].X, 4.9f);

	// A point shut inside the pillar sees no corner it could leave by: no way out.
	std::vector<SNDVisibleNode> Seen;
	SndCollectVisibleNodes(*Hall, 5, 5, Seen);
	EXPECT_TRUE(Seen.empty());
	EXPECT_EQ(SndPointPath(*Hall, SndPt(5, 5), SndPt(8, 8), nullptr), APSP_NO_PATH);
}
