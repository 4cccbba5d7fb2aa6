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

// A room 10 m square with a wall from its south side to 2 m short of its
// north side, splitting it into a west and an east half joined at the top.
inline FPlan SplitRoom()
{
	FPlan P;
	P.Closed({{0, 0}, {4.9f, 0}, {4.9f, 8}, {5.1f, 8}, {5.1f, 0}, {10, 0}, {10, 10}, {0, 10}});
	return P;
}

// A free point of a path in a zone (none: any zone).
inline SNDPathPoint SndPt(float X, float Y, const SNDZone* Zone = nullptr) { return {X, Y, Zone, nullptr, APSP_NO_DOOR}; }

// The zone's binary form as the module writes it.
inline std::vector<uint8_t> Blob(SNDZone* Zone)
{
	std::vector<uint8_t> Bytes(APSP_ulGetBinaryZoneSize(Zone));
	EXPECT_EQ(APSP_bWriteBinaryZone(Zone, Bytes.data(), static_cast<uint32_t>(Bytes.size())), 1);
	return Bytes;
}

class SndPropagationTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
	}
	void TearDown() override
	{
		APSP_DeinitSoundPropagation();
		SndTest::TearDown();
	}
};

