// Small floor plans for the propagation tests, and the fixture that starts
// and stops the module around each test.
#pragma once

#include "SndPropagationZone.h"
#include "SndTestSupport.h"
#include "sound/SndPropagation.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

// A floor plan given as outline and pillars; each list of points is one closed polygon.
struct FPlan
{
	std::vector<SNDZoneNodeItem> Nodes;
	std::vector<SNDZonePolygonItem> Polygons;
	std::vector<SNDZoneDoorItem> Doors;

	FPlan& Closed(std::initializer_list<std::pair<float, float>> Points, int32_t Closed = 1)
	{
		Polygons.push_back({Closed, static_cast<int32_t>(Nodes.size()), static_cast<int32_t>(Points.size())});
		for (const auto& P : Points) Nodes.push_back({P.first, P.second, 7, 0});
		return *this;
	}
	SNDZoneDescription Description() const
	{
		return {static_cast<int32_t>(Nodes.size()), Nodes.data(), static_cast<int32_t>(Polygons.size()), Polygons.data(),
			static_cast<int32_t>(Doors.size()), Doors.data()};
	}
};

inline SNDZone* MakeZone(const FPlan& Plan)
{
	const SNDZoneDescription D = Plan.Description();
	return APSP_hCreateZone(&D);
}

// A room 10 m square with a wall from its south side to 2 m short of its
// north side, splitting it into a west and an east half joined at the top.
inline FPlan SplitRoom()
{
	FPlan P;
	P.Closed({{0, 0}, {4.9f, 0}, {4.9f, 8}, {5.1f, 8}, {5.1f, 0}, {10, 0}, {10, 10}, {0, 10}});
	return P;
}

// A hall 10 m square with a square pillar from 4 to 6 on both axes.
inline FPlan PillarHall()
{
	FPlan P;
	P.Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
	P.Closed({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
	return P;
}

// A hall 20 m square with slanted and upright walls, pillars and a long
// wall across many corners.
inline FPlan SlantedWalls()
{
	FPlan P;
	P.Closed({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
	P.Closed({{3, 3}, {7, 4}, {6, 8}, {2.5f, 6}});
	P.Closed({{9, 2}, {9, 9}, {12, 12}, {15, 5}}, 0);
	P.Closed({{1, 15}, {19, 11}}, 0);
	P.Closed({{13, 14}, {17, 18}, {16, 13}});
	return P;
}

// Which side of the line A-B the point C lies on (0 on it), in doubles.
inline double Orient(double AX, double AY, double BX, double BY, double CX, double CY) { return (BX - AX) * (CY - AY) - (BY - AY) * (CX - AX); }

// A free point of a path in a zone (none: any zone).
inline SNDPathPoint SndPt(float X, float Y, const SNDZone* Zone = nullptr) { return {X, Y, Zone, nullptr, APSP_NO_DOOR}; }

// The zone's binary form as the module writes it.
inline std::vector<uint8_t> Blob(SNDZone* Zone)
{
	std::vector<uint8_t> Bytes(APSP_ulGetBinaryZoneSize(Zone));
	EXPECT_EQ(APSP_bWriteBinaryZone(Zone, Bytes.data(), static_cast<uint32_t>(Bytes.size())), 1);
	return Bytes;
}

// Room A (0..10 square), a corridor 2 m wide from x = 10 to 20 with a door
// (occluder 33, value 9, a quarter open) half way, room B (20..30); doorways
// at x = 10 and x = 20, y 4..6, 2.5 m high, where the walls leave a gap.
struct FRooms
{
	SNDZone *A = nullptr, *Corridor = nullptr, *B = nullptr;

	bool Make()
	{
		FPlan RoomA, C, RoomB;
		RoomA.Closed({{10, 6}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 4}}, 0);
		C.Closed({{10, 4}, {20, 4}}, 0);
		C.Closed({{20, 6}, {10, 6}}, 0);
		C.Nodes.push_back({15, 4.f, 0, 0});
		C.Nodes.push_back({15, 6.f, 0, 0});
		C.Doors.push_back({4, 5, 0.25f, 33, 9});
		RoomB.Closed({{20, 4}, {20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 6}}, 0);
		const SNDZoneDescription DA = RoomA.Description(), DC = C.Description(), DB = RoomB.Description();
		A = APSP_hCreateZone(&DA), Corridor = APSP_hCreateZone(&DC), B = APSP_hCreateZone(&DB);
		if (!A || !Corridor || !B) return false;
		const SNDPortalCreation West = {A, Corridor, 10, 4, 10, 6, 0.f, 2.5f, APSP_NO_DOOR};
		const SNDPortalCreation East = {Corridor, B, 20, 4, 20, 6, 0.f, 2.5f, APSP_NO_DOOR};
		return APSP_hCreatePortal(&West) && APSP_hCreatePortal(&East) && APSP_bBuildPortalPaths() == 1;
	}
};

// The module without its thread: each test runs the path search's passes itself.
class SndPropagationTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		SndSetPropagationThreaded(false);
		ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
	}
	void TearDown() override
	{
		APSP_DeinitSoundPropagation();
		SndSetPropagationThreaded(true);
		SndTest::TearDown();
	}
};

