// The soldier's cover search: a latent search that turns the ends of the
// cover edges its threat leaves into cover spots, drops those others hold or
// the threat stands near, ranks the rest by the way to the threat, keeps those
// the threat cannot see and the soldier can reach without a long detour, and
// takes the first from which it can fire. It runs one step a frame, a few
// candidates at a time, and only one soldier of the level searches at once.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

#include <algorithm>
#include <cmath>

namespace
{
	// The steps of PollCoverSearch, kept in CoverSearch.Step between frames. ResetCoverSearch
	// writes a plain 0, so CS_Target has to keep that value.
	enum ECoverStep : INT
	{
		CS_Target = 0,
		CS_Request = 1,
		CS_Token = 2,
		CS_Gather = 3,
		CS_Filter = 4,
		CS_NearestPathPoint = 5,
		CS_Rewind = 6,
		CS_Rank = 7,
		CS_PreCheck = 8,
		CS_SightLines = 9,
		CS_Reach = 10,
		CS_CompareWays = 11,
		CS_Choose = 12,
		CS_Finish = 13,
	};

	constexpr FLOAT CoverGroupDistance = 4000.f;
	constexpr FLOAT CoverGroupAngle = 180.f;
	constexpr INT CoverGroupKind = 1;
	constexpr FLOAT TargetMovedReach = 100.f;
	constexpr FLOAT TakenSpotReach = 125.f;
	constexpr FLOAT OtherNpcReach = 125.f;
	constexpr FLOAT OtherNpcCornerReach = 50.f;
	constexpr FLOAT LowEdgeSpotReach = 400.f;
	constexpr FLOAT KnownActorReach = 250.f;
	constexpr FLOAT KnownActorReachFromStart = 150.f;
	constexpr FLOAT KnownActorReachWide = 400.f;
	constexpr FLOAT CornerPairReach = 150.f;
	constexpr FLOAT BehindSoldierCosine = -0.1f;
	constexpr FLOAT BeyondTargetReach = 100.f;
	constexpr FLOAT HighTargetReach = 260.f;
	constexpr FLOAT PathHeightReach = 150.f;
	constexpr FLOAT PathLift = 20.f;
	constexpr INT PathPointsPerPoll = 6;
	constexpr INT SightLinesPerPoll = 5;
	constexpr INT ReachPerPoll = 5;
	constexpr FLOAT SightRaise = 1.8f;
	constexpr DWORD CoverSightTraceFlags = 262184;
	constexpr FLOAT NearTargetReach = 250.f;
	constexpr FLOAT LongestDetour = 3.f;
	constexpr FLOAT DetourMargin = 0.3f;
	constexpr FLOAT SideOnCosine = 0.9f;
	constexpr FLOAT OpenAboveInset = 35.f;
	constexpr FLOAT OpenAboveRaise = 160.f;
	constexpr FLOAT CoverLongEdgeCap = 85.f;
	constexpr FLOAT CoverLongEdgeReach = 75.f;
	constexpr FLOAT CoverCornerStep = 5.f;
	constexpr FLOAT LookOut = 100.f;
	constexpr FLOAT LookInset = 35.f;
	constexpr FLOAT BesideRegionReach = 100.f;
	// The two weights add up to 1, which keeps an advancing spot's score above 0 and at most 1.
	constexpr FLOAT ScoreByPath = 0.6f;
	constexpr FLOAT ScoreByLength = 0.4f;
	// Triangle flags that rule a spot out, and the outline kind that is no wall at all.
	constexpr INT UnusableTriangleFlags = 0x100 | 0x1;
	constexpr INT CoverOpenEdgeKind = 1;
	constexpr INT CoverLowEdgeKind = 2;

	FVector GroundOf(const FVector& V) { return FVector(V.X, V.Y, 0.f); }
	FLOAT GroundDistance(const FVector& A, const FVector& B) { return GroundOf(A - B).Size(); }
	UBOOL IsZeroPoint(const FVector& V) { return V.X == 0.f && V.Y == 0.f && V.Z == 0.f; }
	UBOOL IsCorner(const FCoverSpot& S) { return (S.SpotFlags & 0x02) != 0; }
	// Kinds 2 and 0x22 are low only; kind 6 has the 0x4 bit as well and is not.
	UBOOL IsLowOnly(INT Kind) { return (Kind & 0x2) && !(Kind & 0x4); }

	// A stable insert: Spot goes before the first record Before says it precedes.
	template <class F> void InsertOrdered(TArray<FCoverSpot>& List, const FCoverSpot& Spot, F&& Before)
	{
		// With no record to precede, the spot goes to the end. Equal keys therefore keep their
		// order of arrival, provided Before is a strict comparison.
		INT At = List.Num();
		for (INT i = 0; i < List.Num(); ++i)
			if (Before(Spot, List(i)))
			{
				At = i;
				break;
			}
		List.InsertItem(Spot, At);
	}

	// The outline record joining A and B, either way round; -1 when none does.
	INT FindOutlineRecord(const UENavMesh& Mesh, INT A, INT B)
	{
		// Edges is a flat list of triples: two vertex indices, then the kind. The returned index
		// points at the first of the three, so the kind is at +2.
		for (INT e = 0; e + 2 < Mesh.Edges.Num(); e += 3)
			if ((Mesh.Edges(e) == A && Mesh.Edges(e + 1) == B) || (Mesh.Edges(e) == B && Mesh.Edges(e + 1) == A)) return e;
		return -1;
	}

	FLOAT CoverPathLength(const TArray<FVector>& Points)
	{
		FLOAT Length = 0.f;
		for (INT i = 1; i < Points.Num(); ++i) Length += (Points(i) - Points(i - 1)).Size();
		return Length;
	}

	// The set-aside candidates become the list worked on, from its start, at Step.
	void TakeLeftovers(FCoverSearch& S, INT Step, UBOOL bReversed)
	{
		// Candidates doubles as the store for spots put aside while Ranked is worked through. A
		// reversed take turns a, b, c into c, b, a. The store is emptied, so a second call without
		// new leftovers yields an empty list.
		S.Ranked.Empty();
		for (INT i = 0; i < S.Candidates.Num(); ++i) S.Ranked.AddItem(S.Candidates(bReversed ? S.Candidates.Num() - 1 - i : i));
		S.Candidates.Empty();
		S.Cursor = 0;
		S.Step = Step;
	}

	const FKnownActor* RecordOf(const AEAIController* C, const AActor* Actor)
	{
		const FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
		const INT Index = K && Actor ? K->FindKnownActor(const_cast<AActor*>(Actor)) : -1;
		// The pointer leads into the controller's own list, so it should not be kept past a change
		// to that list.
		return Index >= 0 ? &K->KnownActors(Index) : nullptr;
	}
}

