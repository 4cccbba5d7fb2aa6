// The nearest point of a drop edge of the NPC's mesh that it can walk
// straight to: where script sends an NPC to look down over a ledge.
#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"

#include "engine/Level/Pawn.h"

#include <algorithm>

namespace
{
	// The kind of an outline edge that drops away from the floor.
	constexpr INT DropEdgeKind = 16;
}

UBOOL AEAIController::FindNearestEdgePoint(const FVector& Point, FVector& Out)
{
	if (!NavMesh || !Pawn) return 0;
	const UENavMesh& Mesh = *NavMesh;
	const FVector Eye = Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight);
	// The nearest by distance: the edge's own parameter would favour whichever edge starts nearest the NPC's point.
	FLOAT Best = 1e10f;
	UBOOL bFound = 0;
	for (INT e = 0; e + 2 < Mesh.Edges.Num(); e += 3)
	{
		const INT A = Mesh.Edges(e), B = Mesh.Edges(e + 1);
		if (Mesh.Edges(e + 2) != DropEdgeKind || A < 0 || B < 0 || A >= Mesh.Vertices.Num() || B >= Mesh.Vertices.Num()) continue;
		const FVector& VA = Mesh.Vertices(A);
		const FVector AB = Mesh.Vertices(B) - VA;
		const FLOAT Length2 = AB.SizeSquared();
		const FLOAT T = Length2 > 0.f ? std::clamp(((Point - VA) | AB) / Length2, 0.f, 1.f) : 0.f;
		FVector Candidate = VA + AB * T;
		const FLOAT Distance = (Point - Candidate).Size();
		if (!(Distance < Best)) continue;
		// A step toward the point keeps the spot off the edge itself.
		if (Distance > 0.f) Candidate += (Point - Candidate) * (1.f / Distance);
		Candidate.Z += Pawn->CollisionHeight;
		if (!Mesh.FindPath(GetNavMeshBaseName(), Candidate, Pawn->Location, Eye, 0, -1, PawnTriangle)) continue;
		Best = Distance;
		Out = Candidate;
		bFound = 1;
	}
	return bFound;
}
