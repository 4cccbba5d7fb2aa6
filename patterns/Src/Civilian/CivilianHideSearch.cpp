// The civilian's hide search: a latent state machine that turns the corners
// of the cover edges a threat leaves into hiding spots, places and filters
// them, drops those the threat can see, checks the routes to the best two and
// picks one. Each poll does a bounded slice of the work and keeps its place.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

namespace
{
	// The current value is kept in MoveStepIndex between polls, and each step writes its
	// successor. Sorting comes before the sight and route checks because these only remove
	// entries: the order survives, and the first two left over are the best two.
	enum EHideStep : INT
	{
		HS_Claim = 0,
		HS_Collect = 1,
		HS_Place = 2,
		HS_Sort = 3,
		HS_Visibility = 4,
		HS_Routes = 5,
		HS_Choose = 6,
	};

	constexpr FLOAT CornerInset = 35.f;
	constexpr FLOAT FleeRayLength = 2000.f;
	constexpr FLOAT SpotLift = 5.f;
	constexpr FLOAT LookupLift = 60.f;
	constexpr FLOAT MinRayOffset = 5.f;
	constexpr FLOAT EdgeSlide = 40.f;
	constexpr FLOAT PassByClearance = 100.f;
	constexpr INT PlacePerTick = 6;
	constexpr INT SightChecksPerTick = 5;
	// Route finding stops once this many candidates have passed, and HideChoose compares exactly
	// two, so raising it means extending the choice as well.
	constexpr INT RoutedCandidates = 2;
	constexpr FLOAT HideSpeedFactor = 0.9f;
	constexpr DWORD SightTraceFlags = 0x40028;


	// Projects P on the segment and clamps to its ends. With A (0,0), B (100,0) and P (150,30) the
	// raw fraction 1.5 becomes 1 and the distance is about 58.3, measured to B. A segment of zero
	// length gives fraction 0, which avoids the division.
	FLOAT DistanceToSegment(const FVector& P, const FVector& A, const FVector& B, FLOAT& Fraction)
	{
		const FVector D = B - A;
		const FLOAT L = D.SizeSquared();
		Fraction = L > 0.f ? ((P - A) | D) / L : 0.f;
		Fraction = Fraction < 0.f ? 0.f : (Fraction > 1.f ? 1.f : Fraction);
		return (P - (A + D * Fraction)).Size();
	}

	UBOOL ValidVertex(const UENavMesh& Mesh, INT V) { return V >= 0 && V < Mesh.Vertices.Num(); }

	// A record of a pawn never sensed knows no place for it: the threat's own then stands.
	const FKnownActor* SensedRecord(const FKnownActor* R) { return R && R->LastSensedTime > 0.f ? R : nullptr; }
}

// Looks up the enemy by the controller's index into its known actors. The index is checked against
// the list on each call, so a stale or unset one gives null. The pointer leads into that array and
// should not be kept across polls.
const FKnownActor* ABaseCivilian::EnemyRecord() const
{
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	if (!K || Controller->EnemyIndex < 0 || Controller->EnemyIndex >= K->KnownActors.Num()) return nullptr;
	return &K->KnownActors(Controller->EnemyIndex);
}

// A pawn's location is the middle of its collision cylinder and the collision height is half its
// size, so the difference is where it touches the ground.
FVector ABaseCivilian::FootLocation() const
{
	return GetPawnLocation() - FVector(0.f, 0.f, GetPawnCollisionHeight());
}

// Clears what an earlier search left behind before the latent action begins; the polls then do the
// work. Here only HMF_SearchOn is replaced in MoveFlags, the other bits keep their values.
void ABaseCivilian::StartHideFromThreat(AActor* Threat, const FVector& Initial, UBOOL bSearchOn)
{
	MoveThreat = Threat;
	Destination = Initial;
	ResetMoveParameters();
	MoveSteps.Empty();
	MoveStepCursor = 0;
	HideCoverEdges.Empty();
	MovePosture = 0;
	MoveFlags = (MoveFlags & ~HMF_SearchOn) | (bSearchOn ? HMF_SearchOn : 0u);
	BeginLatent(CLT_HideFromThreat);
}

