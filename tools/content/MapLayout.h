// A map's open space as a list of axis-aligned boxes, each in one zone;
// everything outside the boxes is solid. The first map's layout lives here
// too, so that the map writer, the model builder's tests and the demo agree
// on where its rooms, the step and the ledge are.
#pragma once

#include "core/Math/Vector.h"

#include <vector>

// One box of open space. Zone 0 is the outside of the world, so a space's zone is 1 or more.
struct FMapSpace
{
	FVector Min;
	FVector Max;
	BYTE Zone = 1;
};

struct FMapLayout
{
	std::vector<FMapSpace> Spaces;
	// Zones 0 (outside) to ZoneCount - 1.
	INT ZoneCount = 1;
};

// The first map: room A (zone 1), a corridor whose floor is one step higher,
// and room B (zone 2) beyond a ledge, lower than both. The origin lies in
// room A, a standing pawn's height above its floor: the player start is there.
namespace FirstMap
{
	inline constexpr FLOAT RoomAFloor = -100.f;
	inline constexpr FLOAT StepHeight = 16.f;
	inline constexpr FLOAT CorridorFloor = RoomAFloor + StepHeight;
	inline constexpr FLOAT LedgeDrop = 80.f;
	inline constexpr FLOAT RoomBFloor = CorridorFloor - LedgeDrop;
	// Where the corridor starts (the step) and ends (the ledge), along X.
	inline constexpr FLOAT StepX = 512.f;
	inline constexpr FLOAT LedgeX = 1024.f;
	inline constexpr FLOAT RoomBEndX = 2048.f;
	inline constexpr FLOAT CorridorHalfWidth = 128.f;
	inline constexpr FLOAT Ceiling = RoomAFloor + 384.f;

	FMapLayout Layout();

	// Crates: cubes of static mesh standing on the floors, off the straight
	// walk from the player start along +X (the time demo's path), so they
	// block a pawn that turns towards them without closing the way through.
	inline constexpr FLOAT CrateHalfSize = 48.f;
	struct FCrate
	{
		FVector Centre;
		INT Yaw = 0;
	};
	std::vector<FCrate> Crates();
}
