// How a propagated source is heard: its path from room to room through the
// corridor between them, where the listener hears it from, the doors on the
// way and the occlusion block the sound engine gets.
#include "SndPropagationFixture.h"

#include <cmath>

namespace
{
	float Bend(const SNDPathPoint& P, const SNDPathPoint& Q, const SNDPathPoint& R)
	{
		const float UX = Q.X - P.X, UY = Q.Y - P.Y, VX = R.X - Q.X, VY = R.Y - Q.Y;
		return 1.f - (UX * VX + UY * VY) / (std::hypot(UX, UY) * std::hypot(VX, VY));
	}

	class SndPropagationRoomsTest : public SndPropagationTest
	{
	protected:
		void SetUp() override
		{
			SndPropagationTest::SetUp();
			ASSERT_TRUE(Rooms.Make());
			RoomA = Rooms.A, Corridor = Rooms.Corridor, RoomB = Rooms.B;
		}
		FRooms Rooms;
		SNDZone *RoomA = nullptr, *Corridor = nullptr, *RoomB = nullptr;
	};
}

TEST_F(SndPropagationRoomsTest, ASourceInTheFarRoomIsHeardByTheCorridorsPath)
{
	const SNDPropagationManager& M = *SndPropagationManager();
	const SNDPathPoint Source = SndPt(25, 9, RoomB), Listener = SndPt(5, 1, RoomA);
	SNDSourcePaths Paths;
	SndComputeSourcePaths(M, Source, 1.f, Listener, 1.7f, Paths);
	ASSERT_EQ(Paths.PortalFlag, 1);
	// Midpoint to midpoint: to the east doorway, down the corridor, from the west doorway.
	const float Length = std::hypot(5.f, 4.f) + 10.f + std::hypot(5.f, 4.f);
	EXPECT_NEAR(Paths.Primary.Length, Length, 1e-4f);
	// The straight lines through the doorways pass their upper and lower ends.
	const SNDPathPoint Expected[] = {Source, SndPt(20, 6, nullptr), SndPt(10, 4, nullptr), Listener};
	ASSERT_EQ(Paths.Primary.Points.size(), 4u);
	for (size_t i = 0; i < 4; ++i)
	{
		EXPECT_FLOAT_EQ(Paths.Primary.Points[i].X, Expected[i].X) << i;
		EXPECT_FLOAT_EQ(Paths.Primary.Points[i].Y, Expected[i].Y) << i;
	}
	const float Obstruction = (Bend(Expected[0], Expected[1], Expected[2]) + Bend(Expected[1], Expected[2], Expected[3])) / 3.f;
	EXPECT_NEAR(Paths.Primary.Obstruction, Obstruction, 1e-5f);
	// Heard from the west doorway's lower end, as far off as the path is long.
	const float Far = Length / std::hypot(5.f, 3.f);
	EXPECT_NEAR(Paths.Primary.VirtualX, 5.f + 5.f * Far, 1e-3f);
	EXPECT_NEAR(Paths.Primary.VirtualY, 1.f + 3.f * Far, 1e-3f);
	// The straight line from the source's height to the listener's passes the doorway.
	EXPECT_FLOAT_EQ(Paths.Primary.VirtualHeight, 1.f);
	EXPECT_EQ(Paths.Second.Length, APSP_NO_PATH);

	float Place[3];
	SndPropagatedPosition(Paths, 1.f, Listener.X, Listener.Y, Place);
	EXPECT_FLOAT_EQ(Place[0], Paths.Primary.VirtualX);
	EXPECT_FLOAT_EQ(Place[2], 1.f);
	// The corridor's door, a quarter open, attenuates the one path.
	SndOcclusionBlock Block;
	SndFillOcclusion(M, Paths, 0, nullptr, 0, Block);
	EXPECT_EQ(Block.PathCount, 1u);
	EXPECT_FLOAT_EQ(Block.Paths[0].Weight, 1.f);
	ASSERT_EQ(Block.Paths[0].MaterialCount, 1u);
	EXPECT_EQ(Block.Paths[0].Materials[0].Id, 9u);
	EXPECT_FLOAT_EQ(Block.Paths[0].Materials[0].Amount, 0.25f);
	EXPECT_NEAR(Block.DirectObstruction, Obstruction, 1e-5f);
	// The door's own sound is not occluded by it.
	SndFillOcclusion(M, Paths, 33, nullptr, 0, Block);
	EXPECT_EQ(Block.Paths[0].MaterialCount, 0u);
	// The host's point query finds the same length.
	float Query = 0.f;
	ASSERT_EQ(APSP_bQueryPath(25, 9, RoomB, 5, 1, RoomA, &Query, nullptr, nullptr, 0), 1);
	EXPECT_NEAR(Query, Length, 1e-4f);
}