// The success bit is cleared before Interrupt ends the action, so whoever resumes then finds the
// failure already recorded.
void ABaseCivilian::HideFail(UBOOL bClearDestination)
{
	if (bClearDestination) Destination = FVector(0.f, 0.f, 0.f);
	LatentFlags &= ~PLT_Success;
	Interrupt();
	HideVertex = -1;
}

void ABaseCivilian::PollHideFromThreat()
{
	// Tested on every poll, since any of these can go away between two of them. The steps below
	// use the mesh, the threat and the pawn without asking again.
	if (!Controller || !Controller->NavMesh || !MoveThreat || !GetPawn())
	{
		HideFail(1);
		return;
	}
	switch (MoveStepIndex)
	{
	case HS_Claim: HideClaimPlanner(); break;
	case HS_Collect: HideCollectCandidates(); break;
	case HS_Place: HidePlaceCandidates(); break;
	case HS_Sort: HideSortCandidates(); break;
	case HS_Visibility: HideCheckVisibility(); break;
	case HS_Routes: HideCheckRoutes(); break;
	case HS_Choose: HideChoose(); break;
	default:
		// A step past the last was never written by the search itself.
		HideFail(1);
		break;
	}
}

void ABaseCivilian::HideClaimPlanner()
{
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	if (Manager)
	{
		// One civilian at a time holds the manager's slot. Another one returns with its step
		// unchanged and asks again at the next poll; the holder may pass here repeatedly. Without
		// a manager there is nobody to wait for.
		if (Manager->CivilianSlotPawn && Manager->CivilianSlotPawn != Pawn) return;
		Manager->CivilianSlotPawn = Pawn;
	}
	MoveStepIndex = HS_Collect;
}

