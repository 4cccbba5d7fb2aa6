// Which triangles of a mesh see a tracked enemy: the AI manager keeps one
// record per mesh and enemy, advanced a few line checks every other frame.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class UENavMesh;

struct FExposureEntry
{
	INT Triangle = -1;
	// Where the enemy stood when the triangle was found to see it, and when.
	FVector EnemyLocation{0.f, 0.f, 0.f};
	FLOAT FoundTime = 0.f;
};

// Bits of FMeshExposure::ExposureFlags.
enum EExposureFlags : DWORD
{
	EXF_OddParity = 0x1,
};

struct FMeshExposure
{
	UENavMesh* Mesh = nullptr;
	TArray<FExposureEntry> ExposedTriangles;
	INT NextCandidate = 0;
	FVector CheckedFrom{0.f, 0.f, 0.f};
	DWORD ExposureFlags = 0;
};
