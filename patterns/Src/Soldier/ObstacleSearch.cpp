// The obstacle a pair of soldiers goes round: the first outline loop a way
// runs into, when it is the closed outline of something standing in the mesh
// (all of it on one side of its first edge), and the two corners at its
// extremes as the soldier sees it. The outline list is stored data: every
// walk along a loop is bounded by the list's length and every vertex it names
// is checked against the mesh.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Math/Geometry.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT NearStartReach = 1.f;
	constexpr FLOAT BackOffLift = 10.f;
	constexpr FLOAT OutlineSlack = 0.05f;
	constexpr FLOAT TowardReach = 700.f;
	constexpr FLOAT ApproachOut = 60.f;
	constexpr FLOAT ApproachLift = 20.f;
	constexpr DWORD OutlineTriangleMask = 4097;

	FVector FlatOf(const FVector& V) { return FVector(V.X, V.Y, 0.f); }

	// The outline list as loops of entries: entry e runs from vertex A(e) to B(e).
	struct FOutlineLoops
	{
		// Held by reference, so the object must not outlive the mesh; the methods here keep it
		// only as a local.
		const UENavMesh& Mesh;
		INT Entries;

		explicit FOutlineLoops(const UENavMesh& InMesh) : Mesh(InMesh), Entries(InMesh.Edges.Num() / 3) {}
		INT A(INT e) const { return Mesh.Edges(3 * e); }
		INT B(INT e) const { return Mesh.Edges(3 * e + 1); }
		// A and B read the list unchecked, so the range test on e has to come first. Other code
		// should ask this before it uses an entry's vertices.
		UBOOL Valid(INT e) const { return e >= 0 && e < Entries && Mesh.Vertices.IsValidIndex(A(e)) && Mesh.Vertices.IsValidIndex(B(e)); }
		// The loop's first entry: back while the entry before ends where this one starts.
		INT First(INT e) const
		{
			// Only neighbouring entries are compared. With (0,1), (1,2), (2,0), (3,4), entry 2
			// steps back to 0, while entry 3 is its own first because entry 2 ends at vertex 0.
			for (INT Steps = 0; e > 0 && Steps < Entries && B(e - 1) == A(e); ++Steps) --e;
			return e;
		}
		// Its last entry: on while the next entry starts where this one ends, until the loop closes.
		INT Last(INT First) const
		{
			INT e = First;
			// The test against A(First) stops the walk at the closing entry: in (0,1), (1,2),
			// (2,0) it starts at 0 and ends at 2. First must really be a loop's first entry, or
			// the closing vertex is never recognised.
			for (INT Steps = 0; e + 1 < Entries && Steps < Entries && B(e) != A(First) && A(e + 1) == B(e); ++Steps) ++e;
			return e;
		}
	};

	constexpr FLOAT WayBalance = 1.4f;
	constexpr FLOAT FlankDirectionReach = 5000.f;

	FVector Snapped(const UENavMesh& Mesh, FName Base, const FVector& P)
	{
		FVector Out;
		ABaseSoldier::LocateOnMesh(&Mesh, Base, P, Out);
		return Out;
	}
}

ABaseSoldier* ABaseSoldier::GetPairPartner() const
{
	// The partner is the pawn this soldier's mover follows, and it counts only if it has an AI
	// controller and a soldier pattern. Any missing link gives null, and then neither the loop
	// search nor the split does anything.
	APawn* Followed = Controller && Controller->Host ? Controller->Host->Mover.FollowedPawn : nullptr;
	const AEAIController* Mind = Followed ? Cast<AEAIController>(Followed->Controller) : nullptr;
	return Mind ? Cast<ABaseSoldier>(PatternOf(Followed)) : nullptr;
}