TEST_F(SndPropagationRoomsTest, SourcesWithoutAWayOrWithoutAZoneAreHeardWhereTheyStand)
{
	const SNDPropagationManager& M = *SndPropagationManager();
	FPlan Island;
	Island.Closed({{50, 50}, {60, 50}, {60, 60}});
	const SNDZoneDescription D = Island.Description();
	SNDZone* Alone = APSP_hCreateZone(&D);
	struct FCase
	{
		const char* Name;
		SNDPathPoint Source, Listener;
		const char* Report;
		size_t Points;
	};
	const FCase Cases[] = {
		{"in sight in one room", SndPt(2, 2, RoomA), SndPt(8, 8, RoomA), nullptr, 2},
		{"no portal between the zones", SndPt(55, 52, Alone), SndPt(5, 5, RoomA), "There is no path connecting the micro and source zones", 2},
		{"a source of no zone", SndPt(5, 5, nullptr), SndPt(5, 6, RoomA), "An invalid zone was given", 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndReports().clear();
		SNDSourcePaths Paths;
		SndComputeSourcePaths(M, C.Source, 0.f, C.Listener, 0.f, Paths);
		EXPECT_EQ(Paths.Primary.Points.size(), C.Points);
		EXPECT_EQ(Paths.PortalFlag, 0);
		EXPECT_FLOAT_EQ(Paths.Primary.VirtualX, C.Source.X);
		EXPECT_FLOAT_EQ(Paths.Primary.VirtualY, C.Source.Y);
		EXPECT_EQ(Paths.Primary.Obstruction, 0.f);
		if (C.Report) EXPECT_EQ(CountReports(SND_ERR_WARNING, C.Report), 1);
	}
	// Two different zones with only their two points: told, and heard unobstructed.
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "There is no obstruction source and mic should be in the same zone"), 0);
	SndReports().clear();
	SNDSourcePaths Paths;
	SndComputeSourcePaths(M, SndPt(55, 52, Alone), 0.f, SndPt(5, 5, RoomA), 0.f, Paths);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "There is no obstruction source and mic should be in the same zone"), 1);
}

TEST_F(SndPropagationRoomsTest, TwoWaysOfNearlyOneLengthAreBlended)
{
	struct FCase
	{
		float Primary, Second, Blend;
	};
	// A second way 1.25 times as long or longer is not heard.
	const FCase Cases[] = {{10.f, 12.5f, 0.f}, {10.f, 10.f, 0.5f}, {10.f, 11.f, (10.f / 11.f - 0.8f) * 2.5000002f}, {10.f, APSP_NO_PATH, 0.f}};
	for (const FCase& C : Cases)
	{
		SNDSourcePaths Paths;
		Paths.PortalFlag = 1;
		Paths.Primary.Length = C.Primary, Paths.Second.Length = C.Second;
		Paths.Primary.VirtualX = 10, Paths.Primary.VirtualY = 0, Paths.Primary.VirtualHeight = 1;
		Paths.Second.VirtualX = 0, Paths.Second.VirtualY = 10, Paths.Second.VirtualHeight = 3;
		float Place[3];
		SndPropagatedPosition(Paths, 0.f, 0.f, 0.f, Place);
		EXPECT_NEAR(Paths.Blend, C.Blend, 1e-6f) << C.Second;
		const float W = C.Blend;
		// Blended: as far from the listener as the blended length, towards the blended point.
		const float X = (1 - W) * 10.f, Y = W * 10.f, L = (1 - W) * C.Primary + W * C.Second;
		const float Ratio = C.Blend > 0.f ? L / (std::hypot(X, Y) + 0.001f) : 1.f;
		EXPECT_NEAR(Place[0], X * Ratio, 1e-4f) << C.Second;
		EXPECT_NEAR(Place[1], Y * Ratio, 1e-4f) << C.Second;
		EXPECT_NEAR(Place[2], (1 - W) * 1.f + W * 3.f, 1e-5f) << C.Second;
	}
}

