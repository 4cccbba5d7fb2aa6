// Which mesh triangles belong to doorways and ladders, and which of those
// edges an NPC has claimed, so that two NPCs never use one door or ladder at
// once. Kept beside the mesh rather than in its triangle flags: those flags
// set path costs, and a claim must not make a corridor dearer to others.
#pragma once

#include "core/Base/DynamicArray.h"

// Bits per triangle.
enum EEdgeUseBits : DWORD
{
	EUB_Ladder = 0x1,
	EUB_LadderClaimed = 0x2,
	EUB_Door = 0x4,
	EUB_DoorInUse = 0x400,
};

// The edge one controller holds: both triangles of it, and what it holds them for.
struct FMarkedEdge
{
	INT A = -1, B = -1;
	DWORD Flags = 0;

	UBOOL IsSet() const { return A >= 0 && B >= 0; }
	UBOOL Is(INT X, INT Y) const { return IsSet() && ((A == X && B == Y) || (A == Y && B == X)); }
	UBOOL Has(INT Triangle) const { return IsSet() && (A == Triangle || B == Triangle); }
};

class FEdgeUseTable
{
public:
	// One entry per mesh triangle; every bit cleared.
	void Reset(INT TriangleCount);
	INT Num() const { return Bits.Num(); }
	// False for an index the mesh does not have.
	UBOOL Test(INT Triangle, DWORD Bit) const;
	void Mark(INT Triangle, DWORD Bit);
	// Takes the edge for this controller: refused (false) when either triangle
	// is outside the mesh, or already claimed with Bit by someone else.
	UBOOL Claim(FMarkedEdge& Edge, INT A, INT B, DWORD Bit);
	// Gives back what Edge holds; a no-op for an empty edge.
	void Release(FMarkedEdge& Edge);

private:
	TArray<DWORD> Bits;
};
