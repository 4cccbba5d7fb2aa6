// Where a soldier stands behind a corner or an edge of the mesh's outline,
// which outline edge stands in a way, and whether a target lies on the side
// a spot shelters from. Vertex indices come from cover tables and outline
// lists built elsewhere, so every one is checked against the mesh first.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT WallGap = 35.f;
	constexpr FLOAT CornerStep = 5.f;
	constexpr FLOAT LongEdgeReach = 75.f;
	constexpr FLOAT LongEdgeShortest = 70.f;
	constexpr FLOAT LongEdgeTargetDistance = 300.f;
	constexpr INT LongEdgeKind = 0x8;
	// Shared by every triangle lookup here, so the spot, the enemy's last position and the
	// side-step target are judged against the same set of triangles.
	constexpr DWORD CoverTriangleMask = 4097;
	constexpr FLOAT BlockingHeightReach = 100.f;
	constexpr FLOAT BlockingLengthSlack = 0.5f;
	constexpr FLOAT TablePointReach = 70.f;
	// Outline flags: bit 0 an open edge (nothing stands there), bit 1 a low one; 0x10 a doorway.
	constexpr INT EdgeOpen = 0x1;
	constexpr INT EdgeLow = 0x2;
	// The low bit is left out on purpose of this mask: a corner on a low edge still passes
	// IsVertexUsable.
	constexpr INT EdgeUnusable = 0x1 | 0x10;
	constexpr FLOAT EnemyOffMeshReach = 200.f;
	constexpr FLOAT SideStepFireReach = 40.f;
	constexpr FLOAT SideStepEdgeRaise = 30.f;
	constexpr FLOAT SideStepTargetReach = 100.f;
	constexpr DWORD SideStepTraceFlags = 0x40028;

	FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.f); }
	// Exact comparison, because a table point of exactly zero stands for "none" in
	// IsTargetCovered.
	UBOOL IsZero(const FVector& V) { return V.X == 0.f && V.Y == 0.f && V.Z == 0.f; }
	// Edges is a flat array of triples: start vertex, end vertex, flags. Entry e begins at 3 * e,
	// and the division drops an incomplete triple at the end.
	INT CoverOutlineEntries(const UENavMesh* Mesh) { return Mesh->Edges.Num() / 3; }
}

// Turns the angle between two directions into a distance along an edge that keeps WallGap of
// clearance, then adds WallGap once more. At 90 degrees both forms give 35 + 35 = 70. At 60
// degrees the sine form gives about 75.4 and the half-angle form about 95.6.
FLOAT ABaseSoldier::CornerOffset(const FVector& A, const FVector& B, UBOOL bSine)
{
	FLOAT C = B.SafeNormal() | A.SafeNormal();
	// Nearly parallel directions would make the angle zero and the division below blow up; the cap
	// keeps the result large but finite.
	if (C > 0.9999f) C = 0.9999f;
	// Below -1 the arc cosine has no answer; the walls then run straight on.
	if (C < -1.f) C = -1.f;
	const FLOAT Theta = std::acos(C);
	const FLOAT D = bSine ? WallGap / std::sin(Theta) : WallGap / std::tan(Theta * 0.5f);
	return D + WallGap;
}

