// The decals of a level: the entries impacts pick from, and the fixed ring of
// decal records every projected decal is kept in. The ring never allocates;
// when it is full the oldest records are written over, and a handle to one
// of them stops being valid.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Box.h"
#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class UMaterial;

// One decal an impact may leave: its material and its full width and height.
struct FDecalEntry
{
	UMaterial* Material = nullptr;
	FLOAT Width = 0.f;
	FLOAT Height = 0.f;
};

// The handle of no record (its offset is never that of a record).
constexpr DWORD DECAL_None = 0xFFFFFFFFu;
// How long a decal shows, and when it starts to fade, after it was made.
constexpr DOUBLE DECAL_LifeSeconds = 17.0;
constexpr DOUBLE DECAL_FadeSeconds = 15.0;

// One projected decal, as it lies in the ring.
struct FDecalRecord
{
	// The next older record of the same list.
	DWORD Next;
	BYTE EntryIndex;
	// 0 along the frame's own axes; 1 or 2 for steeper projections.
	BYTE ClassByte;
	BYTE Pad[2];
	// World (or mesh) positions to the decal's texture space.
	FLOAT Matrix[16];
	DOUBLE EndTime;
	DOUBLE FadeStartTime;
};
static_assert(sizeof(FDecalRecord) == 88, "a decal record takes 88 bytes of the ring");

class FDecalRing
{
public:
	static constexpr DWORD Bytes = 0x10000;
	static constexpr DWORD RecordBytes = sizeof(FDecalRecord);

	// A new record in front of the list whose newest record is Head; its handle.
	DWORD Push(DWORD Head, BYTE EntryIndex, BYTE ClassByte, const FMatrix& Matrix, DOUBLE Now);
	// The record of Handle while it has not been written over, none otherwise
	// (also for a handle that never named a record).
	const FDecalRecord* Find(DWORD Handle) const;
	// The record of Handle when it is valid and still showing at Now.
	const FDecalRecord* FindShowing(DWORD Handle, DOUBLE Now) const;
	// How many records of the list starting at Head still show at Now.
	INT CountShowing(DWORD Head, DOUBLE Now) const;
	// Forgets every record.
	void Reset();

	DWORD GetGeneration() const { return Generation; }
	DWORD GetOffset() const { return Offset; }

private:
	alignas(8) BYTE Buffer[Bytes] = {};
	DWORD Offset = 0;
	DWORD Generation = 0;
};

// Where a decal is thrown: the world bounds of its box, its 4x4 map of world
// positions into its texture space, and how steeply it was thrown (its class byte).
struct FDecalFrame
{
	FBox Bounds;
	FMatrix Matrix;
	BYTE ClassByte = 0;
};
// The frame of a decal of half extents HalfWidth and HalfHeight thrown from
// Location along Rotation; the box runs the decal's diagonal both ways along it.
FDecalFrame appMakeDecalFrame(const FVector& Location, const FRotator& Rotation, FLOAT HalfWidth, FLOAT HalfHeight);

// The one ring of the program, shared by every level.
FDecalRing& appDecalRing();
