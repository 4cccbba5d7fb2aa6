/*
 * Exercises the propagation manager through its C interface on small hand-drawn rooms and compares
 * path lengths, obstructions, door states and error reports with numbers that can be worked out on
 * paper. A typical test draws a plan, takes its description, creates a zone from it and then
 * queries between two points or goes through the zone's binary form. A path between two zones
 * needs more: a portal, then a call that builds the portal paths, and only then the query. Reports
 * gather in one shared list, so tests that count them clear it first.
 */
#include "SndPropagationFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Copies with memcpy because At need not suit the alignment of a uint32_t. There is no bounds
// check: At + 4 must not pass the end of Bytes.
void PutWord(std::vector<uint8_t>& Bytes, size_t At, uint32_t V) { std::memcpy(Bytes.data() + At, &V, 4); }
} // namespace

TEST_F(SndPropagationTest, ASecondStartKeepsTheFirstAndEveryCallFailsWhenDown)
{
	// A manager is already running here, so a second start answers 0; the same call answers 1 at
	// the end, after the deinit.
	EXPECT_EQ(APSP_bCreatePropagationManager(0), 0);
	EXPECT_FLOAT_EQ(APSP_rSetMaxBendAngle(540.f), 540.f);
	APSP_DeinitSoundPropagation();
	const FPlan Plan = SplitRoom();
	const SNDZoneDescription D = Plan.Description();
	EXPECT_TRUE(APSP_hCreateZone(&D) == nullptr);
	float Length = 0.f;
	// With the manager down, a query must return 0 even with null zones and null outputs.
	EXPECT_EQ(APSP_bQueryPath(0, 0, nullptr, 1, 1, nullptr, &Length, nullptr, nullptr, 0), 0);
	EXPECT_EQ(APSP_bCreatePropagationManager(0), 1);
}

TEST_F(SndPropagationTest, AZoneWrittenAndLoadedGivesTheSameBytes)
{
	FPlan Plan = SplitRoom();
	Plan.Closed({{2, 2}, {3, 2}, {3, 3}, {2, 3}});
	// The door joins nodes 2 and 3, is half open, and carries occluder id 77 and second value 9,
	// which must survive the round trip below.
	Plan.Doors.push_back({2, 3, 0.5f, 77, 9});
	const SNDZoneDescription D = Plan.Description();
	SNDZone* Zone = APSP_hCreateZone(&D);
	ASSERT_TRUE(Zone != nullptr);
	// The split room has 8 nodes and the pillar adds 4. The table has one cell for each unordered
	// pair of nodes, a node with itself included, plus one more: 72 + 6 + 1 = 79.
	const size_t Nodes = 12, Cells = Nodes * Nodes / 2 + Nodes / 2 + 1;
	const std::vector<uint8_t> First = Blob(Zone);
	// Header, nodes, two polygons, one door and the table: 48 + 192 + 24 + 20 + 948 = 1232 bytes.
	// A change to a record's layout shows up here first.
	ASSERT_EQ(First.size(), 48 + 16 * Nodes + 12 * 2 + 20 * 1 + 12 * Cells);
	uint32_t Magic;
	std::memcpy(&Magic, First.data(), 4);
	EXPECT_EQ(Magic, APSP_BINARY_ZONE_MAGIC);
	SNDZone* Loaded = APSP_hLoadBinaryZone(First.data(), First.size());
	ASSERT_TRUE(Loaded != nullptr);
	// Writing the loaded zone again compares everything the form holds at once, the path table
	// included.
	EXPECT_EQ(Blob(Loaded), First);
	SNDZoneDoorItem Door{};
	ASSERT_TRUE(APSP_bGetZoneDoor(Loaded, 0, &Door));
	EXPECT_EQ(Door.OccluderId, 77);
	EXPECT_EQ(Door.SecondValue, 9u);

	// Without nodes the table still has its one extra cell, so the smallest zone is 48 + 12 = 60
	// bytes.
	const SNDZoneDescription Empty = {0, nullptr, 0, nullptr, 0, nullptr};
	SNDZone* Nothing = APSP_hCreateZone(&Empty);
	ASSERT_TRUE(Nothing != nullptr);
	EXPECT_EQ(APSP_ulGetBinaryZoneSize(Nothing), 60u);
}

