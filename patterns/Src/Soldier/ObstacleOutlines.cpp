// The outlines of the obstacles standing in the mesh, as soldiers use them:
// the corner ahead from which to peek. The outline list is stored data, so a
// vertex it names is checked against the mesh before it is read.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Math/Geometry.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	// This is compared with squared distances, so a corner counts only within about 316 units, the
	// square root of 100000.
	constexpr FLOAT PeekCornerReachSq = 100000.f;
	// This is a cosine between the two wall directions: 0.15 stands for a turn of about 81
	// degrees, and -0.15 for one of about 99.
	constexpr FLOAT PeekTurnLimit = 0.15f;
	constexpr FLOAT PeekShortestWall = 140.f;
	constexpr FLOAT PeekAlongReach = 45.f;
	constexpr FLOAT PeekWallRun = 1000.f;
	constexpr FLOAT PeekEdgeRaise = 100.f;

	FVector LeftOf(const FVector& D) { return FVector(-D.Y, D.X, 0.f); }
}

void ABaseSoldier::FindPeekCorner(const FVector& A, const FVector& B, FVector& Corner, INT& Side, FVector& EdgePoint, FLOAT& Distance)
{
	// Corner and EdgePoint stay zero on every early return. Side then keeps the caller's value,
	// while Distance may already have been written.
	Corner = EdgePoint = FVector(0.f, 0.f, 0.f);
	APawn* Pawn = GetPawn();
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Pawn || !Mesh) return;
	const FVector At = Pawn->Location;
	const FVector Facing = Pawn->Rotation.Vector();
	const INT Entries = Mesh->Edges.Num() / 3;

	INT Best = -1;
	FLOAT BestSq = PeekCornerReachSq;
	for (INT e = 0; e < Entries; ++e)
	{
		const INT Vertex = Mesh->Edges(3 * e + 1);
		if (!Mesh->Vertices.IsValidIndex(Vertex)) continue;
		const FVector V = Mesh->Vertices(Vertex);
		if (UsedCorners.FindItemIndex(V) != INDEX_NONE) continue;
		if ((((V - At).SafeNormal()) | Facing) <= 0.f || !IsVertexUsable(Mesh, e)) continue;
		const FLOAT Sq = (V - At).SizeSquared();
		if (Sq < BestSq)
		{
			BestSq = Sq;
			Best = e;
		}
	}
	if (Best < 0) return;

	// The wall before the corner is the winning entry; the one after it starts at the corner.
	const INT Before = Mesh->Edges(3 * Best), CornerVertex = Mesh->Edges(3 * Best + 1);
	// The next entry in the list is tried first. The scan serves the end of a loop: with entries
	// (5,6), (6,7), (7,5) and the last one winning, the corner is vertex 5 and entry 0 gives After
	// = 6.
	INT After = -1;
	const INT Next = Best + 1 < Entries ? Best + 1 : -1;
	if (Next >= 0 && Mesh->Edges(3 * Next) == CornerVertex) After = Mesh->Edges(3 * Next + 1);
	for (INT e = 0; e < Entries && After < 0; ++e)
		if (e != Best && Mesh->Edges(3 * e) == CornerVertex) After = Mesh->Edges(3 * e + 1);
	if (!Mesh->Vertices.IsValidIndex(Before) || !Mesh->Vertices.IsValidIndex(After)) return;

	const FVector C = Mesh->Vertices(CornerVertex), P0 = Mesh->Vertices(Before), N1 = Mesh->Vertices(After);
	const FVector Ein = (C - P0).SafeNormal(), Eout = (N1 - C).SafeNormal();
	const FLOAT K = Ein | Eout;
	if (K >= PeekTurnLimit) return;
	const FVector ToPawn = (At - C).SafeNormal();
	const FLOAT In = LeftOf(Ein) | ToPawn, Out = LeftOf(Eout) | ToPawn;
	// Opposite signs mean the soldier stands along just one of the two walls. With P0 (-200,0), C
	// (0,0) and N1 (0,200), a soldier at (-100,-30) gets In below 0 and Out above 0, so it is
	// along the incoming wall.
	const UBOOL bAlongIn = In < 0.f && Out > 0.f;
	const UBOOL bAlongOut = In > 0.f && Out < 0.f;
	if (!bAlongIn && !bAlongOut)
	{
		// Remembering the corner makes the next call pass over it and try another.
		UsedCorners.AddItem(C);
		return;
	}
	if ((N1 - C).Size() < PeekShortestWall) return;

	const FVector W = bAlongIn ? (P0 - C).SafeNormal() : (N1 - C).SafeNormal();
	if (!(((A - C).SafeNormal() | W) > 0.f || ((B - C).SafeNormal() | W) > 0.f)) return;
	const FVector Run = bAlongIn ? Ein : (C - N1).SafeNormal();
	const FVector From = bAlongIn ? P0 : N1;
	// The segment runs 1000 units past the corner, so a soldier who has just stepped beyond it is
	// still measured against the line of the wall.
	Distance = appPointDistToSegment(At, From, C + PeekWallRun * Run);
	if (Distance >= PeekAlongReach) return;
	const FVector FacingLeft = LeftOf(Facing);
	if (K <= -PeekTurnLimit) Side = -1;
	else if (bAlongIn) Side = (FacingLeft | Ein) > 0.f ? 0 : 1;
	else Side = (FacingLeft | Run) > 0.f ? 1 : 0;
	EdgePoint = bAlongIn ? P0 : N1 + FVector(0.f, 0.f, PeekEdgeRaise);
	Corner = C;
	// The list restarts with this corner alone: the next call must find a different one, and
	// corners passed over earlier may be chosen again.
	UsedCorners.Empty();
	UsedCorners.AddItem(C);
}

static void intABaseSoldierexecFindPeekCorner(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, A)
	P_GET(FVector, B)
	P_GET_REF(FVector, Corner)
	P_GET_REF(INT, Side)
	P_GET_REF(FVector, EdgePoint)
	P_GET_REF(FLOAT, Distance)
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->FindPeekCorner(A, B, Corner, Side, EdgePoint, Distance);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecFindPeekCorner, 1490)
