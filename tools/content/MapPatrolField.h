// A map for measuring the level's frame with many guards: one wide, dark
// floor cut into square cells, a guard of the first map's kind in each of the
// first cells of a centred block, each walking its own square patrol inside
// its cell, and the player's start in the middle of the block. The same count
// always gives the same map; every count the same floor.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace PatrolField
{
	inline constexpr FLOAT Floor = -100.f;
	inline constexpr FLOAT Ceiling = Floor + 384.f;
	// Cells a side, and each cell's width: a guard's patrol keeps clear of its neighbours'.
	inline constexpr INT CellsPerSide = 8;
	inline constexpr FLOAT CellSize = 512.f;
	inline constexpr FLOAT HalfWidth = 0.5f * CellsPerSide * CellSize;
	inline constexpr INT MaxGuards = CellsPerSide * CellsPerSide;
	// Each patrol is a square this far each way from its cell's centre, with a wait at two opposite corners.
	inline constexpr FLOAT PatrolReach = 160.f;
	inline constexpr FLOAT PatrolWait = 2.f;
	// The player stands a standing pawn's height above the floor, at the field's middle: a corner of the
	// guards' cells, off every patrol.
	inline const FVector PlayerStart(0.f, 0.f, Floor + 100.f);

	// Guard Index of Count: the centre of its cell (at a standing pawn's centre height).
	FVector CellCentre(INT Index, INT Count);
}

// The field's level, "MyLevel" in Package, with Count guards (0 to
// PatrolField::MaxGuards), their patterns and the level's physics world;
// none with Error when the count is out of range or a step fails.
ULevel* appBuildPatrolFieldLevel(UObject* Package, INT Count, FString& Error);
// The field's navigation mesh over the whole floor, built against Level.
bool appBuildPatrolFieldNavMesh(UObject* Package, ULevel* Level, FString& Error);
// The field with Count guards made in the new package PackageName and saved
// to Filename, navigation mesh and physics world with it.
bool appWritePatrolFieldMap(const FString& Filename, const TCHAR* PackageName, INT Count, FString& Error);