TEST_F(SndPropagationRoomsTest, AnOcclusionBlockHoldsFiveDoorsAPathAndTwoExtraOpenings)
{
	const SNDPropagationManager& M = *SndPropagationManager();
	FPlan Hall;
	Hall.Closed({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
	for (int32_t d = 0; d < 6; ++d)
	{
		Hall.Nodes.push_back({5.f + 5.f * static_cast<float>(d), 1, 0, 0});
		Hall.Nodes.push_back({5.f + 5.f * static_cast<float>(d), 9, 0, 0});
		Hall.Doors.push_back({4 + 2 * d, 5 + 2 * d, 0.1f * static_cast<float>(d), 100 + d, static_cast<uint32_t>(d + 1)});
	}
	const SNDZoneDescription D = Hall.Description();
	SNDZone* Zone = APSP_hCreateZone(&D);
	ASSERT_TRUE(Zone != nullptr);
	SNDSourcePaths Paths;
	SndComputeSourcePaths(M, SndPt(1, 5, Zone), 0.f, SndPt(39, 5, Zone), 0.f, Paths);
	ASSERT_EQ(Paths.Primary.Doors.size(), 6u);
	SndReports().clear();
	const SNDDoorItem Extra[3] = {{70, 0.5f}, {71, 0.6f}, {72, 0.7f}};
	SndOcclusionBlock Block;
	// Three extra openings said, two read: the record has room for no more.
	SndFillOcclusion(M, Paths, 101, Extra, 3, Block);
	ASSERT_EQ(Block.Paths[0].MaterialCount, 5u);
	const uint32_t Ids[5] = {1, 3, 4, 5, 6};
	for (int i = 0; i < 5; ++i) EXPECT_EQ(Block.Paths[0].Materials[i].Id, Ids[i]) << i;
	// Full before the extra openings: each is refused with a report.
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "You have reached the maximum number of dynamic opening in the path"), 2);
	SndFillOcclusion(M, Paths, 0, Extra, 3, Block);
	EXPECT_EQ(Block.Paths[0].MaterialCount, 5u);
	Paths.Primary.Doors.resize(2);
	SndFillOcclusion(M, Paths, 0, Extra, 3, Block);
	ASSERT_EQ(Block.Paths[0].MaterialCount, 4u);
	EXPECT_EQ(Block.Paths[0].Materials[2].Id, 70u);
	EXPECT_EQ(Block.Paths[0].Materials[3].Id, 71u);
}

