// The floor-plan primitives, the zone checks that build on them, and the
// geometry a path leans on: where it passes a portal, the height it is heard
// from and the obstruction of its bends.
#include "SndPropagationFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

// Runs the zone and portal geometry functions on tables of hand-computed cases, each row naming
// its input and expected answer. Most zones start as an FPlan, which is turned into a description
// of raw pointers and passed to APSP_hCreateZone. Where a test has to set or scramble fields
// itself, it fills a local SNDZone or SNDPortal instead. Refusals are judged by the collected
// reports as well as by the result, so SndReports() is cleared before each call whose reports are
// counted. The later tests build on the earlier rules: sight lines, bends and node removal all
// depend on which node is a corner, a door end or neither.
TEST_F(SndPropagationTest, SegmentsMeetOnlyWhereBothReach)
{
	struct FCase
	{
		const char* Name;
		SNDPathPoint S1, S2, T1, T2;
		bool Meets;
		// Kept apart from Meets because two functions are asked: SndSegmentsIntersect gives a yes
		// or no, while SndSegmentIntersection also writes the point.
		bool HasPoint;
		float X, Y;
	};
	const FCase Cases[] = {
		{"crossing in the middle", SndPt(0, 0), SndPt(2, 2), SndPt(0, 2), SndPt(2, 0), true, true, 1, 1},
		{"touching at a shared end", SndPt(0, 0), SndPt(1, 1), SndPt(1, 1), SndPt(2, 0), true, true, 1, 1},
		{"one end grazing the other's middle", SndPt(0, 0), SndPt(2, 0), SndPt(1, 0), SndPt(1, 1), true, true, 1, 0},
		{"parallel", SndPt(0, 0), SndPt(2, 0), SndPt(0, 1), SndPt(2, 1), false, false, 0, 0},
		{"all but parallel", SndPt(0, 0), SndPt(1, 0), SndPt(0, 0.5f), SndPt(1, 0.500001f), false, false, 0, 0},
		{"wholly to the left", SndPt(0, 0), SndPt(1, 1), SndPt(2, 0), SndPt(3, 1), false, false, 0, 0},
		{"lines cross beyond the second", SndPt(0, 0), SndPt(4, 0), SndPt(2, 1), SndPt(2, 3), false, false, 2, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(SndSegmentsIntersect(C.S1, C.S2, C.T1, C.T2), C.Meets);
		SNDPathPoint At;
		EXPECT_EQ(SndSegmentIntersection(C.S1, C.S2, C.T1, C.T2, At), C.HasPoint);
		// The last row expects no meeting but still a point: the lines y = 0 and x = 2 cross at
		// (2, 0), below the second segment's start at y = 1, and that point is written although
		// the call returns false. The other rows without a meeting leave X at 0, so their At is
		// not read.
		if (C.HasPoint || C.X != 0.f)
		{
			EXPECT_FLOAT_EQ(At.X, C.X);
			EXPECT_FLOAT_EQ(At.Y, C.Y);
		}
	}
	// Exact coordinates; a point of no zone is any zone's.
	SNDZone A, B;
	// A null zone matches any zone, but two different zones never match, even at equal
	// coordinates. The marker from SndOnPortal() counts as a zone of its own, not as "any". There
	// is no tolerance either: 2 and 2.000001 are different floats and so different points.
	EXPECT_TRUE(SndSamePoint(SndPt(1, 2, &A), SndPt(1, 2, &A)));
	EXPECT_TRUE(SndSamePoint(SndPt(1, 2, &A), SndPt(1, 2)));
	EXPECT_FALSE(SndSamePoint(SndPt(1, 2, &A), SndPt(1, 2, &B)));
	EXPECT_FALSE(SndSamePoint(SndPt(1, 2, &A), SndPt(1, 2.000001f, &A)));
	EXPECT_FALSE(SndSamePoint(SndPt(1, 2, &A), SndPt(1, 2, SndOnPortal())));
}

TEST_F(SndPropagationTest, EveryNodePairHasItsOwnTableCell)
{
	for (size_t N = 0; N <= 9; ++N)
	{
		const size_t Cells = SndZoneTableCells(N);
		std::set<size_t> Seen;
		for (size_t I = 0; I < N; ++I)
			for (size_t J = I; J < N; ++J)
			{
				const size_t At = SndZoneCellIndex(N, I, J);
				EXPECT_LT(At, Cells) << N << " " << I << " " << J;
				// Swapping the nodes must reach the same cell, so callers need not sort them
				// first.
				EXPECT_EQ(At, SndZoneCellIndex(N, J, I));
				// The same cell by the count of the cells the later rows leave.
				EXPECT_EQ(At, N * (N + 1) / 2 + J - (N - I + 1) * (N - I) / 2 - I);
				Seen.insert(At);
			}
		// No two pairs share a cell: the set would come out smaller than the number of pairs, 10
		// for N = 4, a node paired with itself included.
		EXPECT_EQ(Seen.size(), N * (N + 1) / 2);
		// Matters for N = 0, where there are no pairs but the table still has at least one cell.
		EXPECT_GE(Cells, 1u);
	}
}

TEST_F(SndPropagationTest, ZoneDescriptionsAreCheckedAndRepaired)
{
	const std::string Removed = "<SNDZone::ValidDataIntegrity> There is 1 invalid Dynamic Opening (doors). We removed them! Please update your data.";
	struct FCase
	{
		const char* Name;
		SNDZoneDoorItem Door;
		bool NoNodes;
		// The kind of report expected, or -1 when the zone must be built without any report.
		int32_t Kind;
		std::string Report;
		bool Builds;
	};
	// The split room has nodes 0 to 7, so 8 is the first index out of range. A door from a node to
	// itself costs just the door, and the zone still builds; a reserved id or a bad node index
	// refuses the whole zone.
	const FCase Cases[] = {
		{"a good door", {0, 1, 1.f, 5, 2}, false, -1, "", true},
		{"a door from a node to itself", {2, 2, 1.f, 5, 2}, false, SND_ERR_WARNING, Removed, true},
		{"the reserved id", {0, 1, 1.f, APSP_INVALID_DYN_OCC_ID, 2}, false, SND_ERR_FATAL,
			"-1 (APSP_INVALID_DYN_OCC_ID) is a reserved Handle for dynamic occluder Id", false},
		{"a node one past the end", {0, 8, 1.f, 5, 2}, false, SND_ERR_FATAL, "A door is connected to an invalid node", false},
		{"a negative node", {-1, 1, 1.f, 5, 2}, false, SND_ERR_FATAL, "A door is connected to an invalid node", false},
		{"polygons without nodes", {0, 0, 0.f, 0, 0}, true, SND_ERR_ALLOC, "Not enought memory for creating new Zone", false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndReports().clear();
		FPlan Plan = SplitRoom();
		// The description points into the plan's vectors, so it has to be taken again once a door
		// is pushed: the push changes the count and may move the array.
		SNDZoneDescription D = Plan.Description();
		// Leaves the polygon count at 1 while the nodes go, which is what gets this row refused;
		// the row's door is never added.
		if (C.NoNodes)
			D.NodeCount = 0, D.Nodes = nullptr;
		else
			Plan.Doors.push_back(C.Door), D = Plan.Description();
		SNDZone* Zone = APSP_hCreateZone(&D);
		EXPECT_EQ(Zone != nullptr, C.Builds);
		if (C.Kind >= 0)
			EXPECT_EQ(CountReports(C.Kind, C.Report), 1);
		else
			EXPECT_TRUE(SndReports().empty());
		if (!Zone) continue;
		int32_t Doors = -1;
		APSP_lGetZoneCounts(Zone, nullptr, nullptr, &Doors);
		// A row that gets this far with a report had its door removed, so it expects 0 doors; a
		// row without one keeps its door, and nodes 0 and 1 then carry its id, 5.
		EXPECT_EQ(Doors, C.Report.empty() ? 1 : 0);
		// No node keeps the id of a door that went.
		for (const SNDNode& N : Zone->Nodes) EXPECT_EQ(N.DoorId, C.Report.empty() && (&N - Zone->Nodes.data()) < 2 ? 5 : APSP_NO_DOOR);
	}
}

TEST_F(SndPropagationTest, CornersOffTheFloorPlanAreRefused)
{
	struct FCase
	{
		float X, Y;
		const char* Report; // null: it builds
	};
	// A coordinate of one million in size is still accepted, two million is not. Infinity gets the
	// "not a number" report rather than the "outside" one, so the two checks can be told apart.
	const FCase Cases[] = {
		{-1e6f, 1e6f, nullptr},
		{2e6f, 0.f, "A node of the zone description lies outside the floor plan"},
		{0.f, -1.7e38f, "A node of the zone description lies outside the floor plan"},
		{std::numeric_limits<float>::infinity(), 0.f, "A node of the zone description is not a number"},
		{0.f, std::numeric_limits<float>::quiet_NaN(), "A node of the zone description is not a number"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Y);
		SndReports().clear();
		FPlan Plan = SplitRoom();
		// Replaces the corner (10, 10) and leaves the other seven in range, so any refusal comes
		// from this one node.
		Plan.Nodes[6] = {C.X, C.Y, 0, 0};
		SNDZone* Zone = MakeZone(Plan);
		EXPECT_EQ(Zone == nullptr, C.Report != nullptr);
		if (C.Report) EXPECT_EQ(CountReports(SND_ERR_FATAL, C.Report), 1);
	}
}

TEST_F(SndPropagationTest, ACornerOnAStraightWallIsMovedOffIt)
{
	FPlan Plan;
	// (1, 0) stands on the wall from (0, 0) to (2, 0); (0, 1) on the one back to the start.
	Plan.Closed({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}});
	SNDZone* Zone = MakeZone(Plan);
	ASSERT_TRUE(Zone != nullptr);
	struct FCase
	{
		size_t Node;
		float X, Y;
	};
	// Node 1 moves by 0.005 on both axes, so it no longer lies on the line between its neighbours.
	// Node 5 is the last of a closed polygon, so its neighbours are node 4 and, wrapping round,
	// node 0. The true corners 0, 2, 3 and 4 keep their exact place.
	const FCase Cases[] = {
		{0, 0.f, 0.f}, {1, 1.005f, 0.005f}, {2, 2.f, 0.f}, {3, 2.f, 2.f}, {4, 0.f, 2.f},
		// Between vertical neighbours, above the next corner: moved right and up.
		{5, 0.005f, 1.005f},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_FLOAT_EQ(Zone->Nodes[C.Node].X, C.X) << C.Node;
		EXPECT_FLOAT_EQ(Zone->Nodes[C.Node].Y, C.Y) << C.Node;
	}
	// An open wall's ends have one neighbour and stay.
	FPlan Open;
	Open.Closed({{0, 0}, {1, 0}, {2, 0}}, 0);
	SNDZone* Line = MakeZone(Open);
	ASSERT_TRUE(Line != nullptr);
	EXPECT_FLOAT_EQ(Line->Nodes[0].X, 0.f);
	// The middle node has a neighbour on each side and moves just as it would in a closed polygon.
	EXPECT_FLOAT_EQ(Line->Nodes[1].X, 1.005f);
	EXPECT_FLOAT_EQ(Line->Nodes[2].X, 2.f);
}

TEST_F(SndPropagationTest, APathPassesAPortalWhereItsLineCrossesIt)
{
	SNDPortal Portal;
	Portal.X1 = 5, Portal.Y1 = 0, Portal.X2 = 5, Portal.Y2 = 4, Portal.DoorId = 12;
	struct FCase
	{
		const char* Name;
		SNDPathPoint Previous, Next;
		float X, Y;
	};
	// A crossing outside the portal is pulled back to its nearer end: the lines at y = 9 and y =
	// -3 would pass x = 5 beyond the span 0 to 4, so they give 4 and 0.
	const FCase Cases[] = {
		{"from one side to the other", SndPt(1, 1), SndPt(9, 3), 5, 2},
		// Both on one side: the previous point is mirrored to (9, 1).
		{"bouncing off the portal's line", SndPt(1, 1), SndPt(3, 3), 5, 1 + 2 * (4.f / 6.f)},
		{"past its upper end", SndPt(1, 9), SndPt(9, 9), 5, 4},
		{"past its lower end", SndPt(1, -3), SndPt(9, -3), 5, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const SNDPathPoint At = SndPortalCrossing(Portal, C.Previous, C.Next);
		EXPECT_NEAR(At.X, C.X, 1e-5f);
		EXPECT_NEAR(At.Y, C.Y, 1e-5f);
		// The crossing belongs to neither neighbouring zone: it carries the portal marker, the
		// portal as its owner and the portal's door id.
		EXPECT_EQ(At.Zone, SndOnPortal());
		EXPECT_EQ(At.Owner, &Portal);
		EXPECT_EQ(At.DoorId, 12);
	}
}

TEST_F(SndPropagationTest, TheHeightASoundIsHeardFromFollowsThePortalOpening)
{
	SNDPortal Portal;
	Portal.X1 = 5, Portal.Y1 = 0, Portal.X2 = 5, Portal.Y2 = 4, Portal.MidX = 5, Portal.MidY = 2;
	// FirstHeight is the floor of the opening and SecondHeight its top edge.
	Portal.FirstHeight = 0.f, Portal.SecondHeight = 2.f;
	// Unfolded: the listener 4 m past the portal, the source 8 m along the path behind it.
	const std::vector<SNDPathPoint> Path = {SndPt(1, 2), SndPt(5, 2), SndPt(9, 2)};
	struct FCase
	{
		const char* Name;
		size_t Index;
		float Source, Listener, Height;
	};
	// The factor 2 is the whole 8 m over the 4 m to the portal. With both at height 5, the line
	// from the listener drops 3 m to the top edge at 2 and another 3 m behind it, ending at -1.
	// With the listener at -1 it rises through the floor at 0 to end at 1. An index past the three
	// points gives 0.
	const FCase Cases[] = {
		{"the straight line passes the opening", 1, 1.f, 1.f, 1.f},
		// Both above the opening: from the listener through its top edge, 8 m on.
		{"both above the opening", 1, 5.f, 5.f, 5.f + 2.f * (2.f - 5.f)},
		{"both below its floor", 1, -3.f, -1.f, -1.f + 2.f * (0.f + 1.f)},
		{"an index past the path", 3, 1.f, 1.f, 0.f},
	};
	for (const FCase& C : Cases)
		EXPECT_NEAR(SndVirtualHeight(Portal, Path, C.Index, C.Source, 8.f, C.Listener), C.Height, 1e-5f) << C.Name;
}

TEST_F(SndPropagationTest, BendsObstructAPathAndItsLegsCrossDoors)
{
	SNDPropagationManager& M = *SndPropagationManager();
	FPlan Room;
	Room.Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
	// A door across the room at x = 5, its nodes apart from the walls.
	Room.Nodes.push_back({5, 1, 0, 0});
	Room.Nodes.push_back({5, 9, 0, 0});
	// Nodes 4 and 5 are the two just added after the four corners; 21 is the occluder id looked up
	// below.
	Room.Doors.push_back({4, 5, 0.5f, 21, 8});
	SNDZone* Zone = MakeZone(Room);
	ASSERT_TRUE(Zone != nullptr);
	struct FCase
	{
		const char* Name;
		std::vector<SNDPathPoint> Points;
		float Obstruction;
		size_t Doors;
	};
	// The middle point of the first row lies short of x = 5, so just its second leg crosses the
	// door. The right angle adds 1 to the sum, giving 1/3, and its first leg crosses the door at y
	// = 2, between the door's ends at 1 and 9. Three turns right back pass the cap, and the result
	// is held at 1.
	const FCase Cases[] = {
		{"a straight line through the door", {SndPt(1, 5, Zone), SndPt(4, 5, Zone), SndPt(9, 5, Zone)}, 0.f, 1},
		// Turning right back over 1 m adds 2 x 0.5 to the sum, over 3.
		{"a full turn with a short leg", {SndPt(1, 5, Zone), SndPt(3, 5, Zone), SndPt(2, 5, Zone)}, 1.f / 3.f, 0},
		{"a right angle with long legs", {SndPt(1, 2, Zone), SndPt(8, 2, Zone), SndPt(8, 8, Zone)}, 1.f / 3.f, 1},
		{"turns beyond the cap", {SndPt(1, 5, Zone), SndPt(3, 5, Zone), SndPt(1, 5, Zone), SndPt(3, 5, Zone), SndPt(1, 5, Zone)}, 1.f, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		std::vector<SNDDoorRef> Crossed;
		EXPECT_NEAR(SndPathObstruction(M, C.Points, Crossed), C.Obstruction, 1e-6f);
		ASSERT_EQ(Crossed.size(), C.Doors);
		if (C.Doors) EXPECT_EQ(SndFindDoor(M, Crossed[0])->OccluderId, 21);
	}
	// Halving the bend angle doubles the obstruction.
	APSP_rSetMaxBendAngle(270.f);
	std::vector<SNDDoorRef> Crossed;
	EXPECT_NEAR(SndPathObstruction(M, Cases[2].Points, Crossed), 2.f / 3.f, 1e-6f);
	// A destroyed zone's doors are no longer read.
	APSP_bDestroyZone(Zone);
	// Crossed still holds the reference taken while the zone existed. Looking it up must give
	// null, so a kept reference has to be resolved through SndFindDoor and checked each time it is
	// used.
	EXPECT_TRUE(SndFindDoor(M, Crossed[0]) == nullptr);
}

namespace
{
TEST_F(SndPropagationTest, ALineGrazingACornerIsBlockedUnlessTheCornerIsItsOwnEnd)
{
	FPlan Room;
	Room.Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
	Room.Closed({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
	const SNDZoneDescription D = Room.Description();
	SNDZone* Hall = APSP_hCreateZone(&D);
	ASSERT_NE(Hall, nullptr);
	// The first line satisfies x + y = 8 and so passes through the corner (4, 4) between its ends,
	// which blocks it. A line that starts at that corner is free, and so is one of no length on
	// it.
	const struct
	{
		const char* Name;
		float XA, YA, XB, YB;
		bool Visible;
	} Cases[] = {
		{"touching the pillar's corner on the way", 3, 5, 5, 3, false},
		{"along the pillar's side past its corners", 3, 4, 7, 4, false},
		{"from the corner itself", 4, 4, 2, 2, true},
		{"both ends on the same corner", 4, 4, 4, 4, true},
		{"clear of the pillar", 1, 1, 9, 1, true},
		{"through the pillar", 2, 5, 8, 5, false},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(SndIsVisible(*Hall, C.XA, C.YA, C.XB, C.YB), C.Visible) << C.Name;
	// Heard round the corner the line grazes: the same length, by way of the corner.
	float Length = 0.f, Obstruction = 0.f;
	// The blocked line still has a path: two legs of the square root of 2 by way of (4, 4), as
	// long as the straight line. The null and 0 at the end ask for no points.
	ASSERT_EQ(APSP_bQueryPath(3, 5, Hall, 5, 3, Hall, &Length, &Obstruction, nullptr, 0), 1);
	EXPECT_NEAR(Length, 2 * std::sqrt(2.f), 1e-4f);

	// A zone without corners sees everything.
	const SNDZoneDescription Empty = {0, nullptr, 0, nullptr, 0, nullptr};
	// Zero counts with null arrays build a zone, unlike a description that has polygons but no
	// nodes.
	SNDZone* Open = APSP_hCreateZone(&Empty);
	ASSERT_NE(Open, nullptr);
	EXPECT_TRUE(SndIsVisible(*Open, -50, 3, 70, -9));
}
} // namespace

// Nodes outside every wall may be marked useless and dropped; the walls
// after them move down, doors find their nodes again, and the zone answers
// as one built without them. A door's or a wall's node is never dropped.
TEST_F(SndPropagationTest, InvalidNodesGoAndTheZoneAnswersAsOneBuiltWithoutThem)
{
	// Adds a node that no polygon covers. Closed() takes the current node count as its first node,
	// so each stray shifts the walls added after it.
	const auto Stray = [](FPlan& P, float X) { P.Nodes.push_back({X, 99.f, 7, 0}); };
	FPlan Without = PillarHall();
	Without.Doors.push_back({1, 5, 0.5f, 9, 3});
	// The same walls with stray nodes first, between the two walls and last.
	FPlan With;
	Stray(With, 1);
	With.Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
	Stray(With, 2), Stray(With, 3);
	With.Closed({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
	Stray(With, 4);
	// The same door as in the other plan, in shifted numbers: one stray stands before node 1,
	// making it 2, and three before node 5, making it 8.
	With.Doors.push_back({2, 8, 0.5f, 9, 3});
	const std::vector<size_t> StrayAt = {0, 5, 6, 11};

	// Both zones are built in place rather than through the module, so that the nodes can be
	// marked by hand.
	SNDZone Expected, Zone;
	ASSERT_TRUE(SndBuildZone(Expected, Without.Description()));
	SndComputeNodePathTable(Expected);
	ASSERT_TRUE(SndBuildZone(Zone, With.Description()));
	SndComputeNodePathTable(Zone);
	for (size_t i : StrayAt) Zone.Nodes[i].Invalid = true;
	SndReports().clear();
	int32_t Removed = -1;
	ASSERT_TRUE(SndRemoveInvalidNodes(Zone, &Removed));
	EXPECT_EQ(Removed, 4);
	EXPECT_TRUE(SndReports().empty());
	ASSERT_EQ(Zone.Nodes.size(), Expected.Nodes.size());
	for (size_t i = 0; i < Zone.Nodes.size(); ++i)
	{
		EXPECT_EQ(Zone.Nodes[i].X, Expected.Nodes[i].X) << i;
		EXPECT_EQ(Zone.Nodes[i].Y, Expected.Nodes[i].Y) << i;
		EXPECT_EQ(Zone.Nodes[i].DoorId, Expected.Nodes[i].DoorId) << i;
	}
	ASSERT_EQ(Zone.Polygons.size(), 2u);
	EXPECT_EQ(Zone.Polygons[0].FirstNode, 0);
	// The pillar started at node 7 and moves down by the three strays before it.
	EXPECT_EQ(Zone.Polygons[1].FirstNode, 4);
	ASSERT_EQ(Zone.Doors.size(), 1u);
	EXPECT_EQ(Zone.Doors[0].NodeA, 1);
	EXPECT_EQ(Zone.Doors[0].NodeB, 5);
	// The table has to be that of the eight remaining nodes: 36 pairs instead of the 78 of twelve
	// nodes, with the same lengths and next nodes as in the zone that never had strays.
	ASSERT_EQ(Zone.Table.size(), Expected.Table.size());
	for (size_t c = 0; c < Zone.Table.size(); ++c)
	{
		EXPECT_EQ(Zone.Table[c].Length, Expected.Table[c].Length) << c;
		EXPECT_EQ(Zone.Table[c].NextFromFirst, Expected.Table[c].NextFromFirst) << c;
	}
	// Sight lines must still follow the renumbered walls: x = 5 runs through the pillar, x = 1
	// passes beside it.
	EXPECT_FALSE(SndIsVisible(Zone, 5, 1, 5, 9));
	EXPECT_TRUE(SndIsVisible(Zone, 1, 1, 1, 9));

	struct FCase
	{
		const char* Name;
		size_t Marked;
		bool Linked;
		int32_t Kind;
		const char* Report;
	};
	// Node 2 is both a door's end and a corner of the hall, and it is the door that gets reported;
	// node 3 is just a corner. The last row marks nothing but the stray node 0, which could
	// otherwise go, so the portal alone causes the refusal.
	const FCase Refused[] = {
		{"a door's node", 2, false, SND_ERR_ALLOC,
			"SNDZone::RemInvNode_GetNewNodeList> A usefull node is linked to a door !! Cannot remove it and cannot continue."},
		{"a wall's corner", 3, false, SND_ERR_FATAL, "A node to remove is a corner of a wall"},
		{"a zone linked by a portal", 0, true, SND_ERR_FATAL, "The nodes of a zone linked by portals cannot be removed"},
	};
	for (const FCase& C : Refused)
	{
		SCOPED_TRACE(C.Name);
		SNDZone Kept;
		ASSERT_TRUE(SndBuildZone(Kept, With.Description()));
		SNDPortal Portal;
		if (C.Linked) Kept.Portals.push_back(&Portal);
		// The stray node 0 is marked in every row, so a refusal that had already dropped it would
		// show in the counts and indices below.
		Kept.Nodes[0].Invalid = Kept.Nodes[C.Marked].Invalid = true;
		SndReports().clear();
		int32_t Count = -1;
		EXPECT_FALSE(SndRemoveInvalidNodes(Kept, &Count));
		// A refusal sets the count to 0 rather than leaving the -1, and the nodes, walls and doors
		// keep their old numbers: it is all or nothing.
		EXPECT_EQ(Count, 0);
		EXPECT_EQ(CountReports(C.Kind, C.Report), 1);
		EXPECT_EQ(Kept.Nodes.size(), With.Nodes.size());
		EXPECT_EQ(Kept.Polygons[1].FirstNode, 7);
		EXPECT_EQ(Kept.Doors[0].NodeA, 2);
		// Portal is declared after Kept and so is destroyed first; clearing the list keeps the
		// zone from holding a pointer to a dead portal.
		Kept.Portals.clear();
	}
}

TEST_F(SndPropagationTest, DoorsTakeTheNodesThatCarryTheirIdInOrder)
{
	FPlan Plan = SplitRoom();
	Plan.Doors.push_back({1, 4, 1.f, 5, 0});
	Plan.Doors.push_back({2, 3, 1.f, 6, 0});
	SNDZone Zone;
	ASSERT_TRUE(SndBuildZone(Zone, Plan.Description()));
	// Links scrambled; the nodes' ids say where each door opens.
	Zone.Doors[0].NodeA = 7, Zone.Doors[0].NodeB = 7;
	// -1 is no node at all, so the result cannot come from the old links.
	Zone.Doors[1].NodeA = 0, Zone.Doors[1].NodeB = -1;
	SndRelinkDoorNodes(Zone);
	// The build gave nodes 1 and 4 the id 5, and nodes 2 and 3 the id 6. Relinking goes by those
	// ids, the lower index becoming NodeA and the higher NodeB.
	EXPECT_EQ(Zone.Doors[0].NodeA, 1);
	EXPECT_EQ(Zone.Doors[0].NodeB, 4);
	EXPECT_EQ(Zone.Doors[1].NodeA, 2);
	EXPECT_EQ(Zone.Doors[1].NodeB, 3);
}