TEST_F(SndPropagationTest, DamagedBinaryZonesAreRefusedWithTheirReason)
{
	FPlan Plan = SplitRoom();
	const SNDZoneDescription D = Plan.Description();
	// Eight nodes, one polygon and no door: 48 + 128 + 12 + 12 * 37 = 632 bytes. Each case below
	// starts from a copy of these and damages one thing, so the report can only come from that.
	const std::vector<uint8_t> Good = Blob(APSP_hCreateZone(&D));
	struct FCase
	{
		const char* Name;
		std::vector<uint8_t> Bytes;
		const char* Report; // null: it loads
	};
	std::vector<FCase> Cases;
	Cases.push_back({"one byte more", Good, "The binary zone have not a valid size"});
	Cases.back().Bytes.push_back(0);
	Cases.push_back({"one byte less", std::vector<uint8_t>(Good.begin(), Good.end() - 1), "The binary zone have not a valid size"});
	Cases.push_back({"shorter than its header", std::vector<uint8_t>(Good.begin(), Good.begin() + 20), "The binary zone have not a valid size"});
	Cases.push_back({"another magic", Good, "This is not a valide Binary zone description"});
	PutWord(Cases.back().Bytes, 0, 0x12345678u);
	Cases.push_back({"another minor version", Good, "The version of the sound engine is not compatible with this binary file"});
	PutWord(Cases.back().Bytes, 8, 17);
	Cases.push_back({"another build number", Good, nullptr});
	// The build number is the one changed word that must not matter: the zone still loads.
	PutWord(Cases.back().Bytes, 12, 99);
	Cases.push_back({"nodes said to lie past the end", Good, "The binary zone's arrays do not lie inside it"});
	// The node array would start at 624 and need 128 bytes, ending at 752 in a zone of 632.
	PutWord(Cases.back().Bytes, 20, static_cast<uint32_t>(Good.size() - 8));
	Cases.push_back({"an offset into the header", Good, "The binary zone's arrays do not lie inside it"});
	// Offset 4 does lie inside the zone, so a check against the end alone would accept it; an
	// array must also start behind the 48-byte header.
	PutWord(Cases.back().Bytes, 44, 4);
	Cases.push_back({"a polygon past its nodes", Good, "A polygon of the zone description lies outside its nodes"});
	// The polygon records follow the header and the nodes, at 48 + 128 = 176, and the first node
	// is 4 bytes into a record. From node 5, eight nodes would run to 13.
	PutWord(Cases.back().Bytes, 48 + 16 * 8 + 4, 5); // first node 5 of 8, eight long
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Cleared for each case, because the list would otherwise still hold the same text from
		// the case before and the count of 1 would fail.
		SndReports().clear();
		SNDZone* Zone = APSP_hLoadBinaryZone(C.Bytes.data(), C.Bytes.size());
		if (!C.Report)
		{
			EXPECT_TRUE(Zone != nullptr);
			continue;
		}
		EXPECT_TRUE(Zone == nullptr);
		EXPECT_EQ(CountReports(SND_ERR_FATAL, C.Report), 1);
	}
}

