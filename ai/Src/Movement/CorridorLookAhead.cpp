// Pulling the corridor tight: the farthest point along the triangles that
// the pawn reaches in a straight line, found by crossing at most seven
// portals (the edges between consecutive corridor triangles).
#include "ai/Movement/NpcMover.h"
#include "FlatVector.h"

#include "ai/NavMesh/NavMesh.h"
#include "core/Math/Geometry.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr INT MaxPortals = 7;

}

UBOOL FNpcMover::PortalEnds(INT k, FVector& A, FVector& B) const
{
	if (k + 1 >= PathTriangles.Num()) return 0;
	INT Shared[2];
	if (!NavMesh->GetSharedEdge(PathTriangles(k), PathTriangles(k + 1), Shared)) return 0;
	A = NavMesh->Vertices(Shared[0]);
	B = NavMesh->Vertices(Shared[1]);
	return 1;
}

UBOOL FNpcMover::VisibleThroughPortals(const FVector& Point, INT LastPortal) const
{
	const FVector From = FlatXY(Pawn->Location), To = FlatXY(Point);
	for (INT k = 0; k <= LastPortal; ++k)
	{
		FVector A, B, Hit;
		if (!PortalEnds(k, A, B)) return 0;
		// A portal of no length lets nothing through.
		if ((A - B).SizeSquared2D() == 0.f) return 0;
		if (!appSegmentsIntersect(From, To, FlatXY(A), FlatXY(B), Hit)) return 0;
	}
	return 1;
}

UBOOL FNpcMover::LookAhead(FVector& Target)
{
	if (PathTriangles.Num() == 0 || PawnTriangle == GoalTriangle)
	{
		Target = MoveDestination;
		return 1;
	}
	FVector A0, B0;
	if (!PortalEnds(0, A0, B0))
	{
		PathTriangles.Empty();
		PathFlags |= PF_SearchNeeded;
		return 0;
	}
	FVector LastVisible = (A0 + B0) * 0.5f;
	INT FailedAt = -1;
	for (INT k = 0; k < MaxPortals; ++k)
	{
		FVector PortalA, PortalB;
		if (PortalEnds(k, PortalA, PortalB) &&
			(Host.CheckLadderPortal(PathTriangles(k), PathTriangles(k + 1), (PortalA + PortalB) * 0.5f) ||
				Host.CheckDoorPortal(PathTriangles(k), PathTriangles(k + 1), (PortalA + PortalB) * 0.5f)))
			return 0;
		if (PathTriangles(k + 1) == GoalTriangle)
		{
			Target = LastVisible;
			if (VisibleThroughPortals(MoveDestination, k))
				Target = MoveDestination;
			else if (k == 0)
			{
				// The nearer end of the portal, by the way through it; a tie takes the second.
				const FLOAT ViaA = FDist(FlatXY(Pawn->Location), FlatXY(A0)) + FDist(FlatXY(A0), FlatXY(MoveDestination));
				const FLOAT ViaB = FDist(FlatXY(Pawn->Location), FlatXY(B0)) + FDist(FlatXY(B0), FlatXY(MoveDestination));
				Target = ViaA < ViaB ? A0 : B0;
			}
			else
			{
				const FVector Mid = (LastVisible + MoveDestination) * 0.5f;
				if (VisibleThroughPortals(Mid, k))
					Target = Mid;
				else
					FailedAt = k;
			}
			break;
		}
		FVector A, B, PA, PB;
		if (!PortalEnds(k + 1, A, B))
		{
			// The corridor ends short of the goal triangle: search again.
			PathTriangles.Empty();
			PathFlags |= PF_SearchNeeded;
			return 0;
		}
		PortalEnds(k, PA, PB);
		// Three quarters of the way from the portal's far end to the corner it shares with the previous one.
		FVector Candidate = (A + B) * 0.5f;
		if (A == PA || A == PB)
			Candidate = B + (A - B) * 0.75f;
		else if (B == PA || B == PB)
			Candidate = A + (B - A) * 0.75f;
		Target = LastVisible;
		if (!VisibleThroughPortals(Candidate, k + 1))
		{
			FailedAt = k + 1;
			break;
		}
		Target = LastVisible = Candidate;
	}
	if (FailedAt >= 1)
	{
		// Portals that all turn around one corner: walk to that corner.
		for (INT v = 0; v < 2; ++v)
		{
			FVector Corner = v == 0 ? A0 : B0;
			UBOOL bAll = 1;
			for (INT k = 1; k <= FailedAt && bAll; ++k)
			{
				FVector A, B;
				bAll = PortalEnds(k, A, B) && (A == Corner || B == Corner);
			}
			if (bAll)
			{
				Target = Corner;
				break;
			}
		}
	}
	return 1;
}