// Finds the edge crossed nearest to Start, then takes the whole loop it belongs to. Loop is
// written only on success. bRejected separates the two ways of returning 0: it is set when a loop
// was met but refused, and stays 0 when nothing was met or the soldier has no partner or mesh.
UBOOL ABaseSoldier::FindObstacleLoop(const FVector& Start, const FVector& End, INT& Loop, UBOOL& bRejected, INT ExcludedLoop, FLOAT Radius)
{
	bRejected = 0;
	ABaseSoldier* Partner = GetPairPartner();
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Partner || !Mesh) return 0;
	const FName Base = Controller->GetNavMeshBaseName();
	// A reference, so the additions and the emptying below act on the list the soldier or its
	// partner really holds. Its values are compared with First(e), so an excluded loop must be
	// given by its first entry. Each completed scan empties the list, so an exclusion lasts for
	// one search.
	TArray<INT>& Excluded = Controller->SharePartnerOutlines ? Partner->UsedBorderEdges : UsedBorderEdges;
	if (ExcludedLoop >= 0) Excluded.AddItem(ExcludedLoop);
	const FOutlineLoops Loops(*Mesh);
	const FLOAT MinX = std::fmin(Start.X, End.X), MaxX = std::fmax(Start.X, End.X);
	const FLOAT MinY = std::fmin(Start.Y, End.Y), MaxY = std::fmax(Start.Y, End.Y);
	INT Winner = -1;
	FLOAT Nearest = 0.f;
	for (INT e = 0; e < Loops.Entries; ++e)
	{
		if (!Loops.Valid(e) || Excluded.ContainsItem(Loops.First(e))) continue;
		const FVector VA = Mesh->Vertices(Loops.A(e)), VB = Mesh->Vertices(Loops.B(e));
		// A cheap test of bounding boxes drops most edges that cannot meet the way before the
		// exact intersection is computed.
		if (std::fmax(VA.X, VB.X) < MinX || std::fmin(VA.X, VB.X) > MaxX || std::fmax(VA.Y, VB.Y) < MinY || std::fmin(VA.Y, VB.Y) > MaxY) continue;
		const FVector Points[4] = {Start, End, VA, VB};
		const INT Way[2] = {0, 1}, Edge[2] = {2, 3};
		FLOAT S = 0.f, T = 0.f;
		// S is the share of the way and T the share of the edge at which they cross; outside 0 to
		// 1 only their extended lines meet. On a way of 1000 units, S = 0.3 puts the crossing 300
		// units from Start.
		if (!UENavMesh::IntersectEdges2D(Way, S, Edge, T, Points) || S < 0.f || S > 1.f || T < 0.f || T > 1.f) continue;
		const FVector Crossing = Start + (End - Start) * S;
		const FLOAT Distance = FlatOf(Crossing - Start).Size();
		if (Distance < NearStartReach)
		{
			// A way that starts on an outline leaves it: the edge counts only when the floor does not go on behind.
			FVector Back = Crossing - FlatOf(End - Start).SafeNormal() * NearStartReach;
			Back.Z = Start.Z + BackOffLift;
			INT Triangle = -1;
			FVector Dropped;
			if (Mesh->FindTriangle(Base, Back, Triangle, Dropped, -1, 0, 0, OutlineTriangleMask) && Triangle >= 0) continue;
		}
		// A Radius of zero or less means no limit. The limit applies to the crossing, so End
		// itself may lie farther away.
		if (Radius > 0.f && Distance > Radius) continue;
		if (Winner < 0 || Distance < Nearest)
		{
			Winner = e;
			Nearest = Distance;
		}
	}
	Excluded.Empty();
	if (Winner < 0) return 0;
	const INT First = Loops.First(Winner);
	// This loop was already refused for the pair, so it is refused again before any of the stored
	// points are touched.
	if (First == BorderLoopStart)
	{
		bRejected = 1;
		return 0;
	}
	const INT Last = Loops.Last(First);
	// Both soldiers and the controller get the same points, snapped to the mesh. This happens
	// before the side test below, so a loop refused there has still replaced the earlier points.
	Controller->OutlinePoints.Empty();
	BorderPoints.Empty();
	Partner->BorderPoints.Empty();
	for (INT e = First; e <= Last; ++e)
	{
		const FVector P = Snapped(*Mesh, Base, Mesh->Vertices(Loops.A(e)));
		Controller->OutlinePoints.AddItem(P);
		BorderPoints.AddItem(P);
		Partner->BorderPoints.AddItem(P);
	}
	const FVector V0 = Mesh->Vertices(Loops.A(First));
	const FVector D = Mesh->Vertices(Loops.B(First)) - V0;
	// For a first edge from (0,0) to (100,0) the normal is (0,1): a vertex at (50,-80) passes, one
	// at (50,20) lies 20 units out and refuses the loop. The slack of 0.05 absorbs rounding. A
	// refusal is stored on both soldiers, so that either one skips the test next time.
	const FVector Normal = FVector(-D.Y, D.X, 0.f).SafeNormal();
	for (INT e = First + 1; e <= Last; ++e)
		if (((Mesh->Vertices(Loops.A(e)) - V0) | Normal) > OutlineSlack)
		{
			BorderLoopStart = Partner->BorderLoopStart = First;
			bRejected = 1;
			return 0;
		}
	// Clears what an earlier obstacle left with both controllers; FindObstacleToward sets only its
	// own controller's point again.
	Controller->ApproachPoint = FVector(0.f, 0.f, 0.f);
	if (AEAIController* PartnerMind = Partner->Controller) PartnerMind->ApproachPoint = FVector(0.f, 0.f, 0.f);
	Loop = First;
	return 1;
}

