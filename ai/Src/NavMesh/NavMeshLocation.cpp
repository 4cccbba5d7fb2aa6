// Where a point lies on the navigation mesh: the vertical drop onto the
// triangle below it, the projection onto a known triangle, and the lookup of
// a triangle by two of its vertices.
#include "ai/NavMesh/NavMesh.h"

#include "core/Math/Geometry.h"

#include <algorithm>

namespace
{
	// A drop further than this finds no floor, unless the triangle allows it.
	constexpr FLOAT MAX_DROP = 200.f;
	constexpr FLOAT NO_DROP = 100000.f;

	UBOOL Same(const FVector& A, const FVector& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }

	UBOOL PassesMask(const FNavTriangle& T, INT MaskIndex)
	{
		return MaskIndex == -1 || (T.Mask & (1u << (MaskIndex % 32))) != 0;
	}

	UBOOL TooDeep(const FNavTriangle& T, INT LimitDrop, FLOAT Drop)
	{
		return LimitDrop && Drop > MAX_DROP && !(T.Flags & NTF_DeepDropAllowed);
	}
}

UBOOL UENavMesh::RayDrop(const TArray<FNavTriangle>& Set, INT Triangle, const FVector& P, FLOAT& Drop) const
{
	const FNavTriangle& T = Set(Triangle);
	const FVector& P0 = Vertices(T.V[0]);
	const FVector& P1 = Vertices(T.V[1]);
	const FVector& P2 = Vertices(T.V[2]);
	const FVector Normal = ((P0 - P1) ^ (P2 - P1)).SafeNormal();
	return appLineTriangleIntersect(P, FVector(0.f, 0.f, -1.f), P0, P1, P2, Normal, Drop);
}

INT UENavMesh::FindTriangle(FName MaskName, const FVector& P, INT& OutTriangle, FVector& OutPoint, INT Hint,
	INT LimitDrop, INT Alternate, INT Exclusions) const
{
	OutTriangle = -1;
	FLOAT Best = NO_DROP;
	INT Tried[4] = {-1, -1, -1, -1};
	const INT MaskIndex = FindMaskEntry(MaskName);
	const TArray<FNavTriangle>& Set = Alternate ? AltTriangles : Triangles;
	// A hint from outside the set counts as none.
	if (Hint >= Set.Num()) Hint = -1;

	if (Hint >= 0 && PassesMask(Set(Hint), MaskIndex))
	{
		FLOAT Drop = 0.f;
		const FNavTriangle& H = Set(Hint);
		if ((H.Flags & Exclusions) == 0 && RayDrop(Set, Hint, P, Drop))
		{
			if (!TooDeep(H, LimitDrop, Drop))
			{
				OutTriangle = Hint;
				OutPoint = FVector(P.X, P.Y, P.Z - Drop);
				return 1;
			}
		}
		else
		{
			Tried[0] = Hint;
			for (INT k = 0; k < 3; ++k)
			{
				const INT M = H.N[k];
				Tried[k + 1] = M;
				if (M < 0 || !Set(M).bEnabled || (Set(M).Flags & Exclusions) != 0 || !RayDrop(Set, M, P, Drop)) continue;
				if (TooDeep(Set(M), LimitDrop, Drop)) break;
				OutTriangle = M;
				OutPoint = FVector(P.X, P.Y, P.Z - Drop);
				return 1;
			}
		}
	}

	for (INT i = 0; i < Set.Num(); ++i)
	{
		const FNavTriangle& T = Set(i);
		if (!T.bEnabled || (T.Flags & Exclusions) != 0 || !PassesMask(T, MaskIndex)) continue;
		if (i == Tried[0] || i == Tried[1] || i == Tried[2] || i == Tried[3]) continue;
		const FVector& P0 = Vertices(T.V[0]);
		const FVector& P1 = Vertices(T.V[1]);
		const FVector& P2 = Vertices(T.V[2]);
		if (Same(P, P0) || Same(P, P1) || Same(P, P2))
		{
			OutTriangle = i;
			OutPoint = P;
			return 1;
		}
		const FLOAT MinX = std::min({P0.X, P1.X, P2.X}), MaxX = std::max({P0.X, P1.X, P2.X});
		const FLOAT MinY = std::min({P0.Y, P1.Y, P2.Y}), MaxY = std::max({P0.Y, P1.Y, P2.Y});
		if (P.X < MinX || P.X > MaxX || P.Y < MinY || P.Y > MaxY) continue;
		FLOAT Drop = 0.f;
		if (RayDrop(Set, i, P, Drop) && Drop < Best)
		{
			Best = Drop;
			OutTriangle = i;
		}
	}
	if (OutTriangle == -1 || TooDeep(Set(OutTriangle), LimitDrop, Best))
	{
		OutTriangle = -1;
		return 0;
	}
	OutPoint = FVector(P.X, P.Y, P.Z - Best);
	return 1;
}

void UENavMesh::EdgeStep(INT Triangle, const FVector& P, FVector* Out) const
{
	const FNavTriangle& T = Triangles(Triangle);
	FLOAT Best = -1.f;
	for (INT k = 0; k < 3; ++k)
	{
		FVector C(0.f, 0.f, 0.f);
		const FLOAT D = appClosestPointOnSegment(C, P, Vertices(T.V[k]), Vertices(T.V[(k + 1) % 3]));
		if (Best < 0.f || D < Best)
		{
			Best = D;
			if (Out) *Out = C + (T.Centroid - C).SafeNormal() * 2.f;
		}
	}
}

INT UENavMesh::ProjectToTriangle(const FVector& P, INT Triangle, FVector& Out) const
{
	FLOAT Drop = 0.f;
	if (RayDrop(Triangles, Triangle, P, Drop))
	{
		Out = FVector(P.X, P.Y, P.Z - Drop);
		return 1;
	}
	EdgeStep(Triangle, P, &Out);
	return 0;
}

INT UENavMesh::FindTriangleWithEdge(INT A, INT B) const
{
	for (INT t = 0; t < Triangles.Num(); ++t)
	{
		INT Count = 0;
		for (INT V : Triangles(t).V) Count += (V == A || V == B);
		if (Count == 2) return t;
	}
	return -1;
}