TEST_F(SndPropagationTest, ASecondWayNotMuchLongerIsKeptAndBlended)
{
	// Rooms A (0..10) and B (20..30) joined by a north corridor (y 8..10) and a
	// south one (y 0..2); the rooms' walls leave the doorways open.
	FPlan A, North, South, B;
	A.Closed({{10, 10}, {0, 10}, {0, 0}, {10, 0}}, 0).Closed({{10, 2}, {10, 8}}, 0);
	North.Closed({{10, 8}, {20, 8}}, 0).Closed({{10, 10}, {20, 10}}, 0);
	South.Closed({{10, 0}, {20, 0}}, 0).Closed({{10, 2}, {20, 2}}, 0);
	B.Closed({{20, 10}, {30, 10}, {30, 0}, {20, 0}}, 0).Closed({{20, 2}, {20, 8}}, 0);
	const SNDZoneDescription DA = A.Description(), DN = North.Description(), DS = South.Description(), DB = B.Description();
	SNDZone *RoomA = APSP_hCreateZone(&DA), *N = APSP_hCreateZone(&DN), *S = APSP_hCreateZone(&DS), *RoomB = APSP_hCreateZone(&DB);
	const SNDPortalCreation Doorways[] = {{RoomB, N, 20, 8, 20, 10, 0, 2, APSP_NO_DOOR}, {RoomB, S, 20, 0, 20, 2, 0, 2, APSP_NO_DOOR},
		{N, RoomA, 10, 8, 10, 10, 0, 2, APSP_NO_DOOR}, {S, RoomA, 10, 0, 10, 2, 0, 2, APSP_NO_DOOR}};
	for (const SNDPortalCreation& P : Doorways) ASSERT_TRUE(APSP_hCreatePortal(&P) != nullptr);
	ASSERT_EQ(APSP_bBuildPortalPaths(), 1);
	struct FCase
	{
		const char* Name;
		float SY, LY;
		float Primary, Second; // APSP_NO_PATH: none kept
	};
	const FCase Cases[] = {
		// By the north corridor, and by the south one 1.11 times as long.
		{"both ways near", 6, 6, 2 * std::hypot(5.f, 3.f) + 10, 2 * std::hypot(5.f, 5.f) + 10},
		// The south way is 1.44 times as long: not heard.
		{"the south way too long", 9, 9, 20, APSP_NO_PATH},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SNDSourcePaths Paths;
		SndComputeSourcePaths(*SndPropagationManager(), SndPt(25, C.SY, RoomB), 1.f, SndPt(5, C.LY, RoomA), 1.f, Paths);
		EXPECT_NEAR(Paths.Primary.Length, C.Primary, 1e-4f);
		if (C.Second == APSP_NO_PATH)
		{
			EXPECT_EQ(Paths.Second.Length, APSP_NO_PATH);
			continue;
		}
		ASSERT_NEAR(Paths.Second.Length, C.Second, 1e-4f);
		// The south way bends down to the south doorways: the listener hears it from below.
		EXPECT_LT(Paths.Second.VirtualY, C.LY);
		EXPECT_GT(Paths.Primary.VirtualY, C.LY);
		float Place[3];
		SndPropagatedPosition(Paths, 1.f, 5, C.LY, Place);
		const float W = (C.Primary / C.Second - 0.8f) * 2.5000002f;
		EXPECT_NEAR(Paths.Blend, W, 1e-5f);
		SndOcclusionBlock Block;
		SndFillOcclusion(*SndPropagationManager(), Paths, 0, nullptr, 0, Block);
		EXPECT_EQ(Block.PathCount, 2u);
		EXPECT_NEAR(Block.Paths[0].Weight, 1 - W, 1e-5f);
		EXPECT_NEAR(Block.Paths[1].Weight, W, 1e-5f);
		EXPECT_NEAR(Block.DirectObstruction, Paths.Second.Obstruction * W + Paths.Primary.Obstruction * (1 - W), 1e-6f);
	}
}