// --- Start and end ---------------------------------------------------------------------

void ABaseSoldier::StartFindCover(AActor* Target, const FVector& Location, const FVector& LookPoint, const FVector& FirePoint, INT Side,
	INT AreaTriangle)
{
	LatentFlags &= ~PLT_Success;
	ResetCoverSearch();
	// With no triangle under the soldier no route could be built. The method leaves with the
	// success flag cleared and no latent action begun.
	if (!Controller || Controller->PawnTriangle < 0) return;
	FCoverSearch& S = CoverSearch;
	S.Target = Target;
	S.NavMesh = Controller->NavMesh;
	S.NavMeshBase = Controller->NavMeshBase;
	S.AreaTriangle = AreaTriangle;
	S.BaseFlags &= ~1u;
	S.Step = CS_Target;
	S.Candidates.Empty();
	S.Ranked.Empty();
	S.CoverLocation = Location;
	S.CoverLookPoint = LookPoint;
	S.CoverFirePoint = FirePoint;
	S.CoverSide = Side;
	// This flag sets the two kinds of search apart. It changes the filter, the ranking, the route
	// mode and the comparison of ways; StartFindCoverAround leaves it cleared by the reset.
	S.SearchFlags |= CSF_Advancing;
	S.Anchor = nullptr;
	BeginLatent(SLT_CoverSearch);
	AEAIManager* Manager = GetAIManager();
	// A free slot is claimed at once. If another soldier holds it, the search still begins and
	// waits at CS_Token.
	if (Manager && !Manager->SoldierSlotPawn) Manager->SoldierSlotPawn = GetPawn();
}

void ABaseSoldier::StartFindCoverAround(AActor* Target, AActor* MeshBase, AActor* Anchor, INT AreaTriangle)
{
	LatentFlags &= ~PLT_Success;
	ResetCoverSearch();
	if (!Controller || Controller->PawnTriangle < 0) return;
	FCoverSearch& S = CoverSearch;
	S.AreaTriangle = -1;
	S.Target = Target;
	S.BaseFlags &= ~1u;
	S.Anchor = Anchor;
	const FKnownActor* Enemy = EnemyRecord();
	// The area limit is taken over only when the enemy's record has a triangle time above zero;
	// otherwise AreaTriangle stays -1 and the area rules do not apply.
	if (AreaTriangle >= 0 && Enemy && Enemy->KnownTriangleTime > 0.f) S.AreaTriangle = AreaTriangle;
	// Marks a mesh base other than the soldier's own; CoverReach then finds its routes with
	// NAME_None as the base.
	if (MeshBase != Controller->NavMeshBase) S.BaseFlags |= 1u;
	AEAIManager* Manager = GetAIManager();
	// Unlike StartFindCover, this claims the slot early only when nobody is queued in
	// SoldierTurns, so it does not overtake waiting soldiers.
	if (Manager && !Manager->SoldierSlotPawn && Manager->SoldierTurns.Num() == 0) Manager->SoldierSlotPawn = GetPawn();
	S.NavMesh = Controller->NavMesh;
	S.NavMeshBase = MeshBase;
	BeginLatent(SLT_CoverSearch);
}

// Ends the search as a failure: the cover points are zeroed, the success flag is cleared and
// Interrupt releases the slot. CoverSearchTime is stamped even so, which lets
// AreSquadMatesCovering count a fruitless search as one that was made.
void ABaseSoldier::AbortCoverSearch()
{
	CoverSearch.CoverLocation = CoverSearch.CoverLookPoint = CoverSearch.CoverFirePoint = FVector(0.f, 0.f, 0.f);
	LatentFlags &= ~PLT_Success;
	Interrupt();
	CoverSearchTime = GetTime();
}

void ABaseSoldier::PollCoverSearch()
{
	AActor* Target = CoverSearch.Target;
	// The step methods use Target, Controller and NavMesh without testing them again, so this
	// check must come before the switch on each poll. A target destroyed between two frames ends
	// the search here.
	if (!Target || Target->IsPendingDestroy() || !Controller || !CoverSearch.NavMesh || !GetPawn())
	{
		AbortCoverSearch();
		return;
	}
	switch (CoverSearch.Step)
	{
	case CS_Target: CoverFindTarget(); break;
	case CS_Request: CoverRequestGroup(); break;
	case CS_Token: CoverWaitForSlot(); break;
	case CS_Gather: CoverGather(); break;
	case CS_Filter: CoverFilter(); break;
	case CS_NearestPathPoint: CoverNearestPathPoints(); break;
	case CS_Rewind:
		CoverSearch.Cursor = 0;
		CoverSearch.Step = CS_Rank;
		break;
	case CS_Rank: CoverRank(); break;
	case CS_PreCheck: CoverPreCheck(); break;
	case CS_SightLines: CoverSightLines(); break;
	case CS_Reach: CoverReach(); break;
	case CS_CompareWays: CoverCompareWays(); break;
	case CS_Choose: CoverChoose(); break;
	case CS_Finish: CoverFinish(); break;
	default:
		// A step the search never writes: stored state gone wrong ends it.
		AbortCoverSearch();
		break;
	}
}

FVector ABaseSoldier::CoverTargetPoint() const
{
	// An anchor is followed live, while the target's location was fixed in step 0 and does not
	// move during the search.
	return CoverSearch.Anchor ? CoverSearch.Anchor->Location : CoverSearch.TargetLocation;
}

// --- Steps 0 to 3: the target, the cover group and the candidates --------------------------

void ABaseSoldier::CoverFindTarget()
{
	FCoverSearch& S = CoverSearch;
	SoldierFlags &= ~SDF_SecondThreatSeesAll;
	S.StartTriangle = Controller->PawnTriangle;
	const FKnownActor* Record = RecordOf(Controller, S.Target);
	// The soldier searches against where it believes the target to be. The real location serves
	// only when it has no record of the target.
	S.TargetLocation = Record ? Record->LastKnownLocation : S.Target->Location;
	FVector Dropped;
	S.TargetTriangle = LocateOnMesh(S.NavMesh, Controller->GetNavMeshBaseName(), S.TargetLocation, Dropped);
	// Later corridors end or begin at this triangle, so a target that cannot be placed on the mesh
	// stops the search.
	if (S.TargetTriangle < 0)
	{
		AbortCoverSearch();
		return;
	}
	// A target more than 100 units from where the last search put it makes that search out of
	// date. Zeroing the time tells the squad checks that this soldier has not searched against the
	// new position.
	if (CoverSearchTime != 0.f && (CoverSearchTarget - S.TargetLocation).Size() > TargetMovedReach) CoverSearchTime = 0.f;
	CoverSearchTarget = S.TargetLocation;
	S.Step = CS_Request;
}

