// Where a segment meets the walls of a zone, the ways sound takes between two
// portals of one zone and from a portal to the listener round the walls
// behind it, and the second way between two points of one zone.
#include "SndPropagationFixture.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace
{
	template <typename FSide> void EachSide(const SNDZone& Z, FSide&& Side)
	{
		for (const SNDPolygon& P : Z.Polygons)
		{
			const int32_t Sides = P.Closed ? P.NodeCount : P.NodeCount - 1;
			for (int32_t k = 0; k < Sides; ++k)
				Side(Z.Nodes[static_cast<size_t>(P.FirstNode + k)], Z.Nodes[static_cast<size_t>(P.FirstNode + (k + 1) % P.NodeCount)]);
		}
	}

	// The segment passes through a wall: each strictly on the other's two sides.
	bool PassesThroughAWall(const SNDZone& Z, const SNDPathPoint& A, const SNDPathPoint& B)
	{
		bool Through = false;
		EachSide(Z, [&](const SNDNode& E, const SNDNode& F) {
			const double O1 = Orient(A.X, A.Y, B.X, B.Y, E.X, E.Y), O2 = Orient(A.X, A.Y, B.X, B.Y, F.X, F.Y);
			const double O3 = Orient(E.X, E.Y, F.X, F.Y, A.X, A.Y), O4 = Orient(E.X, E.Y, F.X, F.Y, B.X, B.Y);
			Through = Through || (O1 * O2 < -1e-6 && O3 * O4 < -1e-6);
		});
		return Through;
	}

	void ExpectPoints(const std::vector<SNDPathPoint>& Got, const std::vector<std::pair<float, float>>& Expected)
	{
		ASSERT_EQ(Got.size(), Expected.size());
		for (size_t i = 0; i < Got.size(); ++i)
		{
			EXPECT_NEAR(Got[i].X, Expected[i].first, 1e-5f) << i;
			EXPECT_NEAR(Got[i].Y, Expected[i].second, 1e-5f) << i;
		}
	}

	// Room A (west, 0..10 square, open to the east) with what stands in it,
	// joined to room B (east, 10..20) by a doorway as wide as both, x = 10.
	FPlan WestRoom()
	{
		FPlan P;
		P.Closed({{10, 10}, {0, 10}, {0, 0}, {10, 0}}, 0);
		return P;
	}
	bool JoinEastRoom(const FPlan& West, SNDZone*& A, SNDZone*& B)
	{
		FPlan East;
		East.Closed({{10, 0}, {20, 0}, {20, 10}, {10, 10}}, 0);
		A = MakeZone(West), B = MakeZone(East);
		if (!A || !B) return false;
		const SNDPortalCreation Doorway = {A, B, 10, 0, 10, 10, 0, 3, APSP_NO_DOOR};
		return APSP_hCreatePortal(&Doorway) != nullptr && APSP_bBuildPortalPaths() == 1;
	}

	float Length(const std::vector<std::pair<float, float>>& Points)
	{
		float L = 0.f;
		for (size_t i = 1; i < Points.size(); ++i) L += std::hypot(Points[i].first - Points[i - 1].first, Points[i].second - Points[i - 1].second);
		return L;
	}

}

