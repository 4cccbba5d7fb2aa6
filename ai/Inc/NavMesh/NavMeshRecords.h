// The records a navigation mesh is made of: triangles with their neighbour
// links, per-name triangle masks, door-separated areas, door links, and the
// corridor record its users keep.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Math/Vector.h"

class AActor;
class FArchive;

// Flag bits of FNavTriangle::Flags, named after what the queries do with them.
enum ENavTriangleFlags : INT
{
	NTF_Avoided = 0x1,         // skipped by the usual location queries; steps across two cost 10x
	NTF_AvoidedMore = 0x2,     // with NTF_Avoided on both sides, a further 1.5x
	NTF_Slow = 0x4,            // steps across two cost 6x
	NTF_ExcludedA = 0x8,
	NTF_ExcludedB = 0x10,
	NTF_NoStraightLine = 0x40,
	NTF_DeepDropAllowed = 0x100, // located even far below the point
	NTF_SlowMore = 0x400,      // with NTF_Slow on both sides, a further 1.5x
	NTF_Restricted = 0x1000,   // skipped by the usual location queries
};

// The exclusion masks the AI's location queries pass.
enum { NAV_EXCLUDE_USUAL = 0x1001, NAV_EXCLUDE_WIDE = 0x1019 };

// The version this build writes; older ones stay readable.
enum { NAVMESH_VERSION = 16 };

struct FNavTriangle
{
	INT V[3] = {0, 0, 0};    // edge k runs from V[k] to V[(k+1) % 3]
	INT N[3] = {-1, -1, -1}; // neighbour across edge k, -1 on a border
	FVector Centroid{0.f, 0.f, 0.f};
	INT bEnabled = 1;
	INT bCrouch = 0;
	INT Flags = 0;
	INT Version = 0;
	DWORD Mask = 0; // run time only: bit i when mask record i allows it
	BYTE Zone = 255;
};
FArchive& operator<<(FArchive& Ar, FNavTriangle& T);

struct FNavMaskEntry
{
	FName Key;
	TArray<INT> Allowed; // one entry per triangle, nonzero where the key may use it
	INT Version = 0;
};
FArchive& operator<<(FArchive& Ar, FNavMaskEntry& M);

struct FNavArea
{
	INT Version = 0;
	TArray<INT> Triangles;
	TArray<INT> Extra; // the door triangles at the area's border
};
FArchive& operator<<(FArchive& Ar, FNavArea& A);

struct FNavDoorLink
{
	AActor* Door = nullptr;
	INT TriangleA = -1;
	INT TriangleB = -1;
	INT Version = 0;
};
FArchive& operator<<(FArchive& Ar, FNavDoorLink& L);

// One wall of a corridor: an edge of a corridor triangle that leads neither
// to the previous nor to the next triangle of the corridor.
struct FNavCorridorEdge
{
	INT V0 = -1; // the edge runs from V0 to V1
	INT V1 = -1;
	INT Triangle = -1; // the corridor triangle it belongs to, -1 when not given
	BYTE bBorder = 0;  // no triangle at all lies beyond it

	FNavCorridorEdge() = default;
	FNavCorridorEdge(INT A, INT B, BYTE Border, INT InTriangle = -1) : V0(A), V1(B), Triangle(InTriangle), bBorder(Border) {}
};

// A corridor of triangles and the points along it; the loose integers belong
// to the mesh's users.
struct FNavMeshPath
{
	INT UserA = 0;
	INT UserB = 0;
	TArray<INT> Triangles;
	INT UserC = 0;
	TArray<FVector> Points;

	void Empty()
	{
		Points.Empty();
		Triangles.Empty();
	}
};