void ABaseSoldier::CoverRequestGroup()
{
	// The result is collected in CoverGather, which looks it up by the same mesh, anchor or
	// target, and kind. Those three must stay the same in both places.
	if (AEAIManager* Manager = GetAIManager())
		Manager->RequestCoverGroup(this, CoverSearch.NavMesh, CoverSearch.NavMeshBase, CoverSearch.Anchor ? CoverSearch.Anchor : CoverSearch.Target,
			CoverGroupDistance, CoverGroupAngle, 1, CoverGroupKind);
	CoverSearch.Step = CS_Token;
}

// Lets one soldier at a time past this point. A soldier that already owns the slot passes without
// a turn; one that gets its turn while another pawn holds the slot still waits. Returning leaves
// Step unchanged, so the next poll asks again.
void ABaseSoldier::CoverWaitForSlot()
{
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	if (Manager)
	{
		const UBOOL bTurn = Manager->TakeTurn(Controller, Manager->SoldierTurns, 1);
		if (!bTurn && Manager->SoldierSlotPawn != Pawn) return;
		if (Manager->SoldierSlotPawn && Manager->SoldierSlotPawn != Pawn) return;
		Manager->SoldierSlotPawn = Pawn;
	}
	CoverSearch.Step = CS_Gather;
}

void ABaseSoldier::CoverGather()
{
	FCoverSearch& S = CoverSearch;
	AEAIManager* Manager = GetAIManager();
	const FCoverMesh* Entry = nullptr;
	// The group is not there yet: Step stays at CS_Gather and the next poll looks again.
	if (!Manager || !Manager->FindCoverGroupEntry(S.NavMesh, S.Anchor ? S.Anchor : S.Target, CoverGroupKind, Entry) || !Entry) return;
	const FVector Aim = CoverTargetPoint();
	const FName Base = S.NavMeshBase ? S.NavMeshBase->GetFName() : FName(NAME_None);
	S.Candidates.Empty();
	// An edge can yield two candidates, one for each end. An end whose side flag is 0 is marked as
	// a corner, and an end is dropped unless it can be prepared and gives cover against Aim.
	for (const FCoverEdge& Edge : Entry->CoverEdges)
	{
		struct FEnd
		{
			INT Corner, Next, Side, SideFlag, Kind;
			FVector Offset;
		} const Ends[2] = {{Edge.CornerA, Edge.NextA, Edge.SideA, Edge.SideFlagA, Edge.EndKindA, Edge.OffsetA},
			{Edge.CornerC, Edge.NextC, Edge.SideC, Edge.SideFlagC, Edge.EndKindC, Edge.OffsetC}};
		for (const FEnd& End : Ends)
		{
			FCoverSpot Spot;
			Spot.VertexA = End.Corner;
			Spot.VertexB = End.Next;
			Spot.VertexC = End.Side;
			Spot.TablePoint = End.Offset;
			Spot.SpotFlags = End.SideFlag == 0 ? 0x02u : 0u;
			Spot.EdgeKind = End.Kind;
			if (PrepareCoverSpot(S.NavMesh, Base, Spot, Aim) && IsTargetCovered(S.NavMesh, Spot, Aim)) S.Candidates.AddItem(Spot);
		}
	}
	S.Cursor = 0;
	S.Ranked.Empty();
	S.Step = CS_Filter;
}

// --- Step 4: what rules a candidate out ------------------------------------------------------

