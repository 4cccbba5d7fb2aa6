// Where a point lies on the navigation mesh: the vertical drop onto the
// triangle below it, the projection onto a known triangle, and the lookup of
// a triangle by two of its vertices.
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"

#include "core/Math/Geometry.h"

#include <cmath>
#include <vector>

#include <algorithm>

namespace
{
	// A drop further than this finds no floor, unless the triangle allows it.
	constexpr FLOAT MAX_DROP = 200.f;
	// Starting value for the nearest-hit searches below. Since a hit must be strictly nearer than
	// this, one at 100000 units or more is never taken.
	constexpr FLOAT NO_DROP = 100000.f;

	// Exact comparison with no tolerance, so it matches a copied vertex position but not one that
	// was recomputed with rounding.
	UBOOL Same(const FVector& A, const FVector& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }

	UBOOL PassesMask(const FNavTriangle& T, INT MaskIndex)
	{
		// Index -1 lets every triangle pass. Other indices wrap at 32 bits, so index 33 tests bit
		// 1, the same bit as index 1.
		return MaskIndex == -1 || (T.Mask & (1u << (MaskIndex % 32))) != 0;
	}

	UBOOL TooDeep(const FNavTriangle& T, INT LimitDrop, FLOAT Drop)
	{
		return LimitDrop && Drop > MAX_DROP && !(T.Flags & NTF_DeepDropAllowed);
	}

	// The distance from P to the closest point of the triangle (its inside or
	// one of its edges).
	FLOAT PointTriangleDistance(const FVector& P, const FVector& A, const FVector& B, const FVector& C)
	{
		const FVector N = (B - A) ^ (C - A);
		const FLOAT SizeSq = N | N;
		// SizeSq is the squared length of an unnormalised normal. A triangle collapsed to a line
		// or point skips the division and is measured by its edges alone.
		if (SizeSq > 1e-12f)
		{
			// N appears twice, so one division by SizeSq normalises both. With N = (0,0,4) and P 3
			// above the plane, the factor is 12 / 16 = 0.75 and P moves down by 3.
			const FVector Q = P - N * (((P - A) | N) / SizeSq);
			// Inside when Q lies on the inner side of all three edges.
			const UBOOL In = (((B - A) ^ (Q - A)) | N) >= 0.f && (((C - B) ^ (Q - B)) | N) >= 0.f && (((A - C) ^ (Q - C)) | N) >= 0.f;
			if (In) return (P - Q).Size();
		}
		FVector Closest(0.f, 0.f, 0.f);
		FLOAT Best = appClosestPointOnSegment(Closest, P, A, B);
		Best = std::min(Best, appClosestPointOnSegment(Closest, P, B, C));
		return std::min(Best, appClosestPointOnSegment(Closest, P, C, A));
	}
}

UBOOL UENavMesh::RayDrop(const TArray<FNavTriangle>& Set, INT Triangle, const FVector& P, FLOAT& Drop) const
{
	const FNavTriangle& T = Set(Triangle);
	const FVector& P0 = Vertices(T.V[0]);
	const FVector& P1 = Vertices(T.V[1]);
	const FVector& P2 = Vertices(T.V[2]);
	// For the same corner order this normal points the opposite way to the one in
	// PointTriangleDistance.
	const FVector Normal = ((P0 - P1) ^ (P2 - P1)).SafeNormal();
	return appLineTriangleIntersect(P, FVector(0.f, 0.f, -1.f), P0, P1, P2, Normal, Drop);
}

// Tries the hinted triangle, then its three neighbours, then scans the whole set for the smallest
// drop. On failure it returns 0 with OutTriangle at -1 and leaves OutPoint untouched.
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
			// A hint that is hit but too deep is not entered in Tried, so the full scan weighs it
			// again beside any nearer floor.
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
				// The remaining neighbours are not lost by stopping here: they are not in Tried
				// yet, so the scan still reaches them.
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
		// A point exactly on a corner settles the search at once, with no drop or depth test, even
		// if an earlier triangle already gave a drop.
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
		// The highest floor below P wins: from Z 350, floors at 300 and 0 give drops of 50 and
		// 350, and the first is kept. Equal drops keep the lower index.
		if (RayDrop(Set, i, P, Drop) && Drop < Best)
		{
			Best = Drop;
			OutTriangle = i;
		}
	}
	// The depth limit is applied to the nearest floor alone. If that one is 250 down without the
	// flag, the search fails even when a lower floor carries it.
	if (OutTriangle == -1 || TooDeep(Set(OutTriangle), LimitDrop, Best))
	{
		OutTriangle = -1;
		return 0;
	}
	OutPoint = FVector(P.X, P.Y, P.Z - Best);
	return 1;
}