// One pass round the loop finds the widest vertex on each side of the line to Point and the edge
// nearest to Point. The results are also kept in the Flank members, which SplitAroundObstacle
// relies on, so this must run first.
UBOOL ABaseSoldier::FindObstacleToward(const FVector& Point, FVector& ExtremeA, FVector& ExtremeB, FVector& Approach)
{
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Pawn || !Mesh) return 0;
	INT First = -1;
	UBOOL bRejected = 0;
	if (!FindObstacleLoop(Pawn->Location, Point, First, bRejected, -1, TowardReach)) return 0;
	const FOutlineLoops Loops(*Mesh);
	const INT Last = Loops.Last(First);
	const FVector At = Pawn->Location;
	const FVector D = FlatOf(Point - At).SafeNormal();
	INT BestA = -1, BestB = -1, NearestEdge = -1;
	FLOAT CosA = 1.f, CosB = 1.f, EdgeDistance = 1.0e10f;
	for (INT e = First; e <= Last; ++e)
	{
		const FVector V = Mesh->Vertices(Loops.A(e)), W = Mesh->Vertices(Loops.B(e));
		const FVector U = FlatOf(V - At).SafeNormal();
		const FLOAT Cosine = U | D;
		// The cross product picks the side and a smaller cosine means a wider angle. Seen from
		// (0,0) toward (1,0), a vertex at (300,100) has cosine 0.95 and replaces one at (400,100)
		// with 0.97 as extreme B. A vertex exactly on the line counts for A.
		if (D.X * U.Y - D.Y * U.X > 0.f)
		{
			if (Cosine <= CosB)
			{
				CosB = Cosine;
				BestB = e;
			}
		}
		else if (Cosine <= CosA)
		{
			CosA = Cosine;
			BestA = e;
		}
		const FVector Along = W - V;
		const FVector Normal = FVector(-Along.Y, Along.X, 0.f).SafeNormal();
		// The normal points out of the obstacle, as FindObstacleLoop verified for the first edge,
		// so edges with Point on their inner side are skipped.
		if (((Point - V) | Normal) < 0.f) continue;
		FVector Closest;
		appClosestPointOnSegment(Closest, FlatOf(Point), FlatOf(V), FlatOf(W));
		const FLOAT Distance = (Closest - FlatOf(Point)).Size();
		if (Distance < EdgeDistance)
		{
			EdgeDistance = Distance;
			NearestEdge = e;
			// For an edge along the X axis at height 0 and Point at (50,500), the closest point is
			// (50,0) and Approach becomes (50,60,20). The height comes from the edge's end because
			// Closest was computed flat.
			Approach = Closest + ApproachOut * Normal;
			Approach.Z = W.Z + ApproachLift;
		}
	}
	// Stored even if an extreme is missing and the call returns 0. A nearest edge of -1 then makes
	// SplitAroundObstacle refuse.
	FlankLoopStart = First;
	FlankLoopEnd = Last;
	FlankNearestEdge = NearestEdge;
	if (NearestEdge >= 0) Controller->ApproachPoint = Approach;
	if (BestA < 0 || BestB < 0) return 0;
	FlankExtremeA = BestA;
	FlankExtremeB = BestB;
	const FName Base = Controller->GetNavMeshBaseName();
	ExtremeA = Controller->FlankVertexA = Snapped(*Mesh, Base, Mesh->Vertices(Loops.A(BestA)));
	ExtremeB = Controller->FlankVertexB = Snapped(*Mesh, Base, Mesh->Vertices(Loops.A(BestB)));
	return 1;
}