void ABaseCivilian::HideCollectCandidates()
{
	UENavMesh& Mesh = *Controller->NavMesh;
	const FKnownActor* Enemy = SensedRecord(EnemyRecord());
	// The threat is placed where it was last known to be, if it is the sensed enemy, and otherwise
	// where it really is. The value is fixed here for the whole search, so that cover edges, sight
	// lines and route checks all refer to the same spot.
	MoveThreatLocation = Enemy && Enemy->Actor == MoveThreat ? Enemy->LastKnownLocation : MoveThreat->Location;
	appComputeCoverEdges(Mesh, MoveThreatLocation, HideCoverEdges);
	const FVector PawnAt = GetPawnLocation();

	TArray<INT> OwnShadow;
	// OwnShadow is filled in either case. With HMF_SearchOn the search goes on, and the edges
	// already sheltering the pawn are skipped below so that it finds a different place.
	if (appGetShadowEdges(Mesh, PawnAt, MoveThreatLocation, HideCoverEdges, OwnShadow) && !(MoveFlags & HMF_SearchOn))
	{
		// Already out of sight: nothing to look for.
		LatentFlags &= ~PLT_Success;
		HideVertex = -1;
		Interrupt();
		return;
	}
	// Edges whose shadows others already stand in are theirs.
	TArray<INT> Occupied;
	if (const FNpcKnowledge* K = Controller->Knowledge())
		for (const FKnownActor& Known : K->KnownActors)
		{
			// The enemy's own position must not reserve an edge, so its record is left out.
			if (!Known.Actor || Known.Actor == Controller->Enemy) continue;
			TArray<INT> Found;
			appGetShadowEdges(Mesh, Known.LastKnownLocation, MoveThreatLocation, HideCoverEdges, Found);
			for (INT e : Found) Occupied.AddUniqueItem(e);
		}

	MoveSteps.Empty();
	for (INT e = 0; e < HideCoverEdges.Num(); ++e)
	{
		if (Occupied.FindItemIndex(e) >= 0) continue;
		if ((MoveFlags & HMF_SearchOn) && OwnShadow.FindItemIndex(e) >= 0) continue;
		const FCoverEdge& Edge = HideCoverEdges(e);
		struct FSide
		{
			INT Corner, Next, Side, Flag;
			FVector Normal;
		};
		const FSide Sides[2] = {{Edge.CornerA, Edge.NextA, Edge.SideA, Edge.SideFlagA, Edge.SideNormalA},
			{Edge.CornerC, Edge.NextC, Edge.SideC, Edge.SideFlagC, Edge.SideNormalC}};
		auto Toward = [&](const FSide& S) { return appFlatVector(PawnAt - Mesh.Vertices(S.Corner)).SafeNormal() | S.Normal; };
		const UBOOL bAbsent = Sides[0].Side < 0 || Sides[1].Side < 0;
		// If the pawn is in front of both sides, or one side is absent, every usable corner is
		// taken. Otherwise only a corner whose side faces away from the pawn qualifies, that is
		// one with a negative dot product.
		const UBOOL bInFront = bAbsent || (Toward(Sides[0]) > 0.f && Toward(Sides[1]) > 0.f);
		for (const FSide& S : Sides)
		{
			if (S.Side < 0 || !ValidVertex(Mesh, S.Corner) || !ValidVertex(Mesh, S.Next) || !ValidVertex(Mesh, S.Side)) continue;
			if (!bInFront && !(Toward(S) < 0.f)) continue;
			FHideCandidate C;
			C.CornerVertex = S.Corner;
			C.EdgeVertex = S.Next;
			C.SideVertex = S.Side;
			C.CandidateFlags = S.Flag == 0 ? HCF_CornerOnly : 0u;
			const FVector V = Mesh.Vertices(S.Corner);
			// Moves in from the corner along both outline edges. With the corner at (0,0), the
			// next vertex along X and the side vertex along Y, the anchor is (35,35). It serves
			// for the flee direction here; HidePlaceCandidates replaces it.
			C.Anchor = V + (Mesh.Vertices(S.Next) - V).SafeNormal() * CornerInset + (Mesh.Vertices(S.Side) - V).SafeNormal() * CornerInset;
			C.FleeDirection = appFlatVector(C.Anchor - MoveThreatLocation).SafeNormal();
			C.EdgeNormal = S.Normal;
			MoveSteps.AddItem(C);
		}
	}
	// The outline's own kinds: a drop rules the corner out, a low wall means crouching there.
	const INT EdgeRecords = Mesh.Edges.Num() / 3;
	// Runs backwards so that a removal does not shift entries still to be visited.
	for (INT c = MoveSteps.Num() - 1; c >= 0; --c)
	{
		FHideCandidate& C = MoveSteps(c);
		INT Decider = -1;
		for (INT i = 0; i < EdgeRecords; ++i)
		{
			const INT A = Mesh.Edges(3 * i), B = Mesh.Edges(3 * i + 1);
			// Matches the edge in either direction. The loop does not stop at a hit, so the last
			// matching record decides.
			if ((A == C.CornerVertex || A == C.EdgeVertex) && (B == C.CornerVertex || B == C.EdgeVertex) && A != B)
				Decider = Mesh.Edges(3 * i + 2);
		}
		if (Decider < 0) continue;
		// Bit 0x1 wins over the others. A value of 3 removes the candidate, 2 marks it low, and 6
		// or 0 clears the low mark. Without any matching record the candidate stays as it was.
		if (Decider & 0x1)
			MoveSteps.Remove(c);
		else
			C.CandidateFlags = (C.CandidateFlags & ~HCF_Low) | (((Decider & 0x2) && !(Decider & 0x4)) ? HCF_Low : 0u);
	}
	MoveStepCursor = 0;
	MoveStepIndex = HS_Place;
}

