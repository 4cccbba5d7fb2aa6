// The first map's computer: a terminal standing against room A's +Y wall
// behind the start, between the lift and the remote charge's spot, whose
// screen lists a memo and a camera control that looks through room B's
// security camera.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The terminal's body stands on the floor with its back to the wall, its
	// front (its X axis) facing into the room, out of the views the start and
	// the projector give; the screen sits on top of it.
	inline const FVector ComputerHalfSize(10.f, 24.f, 40.f);
	inline const FVector ComputerAt(-250.f, StepX - 12.f, RoomAFloor + 40.f);
	inline constexpr int ComputerYaw = -16384;
	inline const FVector ComputerScreenHalfSize(3.f, 18.f, 12.f);
	inline const FVector ComputerScreenAt(-250.f, StepX - 18.f, RoomAFloor + 94.f);
}

// The terminal, its screen, its entries and its use; false with Error when one of them cannot be made.
bool appPlaceFirstMapComputer(UObject* Package, ULevel* Level, FString& Error);