// Fills in the spot's location, offsets and triangle for one target. Bit 0x02 of SpotFlags is
// input and survives the reset; it selects the placement. The reset runs before the checks, so a
// rejected spot has already lost its old cover object and triangle lists, while Spot.Triangle is
// written only on success.
UBOOL ABaseSoldier::PrepareCoverSpot(UENavMesh* Mesh, FName MeshBase, FCoverSpot& Spot, const FVector& Target) const
{
	Spot.SpotFlags &= ~DWORD(0x04 | 0x08 | 0x10 | 0x20);
	Spot.CoverObject = nullptr;
	Spot.BlockedTriangles.Empty();
	Spot.PathTriangles.Empty();
	Spot.AreaTriangle = -1;
	if (!Mesh || Spot.VertexC < 0 || Spot.VertexA == ExcludedVertex) return 0;
	if (!Mesh->Vertices.IsValidIndex(Spot.VertexA) || !Mesh->Vertices.IsValidIndex(Spot.VertexB) || !Mesh->Vertices.IsValidIndex(Spot.VertexC)) return 0;
	const FVector A = Mesh->Vertices(Spot.VertexA);
	const FVector Along = Mesh->Vertices(Spot.VertexB) - A;
	const FVector F = Along.SafeNormal();
	const FVector J = (Mesh->Vertices(Spot.VertexC) - A).SafeNormal();
	const FVector Up(0.f, 0.f, CornerStep);
	if (Spot.SpotFlags & 0x02)
	{
		Spot.EdgeOffset = 0.f;
		// Both steps go inward along the two edges, unlike the placements below, which step away
		// from VertexC.
		Spot.Location = A + CornerStep * F + CornerStep * J + Up;
	}
	else
	{
		const FVector Corner = A + WallGap * F + WallGap * J;
		const FVector Q = Flat(Corner - Target).SafeNormal();
		// MinEdgeOffset comes from the angle between the edge and the flat direction from target
		// to corner. The limit of 75 leaves 40 for 35 / sine, so an angle of about 61 degrees just
		// passes the test below.
		Spot.MinEdgeOffset = CornerOffset(Q, F, 1);
		const FLOAT Length = Along.Size();
		if ((Target - A).Size() > LongEdgeTargetDistance && (F | J) > -0.1f && Spot.MinEdgeOffset <= LongEdgeReach &&
			Length >= LongEdgeShortest && (Spot.EdgeKind & LongEdgeKind))
		{
			Spot.SpotFlags |= 0x04;
			// Stops 2 units short of the edge's end: a length of 72 gives 70, a length of 100
			// gives the full 75. The minimum is applied last, so it wins over both. The result
			// goes into Location only; EdgeOffset is not written on this path.
			const FLOAT X = std::fmax(std::fmin(LongEdgeReach, Length - 2.f), Spot.MinEdgeOffset);
			Spot.Location = A + X * F - CornerStep * J + Up;
		}
		else
		{
			Spot.EdgeOffset = CornerOffset(Q, F, 0);
			Spot.Location = A + Spot.EdgeOffset * F - CornerStep * J + Up;
		}
	}
	INT Triangle = -1;
	FVector Dropped;
	// The lookup only confirms that the spot lies on the mesh and names its triangle. Location
	// keeps the computed point, not the dropped one.
	if (!Mesh->FindTriangle(MeshBase, Spot.Location, Triangle, Dropped, -1, 0, 0, CoverTriangleMask) || Triangle < 0) return 0;
	Spot.Triangle = Triangle;
	return 1;
}

// Walks the whole outline and keeps the crossing farthest from From, that is, the one nearest To.
// Both vertices are -1 when nothing blocks; on success both are valid indices, which
// FindSideStepFirePoint relies on.
UBOOL ABaseSoldier::FindBlockingBorderEdge(const UENavMesh* Mesh, const FVector& From, const FVector& To, INT& VertexOne,
	INT& VertexTwo, UBOOL bSkipLow)
{
	VertexOne = VertexTwo = -1;
	if (!Mesh) return 0;
	const FVector Way = Flat(To - From);
	const FLOAT WayLength = Way.Size();
	const FVector WayDir = Way.SafeNormal();
	const FLOAT MinX = std::fmin(From.X, To.X), MaxX = std::fmax(From.X, To.X);
	const FLOAT MinY = std::fmin(From.Y, To.Y), MaxY = std::fmax(From.Y, To.Y);
	// Starts below zero so that a crossing right at From, at distance 0, still counts.
	FLOAT Farthest = -1.f;
	for (INT e = 0; e < CoverOutlineEntries(Mesh); ++e)
	{
		const INT VA = Mesh->Edges(3 * e), VB = Mesh->Edges(3 * e + 1), Flags = Mesh->Edges(3 * e + 2);
		if ((Flags & EdgeOpen) || (bSkipLow && (Flags & EdgeLow))) continue;
		if (!Mesh->Vertices.IsValidIndex(VA) || !Mesh->Vertices.IsValidIndex(VB)) continue;
		const FVector A = Mesh->Vertices(VA), B = Mesh->Vertices(VB);
		// Cheap rejection of edges whose flat bounding box misses that of the way.
		if (std::fmax(A.X, B.X) < MinX || std::fmin(A.X, B.X) > MaxX || std::fmax(A.Y, B.Y) < MinY || std::fmin(A.Y, B.Y) > MaxY) continue;
		const FVector D = (B - A).SafeNormal();
		// Counts an edge in one crossing direction only. An edge running along +X has the normal
		// +Y, so a way towards +Y can be blocked and one towards -Y cannot. A way of zero flat
		// length has no direction and is therefore never blocked.
		if ((FVector(-D.Y, D.X, 0.f) | WayDir) <= 0.f) continue;
		// An edge is dropped only when both ends are 100 or more above or below To, so a sloping
		// edge with one end near that height stays.
		if (std::fabs(A.Z - To.Z) >= BlockingHeightReach && std::fabs(B.Z - To.Z) >= BlockingHeightReach) continue;
		const FVector Points[4] = {From, To, A, B};
		const INT SegWay[2] = {0, 1}, SegEdge[2] = {2, 3};
		FLOAT S = 0.f, T = 0.f;
		if (!UENavMesh::IntersectEdges2D(SegWay, S, SegEdge, T, Points)) continue;
		// S has no upper limit here because the distance test below caps it, with half a unit of
		// slack.
		if (S < 0.f || T < 0.f || T > 1.f) continue;
		const FLOAT Distance = S * WayLength;
		if (Distance > WayLength + BlockingLengthSlack || Distance <= Farthest) continue;
		Farthest = Distance;
		VertexOne = VA;
		VertexTwo = VB;
	}
	return Farthest >= 0.f;
}