void ABaseCivilian::HidePlaceCandidates()
{
	UENavMesh& Mesh = *Controller->NavMesh;
	AEAIManager* Manager = GetAIManager();
	TArray<FVector> Others;
	if (Manager)
	{
		// Points other patterns have chosen and places where other pawns stand go into one list,
		// as both keep a spot from being used.
		Manager->CollectOtherPatternPoints(Controller, Others);
		TArray<FVector> Positions;
		Manager->CollectOtherPawnLocations(Controller, Positions);
		for (const FVector& P : Positions) Others.AddItem(P);
	}
	const FVector Feet = FootLocation();
	const FVector PawnAt = GetPawnLocation();
	const FKnownActor* Enemy = SensedRecord(EnemyRecord());
	const UBOOL bFilterByEnemy = Enemy && Enemy->Actor == MoveThreat;
	const FVector EnemyAt = Enemy ? Enemy->LastKnownLocation : MoveThreatLocation;
	const FVector AwayFromEnemy = (PawnAt - EnemyAt).SafeNormal();
	const FName Base = Controller->GetNavMeshBaseName();

	// Dropped candidates use up the budget too. Fourteen candidates take three polls, of 6, 6 and
	// 2, with MoveStepCursor marking the place in between.
	for (INT Done = 0; Done < PlacePerTick && MoveStepCursor < MoveSteps.Num(); ++Done)
	{
		FHideCandidate& C = MoveSteps(MoveStepCursor);
		FVector P;
		FLOAT RayDistance = 0.f;
		FLOAT RayOffset = 0.f;
		const FVector V = Mesh.Vertices(C.CornerVertex);
		if (C.CandidateFlags & HCF_CornerOnly)
		{
			P = V + FVector(0.f, 0.f, SpotLift);
			C.Anchor = P;
			RayDistance = (Feet - P).Size();
		}
		else
		{
			const FVector ToEdge = Mesh.Vertices(C.EdgeVertex) - V;
			const FVector E = ToEdge.SafeNormal();
			const FLOAT Along = appCornerOffset(C.FleeDirection, E);
			const FVector S = V + E * Along;
			const FVector R = S + C.FleeDirection * FleeRayLength;
			FLOAT Fraction = 0.f;
			// The ray runs from the edge away from the threat, and the spot goes where it passes
			// nearest to the feet. A fraction of 0.1 puts it 200 units along the 2000 unit ray.
			RayDistance = DistanceToSegment(Feet, S, R, Fraction);
			FLOAT T = Fraction * (R - S).Size();
			FVector Shift(0.f, 0.f, 0.f);
			if (T < 1.f)
			{
				// The pawn stands at the start of the ray: slide along the edge to keep clear of the corner.
				FLOAT M = ToEdge.Size() - 2.f;
				// The slide stops 2 units short of the edge's far end. From Along 10 on an edge of
				// 100 the full 40 are used; on an edge of 45 the limit is 43, so the shift is 33.
				// If no room is left, there is no shift.
				if (Along + EdgeSlide < M) M = Along + EdgeSlide;
				if (M - Along > 0.f) Shift = E * (M - Along);
			}
			if (T < MinRayOffset) T = MinRayOffset;
			P = S + C.FleeDirection * T + Shift + FVector(0.f, 0.f, SpotLift);
			C.Anchor = S;
			RayOffset = T;
		}
		UBOOL bKeep = 1;
		if (bFilterByEnemy)
		{
			// A dot product under 0.2 means that, seen from the enemy, the spot lies more than
			// about 78 degrees off the pawn's own direction, so running there would not lead away.
			if ((MoveFlags & HMF_Direction) && ((P - EnemyAt).SafeNormal() | AwayFromEnemy) < 0.2f) bKeep = 0;
			const FVector Way = appFlatVector(P - PawnAt);
			if (bKeep && (MoveFlags & HMF_PassBy) && Way.SizeSquared() > 1e-8f)
			{
				const FVector U = Way.SafeNormal();
				const FVector Rel = appFlatVector(EnemyAt - PawnAt);
				// The 2D cross product with a unit vector is the enemy's distance from the line
				// through pawn and spot. With the way along X and the enemy at (300,80) it is -80,
				// which is under 100 in size, so the spot is dropped. The line has no ends: an
				// enemy behind the pawn counts as well.
				const FLOAT Across = Rel.X * U.Y - Rel.Y * U.X;
				if ((Across < 0.f ? -Across : Across) < PassByClearance) bKeep = 0;
			}
		}
		FVector Dropped;
		// A spot with no mesh triangle under it cannot be walked to. The triangle found is stored
		// in the candidate, where the area test below and HideCheckRoutes need it.
		if (bKeep && !Mesh.FindTriangle(Base, P + FVector(0.f, 0.f, LookupLift), C.Triangle, Dropped, C.Triangle, 0, 0, NAV_EXCLUDE_USUAL))
			bKeep = 0;
		if (bKeep)
		{
			P = Dropped + FVector(0.f, 0.f, SpotLift);
			for (const FVector& Q : Others)
			{
				INT QT = -1;
				FVector QP;
				if (!Mesh.FindTriangle(Base, Q + FVector(0.f, 0.f, LookupLift), QT, QP, -1, 0, 0, NAV_EXCLUDE_USUAL)) continue;
				// Nearness matters only within the same area of the mesh; a point close by in
				// another area does not rule the spot out.
				if (Mesh.InSameArea(QT, C.Triangle) && (P - Q).Size() < MoveNearDistance)
				{
					bKeep = 0;
					break;
				}
			}
		}
		if (!bKeep)
		{
			// The next candidate slides into this place, so the cursor must not move.
			MoveSteps.Remove(MoveStepCursor);
			continue;
		}
		C.Point = P;
		C.RayDistance = RayDistance;
		C.RayOffset = RayOffset;
		++MoveStepCursor;
	}
	// An empty list passes through here and the sort too; HideCheckVisibility is where the search
	// then fails.
	if (MoveStepCursor >= MoveSteps.Num())
	{
		MoveStepCursor = 0;
		MoveStepIndex = HS_Sort;
	}
}

