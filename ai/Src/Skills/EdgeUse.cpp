/*
 * Keeps a word of bits per mesh triangle, through which NPCs sharing a table see what is taken.
 * Claim sets a bit on both triangles and records it in the caller's edge; Release needs that
 * record to clear the same bits.
 */
#include "ai/Skills/EdgeUse.h"

void FEdgeUseTable::Reset(INT TriangleCount)
{
	Bits.Empty();
	if (TriangleCount > 0)
		Bits.AddZeroed(TriangleCount);
}

UBOOL FEdgeUseTable::Test(INT Triangle, DWORD Bit) const
{
	return Triangle >= 0 && Triangle < Bits.Num() && (Bits[Triangle] & Bit) != 0;
}

void FEdgeUseTable::Mark(INT Triangle, DWORD Bit)
{
	if (Triangle >= 0 && Triangle < Bits.Num())
		Bits[Triangle] |= Bit;
}

UBOOL FEdgeUseTable::Claim(FMarkedEdge& Edge, INT A, INT B, DWORD Bit)
{
	if (A < 0 || A >= Bits.Num() || B < 0 || B >= Bits.Num())
		return 0;
	// Claiming an edge already held succeeds, so callers may repeat it every update.
	if (Edge.Is(A, B) && (Edge.Flags & Bit))
		return 1;
	// One taken side is enough to refuse, and the old edge is then kept.
	if ((Bits[A] | Bits[B]) & Bit)
		return 0;
	// One controller holds one edge: a new claim gives the old one back first.
	Release(Edge);
	Bits[A] |= Bit;
	Bits[B] |= Bit;
	Edge.A = A;
	Edge.B = B;
	Edge.Flags = Bit;
	return 1;
}

void FEdgeUseTable::Release(FMarkedEdge& Edge)
{
	if (Edge.IsSet())
	{
		for (const INT T : {Edge.A, Edge.B})
			if (T < Bits.Num())
				Bits[T] &= ~Edge.Flags;
	}
	Edge = FMarkedEdge();
}