TEST_F(SndPropagationTest, ASegmentMeetsTheWallsWhereTheirSidesCrossIt)
{
	SNDZone* Hall = MakeZone(PillarHall());
	ASSERT_NE(Hall, nullptr);
	const struct
	{
		const char* Name;
		float XA, YA, XB, YB;
		std::vector<std::pair<float, float>> Met;
	} Cases[] = {
		{"through the pillar", 2, 5, 8, 5, {{6, 5}, {4, 5}}},
		{"beside it", 2, 7, 8, 7, {}},
		{"into the pillar", 5, 2, 5, 5, {{5, 4}}},
		{"through a pillar corner", 3, 5, 5, 3, {{4, 4}, {4, 4}}},
		{"along a pillar side: its two corners", 3, 4, 7, 4, {{6, 4}, {4, 4}}},
		{"out through the hall's wall", 9, 5, 11, 5, {{10, 5}}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		std::vector<SNDPathPoint> Met;
		SndCrossPolygons(*Hall, SndPt(C.XA, C.YA, Hall), SndPt(C.XB, C.YB, Hall), Met);
		ExpectPoints(Met, C.Met);
		for (const SNDPathPoint& P : Met) EXPECT_EQ(P.Zone, Hall);
	}

	// Against every side tried on its own, on segments of one seed.
	SNDZone* Zone = MakeZone(SlantedWalls());
	ASSERT_NE(Zone, nullptr);
	std::mt19937 Random(1229);
	// Anywhere on the plan and a little beyond.
	const auto Anywhere = [&Random, Zone] {
		std::uniform_real_distribution<float> Coordinate(-1.f, 21.f);
		const float X = Coordinate(Random);
		return SndPt(X, Coordinate(Random), Zone);
	};
	size_t Crossings = 0;
	for (int i = 0; i < 2000; ++i)
	{
		const SNDPathPoint A = Anywhere(), B = Anywhere();
		std::vector<std::pair<double, double>> Expected;
		EachSide(*Zone, [&](const SNDNode& E, const SNDNode& F) {
			const double O1 = Orient(A.X, A.Y, B.X, B.Y, E.X, E.Y), O2 = Orient(A.X, A.Y, B.X, B.Y, F.X, F.Y);
			const double O3 = Orient(E.X, E.Y, F.X, F.Y, A.X, A.Y), O4 = Orient(E.X, E.Y, F.X, F.Y, B.X, B.Y);
			if (O1 * O2 > 0 || O3 * O4 > 0) return;
			const double T = O3 / (O3 - O4);
			Expected.push_back({A.X + T * (B.X - A.X), A.Y + T * (B.Y - A.Y)});
		});
		std::vector<SNDPathPoint> Met;
		SndCrossPolygons(*Zone, A, B, Met);
		ASSERT_EQ(Met.size(), Expected.size()) << i;
		for (size_t k = 0; k < Met.size(); ++k)
		{
			EXPECT_NEAR(Met[k].X, Expected[k].first, 1e-3) << i << " " << k;
			EXPECT_NEAR(Met[k].Y, Expected[k].second, 1e-3) << i << " " << k;
		}
		Crossings += Met.size();
	}
	EXPECT_GT(Crossings, 1000u);
}

TEST_F(SndPropagationTest, BetweenTwoPortalsOfAZoneSoundGoesStraightUnlessAWallStandsBetweenTheirMidpoints)
{
	// A west room, a hall (10..20) and an east room, the doorways at x = 10
	// and x = 20, y 4..6; in the hall a pillar from 14 to 16 across, 4.5 to
	// 6.5 along, and a north doorway (14..16 at y = 10) to a north room.
	FPlan West, Hall, East, North;
	West.Closed({{10, 6}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}}, 0);
	Hall.Closed({{10, 6}, {10, 10}, {14, 10}}, 0).Closed({{16, 10}, {20, 10}, {20, 6}}, 0).Closed({{10, 4}, {10, 0}, {20, 0}, {20, 4}}, 0);
	Hall.Closed({{14, 4.5f}, {16, 4.5f}, {16, 6.5f}, {14, 6.5f}});
	East.Closed({{20, 4}, {20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 6}}, 0);
	North.Closed({{14, 10}, {14, 20}, {16, 20}, {16, 10}}, 0);
	// A door (occluder 44) stands in the east doorway, between the hall's corners there.
	Hall.Doors.push_back({5, 9, 1.f, 44, 3});
	SNDZone *W = MakeZone(West), *H = MakeZone(Hall), *E = MakeZone(East), *N = MakeZone(North);
	ASSERT_TRUE(W && H && E && N);
	const SNDPortalCreation Doorways[] = {{W, H, 10, 4, 10, 6, 0, 2, APSP_NO_DOOR}, {H, E, 20, 4, 20, 6, 0, 2, 44},
		{H, N, 14, 10, 16, 10, 0, 2, APSP_NO_DOOR}};
	SNDPortal* Portals[3];
	for (int i = 0; i < 3; ++i) ASSERT_TRUE((Portals[i] = APSP_hCreatePortal(&Doorways[i])) != nullptr);
	// Each midpoint keeps the hall's corners it sees: the pillar's near ones and the doorways' edges.
	const std::vector<SNDVisibleNode>& FromWest = SndPortalSees(*Portals[0], *H);
	std::vector<SNDVisibleNode> Now;
	SndCollectVisibleNodes(*H, 10, 5, Now);
	ASSERT_EQ(FromWest.size(), Now.size());
	for (size_t i = 0; i < Now.size(); ++i) EXPECT_EQ(FromWest[i].Node, Now[i].Node);
	EXPECT_TRUE(SndPortalSees(*Portals[0], *W).size() >= 2u);
	ASSERT_EQ(APSP_bBuildPortalPaths(), 1);

	const SNDPropagationManager& M = *SndPropagationManager();
	const auto Cell = [&M](int From, int To) -> const SNDPortalCell& { return M.PortalTable[static_cast<size_t>(From) * 3 + static_cast<size_t>(To)]; };
	const struct
	{
		const char* Name;
		int From, To;
		std::vector<std::pair<float, float>> Points;
	} Cases[] = {
		// Under the pillar: its lower side is nearer the doorways' line.
		{"west to east, round the pillar", 0, 1, {{10, 5}, {14, 4.5f}, {16, 4.5f}, {20, 5}}},
		{"east to west, the same way back", 1, 0, {{20, 5}, {16, 4.5f}, {14, 4.5f}, {10, 5}}},
		{"west to north, in sight", 0, 2, {{10, 5}, {15, 10}}},
		{"north to east, in sight", 2, 1, {{15, 10}, {20, 5}}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Cell(C.From, C.To).Next, C.To);
		EXPECT_NEAR(Cell(C.From, C.To).Cost, Length(C.Points), 1e-4f);
		ExpectPoints(Cell(C.From, C.To).Points, C.Points);
	}
	EXPECT_TRUE(Cell(1, 1).Points.empty());
	EXPECT_EQ(Cell(1, 1).Cost, 0.f);
	// The door's occluder changes after the table was built: its points follow.
	ASSERT_EQ(APSP_bChangeDynamicOccluderId(44, 45), 1);
	EXPECT_EQ(Cell(1, 0).Points.front().DoorId, 45);
	EXPECT_EQ(Cell(0, 1).Points.back().DoorId, 45);
	EXPECT_EQ(Cell(0, 1).Points.front().DoorId, APSP_NO_DOOR);

	// A sound from the east room heard in the west one goes round the pillar
	// with the cell's corners, each midpoint once.
	SNDSourcePaths Paths;
	SndComputeSourcePaths(M, SndPt(25, 5, E), 1.f, SndPt(5, 5, W), 1.f, Paths);
	ASSERT_EQ(Paths.PortalFlag, 1);
	// Each doorway passed where the line between its neighbours crosses it.
	ExpectPoints(Paths.Primary.Points, {{25, 5}, {20, 5 - 2.5f / 9}, {16, 4.5f}, {14, 4.5f}, {10, 4.5f + 2.f / 9}, {5, 5}});
	EXPECT_NEAR(Paths.Primary.Length, 5.f + Length(Cases[1].Points) + 5.f, 1e-4f);
	float Query = 0.f;
	ASSERT_EQ(APSP_bQueryPath(25, 5, E, 5, 5, W, &Query, nullptr, nullptr, 0), 1);
	EXPECT_NEAR(Query, Paths.Primary.Length, 1e-4f);
}