void ABaseCivilian::HideSortCandidates()
{
	const FKnownActor* Enemy = SensedRecord(EnemyRecord());
	const FVector EnemyAt = Enemy ? Enemy->LastKnownLocation : MoveThreatLocation;
	const UBOOL bFar = (MoveFlags & HMF_PreferFar) != 0;
	TArray<FHideCandidate> Sorted;
	for (const FHideCandidate& C : MoveSteps)
	{
		INT At = Sorted.Num();
		for (INT i = 0; i < Sorted.Num(); ++i)
		{
			// Insertion before the first entry that ranks lower: farthest from the enemy first
			// with HMF_PreferFar, otherwise shortest ray distance first. Distances 300, 100, 200
			// become 100, 200, 300. Equal ones keep their order.
			const UBOOL bBefore = bFar ? (Sorted(i).Point - EnemyAt).SizeSquared() < (C.Point - EnemyAt).SizeSquared()
									   : Sorted(i).RayDistance > C.RayDistance;
			if (bBefore)
			{
				At = i;
				break;
			}
		}
		Sorted.Insert(At);
		Sorted(At) = C;
	}
	MoveSteps = Sorted;
	MoveStepCursor = 0;
	MoveStepIndex = HS_Visibility;
}

UBOOL ABaseCivilian::IsSpotSeenFrom(const FVector& Spot, const FVector& Threat, const FVector& Eye)
{
	if (Level)
	{
		FCheckResult Hit;
		// A nonzero result means that nothing interrupted the line, so the spot is in view. The
		// pawn is passed along so that its own body does not count as an obstacle.
		return Level->SingleLineCheck(Hit, GetPawn(), Threat, Eye, SightTraceFlags) != 0;
	}
	// Outside a level the mesh's outline is the only thing that blocks a view.
	TArray<INT> Found;
	return !appGetShadowEdges(*Controller->NavMesh, Spot, Threat, HideCoverEdges, Found);
}

