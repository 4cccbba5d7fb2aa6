// The timed marks rain leaves on a surface: the records the game keeps in a
// ring, the per-kind tables of mark entries, and the rules the render
// interface draws them by. A ring slot is reused once the write offset comes
// round again, so a link names the ring generation it was written in as well
// as its offset: a link from before the slot was overwritten is not followed.
#pragma once

#include "core/Base/CoreTypes.h"

struct FRainDecal
{
	// Index into the owner's mark tables.
	INT Kind = 0;
	// Handed to the material as the decal's own byte.
	BYTE Flags = 0;
	// Surface to decal space: three rows of four.
	FLOAT Rows[3][4] = {};
	// Seconds of the engine's frame clock.
	DOUBLE Expiry = 0.0;
	DOUBLE FadeStart = 0.0;
	// The next (older) decal of the list; 0 ends it.
	DWORD Link = 0;
};

// One entry of a kind's table: the entry whose key matches the surface's key draws.
struct FRainDecalMark
{
	BYTE Key = 0;
	FLOAT Value = 0.f;
	// The decal's extent in projection units; the rows are divided by it.
	FLOAT Scale = 1.f;
};

struct FRainDecalMarkTable
{
	const FRainDecalMark* Entries = nullptr;
	INT Count = 0;
};

struct FRainDecalRing
{
	FRainDecal* Records = nullptr;
	INT Count = 0;
	// Only the low 16 bits take part in links.
	DWORD Generation = 0;
	// The slot the next decal is written to.
	INT WriteOffset = 0;
};

// What the game gives the render interface for one surface's decals.
class FRainDecalOwner
{
public:
	virtual ~FRainDecalOwner() = default;
	virtual FRainDecalRing GetRainDecalRing() = 0;
	// One table per kind.
	virtual const FRainDecalMarkTable* GetRainDecalMarkTables(INT& Count) = 0;
};

// What one draw of the decals' material shows in each of its four places.
struct FRainDecalPlaces
{
	enum { NUM = 4 };
	// Bits 0 and 1 are cleared for each surface; bit 2 is the surface material's flag.
	BYTE Bits = 0;
	FLOAT Value[NUM] = {};
	FLOAT Fade[NUM] = {};
	BYTE Flags[NUM] = {};
};

enum { RAINDECAL_MaxDrawn = 20 };
// How long a decal takes to fade out.
constexpr DOUBLE RAINDECAL_FadeSeconds = 2.0;

// The link to the record at Offset written in Generation; never 0.
DWORD appRainDecalLink(DWORD Generation, INT Offset);
// The record a link names, or none when the link is cleared, out of the ring,
// or from a generation whose slot the ring has since written over.
FRainDecal* appFollowRainDecalLink(const FRainDecalRing& Ring, DWORD Link);
// The entry with the key, else the last entry with key 0, else the first; none for an empty table.
const FRainDecalMark* appFindRainDecalMark(const FRainDecalMarkTable& Table, BYTE Key);
// The entry a decal draws with on a surface with the key, or none when its kind
// has no table or the entry's scale is not positive (the rows would be divided by it).
const FRainDecalMark* appRainDecalMarkOf(FRainDecalOwner& Owner, const FRainDecal& Decal, BYTE Key);
// 1 before the fade starts, then down to 0 over the fade's seconds.
FLOAT appRainDecalFade(const FRainDecal& Decal, DOUBLE Now);
// The decal's three vertex rows: the first two scaled into the mark's extent
// and centred on it, the third as it is.
void appRainDecalVertexRows(const FRainDecal& Decal, const FRainDecalMark& Mark, FLOAT Out[3][4]);