// Tests directions against the spot's edges alone; nothing is traced. With bit 0x02 the target
// must lie within about 78 degrees of the line running from VertexC through VertexA.
UBOOL ABaseSoldier::IsTargetCovered(const UENavMesh* Mesh, const FCoverSpot& Spot, const FVector& Target)
{
	if (!Mesh || !Mesh->Vertices.IsValidIndex(Spot.VertexA) || !Mesh->Vertices.IsValidIndex(Spot.VertexB) || !Mesh->Vertices.IsValidIndex(Spot.VertexC)) return 0;
	const FVector A = Mesh->Vertices(Spot.VertexA), B = Mesh->Vertices(Spot.VertexB), C = Mesh->Vertices(Spot.VertexC);
	if (Spot.SpotFlags & 0x02) return ((Target - A).SafeNormal() | (A - C).SafeNormal()) > 0.2f;
	const FVector E = (A - B).SafeNormal();
	const FVector G = (C - A).SafeNormal();
	// Shifting the target by 70 equals looking from a point 70 along the edge towards VertexB.
	// With A at the origin, B at (100, 0) and the target at (100, 300), the direction is (30, 300)
	// normalised, about -0.0995 along E, which just passes.
	const FVector Dn = (Target + TablePointReach * E - A).SafeNormal();
	if ((E | Dn) <= -0.1f)
	{
		// Beyond the edge's end: only a table point seeing the edge's two ends on either side of the target shelters.
		if (IsZero(Spot.TablePoint)) return 0;
		const FVector T = (Spot.TablePoint - Target).SafeNormal();
		const FVector N(-T.Y, T.X, 0.f);
		const FLOAT SideA = (A - Spot.TablePoint).SafeNormal() | N;
		const FLOAT SideB = (B - Spot.TablePoint).SafeNormal() | N;
		if (!((SideA > 0.f && SideB < 0.f) || (SideA < 0.f && SideB > 0.f))) return 0;
	}
	return (Dn | G) > 0.1f;
}

// Entry is the index of an outline triple, not of a vertex. A corner is refused if it touches a
// door link's triangle or if either edge meeting there is open or a doorway.
UBOOL ABaseSoldier::IsVertexUsable(const UENavMesh* Mesh, INT Entry)
{
	if (!Mesh || Entry < 0 || Entry >= CoverOutlineEntries(Mesh)) return 0;
	if (Mesh->Edges(3 * Entry + 2) & EdgeUnusable) return 0;
	// The corner is where the entry ends: the next entry of its outline starts there.
	const INT V = Mesh->Edges(3 * Entry + 1);
	if (!Mesh->Vertices.IsValidIndex(V)) return 0;
	for (const FNavDoorLink& Door : Mesh->DoorLinks)
		for (INT T : {Door.TriangleA, Door.TriangleB})
		{
			if (T < 0 || T >= Mesh->Triangles.Num()) continue;
			const FNavTriangle& Tri = Mesh->Triangles(T);
			if (Tri.V[0] == V || Tri.V[1] == V || Tri.V[2] == V) return 0;
		}
	// Searches all entries for the one starting at this vertex, so nothing depends on how the
	// outlines are ordered or where they close.
	for (INT e = 0; e < CoverOutlineEntries(Mesh); ++e)
		if (e != Entry && Mesh->Edges(3 * e) == V && (Mesh->Edges(3 * e + 2) & EdgeUnusable)) return 0;
	return 1;
}