TEST_F(SndPropagationTest, APathAroundAWallBendsAndIsObstructed)
{
	const FPlan Plan = SplitRoom();
	const SNDZoneDescription D = Plan.Description();
	SNDZone* Zone = APSP_hCreateZone(&D);
	ASSERT_TRUE(Zone != nullptr);
	struct FCase
	{
		const char* Name;
		float XA, YA, XB, YB;
		// Both bounds are inclusive, so an equal pair asks for an exact value. "in sight" is
		// sqrt(9 + 25) = 5.83; "behind the wall" is twice sqrt(2.4 * 2.4 + 7 * 7) = 7.4, plus 0.2
		// over the wall's end, so 15.0.
		float MinLength, MaxLength, MinObstruction, MaxObstruction;
	};
	const FCase Cases[] = {
		// Both in the west half: straight, nothing in the way.
		{"in sight", 1, 1, 4, 6, 5.8f, 5.9f, 0.f, 0.f},
		// Either side of the wall near the floor: up over its end and down again.
		// The first bend's next leg is 0.2 m, so it counts little: about 0.23 in all.
		{"behind the wall", 2.5f, 1, 7.5f, 1, 14.9f, 15.1f, 0.2f, 0.25f},
		// High up both see past the wall's end.
		{"over the wall's end", 1, 9, 9, 9, 8.f, 8.f, 0.f, 0.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Starts at -1, below each minimum, so a query that leaves it unwritten fails.
		float Length = 0.f, Obstruction = -1.f;
		ASSERT_EQ(APSP_bQueryPath(C.XA, C.YA, Zone, C.XB, C.YB, Zone, &Length, &Obstruction, nullptr, 0), 1);
		EXPECT_GE(Length, C.MinLength);
		EXPECT_LE(Length, C.MaxLength);
		EXPECT_GE(Obstruction, C.MinObstruction);
		EXPECT_LE(Obstruction, C.MaxObstruction);
	}
	// The table came from the zone's corners and is kept by the binary form:
	// a loaded copy answers the same.
	const std::vector<uint8_t> Bytes = Blob(Zone);
	SNDZone* Loaded = APSP_hLoadBinaryZone(Bytes.data(), Bytes.size());
	float A = 0.f, B = 0.f, OA = 0.f, OB = 0.f;
	APSP_bQueryPath(2.5f, 1, Zone, 7.5f, 1, Zone, &A, &OA, nullptr, 0);
	APSP_bQueryPath(2.5f, 1, Loaded, 7.5f, 1, Loaded, &B, &OB, nullptr, 0);
	EXPECT_FLOAT_EQ(A, B);
	EXPECT_FLOAT_EQ(OA, OB);
}

TEST_F(SndPropagationTest, APillarIsWalkedAroundAndAPathNeverLeavesTheRoom)
{
	// An L-shaped room: from the end of one arm to the end of the other the
	// path turns at the inner corner instead of cutting across outside.
	FPlan L;
	// The inner corner is (2, 2). A straight line from (9, 1) to (1, 9) would pass through (5, 5),
	// which is outside the room.
	L.Closed({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}});
	const SNDZoneDescription DL = L.Description();
	SNDZone* Corner = APSP_hCreateZone(&DL);
	float Length = 0.f, Obstruction = 0.f;
	ASSERT_EQ(APSP_bQueryPath(9, 1, Corner, 1, 9, Corner, &Length, &Obstruction, nullptr, 0), 1);
	// Two legs of sqrt(7 * 7 + 1 * 1), one on each side of the corner, about 14.14 together.
	EXPECT_NEAR(Length, 2 * std::sqrt(50.f), 1e-3f);
	// One bend at (2, 2) between (-7, 1) and (-1, 7): 1 - 14/50, over 3.
	EXPECT_NEAR(Obstruction, 0.72f / 3.f, 1e-5f);

	// A pillar between two points in an open room.
	FPlan Room;
	Room.Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
	// A second closed polygon inside the first is an obstacle, though it is wound the same way as
	// the room.
	Room.Closed({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
	const SNDZoneDescription DR = Room.Description();
	SNDZone* Hall = APSP_hCreateZone(&DR);
	ASSERT_EQ(APSP_bQueryPath(1, 5, Hall, 9, 5, Hall, &Length, &Obstruction, nullptr, 0), 1);
	// By way of (4, 4) and (6, 4): two legs of sqrt(10) and 2 along the pillar's side, about 8.32.
	// Passing above the pillar is just as long, so the test does not depend on which side is
	// taken.
	EXPECT_NEAR(Length, 2 * std::sqrt(9.f + 1.f) + 2.f, 1e-3f);
	EXPECT_GT(Obstruction, 0.f);
	ASSERT_EQ(APSP_bQueryPath(1, 1, Hall, 9, 1, Hall, &Length, &Obstruction, nullptr, 0), 1);
	EXPECT_FLOAT_EQ(Length, 8.f);
	EXPECT_EQ(Obstruction, 0.f);
}

TEST_F(SndPropagationTest, TwoZonesAreJoinedThroughTheirPortal)
{
	// Two rooms sharing the wall at x = 5, open at y 8..9.
	FPlan West, East;
	// Both corner lists begin and end at the ends of the opening, so the edge from the last corner
	// back to the first is the gap and not a wall.
	West.Closed({{5, 9}, {5, 10}, {0, 10}, {0, 0}, {5, 0}, {5, 8}}, 0);
	East.Closed({{5, 8}, {5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 9}}, 0);
	const SNDZoneDescription DW = West.Description(), DE = East.Description();
	SNDZone* A = APSP_hCreateZone(&DW);
	SNDZone* B = APSP_hCreateZone(&DE);
	float Length = 0.f, Obstruction = 0.f;
	// Without a portal the query fails, yet it still writes Length, with the value that stands for
	// no path.
	EXPECT_EQ(APSP_bQueryPath(1, 1, A, 9, 1, B, &Length, &Obstruction, nullptr, 0), 0);
	EXPECT_EQ(Length, APSP_NO_PATH);
	const SNDPortalCreation Door = {A, B, 5, 8, 5, 9, 0.f, 2.f, APSP_NO_DOOR};
	ASSERT_TRUE(APSP_hCreatePortal(&Door) != nullptr);
	ASSERT_EQ(APSP_bBuildPortalPaths(), 1);
	ASSERT_EQ(APSP_bQueryPath(1, 1, A, 9, 1, B, &Length, &Obstruction, nullptr, 0), 1);
	// The path goes through the middle of the opening, (5, 8.5), and not round its nearer end: two
	// legs of sqrt(16 + 56.25) = 8.5, so 17. By way of (5, 8) it would be about 16.12.
	EXPECT_NEAR(Length, 2 * std::sqrt(16.f + 56.25f), 1e-3f);
	EXPECT_GT(Obstruction, 0.3f);
	// Destroying a zone takes its portals with it.
	EXPECT_EQ(APSP_bDestroyZone(B), 1);
	// The handle is stale now, and a second destroy has to answer 0.
	EXPECT_EQ(APSP_bDestroyZone(B), 0);
}

TEST_F(SndPropagationTest, DoorsChangeStateAndIdByTheirOccluderId)
{
	FPlan Plan = SplitRoom();
	// Across the west half's top, from (0, 10) to (4.9, 8).
	Plan.Doors.push_back({7, 2, 0.f, 40, 3});
	const SNDZoneDescription D = Plan.Description();
	SNDZone* Zone = APSP_hCreateZone(&D);
	const struct
	{
		float Given, Stored;
		int Reports;
	} States[] = {{1.5f, 1.f, 1}, {-0.2f, 0.f, 1}, {0.f, 0.f, 0}, {1.f, 1.f, 0}, {0.25f, 0.25f, 0}};
	// Values outside 0 to 1 are clamped with one report; 0 and 1 themselves pass silently. The
	// order counts: the last entry leaves the door at 0.25, which the path query further down
	// expects.
	for (const auto& S : States)
	{
		SndReports().clear();
		APSP_vSetDynamicOpeningState(Zone, 40, S.Given);
		SNDZoneDoorItem Door{};
		APSP_bGetZoneDoor(Zone, 0, &Door);
		EXPECT_FLOAT_EQ(Door.State, S.Stored) << S.Given;
		EXPECT_EQ(static_cast<int>(SndReports().size()), S.Reports) << S.Given;
	}
	// No door has id 41, so nothing changes and the call answers 0.
	EXPECT_EQ(APSP_bChangeDynamicOccluderId(41, 50), 0);
	SndReports().clear();
	// The reserved id is reported as fatal but still stored, and the call answers 1.
	EXPECT_EQ(APSP_bChangeDynamicOccluderId(40, -1), 1);
	EXPECT_EQ(CountReports(SND_ERR_FATAL, "-1 (APSP_INVALID_DYN_OCC_ID) is a reserved Handle for dynamic occluder Id"), 1);
	SNDZoneDoorItem Door{};
	APSP_bGetZoneDoor(Zone, 0, &Door);
	EXPECT_EQ(Door.OccluderId, -1);
	// A path up the west half crosses the door; one along the floor does not.
	SNDDoorItem Items[2] = {};
	float Length = 0.f;
	// At x = 1 the door's line lies at y = 10 - 2 / 4.9, about 9.59, so a path that ends at 9.9
	// crosses it. An end at 9.5 would not.
	ASSERT_EQ(APSP_bQueryPath(1, 1, Zone, 1, 9.9f, Zone, &Length, nullptr, Items, 2), 1);
	EXPECT_EQ(Items[0].Value, 3u);
	EXPECT_FLOAT_EQ(Items[0].State, 0.25f);
	// Cleared so that the zero expected below is not hidden by the door of the query before.
	Items[0] = {};
	ASSERT_EQ(APSP_bQueryPath(1, 1, Zone, 4, 1, Zone, &Length, nullptr, Items, 2), 1);
	EXPECT_EQ(Items[0].Value, 0u);
}
