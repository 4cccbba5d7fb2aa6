// The co-operative map's conveyor belt: a loop over the conveyor's body, as a
// belt volume whose surface is a ring of triangles each naming the next, and a
// load lying on it that the belt carries round while the conveyor runs.
#pragma once

#include "MapCoopDevices.h"

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// The belt's cells: four along X and two across, the loop running through all eight.
	inline constexpr INT BeltCellsX = 4;
	inline constexpr INT BeltCellsY = 2;
	inline constexpr FLOAT BeltCellX = 50.f;
	inline constexpr FLOAT BeltCellY = 30.f;
	// The conveyor's body is 8 units high round ConveyorAt; the belt runs on its top.
	inline const FLOAT BeltTop = ConveyorAt.Z + 4.f;
	inline constexpr FLOAT BeltLoadHalf = 8.f;
	// The load starts on the belt's second cell, running towards +X.
	inline const FVector BeltLoadAt(ConveyorAt.X - 25.f, ConveyorAt.Y - 15.f, BeltTop + BeltLoadHalf);
}

// Gives the conveyor its belt volume and puts a load on the belt; false with
// Error when the conveyor is missing or a part cannot be made.
bool appPlaceCoopMapConveyorBelt(UObject* Package, ULevel* Level, FString& Error);