// Finds the edge point closest to P and steps 2 units from it towards the centroid, so the result
// is not on the edge itself. It reads Triangles, never the alternate set, and Out may be null.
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

// Picks the enabled triangle with the smallest true distance to P, in any direction. OutPoint
// comes from EdgeStep, so it lies by an edge even when P is over the triangle's middle. On failure
// OutTriangle is -1 and OutPoint is zero.
INT UENavMesh::FindNearestTriangle(FName MaskName, const FVector& P, INT& OutTriangle, FVector* OutPoint, INT Exclusions,
	INT Area, INT SameZone, INT ZoneFallback) const
{
	const INT MaskIndex = FindMaskEntry(MaskName);
	OutTriangle = -1;
	FLOAT Best = -1.f;
	if (OutPoint) *OutPoint = FVector(0.f, 0.f, 0.f);
	std::vector<INT> Connected, Visible;
	// Without a level every point lies in one zone.
	auto ZoneAt = [&](const FVector& Q) { return World ? World->ZoneOf(Q) : 0; };
	const UBOOL Zoned = SameZone || ZoneFallback;
	const INT Zone = Zoned ? ZoneAt(P) : 0;
	auto Distance = [&](INT i) {
		const FNavTriangle& T = Triangles(i);
		return PointTriangleDistance(P, Vertices(T.V[0]), Vertices(T.V[1]), Vertices(T.V[2]));
	};
	auto Consider = [&](INT i) {
		const FLOAT D = Distance(i);
		if (Best < 0.f || D < Best)
		{
			Best = D;
			OutTriangle = i;
		}
	};
	for (INT i = 0; i < Triangles.Num(); ++i)
	{
		const FNavTriangle& T = Triangles(i);
		if (!T.bEnabled || (T.Flags & Exclusions) != 0 || !PassesMask(T, MaskIndex)) continue;
		if (Area >= 0 && GetAreaOf(i, -1) != Area) continue;
		if (!Zoned)
		{
			Consider(i);
			continue;
		}
		UBOOL IsConnected = 0, IsVisible = 0, InZone = 0;
		// One corner in P's zone is enough, so the loop stops there. Without a level both zones
		// are 0 and every triangle qualifies.
		for (INT k = 0; k < 3 && !InZone; ++k)
		{
			const INT VZone = ZoneAt(Vertices(T.V[k]) + FVector(0.f, 0.f, 30.f));
			if (VZone == Zone) InZone = 1;
			else if (World && World->ZoneConnects(Zone, VZone)) IsConnected = 1;
			else if (World && World->ZoneSees(Zone, VZone)) IsVisible = 1;
		}
		if (InZone) Consider(i);
		else if (IsConnected) Connected.push_back(i);
		else if (IsVisible) Visible.push_back(i);
	}
	if (OutTriangle < 0)
	{
		if (!ZoneFallback) return 0;
		// Connected zones take precedence over visible ones whatever the distance: a connected
		// triangle 500 away beats a visible one 50 away.
		for (const std::vector<INT>* List : {&Connected, &Visible})
		{
			for (INT i : *List) Consider(i);
			if (OutTriangle >= 0) break;
		}
		if (OutTriangle < 0) return 0;
	}
	EdgeStep(OutTriangle, P, OutPoint);
	return 1;
}

// Returns 1 when P is above the triangle and 0 when it is beside it, but Out is set either way.
// SmoothPath relies on the 0 to keep the real start or end as an extra point. Triangle must be a
// valid index.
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
		// Vertex order does not matter, and of two triangles sharing the edge the lower index is
		// returned.
		if (Count == 2) return t;
	}
	return -1;
}

