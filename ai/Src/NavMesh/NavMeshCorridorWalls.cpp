// The walls of a corridor: the triangle edges that bound it, chained so that
// the smoothing can follow them side by side, and the flat edge crossing it
// tests them with.
#include "ai/NavMesh/NavMesh.h"

#include <cmath>
#include <utility>

namespace
{
	UBOOL SameEdge(const FNavTriangle& T, INT A, INT B)
	{
		for (INT k = 0; k < 3; ++k)
		{
			const INT P = T.V[k], Q = T.V[(k + 1) % 3];
			if ((P == A && Q == B) || (P == B && Q == A)) return 1;
		}
		return 0;
	}

	UBOOL IsPair(INT A, INT B, INT X, INT Y) { return (A == X && B == Y) || (A == Y && B == X); }
}

void UENavMesh::CollectCorridorWalls(const TArray<INT>& Corridor, TArray<INT>& Chain, TArray<FNavCorridorEdge>& Walls) const
{
	const INT NT = Triangles.Num();
	for (INT i = 0; i < Corridor.Num(); ++i)
	{
		const INT TI = Corridor(i);
		// A corridor names triangles of this mesh; anything else has no walls to give.
		if (TI < 0 || TI >= NT) continue;
		const FNavTriangle& T = Triangles(TI);
		const INT Prev = i > 0 ? Corridor(i - 1) : -1;
		const INT Next = i + 1 < Corridor.Num() ? Corridor(i + 1) : -1;
		for (INT j = 0; j < 3; ++j)
		{
			const INT C = T.N[j];
			if (C != -1 && (C == Prev || C == Next)) continue;
			const INT A = T.V[j], B = T.V[(j + 1) % 3];
			if (C == -1)
			{
				// A cut link leaves the border edge between two corridor
				// triangles that still touch: the walker crosses it.
				UBOOL bExcused = 0;
				for (INT k = 0; k + 1 < LinkCuts.Num(); k += 2)
				{
					const INT CA = LinkCuts(k), CB = LinkCuts(k + 1);
					INT Named = -1;
					if (IsPair(TI, Prev, CA, CB)) Named = Prev;
					else if (IsPair(TI, Next, CA, CB)) Named = Next;
					if (Named >= 0 && Named < NT && SameEdge(Triangles(Named), A, B)) bExcused = 1;
				}
				if (bExcused) continue;
			}
			Walls.AddItem(FNavCorridorEdge(A, B, C == -1 ? 1 : 0, TI));
		}
	}
	for (INT i = 0; i < Walls.Num(); ++i) Chain.AddItem(i);
	for (INT i = 1; i < Chain.Num(); ++i)
	{
		const INT D = Walls(Chain(i - 1)).V1;
		for (INT j = i; j < Chain.Num(); ++j)
		{
			FNavCorridorEdge& W = Walls(Chain(j));
			if (W.V0 != D && W.V1 != D) continue;
			if (W.V1 == D)
			{
				W.V1 = W.V0;
				W.V0 = D;
			}
			if (j != i) std::swap(Chain(i), Chain(j));
			break;
		}
	}
}

FLOAT UENavMesh::GetBorderWallLength(const TArray<INT>& Chain, const TArray<FNavCorridorEdge>& Walls) const
{
	FLOAT Length = 0.f;
	for (INT i = 0; i < Chain.Num(); ++i)
	{
		const FNavCorridorEdge& W = Walls(Chain(i));
		if (W.bBorder) Length += (Vertices(W.V1) - Vertices(W.V0)).Size();
	}
	return Length;
}

UBOOL UENavMesh::IntersectEdges2D(const INT A[2], FLOAT& S, const INT B[2], FLOAT& T, const FVector* Points)
{
	const FVector& A0 = Points[A[0]];
	const FVector& A1 = Points[A[1]];
	const FVector& B0 = Points[B[0]];
	const FVector& B1 = Points[B[1]];
	const FLOAT MX = A1.X - A0.X, MY = A1.Y - A0.Y;
	const FLOAT DX = B1.X - B0.X, DY = B1.Y - B0.Y;
	const FLOAT WX = A0.X - B0.X, WY = A0.Y - B0.Y;
	const FLOAT Det = MX * DY - DX * MY;
	if (std::fabs(Det) < 0.001f) return 0;
	const FLOAT N = DX * WY - DY * WX;
	// Compared with 1, not 0: a numerator of 1 is taken as no crossing.
	if (std::fabs(N - 1.f) < 0.001f) return 0;
	S = N / Det;
	T = (MX * WY - MY * WX) / Det;
	return 1;
}

void UENavMesh::GetEdgeQuarterPoint(FVector& Out, const FVector E[2], const FVector S[2])
{
	if (S[0] == E[0] || S[0] == E[1]) Out = S[0] * 0.75f + S[1] * 0.25f;
	else Out = S[0] * 0.25f + S[1] * 0.75f;
}