TEST_F(SndPropagationTest, ThePointOnTheLastPortalGoesRoundAWallOfTheListenersZoneThatStandsBeforeTheListener)
{
	// A wide doorway (x = 10, y 0..10) between room B (east) and room A
	// (west); in room A a pillar (6.8..7.8 across, 3.5..4.3 along) below the
	// doorway's middle.
	FPlan RoomA = WestRoom();
	RoomA.Closed({{6.8f, 3.5f}, {7.8f, 3.5f}, {7.8f, 4.3f}, {6.8f, 4.3f}});
	SNDZone *A = nullptr, *B = nullptr;
	ASSERT_TRUE(JoinEastRoom(RoomA, A, B));
	const struct
	{
		const char* Name;
		float SX, SY, LX, LY;
		std::vector<std::pair<float, float>> Points;
	} Cases[] = {
		// The doorway's middle sees the listener, but the line from the source
		// passes the doorway at y = 3 and then the pillar: round its upper corner.
		{"behind the pillar from where the line passes", 15, 1, 5, 5, {{15, 1}, {10, 3}, {7.8f, 4.3f}, {5, 5}}},
		{"in sight all the way", 15, 9, 5, 5, {{15, 9}, {10, 7}, {5, 5}}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SNDSourcePaths Paths;
		SndComputeSourcePaths(*SndPropagationManager(), SndPt(C.SX, C.SY, B), 1.f, SndPt(C.LX, C.LY, A), 1.f, Paths);
		ExpectPoints(Paths.Primary.Points, C.Points);
		// The way's length is the search's: from the source by the doorway's middle.
		EXPECT_NEAR(Paths.Primary.Length, std::hypot(C.SX - 10, C.SY - 5) + std::hypot(C.LX - 10, C.LY - 5), 1e-4f);
	}
}

TEST_F(SndPropagationTest, OnTheListenersSideAPathNeverPassesThroughAWallNorStandsStill)
{
	// Room B (east) through a wide doorway into room A (west), where three
	// pillars and a wall from the north side stand between the doorway and
	// much of the room.
	FPlan RoomA = WestRoom();
	RoomA.Closed({{6.8f, 3.5f}, {7.8f, 3.5f}, {7.8f, 4.3f}, {6.8f, 4.3f}});
	RoomA.Closed({{3, 6}, {4, 6.2f}, {3.7f, 7.1f}, {2.9f, 6.8f}});
	RoomA.Closed({{7, 7.5f}, {8.5f, 8.2f}, {7.5f, 9}});
	RoomA.Closed({{5.5f, 10}, {5.2f, 6.5f}}, 0);
	SNDZone *A = nullptr, *B = nullptr;
	ASSERT_TRUE(JoinEastRoom(RoomA, A, B));
	const SNDPropagationManager& M = *SndPropagationManager();
	std::mt19937 Random(2912);
	std::uniform_real_distribution<float> Across(0.3f, 9.7f), East(10.5f, 19.5f);
	int Round = 0, RoundToACorner = 0;
	for (int i = 0; i < 400; ++i)
	{
		const SNDPathPoint Source = SndPt(East(Random), Across(Random), B);
		const SNDPathPoint Listener = SndPt(Across(Random), Across(Random), A);
		// Not inside a pillar: there it hears nothing.
		if (!SndIsVisible(*A, Listener.X, Listener.Y, 0.1f, 0.1f) && !SndIsVisible(*A, Listener.X, Listener.Y, 9.9f, 9.9f) &&
			!SndIsVisible(*A, Listener.X, Listener.Y, 0.1f, 9.9f) && !SndIsVisible(*A, Listener.X, Listener.Y, 9.9f, 0.1f))
			continue;
		SNDRoute Route;
		ASSERT_TRUE(SndFindPortalRoutes(M, Source, Listener, Route, nullptr));
		SNDSourcePaths Paths;
		SndComputeSourcePaths(M, Source, 1.f, Listener, 1.f, Paths);
		const std::vector<SNDPathPoint>& P = Paths.Primary.Points;
		// The source, the point on the doorway, the way the search found and any way round.
		const size_t OnPortal = 1;
		ASSERT_GE(P.size(), 3u + Route.ListenerSide.size()) << i;
		const size_t Added = P.size() - (3u + Route.ListenerSide.size());
		Round += Added > 0;
		RoundToACorner += Added > 0 && !Route.ListenerSide.empty();
		for (size_t k = OnPortal; k + 1 < P.size(); ++k)
		{
			EXPECT_FALSE(PassesThroughAWall(*A, P[k], P[k + 1])) << i << ": leg " << k << " of " << P.size();
			EXPECT_FALSE(P[k].X == P[k + 1].X && P[k].Y == P[k + 1].Y) << i << ": leg " << k;
		}
	}
	// The way round was needed often enough to be seen working, also on the way to a corner.
	EXPECT_GT(Round, 20);
	EXPECT_GT(RoundToACorner, 5);
}

TEST_F(SndPropagationTest, TheSecondWayBetweenTwoPointsIsTheNextBestPairOfCorners)
{
	SNDZone* Hall = MakeZone(PillarHall());
	SNDZone* Split = MakeZone(SplitRoom());
	ASSERT_TRUE(Hall && Split);
	const struct
	{
		const char* Name;
		SNDZone* Zone;
		float XA, YA, XB, YB;
		std::vector<std::pair<float, float>> Best, Second; // no second: empty
	} Cases[] = {
		// Either side of the pillar as long: the first found below, the other above.
		{"two ways round a pillar as long", Hall, 2, 5, 8, 5, {{4, 4}, {6, 4}}, {{4, 6}, {6, 6}}},
		{"the way above is longer", Hall, 2, 4.5f, 8, 4.5f, {{4, 4}, {6, 4}}, {{4, 6}, {6, 6}}},
		// Found last, the best leaves the first pair as the second.
		{"the way above is shorter", Hall, 2, 5.5f, 8, 5.5f, {{4, 6}, {6, 6}}, {{4, 4}, {6, 4}}},
		// Each end sees one corner of the wall's end: one pair, no second way.
		{"round a wall's end only", Split, 2, 2, 8, 2, {{4.9f, 8}, {5.1f, 8}}, {}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		std::vector<SNDPathPoint> Best, Second;
		float SecondLength = 0.f;
		const float Cost = SndCornerPath(*C.Zone, SndPt(C.XA, C.YA), SndPt(C.XB, C.YB), &Best, &Second, &SecondLength);
		ExpectPoints(Best, C.Best);
		ExpectPoints(Second, C.Second);
		std::vector<std::pair<float, float>> Whole = {{C.XA, C.YA}};
		Whole.insert(Whole.end(), C.Best.begin(), C.Best.end());
		Whole.push_back({C.XB, C.YB});
		EXPECT_NEAR(Cost, Length(Whole), 1e-4f);
		if (C.Second.empty())
		{
			EXPECT_EQ(SecondLength, APSP_NO_PATH);
			continue;
		}
		Whole = {{C.XA, C.YA}};
		Whole.insert(Whole.end(), C.Second.begin(), C.Second.end());
		Whole.push_back({C.XB, C.YB});
		EXPECT_NEAR(SecondLength, Length(Whole), 1e-4f);
		EXPECT_GE(SecondLength, Cost);
	}
	// Without a second list nothing is said of a second way.
	std::vector<SNDPathPoint> Best;
	float SecondLength = 0.f;
	SndCornerPath(*Hall, SndPt(2, 5), SndPt(8, 5), &Best, nullptr, &SecondLength);
	EXPECT_EQ(SecondLength, APSP_NO_PATH);
	// A point that sees no corner has neither way.
	std::vector<SNDPathPoint> None, NoSecond;
	EXPECT_EQ(SndCornerPath(*Hall, SndPt(5, 5), SndPt(8, 8), &None, &NoSecond, &SecondLength), APSP_NO_PATH);
	EXPECT_TRUE(None.empty() && NoSecond.empty());
	EXPECT_EQ(SecondLength, APSP_NO_PATH);
}

TEST_F(SndPropagationTest, TwoPortalsOfAZoneWithNoWayBetweenThemAreReportedAndStayUnlinked)
{
	// A hall (10..20) between two rooms, doorways at x = 10 and x = 20 (y 4..6),
	// with a box drawn round the east doorway's middle: nothing outside the box
	// is seen from there.
	FPlan West, Hall, East;
	West.Closed({{10, 6}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}}, 0);
	Hall.Closed({{10, 6}, {10, 10}, {20, 10}, {20, 6}}, 0).Closed({{10, 4}, {10, 0}, {20, 0}, {20, 4}}, 0);
	Hall.Closed({{19, 3}, {21, 3}, {21, 7}, {19, 7}});
	East.Closed({{20, 4}, {20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 6}}, 0);
	SNDZone *W = MakeZone(West), *H = MakeZone(Hall), *E = MakeZone(East);
	ASSERT_TRUE(W && H && E);
	const SNDPortalCreation Doorways[] = {{W, H, 10, 4, 10, 6, 0, 2, APSP_NO_DOOR}, {H, E, 20, 4, 20, 6, 0, 2, APSP_NO_DOOR}};
	SNDPortal* Portals[2];
	for (int i = 0; i < 2; ++i) ASSERT_TRUE((Portals[i] = APSP_hCreatePortal(&Doorways[i])) != nullptr);
	SndReports().clear();
	ASSERT_EQ(APSP_bBuildPortalPaths(), 1);
	const SNDPropagationManager& M = *SndPropagationManager();
	EXPECT_EQ(M.PortalTable[1].Cost, APSP_NO_PATH);
	EXPECT_EQ(M.PortalTable[1].Next, -1);
	EXPECT_EQ(M.PortalTable[2].Cost, APSP_NO_PATH);
	char FromWest[96], FromEast[96];
	std::snprintf(FromWest, sizeof FromWest, "There is no path found between portal %p and %p", static_cast<void*>(Portals[1]), static_cast<void*>(Portals[0]));
	std::snprintf(FromEast, sizeof FromEast, "There is no path found between portal %p and %p", static_cast<void*>(Portals[0]), static_cast<void*>(Portals[1]));
	EXPECT_EQ(CountReports(SND_ERR_WARNING, FromWest), 1);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, FromEast), 1);
	EXPECT_EQ(SndReports().size(), 2u);
	float Length = 0.f;
	EXPECT_EQ(APSP_bQueryPath(25, 5, E, 5, 5, W, &Length, nullptr, nullptr, 0), 0);
}