void ABaseSoldier::CoverFilter()
{
	FCoverSearch& S = CoverSearch;
	const UENavMesh& Mesh = *S.NavMesh;
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	const FVector Aim = CoverTargetPoint();
	const UBOOL bAdvancing = (S.SearchFlags & CSF_Advancing) != 0;
	// A bad index gives the origin instead of reading outside the array.
	auto Vertex = [&](INT V) { return Mesh.Vertices.IsValidIndex(V) ? Mesh.Vertices(V) : FVector(0.f, 0.f, 0.f); };

	// The filter runs once, then leaves Cursor at the end of the list. If the phased turn below is
	// refused, the next poll skips straight to the route instead of filtering again.
	if (S.Cursor < S.Candidates.Num())
	{
		TArray<FVector> Taken, Others;
		if (Manager)
		{
			Manager->CollectOtherPatternPoints(Controller, Taken);
			Manager->CollectOtherPawnLocations(Controller, Others);
		}
		const FNpcKnowledge* K = Controller->Knowledge();
		auto IsCornerWith = [&](auto&& Match) {
			for (const FCoverSpot& O : S.Candidates)
				if (IsCorner(O) && Match(O)) return 1;
			return 0;
		};
		for (INT i = S.Cursor; i < S.Candidates.Num();)
		{
			FCoverSpot& C = S.Candidates(i);
			const FVector A = Vertex(C.VertexA);
			UBOOL bRemove = 0;
			// Points claimed by other patterns keep spot and corner 125 away; pawns merely
			// standing about keep the spot 125 away but the corner only 50. A pawn 80 from the
			// corner and 130 from the spot does no harm, a claimed point there does.
			for (const FVector& P : Taken) bRemove |= (P - C.Location).Size() < TakenSpotReach || (P - A).Size() < TakenSpotReach;
			if (!bRemove)
				for (const FVector& P : Others) bRemove |= (P - C.Location).Size() < OtherNpcReach || (P - A).Size() < OtherNpcCornerReach;
			// An advancing soldier loses the spots outside its area. Otherwise an outside spot
			// survives if it lies beside the region, and the 0x10 mark it gets moves it to the
			// front in CoverRank.
			if (!bRemove && S.AreaTriangle >= 0)
			{
				C.AreaTriangle = S.AreaTriangle;
				if (Mesh.GetAreaOf(C.Triangle, -1) != S.AreaTriangle)
				{
					if (bAdvancing) bRemove = 1;
					else
					{
						C.SpotFlags |= 0x20;
						if (!IsBesideRegion(C.VertexA, S.AreaTriangle)) bRemove = 1;
						else C.SpotFlags |= 0x10;
					}
				}
			}
			// A corner candidate whose edge ends at this vertex already serves the place, so the
			// plain end goes. The test reads the list as it now stands: a corner removed earlier
			// in the loop no longer counts.
			if (!bRemove && !IsCorner(C)) bRemove = IsCornerWith([&](const FCoverSpot& O) { return O.VertexB == C.VertexA; });
			if (!bRemove && IsLowOnly(C.EdgeKind) && (A - C.Location).Size() > LowEdgeSpotReach) bRemove = 1;
			if (!bRemove && Mesh.Triangles.IsValidIndex(C.Triangle) && (Mesh.Triangles(C.Triangle).Flags & UnusableTriangleFlags)) bRemove = 1;
			if (!bRemove && K)
			{
				// The distance kept from known actors is 250 as a rule and 400 for low edges and
				// corners. A search from a start point uses 150, and that takes precedence over
				// the wider one.
				FLOAT Reach = KnownActorReach;
				if (SoldierFlags & SDF_FromSearchStart) Reach = KnownActorReachFromStart;
				else if (C.EdgeKind == CoverLowEdgeKind || IsCorner(C)) Reach = KnownActorReachWide;
				for (const FKnownActor& R : K->KnownActors)
					if (!IsZeroPoint(R.LastKnownLocation) && GroundDistance(R.LastKnownLocation, C.Location) < Reach) bRemove = 1;
			}
			if (!bRemove && !IsCorner(C) && (C.EdgeKind & 0x2))
				bRemove = IsCornerWith([&](const FCoverSpot& O) { return O.VertexA == C.VertexB && (Vertex(O.VertexA) - A).Size() < CornerPairReach; });
			// Removing shifts the next candidate into place i, so the index advances only when the
			// spot is kept.
			if (bRemove) S.Candidates.Remove(i);
			else ++i;
		}
		S.Cursor = S.Candidates.Num();

		if (bAdvancing)
		{
			// An advance has to lead somewhere new, so the cover held now and the one at the far
			// end of its edge are taken out. Going backwards keeps the indices still to be visited
			// valid.
			for (INT i = S.Candidates.Num() - 1; i >= 0; --i)
			{
				const FCoverSpot& C = S.Candidates(i);
				if ((C.VertexA == CurrentCover.VertexA && C.VertexC == CurrentCover.VertexC) || C.VertexA == CurrentCover.VertexB) S.Candidates.Remove(i);
			}
			if (AreSquadMatesCovering())
			{
				const FVector From = Pawn->Location;
				// Once the mates are covering, spots behind the soldier or past the target are
				// dropped. With the soldier at X 0 and the target at 1000, Beyond is 1100: a spot
				// at 1200 is past it, one at -200 is behind, and one at 500 stays.
				const FVector ToTarget = (Aim - From).SafeNormal();
				const FVector Beyond = Aim + BeyondTargetReach * ToTarget;
				for (INT i = S.Candidates.Num() - 1; i >= 0; --i)
				{
					const FVector P = S.Candidates(i).Location;
					const UBOOL bBehind = (((P - From).SafeNormal()) | ToTarget) < BehindSoldierCosine;
					const UBOOL bPast = ((From - Aim).SafeNormal() | (P - Beyond).SafeNormal()) < 0.f;
					if (bBehind || bPast) S.Candidates.Remove(i);
				}
			}
			S.Cursor = S.Candidates.Num();
		}

		for (INT i = S.Candidates.Num() - 1; i >= 0; --i)
		{
			FCoverSpot& C = S.Candidates(i);
			const INT Record = FindOutlineRecord(Mesh, C.VertexA, C.VertexB);
			if (Record >= 0)
			{
				// From here the outline's own kind replaces the one from the cover group, which
				// the tests above used. Open edges go, and so does a low edge when the target is
				// more than 260 above its corner, since it could look over.
				C.EdgeKind = Mesh.Edges(Record + 2);
				if (C.EdgeKind == CoverOpenEdgeKind || (C.EdgeKind == CoverLowEdgeKind && Aim.Z - Vertex(C.VertexA).Z > HighTargetReach))
				{
					S.Candidates.Remove(i);
					continue;
				}
			}
			const FVector D = Vertex(C.VertexB) - Vertex(C.VertexA);
			// The edge turned a quarter on the ground and scaled to length 1: an edge along (100,
			// 0) gives the normal (0, 1).
			C.Normal = FVector(-D.Y, D.X, 0.f).SafeNormal();
		}
		S.Cursor = S.Candidates.Num();
	}
	if (S.Candidates.Num() == 0)
	{
		AbortCoverSearch();
		return;
	}
	// Route finding waits for a phased turn; a refusal leaves Step as it is.
	if (Manager && !Manager->TakePhasedTurn(Controller, 1)) return;

	// Both ends are put at foot height and then lifted by PathLift, so the route and its heights
	// can be compared with the spots.
	const FVector Start = (SoldierFlags & SDF_FromSearchStart) ? SearchStartPoint : Pawn->Location - FVector(0.f, 0.f, Pawn->CollisionHeight);
	const FLOAT EnemyHeight = Controller->Enemy ? Controller->Enemy->CollisionHeight : 0.f;
	const FVector End = Aim - FVector(0.f, 0.f, EnemyHeight);
	TArray<INT> Corridor;
	S.NavMesh->FindCoverPath(NAME_None, Controller->PawnTriangle, S.TargetTriangle, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
	const FVector Lift(0.f, 0.f, PathLift);
	S.PathToTarget.Empty();
	if (Corridor.Num())
		S.TargetPathLength = S.NavMesh->SmoothPath(Start + Lift, End + Lift, Corridor, S.PathToTarget);
	else
	{
		// With no corridor the straight line serves as the way. PathToTarget thus has points to
		// measure against, and TargetPathLength is set for the detour limits in CoverCompareWays.
		S.PathToTarget.AddItem(Start + Lift);
		S.PathToTarget.AddItem(End + Lift);
		S.TargetPathLength = CoverPathLength(S.PathToTarget);
	}
	S.Cursor = 0;
	S.Step = CS_NearestPathPoint;
}

// Tests the vertex against the corners of the region's triangles, height ignored and with a limit
// of 100. Distance to the middle of a long triangle side is not looked at.
UBOOL ABaseSoldier::IsBesideRegion(INT Vertex, INT Region) const
{
	const UENavMesh* Mesh = CoverSearch.NavMesh ? CoverSearch.NavMesh : (Controller ? Controller->NavMesh : nullptr);
	if (!Mesh || !Mesh->Vertices.IsValidIndex(Vertex)) return 0;
	TArray<INT> Triangles;
	Mesh->GetAreaExtra(Region, Triangles);
	const FVector P = Mesh->Vertices(Vertex);
	for (INT t : Triangles)
	{
		if (!Mesh->Triangles.IsValidIndex(t)) continue;
		for (INT v : Mesh->Triangles(t).V)
			if (Mesh->Vertices.IsValidIndex(v) && GroundDistance(Mesh->Vertices(v), P) < BesideRegionReach) return 1;
	}
	return 0;
}

// --- Steps 5 to 7: along the way to the target, and the ranking --------------------------------

void ABaseSoldier::CoverNearestPathPoints()
{
	FCoverSearch& S = CoverSearch;
	// Handles six spots a poll and keeps its place in Cursor. A spot with no path point within 150
	// of its height is removed, and Cursor then already names the next. If none are left, the
	// search still moves on and a later step ends it.
	for (INT Done = 0; Done < PathPointsPerPoll && S.Cursor < S.Candidates.Num(); ++Done)
	{
		FCoverSpot& C = S.Candidates(S.Cursor);
		INT Best = -1;
		FLOAT BestDistance = 0.f;
		for (INT p = 0; p < S.PathToTarget.Num(); ++p)
		{
			const FVector& P = S.PathToTarget(p);
			if (std::fabs(P.Z - C.Location.Z) >= PathHeightReach) continue;
			const FLOAT D = (P - C.Location).Size();
			if (Best < 0 || D < BestDistance)
			{
				Best = p;
				BestDistance = D;
			}
		}
		if (Best < 0)
		{
			S.Candidates.Remove(S.Cursor);
			continue;
		}
		C.NearestPathPoint = Best;
		C.DistanceToPath = BestDistance;
		C.PathLengthToPoint = 0.f;
		// Length along the route up to the nearest point: legs of 300 and 400 before point 2 give
		// 700.
		for (INT p = 1; p <= Best; ++p) C.PathLengthToPoint += (S.PathToTarget(p) - S.PathToTarget(p - 1)).Size();
		++S.Cursor;
	}
	if (S.Cursor >= S.Candidates.Num()) S.Step = CS_Rewind;
}

void ABaseSoldier::CoverRank()
{
	FCoverSearch& S = CoverSearch;
	S.Ranked.Empty();
	const INT n = S.Candidates.Num();
	if (S.SearchFlags & CSF_Advancing)
	{
		// Each candidate's place in the two orders, ties to the earlier one.
		auto PlaceBy = [&](INT Of, auto&& Key) {
			INT Place = 0;
			for (INT o = 0; o < n; ++o)
				if (Key(S.Candidates(o)) < Key(S.Candidates(Of)) || (Key(S.Candidates(o)) == Key(S.Candidates(Of)) && o < Of)) ++Place;
			return Place;
		};
		for (INT c = 0; c < n; ++c)
		{
			FCoverSpot& C = S.Candidates(c);
			const INT i = PlaceBy(c, [](const FCoverSpot& X) { return X.DistanceToPath; });
			const INT j = PlaceBy(c, [](const FCoverSpot& X) { return X.PathLengthToPoint; });
			// Nearness to the route weighs more than an early place along it. With four spots,
			// places 0 and 2 give 0.6 + 0.2 = 0.8, while places 1 and 0 give 0.45 + 0.4 = 0.85 and
			// rank higher.
			C.Score = FLOAT(n - i) / n * ScoreByPath + FLOAT(n - j) / n * ScoreByLength;
			InsertOrdered(S.Ranked, C, [](const FCoverSpot& New, const FCoverSpot& Old) { return New.Score > Old.Score; });
		}
	}
	else
	{
		const FVector From = (SoldierFlags & SDF_FromSearchStart) ? SearchStartPoint : GetPawn()->Location;
		for (FCoverSpot& C : S.Candidates)
		{
			// A soldier not advancing simply takes the nearest spots first, measured in a straight
			// line from itself or from the search's start point.
			C.DistanceFromSoldier = (C.Location - From).Size();
			InsertOrdered(S.Ranked, C, [](const FCoverSpot& New, const FCoverSpot& Old) { return New.DistanceFromSoldier < Old.DistanceFromSoldier; });
		}
		if (S.AreaTriangle >= 0)
		{
			// Spots marked as beside the region move to the front; within both groups the order by
			// distance is kept.
			TArray<FCoverSpot> Beside, Rest;
			for (const FCoverSpot& C : S.Ranked) ((C.SpotFlags & 0x10) ? Beside : Rest).AddItem(C);
			for (const FCoverSpot& C : Rest) Beside.AddItem(C);
			S.Ranked = Beside;
		}
	}
	// Candidates is emptied because the following steps use it to collect survivors or spots put
	// off.
	S.Candidates.Empty();
	S.Cursor = 0;
	S.Step = CS_PreCheck;
}

// --- Steps 8 and 9: what the threats can see --------------------------------------------------

void ABaseSoldier::CoverPreCheck()
{
	FCoverSearch& S = CoverSearch;
	const FNpcKnowledge* K = Controller->Knowledge();
	const INT Second = Controller->SecondThreatIndex;
	// Without a valid second threat there is nothing to check and the ranked list passes on
	// unchanged. The index is tested against the list's current length, since the list can shrink
	// between frames.
	if (!(CivilianFlags & CVF_SecondThreat) || !K || Second < 0 || Second >= K->KnownActors.Num())
	{
		S.Cursor = 0;
		S.Step = CS_SightLines;
		return;
	}
	if (S.Cursor < S.Ranked.Num())
	{
		// One spot is tested per poll, and the survivors gather in Candidates in ranked order.
		const FCoverSpot& C = S.Ranked(S.Cursor);
		FVector Fire;
		UBOOL bReach = 0;
		const FName Base = S.NavMeshBase ? S.NavMeshBase->GetFName() : FName(NAME_None);
		// A spot from which the second threat cannot be fired at cannot be fired at from there either.
		if (!TestCoverExposure(S.NavMesh, Base, C, K->KnownActors(Second).LastKnownLocation, Fire, bReach, IsCorner(C), 1, (C.EdgeKind & 0x2) != 0, 0))
			S.Candidates.AddItem(C);
		++S.Cursor;
		return;
	}
	if (S.Candidates.Num() == 0)
	{
		// Tells this failure apart from the others: no spot hides from the second threat.
		// CoverFindTarget clears the flag when the next search starts.
		SoldierFlags |= SDF_SecondThreatSeesAll;
		AbortCoverSearch();
		return;
	}
	TakeLeftovers(S, CS_SightLines, 0);
}

void ABaseSoldier::CoverSightLines()
{
	FCoverSearch& S = CoverSearch;
	APawn* Pawn = GetPawn();
	// At most five traces are made in a poll. A removed spot uses up a trace but leaves Cursor in
	// place, as the next spot has moved there.
	for (INT Traced = 0; Traced < SightLinesPerPoll && S.Cursor < S.Ranked.Num();)
	{
		FCoverSpot& C = S.Ranked(S.Cursor);
		// The level keeps no cover objects of its own: no spot stands on one.
		C.CoverObjectIndex = -1;
		C.SpotFlags &= ~0x01u;
		const UBOOL bCornerHeight = IsCorner(C) || C.EdgeKind == CoverLowEdgeKind || (C.EdgeKind & (0x20 | 0x40));
		const FVector From = C.Location + FVector(0.f, 0.f, SightRaise * (bCornerHeight ? CornerTraceHeight : EdgeTraceHeight));
		FCheckResult Hit = FreshCheckResult();
		AActor* Ignored = C.CoverObject ? C.CoverObject : static_cast<AActor*>(Pawn);
		// SingleLineCheck is true when nothing was hit. A clear line, or one that stops at the
		// target itself, means the threat can see the spot. Without a level each spot counts as
		// seen, which ends the search.
		const UBOOL bClear = !Level || Level->SingleLineCheck(Hit, Ignored, S.TargetLocation, From, CoverSightTraceFlags, FVector(0.f, 0.f, 0.f)) ||
			Hit.Actor == S.Target;
		++Traced;
		if (bClear) S.Ranked.Remove(S.Cursor);
		else ++S.Cursor;
	}
	if (S.Ranked.Num() == 0)
	{
		AbortCoverSearch();
		return;
	}
	if (S.Cursor >= S.Ranked.Num())
	{
		S.Cursor = 0;
		S.Step = CS_Reach;
	}
}

// --- Steps 10 and 11: the way there, against the way to the target ------------------------------

void ABaseSoldier::CoverReach()
{
	FCoverSearch& S = CoverSearch;
	AEAIManager* Manager = GetAIManager();
	if (Manager && !Manager->TakePhasedTurn(Controller, 1)) return;
	APawn* Pawn = GetPawn();
	UENavMesh& Mesh = *S.NavMesh;
	const FName Base = (S.BaseFlags & 1u) || !S.NavMeshBase ? FName(NAME_None) : S.NavMeshBase->GetFName();
	const UBOOL bAdvancing = (S.SearchFlags & CSF_Advancing) != 0;
	const FVector Aim = CoverTargetPoint();
	const FVector TargetFeet = Aim - FVector(0.f, 0.f, S.Target->CollisionHeight);
	FVector Start = Pawn->Location - FVector(0.f, 0.f, Pawn->CollisionHeight);
	INT StartTriangle = Controller->PawnTriangle;
	if (SoldierFlags & SDF_FromSearchStart)
	{
		Start = SearchStartPoint;
		INT T = -1;
		FVector Dropped;
		StartTriangle = Mesh.FindTriangle(Controller->GetNavMeshBaseName(), Start, T, Dropped, -1, 0, 0, 4097) ? T : -1;
	}
	// The triangle under the enemy and its valid neighbours form the list that the route modes
	// below are given. Without an enemy record it stays empty.
	TArray<INT> AtEnemy;
	if (const FKnownActor* Enemy = EnemyRecord())
	{
		FVector Dropped;
		const INT T = LocateOnMesh(&Mesh, Controller->GetNavMeshBaseName(), Enemy->LastKnownLocation, Dropped);
		if (T >= 0)
		{
			AtEnemy.AddItem(T);
			for (INT N : Mesh.Triangles(T).N)
				if (Mesh.Triangles.IsValidIndex(N)) AtEnemy.AddItem(N);
		}
	}
	const FVector Lift(0.f, 0.f, PathLift);
	// With 12 ranked spots, 5 are handled now and 7 are put off.
	const INT Handled = std::min(ReachPerPoll, S.Ranked.Num());
	for (S.Cursor = 0; S.Cursor < Handled; ++S.Cursor)
	{
		FCoverSpot& C = S.Ranked(S.Cursor);
		TArray<FVector> Points;
		TArray<INT> Corridor;
		// No corridor is needed inside a single triangle, and none can be found from an unknown
		// one; the straight line is used for both.
		if (StartTriangle < 0 || StartTriangle == C.Triangle)
		{
			Points.AddItem(Start);
			Points.AddItem(C.Location);
			C.PathLengthFromSoldier = (C.Location - Start).Size();
		}
		else
		{
			TArray<INT> Disabled;
			if (bAdvancing) Mesh.FindCoverPath(Base, StartTriangle, C.Triangle, Corridor, NSM_HideFrom, 0, &AtEnemy, nullptr);
			else if (S.AreaTriangle < 0) Mesh.FindCoverPath(Base, StartTriangle, C.Triangle, Corridor, NSM_AvoidListed, 0, &AtEnemy, nullptr);
			else
			{
				if (Mesh.GetAreaOf(C.Triangle, S.AreaTriangle) != S.AreaTriangle)
				{
					// The soldier must not cut through the region it was sent round.
					Mesh.GetAreaTriangles(S.AreaTriangle, Disabled, 1);
					// This changes the mesh itself, which others path on too. The triangles must
					// be switched on again right after the search, so no return may come between
					// the two loops.
					for (INT t : Disabled)
						if (Mesh.Triangles.IsValidIndex(t)) Mesh.SetTriangleEnabled(t, 0);
					C.SpotFlags |= 0x08;
					// Remembered with the spot, because CoverFinish can hand them to the mover to
					// avoid on the actual walk.
					for (INT t : Disabled) C.BlockedTriangles.AddItem(t);
				}
				Mesh.FindCoverPath(Base, StartTriangle, C.Triangle, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
				for (INT t : Disabled)
					if (Mesh.Triangles.IsValidIndex(t)) Mesh.SetTriangleEnabled(t, 1);
			}
			if (Corridor.Num())
			{
				C.PathLengthFromSoldier = Mesh.SmoothPath(Start + Lift, C.Location + Lift, Corridor, Points);
				for (INT t : Corridor) C.PathTriangles.AddItem(t);
			}
			else C.PathLengthFromSoldier = -1.f;
		}
		// Must follow the route search, since it judges the corridor and points just found. A
		// straight way is judged with an empty corridor.
		if (C.PathLengthFromSoldier >= 0.f && !IsRouteSafe(TargetFeet, Corridor, Points, 1)) C.PathLengthFromSoldier = -1.f;
	}
	S.Candidates.Empty();
	for (INT i = Handled; i < S.Ranked.Num(); ++i) S.Candidates.AddItem(S.Ranked(i));
	// Spots at least 250 from the target are sorted by the length of the way. Closer ones follow
	// behind in their old order, as a last resort. A search from a start point does not set them
	// back.
	TArray<FCoverSpot> Far, Near;
	for (INT i = 0; i < Handled; ++i)
	{
		const FCoverSpot& C = S.Ranked(i);
		if (C.PathLengthFromSoldier < 0.f) continue;
		if ((SoldierFlags & SDF_FromSearchStart) || GroundDistance(Mesh.Vertices(C.VertexA), Aim) >= NearTargetReach)
			InsertOrdered(Far, C, [](const FCoverSpot& New, const FCoverSpot& Old) { return New.PathLengthFromSoldier < Old.PathLengthFromSoldier; });
		else Near.AddItem(C);
	}
	for (const FCoverSpot& C : Near) Far.AddItem(C);
	S.Ranked = Far;
	S.Cursor = 0;
	if (S.Ranked.Num() == 0)
	{
		AbortCoverSearch();
		return;
	}
	S.Step = CS_CompareWays;
}

void ABaseSoldier::CoverCompareWays()
{
	FCoverSearch& S = CoverSearch;
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	UENavMesh& Mesh = *S.NavMesh;
	const UBOOL bAdvancing = (S.SearchFlags & CSF_Advancing) != 0;
	const FVector Aim = CoverTargetPoint();
	if (S.Cursor < S.Ranked.Num())
	{
		FCoverSpot& C = S.Ranked(S.Cursor);
		// With 800 to the target, a way to cover longer than 2400 is refused.
		UBOOL bKeep = !(LongestDetour * S.TargetPathLength < C.PathLengthFromSoldier);
		if (bKeep && bAdvancing)
		{
			// Refused a turn, the poll ends with Cursor unmoved, so the same spot is taken up
			// again next time.
			if (Manager && !Manager->TakePhasedTurn(Controller, 1)) return;
			const FVector Lift(0.f, 0.f, PathLift);
			const FVector TargetFeet = Aim - FVector(0.f, 0.f, S.Target->CollisionHeight);
			TArray<INT> Corridor;
			TArray<FVector> Points;
			Mesh.FindCoverPath(NAME_None, S.TargetTriangle, C.Triangle, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
			// The corridor runs from the target, so the way is pulled tight from that end.
			C.PathLengthToTarget = Corridor.Num() ? Mesh.SmoothPath(TargetFeet + Lift, C.Location + Lift, Corridor, Points)
												  : (C.Location - TargetFeet).Size();
			if (C.PathLengthToTarget > S.TargetPathLength)
			{
				const FLOAT Cosine = GroundOf(Pawn->Location - Aim).SafeNormal() | GroundOf(C.Location - Aim).SafeNormal();
				// Lets an advancing soldier accept a spot farther from the target than it is now,
				// if it lies well to the side. At 800 the margin allows less than 1040. With
				// covering mates, team mates or an area the margin is 0, and since the way is
				// already longer than 800, such a spot is always refused.
				const FLOAT Margin = (AreSquadMatesCovering() || !HasNoTeamMates() || S.AreaTriangle >= 0) ? 0.f : DetourMargin;
				bKeep = Cosine < SideOnCosine && S.TargetPathLength * (1.f + Margin) > C.PathLengthToTarget;
			}
		}
		if (!bKeep) S.Ranked.Remove(S.Cursor);
		else
		{
			const FVector A = Mesh.Vertices(C.VertexA);
			if (IsCorner(C))
			{
				C.Direction = (Aim - A).SafeNormal();
				C.Side = 2;
			}
			else
			{
				C.Direction = (Mesh.Vertices(C.VertexC) - A).SafeNormal();
				const FVector Edge = Mesh.Vertices(C.VertexB) - A;
				// The sign tells on which side of Direction the edge runs. With Direction (1, 0)
				// and an edge along (0, 100) the product is 100, so Side is 0; the opposite edge
				// gives 1. Corners use 2.
				C.Side = (Edge | FVector(-C.Direction.Y, C.Direction.X, 0.f)) > 0.f ? 0 : 1;
			}
			const FVector Inward = (Mesh.Vertices(C.VertexC) - A).SafeNormal();
			FCheckResult Hit = FreshCheckResult();
			AActor* Ignored = C.CoverObject ? C.CoverObject : static_cast<AActor*>(Pawn);
			const UBOOL bOpen = !Level || Level->SingleLineCheck(Hit, Ignored, Aim, A + OpenAboveInset * Inward + FVector(0.f, 0.f, OpenAboveRaise),
											  CoverSightTraceFlags, FVector(0.f, 0.f, 0.f));
			// The bit is written both ways, because a spot may carry an old value from an earlier
			// round.
			C.SpotFlags = bOpen ? (C.SpotFlags | 0x40u) : (C.SpotFlags & ~0x40u);
			++S.Cursor;
		}
		if (S.Ranked.Num() == 0)
		{
			if (S.Candidates.Num() == 0)
			{
				AbortCoverSearch();
				return;
			}
			// The current batch is used up, so the spots put off in CoverReach go through the
			// sight lines again; time has passed since they were last traced.
			TakeLeftovers(S, CS_SightLines, 0);
		}
		return;
	}
	if (bAdvancing)
	{
		// Spots with a shorter way to the target than the squad's value come first. With 900, the
		// ways 1000, 700, 800 become 700, 800, 1000. A value of 0 changes nothing.
		const FLOAT Ready = GetSquadReadyValue();
		TArray<FCoverSpot> First, Rest;
		for (const FCoverSpot& C : S.Ranked) (C.PathLengthToTarget < Ready ? First : Rest).AddItem(C);
		for (const FCoverSpot& C : Rest) First.AddItem(C);
		S.Ranked = First;
	}
	S.Cursor = 0;
	S.Step = CS_Choose;
}

// --- Steps 12 and 13: the choice ----------------------------------------------------------------

void ABaseSoldier::CoverChoose()
{
	FCoverSearch& S = CoverSearch;
	UENavMesh& Mesh = *S.NavMesh;
	// No spot in this batch allows a shot. The spots put off are tried next, last ranked first,
	// starting again at the route step; with none left the search fails.
	if (S.Cursor >= S.Ranked.Num())
	{
		if (S.Candidates.Num() == 0)
		{
			AbortCoverSearch();
			return;
		}
		TakeLeftovers(S, CS_Reach, 1);
		return;
	}
	const FCoverSpot& C = S.Ranked(S.Cursor);
	const FName Base = S.NavMeshBase ? S.NavMeshBase->GetFName() : FName(NAME_None);
	FVector Fire;
	UBOOL bReach = 0;
	// The order of Ranked decides: the first spot that passes wins, and one spot is tested per
	// poll.
	if (!TestCoverExposure(S.NavMesh, Base, C, CoverTargetPoint(), Fire, bReach, IsCorner(C), 0, 0, 0))
	{
		++S.Cursor;
		return;
	}
	const FVector A = Mesh.Vertices(C.VertexA);
	const FVector Along = Mesh.Vertices(C.VertexB) - A;
	const FVector E = Along.SafeNormal();
	const FLOAT L = std::fmin(Along.Size(), CoverLongEdgeCap);
	S.CoverSide = C.Side;
	if (C.SpotFlags & 0x04)
	{
		// Stands along the edge, at most 75 in and 2 short of its end: an edge of 60 gives 58, one
		// of 200 gives 75. MinEdgeOffset can push it farther.
		S.CoverLocation = A + std::fmax(std::fmin(CoverLongEdgeReach, L - 2.f), C.MinEdgeOffset) * E;
		S.CoverLookPoint = S.CoverLocation + LookOut * C.Normal + FVector(0.f, 0.f, LookOut);
	}
	else
	{
		// At a corner the point is set 5 along the edge, 5 back from Direction and 5 up: with the
		// corner at the origin, edge (1, 0) and Direction (0, 1), that is (5, -5, 5).
		S.CoverLocation = IsCorner(C) ? A + CoverCornerStep * E - CoverCornerStep * C.Direction + FVector(0.f, 0.f, CoverCornerStep) : A + C.EdgeOffset * E;
		S.CoverLookPoint = A + LookInset * E + LookOut * C.Direction + FVector(0.f, 0.f, LookOut);
	}
	LatentFlags |= PLT_Success;
	// Copied before the checks below, which read HideVertex against ChosenCover, and because the
	// next search empties Ranked.
	ChosenCover = C;
	if (CoverOptions & SCO_NoReachFlag) bReach = 0;
	if (S.Anchor)
	{
		S.CoverFirePoint = Fire;
		PatternFlags &= ~PTF_EngagedInCover;
	}
	else
	{
		UBOOL bOffMesh = 0;
		// An enemy in reach but off the mesh leaves CoverFirePoint as the caller gave it and the
		// soldier not engaged. Engagement needs a shot in reach from a spot other than the hiding
		// place.
		if (!bReach || IsEnemyOnMesh(Controller, bOffMesh))
		{
			S.CoverFirePoint = Fire;
			const UBOOL bHidingPlace = (SoldierFlags & SDF_FromSearchStart) && ChosenCover.VertexA == HideVertex;
			PatternFlags = (bReach && !bHidingPlace) ? (PatternFlags | PTF_EngagedInCover) : (PatternFlags & ~PTF_EngagedInCover);
		}
		else PatternFlags &= ~PTF_EngagedInCover;
	}
	S.Step = CS_Finish;
}

void ABaseSoldier::CoverFinish()
{
	FCoverSearch& S = CoverSearch;
	if (LatentFlags & PLT_Success)
	{
		// A successful search stamps the time only when the soldier is engaged from the cover,
		// whereas a failed one is stamped in AbortCoverSearch.
		if (PatternFlags & PTF_EngagedInCover) CoverSearchTime = GetTime();
		if ((CoverOptions & SCO_AvoidBlockedTriangles) && !(S.SearchFlags & CSF_Advancing) && Controller->Host)
			Controller->Host->Mover.AvoidTriangles = ChosenCover.BlockedTriangles;
		CoverObjectIndex = ChosenCover.CoverObjectIndex;
		// The level keeps no cover objects, so the index never names one.
		CoverOptions &= ~SCO_UseCoverObject;
		SoldierFlags = (S.SearchFlags & CSF_Advancing) ? (SoldierFlags | SDF_CoverHoldsBack) : (SoldierFlags & ~SDF_CoverHoldsBack);
		LastCoverAnchor = S.Anchor;
	}
	// Comes last because it also clears SDF_FromSearchStart, which the steps before it read, and
	// frees the slot for the next soldier.
	Interrupt();
}

// --- The squad's part ---------------------------------------------------------------------------

UBOOL ABaseSoldier::AreSquadMatesCovering() const
{
	// True only with a cold enemy trail and when each mate of the same TeamByte is in the cover or
	// advance state with a search time set. One mate that fails settles it. A soldier without such
	// mates gets true.
	if (!IsEnemyTrailCold()) return 0;
	const AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	for (APawn* M : Members)
	{
		const AEAIPawn* Mate = Cast<AEAIPawn>(M);
		const AEPattern* P = PatternOf(M);
		if (!P || !Mate || !Body || Mate->TeamByte != Body->TeamByte) continue;
		if (!P->IsInState(CoverStateName) && !P->IsInState(AdvanceStateName)) return 0;
		if (P->CoverSearchTime == 0.f) return 0;
	}
	return 1;
}

// Takes the largest SquadReadyValue among group members who are advancing, in group work and have
// no search time yet. With none it returns 0.
FLOAT ABaseSoldier::GetSquadReadyValue() const
{
	FLOAT Best = 0.f;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	for (APawn* M : Members)
	{
		const ABaseSoldier* Mate = Cast<ABaseSoldier>(PatternOf(M));
		if (!Mate || !Mate->IsInState(AdvanceStateName) || !(Mate->PatternFlags & PTF_GroupWork) || Mate->CoverSearchTime != 0.f) continue;
		Best = std::fmax(Best, Mate->SquadReadyValue);
	}
	return Best;
}

// --- Script natives ---------------------------------------------------------------------------

static void intABaseSoldierexecFindCover(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The arguments are read from the script in this order, so it must match the declaration on
	// the script side.
	P_GET(AActor*, Target)
	P_GET(FVector, Location)
	P_GET(FVector, LookPoint)
	P_GET(FVector, FirePoint)
	P_GET(INT, Side)
	P_GET_OPT(INT, AreaTriangle, -1)
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->StartFindCover(Target, Location, LookPoint, FirePoint, Side, AreaTriangle);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecFindCover, 1497)

static void intABaseSoldierexecFindCoverAround(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Reading an argument moves the script stream on, so the unused ones still have to be read in
	// their places or Anchor would receive the wrong data.
	P_GET(AActor*, Target)
	P_GET(AActor*, MeshBase)
	// Three vectors' worth and a word the search has no use for.
	P_GET(FVector, UnusedA)
	P_GET(FVector, UnusedB)
	P_GET(FVector, UnusedC)
	P_GET(INT, UnusedD)
	P_GET(AActor*, Anchor)
	P_GET_OPT(INT, AreaTriangle, -1)
	P_FINISH
	(void)UnusedA;
	(void)UnusedB;
	(void)UnusedC;
	(void)UnusedD;
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->StartFindCoverAround(Target, MeshBase, Anchor, AreaTriangle);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecFindCoverAround, 1491)

static void intABaseSoldierexecPollCoverSearch(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Run by the latent machinery, not a statement: nothing to read.
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// A poll that arrives while another latent action is set does nothing, so it cannot move a
	// stale search forward.
	if (S && S->LatentAction == SLT_CoverSearch) S->PollCoverSearch();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecPollCoverSearch, 1492)

static void intABaseSoldierexecAreSquadMatesCovering(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// Without a soldier behind the call the script gets 0.
	P_RESULT(UBOOL, S ? S->AreSquadMatesCovering() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecAreSquadMatesCovering, 2102)