TEST_F(SndPropagationTest, NearTheLastCornerTheDirectionTurnsSmoothly)
{
	// An L-shaped room: from the end of its long arm round the inner corner (2, 2).
	FPlan L;
	L.Closed({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}});
	const SNDZoneDescription D = L.Description();
	SNDZone* Zone = APSP_hCreateZone(&D);
	const SNDPathPoint Source = SndPt(9, 1, Zone);
	struct FCase
	{
		const char* Name;
		float X, Y;
		bool Smoothed;
	};
	const FCase Cases[] = {
		{"far past the corner", 1, 9, false},
		{"exactly the square root of 2 past it", 1, 3, false},
		{"close past it", 1.5f, 2.9f, true},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SNDSourcePaths Paths;
		SndComputeSourcePaths(*SndPropagationManager(), Source, 0.f, SndPt(C.X, C.Y, Zone), 0.f, Paths);
		ASSERT_EQ(Paths.Primary.Points.size(), 3u);
		const float Length = std::hypot(7.f, 1.f) + std::hypot(C.X - 2.f, C.Y - 2.f);
		EXPECT_NEAR(Paths.Primary.Length, Length, 1e-4f);
		// Heard from the corner's direction, as far as the path is long ...
		const float CX = C.X + (2.f - C.X) * Length / std::hypot(2.f - C.X, 2.f - C.Y);
		const float CY = C.Y + (2.f - C.Y) * Length / std::hypot(2.f - C.X, 2.f - C.Y);
		// ... turned towards the source's direction by how close to the corner the listener stands.
		const float Q = (C.X - 2.f) * (C.X - 2.f) + (C.Y - 2.f) * (C.Y - 2.f), G = Q * 0.5f;
		const float SX = C.X + (9.f - C.X) * Length / std::hypot(9.f - C.X, 1.f - C.Y);
		const float SY = C.Y + (1.f - C.Y) * Length / std::hypot(9.f - C.X, 1.f - C.Y);
		EXPECT_NEAR(Paths.Primary.VirtualX, C.Smoothed ? (1 - G) * SX + G * CX : CX, 1e-3f);
		EXPECT_NEAR(Paths.Primary.VirtualY, C.Smoothed ? (1 - G) * SY + G * CY : CY, 1e-3f);
	}
}

TEST_F(SndPropagationTest, PortalsAtOnePlaceAreNotLinkedAndPortalsNeedTwoZones)
{
	// Three zones side by side, their walls open at y 4..6 where they meet.
	FPlan West, Middle, East;
	West.Closed({{5, 6}, {5, 10}, {0, 10}, {0, 0}, {5, 0}, {5, 4}}, 0);
	Middle.Closed({{5, 6}, {5, 10}, {6, 10}, {6, 6}}, 0).Closed({{6, 4}, {6, 0}, {5, 0}, {5, 4}}, 0);
	East.Closed({{6, 4}, {6, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 6}}, 0);
	const SNDZoneDescription DW = West.Description(), DM = Middle.Description(), DE = East.Description();
	SNDZone *A = APSP_hCreateZone(&DW), *M = APSP_hCreateZone(&DM), *B = APSP_hCreateZone(&DE);
	EXPECT_TRUE(APSP_hCreatePortal(nullptr) == nullptr);
	const SNDPortalCreation NoZone = {A, nullptr, 5, 4, 5, 6, 0, 2, APSP_NO_DOOR};
	EXPECT_TRUE(APSP_hCreatePortal(&NoZone) == nullptr);
	// Two doorways with one midpoint: a step of no length between them joins nothing.
	const SNDPortalCreation First = {A, M, 5, 4, 5, 6, 0, 2, APSP_NO_DOOR}, Same = {M, B, 5, 4, 5, 6, 0, 2, APSP_NO_DOOR};
	ASSERT_TRUE(APSP_hCreatePortal(&First) && APSP_hCreatePortal(&Same));
	ASSERT_EQ(APSP_bBuildPortalPaths(), 1);
	float Length = 0.f;
	EXPECT_EQ(APSP_bQueryPath(1, 5, A, 9, 5, B, &Length, nullptr, nullptr, 0), 0);
	// Moved to the middle zone's far side, the second doorway joins the three.
	const SNDPortalCreation Far = {M, B, 6, 4, 6, 6, 0, 2, APSP_NO_DOOR};
	ASSERT_TRUE(APSP_hCreatePortal(&Far));
	ASSERT_EQ(APSP_bBuildPortalPaths(), 1);
	ASSERT_EQ(APSP_bQueryPath(1, 5, A, 9, 5, B, &Length, nullptr, nullptr, 0), 1);
	EXPECT_NEAR(Length, 8.f, 1e-4f);
}