// Works from the last known location, not the enemy's real one. A result of 0 has two meanings:
// bOffMesh set means the location is too far from the mesh, bOffMesh clear means the question
// could not be settled or does not apply.
UBOOL ABaseSoldier::IsEnemyOnMesh(AEAIController* Mind, UBOOL& bOffMesh) const
{
	bOffMesh = 0;
	AEAIManager* Manager = GetAIManager();
	const AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	const FNpcKnowledge* K = Mind ? Mind->Knowledge() : nullptr;
	if (!Manager || !Body || !K || !Mind->NavMesh || Manager->ReservedSoldierPawn) return 0;
	if (const AEAIPawn* Engaged = Cast<AEAIPawn>(Manager->FindEngagedPawn(Mind->Enemy)))
		if (Engaged->TeamByte != Body->TeamByte || Engaged->GroupObject != Body->GroupObject) return 0;
	if (K->EnemyIndex < 0 || K->EnemyIndex >= K->KnownActors.Num()) return 0;
	const FVector Last = K->KnownActors(K->EnemyIndex).LastKnownLocation;
	INT Triangle = -1;
	FVector Dropped;
	if (Mind->NavMesh->FindTriangle(Mind->GetNavMeshBaseName(), Last, Triangle, Dropped, -1, 0, 0, CoverTriangleMask) && Triangle >= 0) return 1;
	FVector Nearest;
	if (!Mind->NavMesh->FindNearestTriangle(Mind->GetNavMeshBaseName(), Last, Triangle, &Nearest, CoverTriangleMask, -1, 0, 0) || Triangle < 0 ||
		(Nearest - Last).Size() >= EnemyOffMeshReach)
	{
		bOffMesh = 1;
		return 0;
	}
	return 1;
}

// Looks for a point to shoot at from 40 units to one side. Point is set to Target at once, so only
// the return value tells whether a clear line was found.
UBOOL ABaseSoldier::FindSideStepFirePoint(const FVector& Target, FVector& Point)
{
	Point = Target;
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Pawn || !Mesh || !Level) return 0;
	const FVector F = Pawn->Rotation.Vector();
	// Facing +X gives a step towards -Y; the other side is not tried.
	const FVector Step = Pawn->Location + SideStepFireReach * FVector(F.Y, -F.X, 0.f).SafeNormal();
	const FName Base = Controller->GetNavMeshBaseName();
	INT Triangle = -1;
	FVector Found;
	if (!Mesh->FindTriangle(Base, Target, Triangle, Found, -1, 0, 0, CoverTriangleMask) || Triangle < 0)
	{
		Triangle = -1;
		// A target off the mesh is accepted up to 100 units away, measured flat so that height
		// does not count.
		if (!Mesh->FindNearestTriangle(Base, Target, Triangle, &Found, CoverTriangleMask, -1, 0, 0) || Triangle < 0 ||
			Flat(Found - Target).Size() > SideStepTargetReach)
			return 0;
	}
	// The enemy itself in the way is what the shot is for.
	auto Blocked = [&](const FVector& To) {
		FCheckResult Hit = FreshCheckResult();
		// SingleLineCheck returns nonzero for a clear line, hence the negation. The trace runs
		// from the side-step position with a small box, not a thin ray.
		return !Level->SingleLineCheck(Hit, Pawn, To, Step, SideStepTraceFlags, FVector(6.f, 6.f, 2.f)) && Hit.Actor != Controller->Enemy;
	};
	INT One = -1, Two = -1;
	// Low edges count too. When an edge stands in the way, its raised ends are tried in outline
	// order, and the target itself is not traced.
	if (FindBlockingBorderEdge(Mesh, Step, Target, One, Two, 0))
	{
		const FVector Raise(0.f, 0.f, SideStepEdgeRaise);
		const FVector First = Mesh->Vertices(One) + Raise, Second = Mesh->Vertices(Two) + Raise;
		if (!Blocked(First))
		{
			Point = First;
			return 1;
		}
		if (Blocked(Second)) return 0;
		Point = Second;
		return 1;
	}
	if (Blocked(Target)) return 0;
	Point = Target;
	return 1;
}

// Script entry point: the arguments must be read in the order the script declares them, ahead of
// P_FINISH. Without a soldier the result is 0 and Point is left alone.
static void intABaseSoldierexecFindSideStepFirePoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Target)
	P_GET_REF(FVector, Point)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->FindSideStepFirePoint(Target, Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecFindSideStepFirePoint, 2113)