void ABaseCivilian::HideCheckVisibility()
{
	const APawn* Pawn = GetPawn();
	for (INT Done = 0; Done < SightChecksPerTick && MoveStepCursor < MoveSteps.Num(); ++Done)
	{
		const FHideCandidate& C = MoveSteps(MoveStepCursor);
		// At a low wall the pawn will crouch, so the eye point is taken from its crouch height;
		// measured standing, such cover would be rejected for a view over the top.
		const FLOAT Height = (C.CandidateFlags & HCF_Low) ? Pawn->CrouchHeight : Pawn->StandHeight;
		if (IsSpotSeenFrom(C.Point, MoveThreatLocation, C.Point + FVector(0.f, 0.f, 1.8f * Height)))
			MoveSteps.Remove(MoveStepCursor);
		else
			++MoveStepCursor;
	}
	if (MoveSteps.Num() == 0)
	{
		HideFail(1);
		return;
	}
	if (MoveStepCursor >= MoveSteps.Num())
	{
		MoveStepCursor = 0;
		MoveStepIndex = HS_Routes;
	}
}

void ABaseCivilian::HideCheckRoutes()
{
	AEAIManager* Manager = GetAIManager();
	// One candidate at most is routed in a poll, as path finding is the costly part. If the
	// manager grants no turn, the cursor stays and the same candidate is tried later.
	if (MoveStepCursor < MoveSteps.Num() && (!Manager || Manager->TakePhasedTurn(Controller, 1)))
	{
		UENavMesh& Mesh = *Controller->NavMesh;
		FHideCandidate& C = MoveSteps(MoveStepCursor);
		const FVector Feet = FootLocation();
		const INT Here = GetPawnTriangle();
		if (C.Triangle == Here)
		{
			// Within one triangle the straight line is the route, so neither a path search nor a
			// safety check is made.
			C.PathLength = (Feet - C.Point).Size();
			++MoveStepCursor;
		}
		else
		{
			TArray<INT> Corridor;
			Mesh.FindCoverPath(Controller->GetNavMeshBaseName(), Here, C.Triangle, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
			if (Corridor.Num() == 0 || HasLadderTriangle(Corridor))
				MoveSteps.Remove(MoveStepCursor);
			else
			{
				PathTriangles = Corridor;
				C.PathLength = Mesh.SmoothPath(Feet, C.Point, Corridor, PathPoints);
				if (IsRouteSafe(MoveThreatLocation, Corridor, PathPoints, 0))
					++MoveStepCursor;
				else
					MoveSteps.Remove(MoveStepCursor);
			}
		}
	}
	// With three spots of which the first has no route, the cursor stays at 0 for the removal,
	// then goes to 1 and 2, and the choice follows. If all are removed, HideChoose finds none and
	// fails.
	if (MoveStepCursor >= RoutedCandidates || MoveStepCursor >= MoveSteps.Num()) MoveStepIndex = HS_Choose;
}

void ABaseCivilian::HideChoose()
{
	// Only the routed ones are in the running.
	const INT Count = MoveSteps.Num() < RoutedCandidates ? MoveSteps.Num() : RoutedCandidates;
	if (Count == 0)
	{
		HideVertex = -1;
		LatentFlags &= ~PLT_Success;
		Interrupt();
		return;
	}
	INT Pick = 0;
	if (Count > 1)
	{
		const FLOAT First = MoveSteps(0).PathLength, Second = MoveSteps(1).PathLength;
		// The shorter route wins, or the longer one with HMF_PreferFar. At equal lengths both
		// comparisons are false and the second candidate is taken.
		const UBOOL bFirst = (MoveFlags & HMF_PreferFar) ? First > Second : First < Second;
		Pick = bFirst ? 0 : 1;
	}
	const FHideCandidate& C = MoveSteps(Pick);
	Destination = C.Point;
	if (APawn* Pawn = GetPawn()) Pawn->SpeedFactor = HideSpeedFactor;
	if (C.CandidateFlags & HCF_Low) MovePosture = MOVE_CrouchWalk;
	const FKnownActor* Enemy = SensedRecord(EnemyRecord());
	HideFromLocation = Enemy ? Enemy->LastKnownLocation : MoveThreatLocation;
	HideVertex = C.CornerVertex;
	// Destination, posture, speed and vertex are all written before success is flagged and the
	// action ends, so the resumed code sees a complete result.
	LatentFlags |= PLT_Success;
	Interrupt();
}

// Judges a smoothed route by the distance of each of its legs from the threat. Fewer than two
// points leave no leg to judge, and the route is accepted.
UBOOL ABaseCivilian::IsRouteSafe(const FVector& Threat, const TArray<INT>& Corridor, const TArray<FVector>& Points, UBOOL bLaddersAllowed) const
{
	constexpr FLOAT TooClose = 70.f;
	if (!bLaddersAllowed && HasLadderTriangle(Corridor)) return 0;
	if (Points.Num() < 2) return 1;
	TArray<FLOAT> Near;
	for (INT k = 0; k + 1 < Points.Num(); ++k)
	{
		FLOAT Unused = 0.f;
		Near.AddItem(DistanceToSegment(Threat, Points(k), Points(k + 1), Unused));
	}
	// A route that only ever draws away from the threat is safe as it is.
	UBOOL bComesNearer = 0;
	// Each later leg is compared with the first. Distances 300, 250, 400 come nearer, yet pass
	// because none is under 70; 300, 60, 400 fail. With 50, 90, 120 the pawn only gains distance,
	// so the limit is not applied.
	for (INT i = 1; i + 1 < Points.Num() && !bComesNearer; ++i)
		if (Near(0) > Near(i)) bComesNearer = 1;
	if (!bComesNearer) return 1;
	for (FLOAT D : Near)
		if (D < TooClose) return 0;
	return 1;
}

UBOOL ABaseCivilian::IsSheltered()
{
	const FKnownActor* Enemy = EnemyRecord();
	if (!Controller || !Controller->NavMesh || !Controller->Enemy || !Enemy) return 0;
	// A local list keeps the query from overwriting HideCoverEdges, which a running search still
	// needs between its polls.
	TArray<FCoverEdge> Edges;
	appComputeCoverEdges(*Controller->NavMesh, Enemy->LastKnownLocation, Edges);
	TArray<INT> Found;
	return appGetShadowEdges(*Controller->NavMesh, GetPawnLocation(), Enemy->LastKnownLocation, Edges, Found);
}

// --- Script natives -------------------------------------------------------------------

ABaseCivilian* ABaseCivilian::FromScript(UObject* Self, FScriptFrame& Stack) { return Cast<ABaseCivilian>(Self ? Self : Stack.Object); }

static void intABaseCivilianexecHideFromThreat(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Each P_GET takes the next argument from the script stack, so their order must follow the
	// script declaration.
	P_GET(AActor*, Threat)
	P_GET(FVector, Initial)
	P_GET(UBOOL, bSearchOn)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->StartHideFromThreat(Threat, Initial, bSearchOn);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecHideFromThreat, 1463)

static void intABaseCivilianexecPollHideFromThreat(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Called by the latent machinery, not a statement: nothing to read.
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// Does nothing if another latent action is current, whose step index and cursor this search
	// would otherwise misread as its own.
	if (C && C->LatentAction == CLT_HideFromThreat) C->PollHideFromThreat();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPollHideFromThreat, 1475)

static void intABaseCivilianexecIsSheltered(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsSheltered() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsSheltered, 2284)