// Gives each soldier of the pair one extreme and a path round that side, then accepts only if both
// ways lead onward and are of similar length. PointA and PointB must be in the order of the
// extremes found before. Returning 0 after the first checks leaves the flank points and paths
// already changed on both soldiers.
UBOOL ABaseSoldier::SplitAroundObstacle(const FVector& Target, const FVector& PointA, const FVector& PointB)
{
	ABaseSoldier* Partner = GetPairPartner();
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	APawn* PartnerPawn = Partner ? Partner->GetPawn() : nullptr;
	if (!Partner || !Partner->Controller || !Pawn || !PartnerPawn || !Mesh) return 0;
	const FOutlineLoops Loops(*Mesh);
	// The loop native 1500 chose must still be one of the outline list's.
	if (!Loops.Valid(FlankLoopStart) || !Loops.Valid(FlankLoopEnd) || FlankLoopEnd < FlankLoopStart || FlankNearestEdge < FlankLoopStart ||
		FlankNearestEdge > FlankLoopEnd)
		return 0;
	const FName Base = Controller->GetNavMeshBaseName();
	const FVector P = Pawn->Location, Q = PartnerPawn->Location;
	auto Ground = [](const FVector& X, const FVector& Y) { return FlatOf(X - Y).Size(); };
	// The pairing with the smaller total walk wins: 300 + 400 beats 500 + 600, so this soldier
	// takes A. On a tie it takes B.
	const UBOOL bTakesA = Ground(P, PointA) + Ground(Q, PointB) < Ground(P, PointB) + Ground(Q, PointA);
	FlankPoint = bTakesA ? PointA : PointB;
	Partner->FlankPoint = bTakesA ? PointB : PointA;
	SoldierFlags2 = bTakesA ? (SoldierFlags2 | SDF2_TookFirstExtreme) : (SoldierFlags2 & ~SDF2_TookFirstExtreme);
	ABaseSoldier* OwnerOfA = bTakesA ? this : Partner;
	ABaseSoldier* OwnerOfB = bTakesA ? Partner : this;

	// Round the loop from the nearest edge to an extreme, forward or back; each vertex goes in front.
	const INT Count = FlankLoopEnd - FlankLoopStart + 1;
	// The step count bounds the walk, and the index wraps at both ends. With entries 0 to 5 and an
	// extreme at 1, going forward from 5 adds vertex 5, then puts 0 in front, and stops at 1. The
	// extreme is not added, since Give puts the owner's FlankPoint first.
	auto Walk = [&](INT From, INT Step, TArray<FVector>& Out) -> ABaseSoldier* {
		INT e = From;
		for (INT Steps = 0; Steps < Count; ++Steps)
		{
			if (e > FlankLoopEnd) e = FlankLoopStart;
			if (e < FlankLoopStart) e = FlankLoopEnd;
			if (e == FlankExtremeA) return OwnerOfA;
			if (e == FlankExtremeB) return OwnerOfB;
			Out.InsertItem(Snapped(*Mesh, Base, Mesh->Vertices(Loops.A(e))), 0);
			e += Step;
		}
		return nullptr;
	};
	auto Give = [](ABaseSoldier* To, TArray<FVector>& Path, const TArray<FVector>& List) {
		Path.Empty();
		Path.AddItem(To->FlankPoint);
		for (const FVector& V : List) Path.AddItem(V);
	};
	TArray<FVector> Forward, Backward;
	// The two walks leave from opposite ends of the nearest edge: forward from its end vertex,
	// backward from its start vertex.
	if (ABaseSoldier* Owner = Walk(FlankNearestEdge + 1, 1, Forward))
	{
		Give(Owner, Owner->FlankPathA, Forward);
		ABaseSoldier* Other = Owner == this ? Partner : this;
		Give(Owner, Other->FlankPathB, Forward);
	}
	if (ABaseSoldier* Owner = Walk(FlankNearestEdge, -1, Backward)) Give(Owner, Owner->FlankPathA, Backward);

	// Cut a path to where the way to Target opens and from where the soldier can walk to it.
	auto Shorten = [&](TArray<FVector>& Path, const FVector& Home) {
		// The far end is cut first, so the second loop searches only points still in use. If
		// Target is reachable from point 2 of five, points 0 to 2 remain; if Home then reaches
		// point 1, points 1 and 2 remain. Without a route found, nothing is cut.
		for (INT i = 0; i + 1 < Path.Num(); ++i)
			if (Mesh->FindPath(Base, Target, Path(i), FVector(0.f, 0.f, 0.f), 0, -1, -1))
			{
				Path.Remove(i + 1, Path.Num() - i - 1);
				break;
			}
		for (INT i = Path.Num() - 1; i >= 1; --i)
			if (Mesh->FindPath(Base, Home, Path(i), FVector(0.f, 0.f, 0.f), 0, -1, -1))
			{
				Path.Remove(0, i);
				break;
			}
	};
	Shorten(FlankPathA, P);
	// Each soldier's FlankPathB mirrors the other's FlankPathA, so the copy has to follow the
	// shortening.
	Partner->FlankPathB = FlankPathA;
	Shorten(Partner->FlankPathA, Q);
	FlankPathB = Partner->FlankPathA;

	const FVector D = FlatOf(Target - P);
	auto WalkLength = [&](const FVector& From, const TArray<FVector>& Path, FLOAT& Length) {
		Length = 0.f;
		FVector At = From;
		for (INT i = 0; i <= Path.Num(); ++i)
		{
			const FVector Next = i < Path.Num() ? Path(i) : Target;
			const FVector Leg = FlatOf(Next - At);
			// Legs of both soldiers are held against the same direction, from this soldier to
			// Target; a single leg leading back from it fails the whole way. The extra round of
			// the loop adds the last leg to Target.
			if ((Leg | D) < 0.f) return 0;
			Length += Leg.Size();
			At = Next;
		}
		return 1;
	};
	if (!WalkLength(P, FlankPathA, FlankWalkLength) || !WalkLength(Q, FlankPathB, Partner->FlankWalkLength)) return 0;
	// Two ways of no length are alike; one of no length against another is not.
	FLOAT Ratio = 1.f;
	if (FlankWalkLength > 0.f && Partner->FlankWalkLength > 0.f) Ratio = FlankWalkLength / Partner->FlankWalkLength;
	else if (FlankWalkLength > 0.f || Partner->FlankWalkLength > 0.f) return 0;
	// Inverting makes the test work whichever way is longer: 800 against 1000 gives 0.8, then
	// 1.25, and passes; 700 against 1000 gives about 1.43 and is refused.
	if (Ratio < 1.f) Ratio = 1.f / Ratio;
	if (Ratio > WayBalance) return 0;

	const FVector Across = FlatOf(PointB - PointA);
	FVector Normal = FVector(Across.Y, -Across.X, 0.f).SafeNormal();
	const FVector Middle = 0.5f * (PointA + PointB);
	// Turns the perpendicular of the line between the extremes to Target's side. With A (0,0), B
	// (100,0) and Target (50,400) it starts as (0,-1) and becomes (0,1). FlankDirection is thus a
	// point 5000 units away, not a unit vector.
	if (!(((Target - Middle) | Normal) > 0.f)) Normal = -Normal;
	FlankDirection = P + FlankDirectionReach * Normal;
	return 1;
}

static void intABaseSoldierexecFindObstacle(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Start)
	P_GET(FVector, End)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// Both outputs are dropped here, so script cannot tell a refused loop from no loop at all.
	INT Loop = -1;
	UBOOL bRejected = 0;
	P_RESULT(INT, S && S->FindObstacleLoop(Start, End, Loop, bRejected, -1) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecFindObstacle, 1512)

static void intABaseSoldierexecFindObstacleToward(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_GET_REF(FVector, ExtremeA)
	P_GET_REF(FVector, ExtremeB)
	P_GET_REF(FVector, Approach)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(INT, S && S->FindObstacleToward(Point, ExtremeA, ExtremeB, Approach) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecFindObstacleToward, 1500)

static void intABaseSoldierexecSplitAroundObstacle(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Target)
	P_GET(FVector, PointA)
	P_GET(FVector, PointB)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(INT, S && S->SplitAroundObstacle(Target, PointA, PointB) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecSplitAroundObstacle, 1586)
