// The first map's open space.
#include "MapLayout.h"

namespace FirstMap
{
	FMapLayout Layout()
	{
		FMapLayout L;
		// Counts the outside, zone 0, along with zones 1 and 2.
		L.ZoneCount = 3;
		L.Spaces.push_back({FVector(-StepX, -StepX, RoomAFloor), FVector(StepX, StepX, Ceiling), 1});
		// Meets room A at X 512 and room B at X 1024, so the boxes touch without overlapping.
		L.Spaces.push_back({FVector(StepX, -CorridorHalfWidth, CorridorFloor), FVector(LedgeX, CorridorHalfWidth, Ceiling - 128.f), 1});
		L.Spaces.push_back({FVector(LedgeX, -StepX, RoomBFloor), FVector(RoomBEndX, StepX, Ceiling), 2});
		return L;
	}

	std::vector<FCrate> Crates()
	{
		// Half a crate above the floor: -100 + 48 puts the centre at -52.
		const FLOAT OnRoomA = RoomAFloor + CrateHalfSize;
		const FLOAT OnRoomB = RoomBFloor + CrateHalfSize;
		return {
			{FVector(-256.f, -320.f, OnRoomA), 0},
			{FVector(256.f, -320.f, OnRoomA), 8192},
			{FVector(256.f, 320.f, OnRoomA), 0},
			{FVector(1536.f, 320.f, OnRoomB), 0},
		};
	}
}