// Moves P in place away from the outline. A negative Vertex finds the nearby edges by position;
// otherwise the edges meeting at that vertex are used. DA and DB run along two edges away from
// their common corner, while DM is set when P is beside the middle of one edge.
void UENavMesh::PushOffBorder(FName MaskName, FVector& P, INT Vertex) const
{
	const FVector P0 = P;
	const FVector Zero(0.f, 0.f, 0.f);
	FVector DA = Zero, DB = Zero, DM = Zero;
	constexpr FLOAT NEAR_EDGE = 10.f, PUSH = 10.f;
	for (INT e = 0; e + 1 < BorderEdges.Num(); e += 2)
	{
		const FVector& E0 = Vertices(BorderEdges(e));
		const FVector& E1 = Vertices(BorderEdges(e + 1));
		if (Vertex < 0)
		{
			if (P.X < std::min(E0.X, E1.X) || P.X > std::max(E0.X, E1.X) || P.Y < std::min(E0.Y, E1.Y) || P.Y > std::max(E0.Y, E1.Y))
				continue;
			FLOAT Alpha = 0.f;
			// Heights are zeroed, so nearness is judged from above.
			const FLOAT Dist = appPointDistToSegmentAlpha(FVector(E0.X, E0.Y, 0.f), FVector(E1.X, E1.Y, 0.f), FVector(P.X, P.Y, 0.f), Alpha);
			if (!(Dist < NEAR_EDGE)) continue;
			if (Alpha >= 0.1f && Alpha <= 0.9f)
			{
				DM = (E1 - E0).SafeNormal();
				break;
			}
			const FVector Along = Alpha < 0.1f ? (E1 - E0).SafeNormal() : (E0 - E1).SafeNormal();
			if (DA == Zero) DA = Along;
			else
			{
				DB = Along;
				break;
			}
		}
		else if (BorderEdges(e) == Vertex)
		{
			DA = (E1 - E0).SafeNormal();
			if (!(DB == Zero)) break;
		}
		else if (BorderEdges(e + 1) == Vertex)
		{
			DB = (E0 - E1).SafeNormal();
			if (!(DA == Zero)) break;
		}
	}
	INT Found = -1;
	FVector Dropped(0.f, 0.f, 0.f);
	if (!(DB == Zero))
	{
		// The bisector of the corner: edges along (1,0,0) and (0,1,0) give a push of about 7.07 on
		// each axis. At a corner that bends inwards it points off the mesh, which is why the floor
		// is tested next.
		FVector M = ((DA + DB) * 0.5f).SafeNormal();
		if (M == Zero)
		{
			// The two edges run in line: push square to them.
			M = FVector(-(DA.Y - DB.Y), DA.X - DB.X, 0.f);
			// Directions (1,0,0) and (-1,0,0) cancel in the sum, but their difference gives
			// (0,2,0), normalised here to (0,1,0).
			M.Normalize();
		}
		FVector P1 = P0 + M * PUSH;
		P1.Z += PUSH;
		// Just the success of the lookup counts. P keeps the raised height instead of the dropped
		// point, and the opposite side is taken without a lookup.
		if (FindTriangle(MaskName, P1, Found, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL)) P = P1;
		else
		{
			P = P0 - M * PUSH;
			P.Z += PUSH;
		}
	}
	else if (!(DM == Zero))
		P = FVector(P0.X - PUSH * DM.Y, P0.Y + PUSH * DM.X, P0.Z + PUSH);
	else if (!FindTriangle(MaskName, P, Found, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL))
		P.Z += PUSH;
}

// Returns 0 when an enabled triangle is found across the segment and 1 when none is.
INT UENavMesh::SegmentHitsMesh(const FVector& A, const FVector& B) const
{
	const FVector D = (B - A).SafeNormal();
	const FVector SMin(std::min(A.X, B.X), std::min(A.Y, B.Y), std::min(A.Z, B.Z));
	const FVector SMax(std::max(A.X, B.X), std::max(A.Y, B.Y), std::max(A.Z, B.Z));
	auto Overlaps = [&](const FVector& E0, const FVector& E1) {
		return SMin.X <= std::max(E0.X, E1.X) && SMax.X >= std::min(E0.X, E1.X) &&
			SMin.Y <= std::max(E0.Y, E1.Y) && SMax.Y >= std::min(E0.Y, E1.Y) &&
			SMin.Z <= std::max(E0.Z, E1.Z) && SMax.Z >= std::min(E0.Z, E1.Z);
	};
	FLOAT Best = NO_DROP;
	INT Hit = -1;
	for (INT i = 0; i < Triangles.Num(); ++i)
	{
		const FNavTriangle& T = Triangles(i);
		if (!T.bEnabled) continue;
		const FVector& P0 = Vertices(T.V[0]);
		const FVector& P1 = Vertices(T.V[1]);
		const FVector& P2 = Vertices(T.V[2]);
		if (!Overlaps(P0, P1) && !Overlaps(P1, P2) && !Overlaps(P2, P0)) continue;
		// Standing on a vertex of the mesh, the segment starts on it, not through it.
		if (Same(A, P0) || Same(A, P1) || Same(A, P2)) break;
		FLOAT Dist = 0.f;
		if (appLineTriangleIntersect(A, D, P0, P1, P2, ((P0 - P1) ^ (P2 - P1)).SafeNormal(), Dist) && Dist < Best)
		{
			Best = Dist;
			Hit = i;
		}
	}
	// The intersection runs along the line beyond B, so the hit must be nearer than B: a hit at 80
	// blocks a segment of 120 but not one of 50.
	return Hit >= 0 && (B - A).Size() > Best ? 0 : 1;
}
