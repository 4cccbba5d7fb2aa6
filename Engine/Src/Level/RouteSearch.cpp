// Route search over the navigation points: the open list is threaded through
// the points themselves (ascending cost, with a middle cursor that shortens
// insertion walks), start and goal nodes are chosen from the nearest points
// the pawn and the goal can reach, and a found route is written into the
// controller as its first sixteen steps.
#include "engine/Level/RouteSearch.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/ReachPath.h"
#include "core/Base/Hashes.h"
#include "core/Math/CheckResult.h"
#include "core/Object/UnClass.h"

#include <cmath>

namespace
{
	// This is 1600 squared, so distances can be compared without a square root.
	constexpr INT CANDIDATE_RANGE_SQUARED = 2560000;
	constexpr INT MAX_VISITS_BEFORE_WEIGHT_STOP = 250;
	constexpr INT VISITS_AFTER_RESET = 200;
	constexpr INT MAX_INSERT_STEPS = 501;
	constexpr INT FEW_ROUTE_TESTS = 3;
	constexpr DWORD TRACE_Route = 0x26;
	// No walk along stored links goes further than this many points.
	constexpr INT MAX_ROUTE_WALK = 1000000;

	ANavigationPoint* FirstNavPointOf(AActor* Actor) { return Actor->LevelInfo ? Actor->LevelInfo->FirstNavPoint : nullptr; }

	// A cost from script may be anything: it stays within the search's range.
	INT ClampCost(INT Cost) { return Cost < 0 ? 0 : Cost >= NAV_NoRouteCost ? NAV_NoRouteCost - 1 : Cost; }
	// The sum is taken in 64 bits and capped at NAV_NoRouteCost. A capped cost never beats the
	// cost of an untouched point, so such a step is dropped by the search as no improvement.
	INT AddCosts(INT A, INT B)
	{
		const long long Sum = static_cast<long long>(A) + B;
		return Sum > NAV_NoRouteCost ? NAV_NoRouteCost : static_cast<INT>(Sum);
	}
	// Distances too large for an INT are held at its maximum, because converting them directly
	// would be undefined. They then fall outside the candidate range.
	INT TruncDistSq(const FVector& A, const FVector& B)
	{
		const FLOAT D = (A - B).SizeSquared();
		return D >= 2147483647.f ? 2147483647 : static_cast<INT>(D);
	}
	// Nonzero means nothing blocked the line. SingleLineCheck takes the end before the start,
	// hence the swapped order.
	UBOOL ClearLine(APawn* Pawn, AActor* Source, const FVector& From, const FVector& To)
	{
		FCheckResult Hit(1.f);
		return Pawn->Level->SingleLineCheck(Hit, Source, To, From, TRACE_Route);
	}
}

FLOAT appRouteGoalWeight(ANavigationPoint* Point, APawn* Pawn, FLOAT BestWeight)
{
	(void)Pawn;
	(void)BestWeight;
	// A marked point scores 1, which is enough to end SearchRouteGraph on the spot; the others
	// score 0 and can never become the best.
	return Point->HasNavFlag(NPF_RouteGoal) ? 1.f : 0.f;
}

FLOAT appRandomDestWeight(ANavigationPoint* Point, APawn* Pawn, FLOAT BestWeight)
{
	(void)Pawn;
	(void)BestWeight;
	// An unmarked point gets a plain random score, so the search usually runs on until its visit
	// limit or the end of the list. The added 1000 makes a marked point win at once.
	return appFrand() + (Point->HasNavFlag(NPF_RouteGoal) ? 1000.f : 0.f);
}

// Keeps the nearest points in ascending order of squared distance. When the list is full, the
// farthest entry falls out, or the new one is ignored if it is farther than all of them.
void FNavCandidateList::Insert(ANavigationPoint* Node, INT D)
{
	INT Pos = 0;
	// Longer lists start the scan partway in. With 20 entries, index 10 is tested first, then 15
	// or 5. The scan only moves forward, so it may start only at an entry nearer than D, or at 0.
	if (Count > 8)
	{
		const INT Half = Count / 2;
		if (D > DistSq[Half])
		{
			Pos = Half;
			if (Count > 16)
			{
				const INT Quarter = Half + Count / 4;
				if (D > DistSq[Quarter]) Pos = Quarter;
			}
		}
		else if (Count > 16)
		{
			const INT Quarter = Count / 4;
			if (D > DistSq[Quarter]) Pos = Quarter;
		}
	}
	while (Pos < Count && D > DistSq[Pos]) ++Pos;
	if (Pos >= CAPACITY) return;
	const INT Last = Count < CAPACITY ? Count : CAPACITY - 1;
	for (INT i = Last; i > Pos; --i)
	{
		Nodes[i] = Nodes[i - 1];
		DistSq[i] = DistSq[i - 1];
	}
	Nodes[Pos] = Node;
	DistSq[Pos] = D;
	if (Count < CAPACITY) ++Count;
}

void APawn::ResetNodeSearch(ANavigationPoint* Point)
{
	// Clearing the goal mark here means goals must be marked after a reset, not before.
	Point->NavFlags &= ~NPF_RouteGoal;
	Point->RouteCost = NAV_NoRouteCost;
	Point->NextOpen = Point->PrevOpen = Point->RoutePrev = nullptr;
	// The cost of entering the point is fixed for the whole search at this moment. A scripted cost
	// is asked for with this pawn, so it can differ from one pawn to the next.
	Point->EntryCost = ClampCost(Point->HasNavFlag(NPF_ScriptedCost) ? Point->eventSpecialCost(this) : Point->FixedCost);
}

void APawn::ResetAllNodeSearch()
{
	ResetNodeSearchFrom(FirstNavPointOf(this));
}

void APawn::ResetNodeSearchFrom(ANavigationPoint* First)
{
	INT Walked = 0;
	for (ANavigationPoint* N = First; N && Walked < MAX_ROUTE_WALK; N = N->NextNavPoint, ++Walked) ResetNodeSearch(N);
}

// Expands points in ascending order of cost and returns the best weighted one, or null if none
// beat BestWeight. The caller must have reset the points and set the start's RouteCost. Expanded
// points stay linked behind N, so N->NextOpen is the cheapest one still waiting.
ANavigationPoint* APawn::SearchRouteGraph(FRouteWeight Weight, ANavigationPoint* Start, INT MoveFlags, FLOAT& BestWeight)
{
	if (!Weight || !Start) return nullptr;
	// A pawn that can crouch is tested with its crouched size, which opens low paths to it; the
	// cost below makes those paths dearer.
	const INT Radius = static_cast<INT>(bCrouchCapable ? CrouchRadius : CollisionRadius);
	const INT Height = static_cast<INT>(bCrouchCapable ? CrouchHeight : CollisionHeight);
	const INT MaxFall = static_cast<INT>(MaxFallSpeed);
	// A scale of 0.5 gives 2.2, so a crouched path of length 100 costs 220 plus the entry cost. A
	// scale of 0 falls back to 1.1 to avoid the division.
	const FLOAT CrouchFactor = CrouchCostScale != 0.f ? 1.1f / CrouchCostScale : 1.1f;
	// The class default height is used so that the pawn's present height does not decide what
	// counts as a standing path.
	const APawn* Defaults = static_cast<const APawn*>(GetClass()->GetDefaultObject());
	const FLOAT StandingHeight = Defaults ? Defaults->CollisionHeight : CollisionHeight;

	Start->NextOpen = Start->PrevOpen = nullptr;
	ANavigationPoint* Mid = Start;
	INT Balance = 1, Steps = 0, Visits = 0;
	ANavigationPoint* Best = nullptr;
	for (ANavigationPoint* N = Start; N; N = N->NextOpen)
	{
		const FLOAT W = Weight(N, this, BestWeight);
		if (W > BestWeight)
		{
			BestWeight = W;
			Best = N;
		}
		if (BestWeight >= 1.f) return Best;
		// After some 250 points any positive weight is good enough. With none yet, the counter
		// drops back to 200 and the question is asked again about 50 points later, so a goal
		// search keeps going.
		if (Visits > MAX_VISITS_BEFORE_WEIGHT_STOP)
		{
			if (BestWeight > 0.f) return Best;
			Visits = VISITS_AFTER_RESET;
		}
		else
			++Visits;

		if (!N->HasNavFlag(NPF_Blocked) && !NodeInPainVolume(N))
			for (INT i = 0; i < N->OutPaths.Num(); ++i)
			{
				UReachSpec* R = N->OutPaths(i);
				if (!R || !R->End || !R->Supports(Radius, Height, MoveFlags, MaxFall)) continue;
				ANavigationPoint* E = R->End;
				const INT Cost = static_cast<FLOAT>(R->CollisionHeight) >= StandingHeight
					? AddCosts(E->EntryCost, R->Distance < 0 ? 0 : R->Distance)
					: ClampCost(static_cast<INT>(static_cast<FLOAT>(R->Distance < 0 ? 0 : R->Distance) * CrouchFactor + static_cast<FLOAT>(E->EntryCost)));
				// Every step costs something: an entry at the current node's own cost would be
				// linked in ahead of it and never expanded.
				const INT New = AddCosts(N->RouteCost, Cost < 1 ? 1 : Cost);
				// An equal cost is no improvement. This also stops the search from linking a point
				// back to its predecessor, since each step costs at least 1.
				if (E->RouteCost <= New) continue;
				E->RoutePrev = N;
				// A set PrevOpen means the point is already in the list. It has to be unlinked
				// first, because its lower cost may belong further forward.
				if (E->PrevOpen)
				{
					ANavigationPoint* Before = E->PrevOpen;
					Before->NextOpen = E->NextOpen;
					if (E->NextOpen) E->NextOpen->PrevOpen = Before;
					E->NextOpen = E->PrevOpen = nullptr;
					// If the unlinked point is the cursor itself, the cursor steps back to the
					// predecessor when the point is about to move in front of it.
					if (Mid == E)
					{
						if (Before->RouteCost > New) Mid = Before;
					}
					else if (E->RouteCost > Mid->RouteCost && New < Mid->RouteCost)
						--Balance;
				}
				else
					Balance += New > Mid->RouteCost ? 1 : -1;
				// The old cost is overwritten only now because the Balance test above still
				// compares it with the cursor's.
				E->RouteCost = New;
				// The walk starts at the cursor if that is cheaper than the new cost, otherwise at
				// the current point. Either way it starts at or before the right place.
				ANavigationPoint* At = Mid->RouteCost < New && Mid != E ? Mid : N;
				INT Walk = 0;
				while (At->NextOpen && At->NextOpen->RouteCost < New)
				{
					At = At->NextOpen;
					// An insertion that walks too far abandons the whole search, not just this
					// point.
					if (++Walk > MAX_INSERT_STEPS) return nullptr;
				}
				if (At != E && At->NextOpen != E)
				{
					E->NextOpen = At->NextOpen;
					E->PrevOpen = At;
					if (At->NextOpen) At->NextOpen->PrevOpen = E;
					At->NextOpen = E;
				}
			}
		// Mid moves on once half of Balance exceeds the steps it has taken. For example, Balance
		// starts at 1, two neighbours dearer than Mid make it 3, this line makes it 4, and Mid
		// advances two places.
		++Balance;
		const INT M = static_cast<INT>(static_cast<FLOAT>(Balance) * 0.5f);
		if (Steps < M)
		{
			for (INT i = Steps; i < M && Mid->NextOpen; ++i) Mid = Mid->NextOpen;
			Steps = M;
		}
	}
	return Best;
}

// Searches without moving the pawn or touching its controller's route. A result of 0 can mean no
// route as well as a start that is also the goal.
INT APawn::RouteCostBetween(ANavigationPoint* Start, ANavigationPoint* Goal)
{
	if (!Start || !Goal) return 0;
	// The points keep the costs and links of the last search until they are
	// cleared: a pawn that knows no level clears those of the start's level,
	// and with no list to clear there is no search to trust.
	ANavigationPoint* First = FirstNavPointOf(this) ? FirstNavPointOf(this) : FirstNavPointOf(Start);
	if (!First) return 0;
	ResetNodeSearchFrom(First);
	Goal->NavFlags |= NPF_RouteGoal;
	Start->RouteCost = 0;
	FLOAT Best = 0.f;
	ANavigationPoint* Found = SearchRouteGraph(&appRouteGoalWeight, Start, GetReachFlags(), Best);
	return Found ? Found->RouteCost : 0;
}

UBOOL APawn::HasUsableAnchor()
{
	return Anchor && !Anchor->HasNavFlag(NPF_Blocked) && Anchor->HasFlag1(AF1_Static)
		&& ReachedDestination(Anchor->Location - Location, Anchor, 0);
}

ANavigationPoint* APawn::PickStartNode(const FNavCandidateList& Candidates)
{
	if (!Level) return nullptr;
	// Players and pawns with the short test flag try only the three nearest candidates, which
	// bounds the costly reach tests.
	const INT Limit = (HasPawnFlag(PF_ShortReachTest) || IsPlayerPawn()) && Candidates.Count > FEW_ROUTE_TESTS ? FEW_ROUTE_TESTS : Candidates.Count;
	for (INT i = 0; i < Limit; ++i)
	{
		ANavigationPoint* C = Candidates.Nodes[i];
		// One clear line, at the centre or raised by the collision height, is enough to go on to
		// the reach test.
		if (!ClearLine(this, this, Location, C->Location)
			&& !ClearLine(this, this, Location + FVector(0, 0, CollisionHeight), C->Location + FVector(0, 0, C->CollisionHeight)))
			continue;
		if (ActorReachable(C, 1, 1)) return C;
	}
	return nullptr;
}

// Tests the last leg by placing the pawn at each candidate and asking whether it could reach the
// goal from there. Each way out after a move must put the pawn back at Home.
ANavigationPoint* APawn::PickGoalNode(const FNavCandidateList& Candidates, AActor* Goal, FVector GoalPoint, UBOOL bAcceptNear)
{
	if (!Level) return nullptr;
	const INT Limit = (HasPawnFlag(PF_ShortReachTest) || IsPlayerPawn()) && Candidates.Count > FEW_ROUTE_TESTS ? FEW_ROUTE_TESTS : Candidates.Count;
	const FVector Home = Location;
	UBOOL bMoved = 0;
	ANavigationPoint* Fallback = nullptr;
	for (INT i = 0; i < Limit; ++i)
	{
		ANavigationPoint* C = Candidates.Nodes[i];
		if (!ClearLine(this, this, C->Location, GoalPoint)
			&& !ClearLine(this, this, C->Location + FVector(0, 0, C->CollisionHeight), GoalPoint + FVector(0, 0, Goal ? Goal->CollisionHeight : 0.f)))
			continue;
		// Lines up the bottoms of the two cylinders. A point at Z 100 with height 40 and a pawn of
		// height 80 give Z 140, so both end at 60.
		const FVector Spot(C->Location.X, C->Location.Y, C->Location.Z + CollisionHeight - C->CollisionHeight);
		if (!Level->FarMoveActor(this, Spot, 1, 1)) continue;
		bMoved = 1;
		const UBOOL bReached = Goal ? ActorReachable(Goal, 1, 1) != 0 : PointReachable(GoalPoint, 1) != 0;
		if (bReached)
		{
			Level->FarMoveActor(this, Home, 1, 1);
			return C;
		}
		// The nearest candidate that had a clear line and room for the pawn is kept, to be used
		// only if none passes the reach test.
		if (bAcceptNear && !Fallback) Fallback = C;
	}
	if (bMoved) Level->FarMoveActor(this, Home, 1, 1);
	return Fallback;
}

// Settles a start node (Anchor) and a goal node (Target), searches between them and hands the
// result to the controller. It returns 0 for failure, the found weight after a search, or the
// remaining distance when both ends share one node.
FLOAT APawn::FindRoute(AActor* Goal, FVector GoalPoint, FRouteWeight Weight, INT bClear, FLOAT BestWeight)
{
	ANavigationPoint* First = FirstNavPointOf(this);
	if (!First || !Level) return 0.f;
	const UBOOL bNoWeight = Weight == nullptr;
	if (Goal && Goal->IsPawnActor() && Goal->Physics == PM_Falling && Physics != PM_Flying)
	{
		// A falling goal is aimed at where it stands now.
		GoalPoint = Goal->Location;
		Goal = nullptr;
	}
	const FVector Home = Location;
	ANavigationPoint* Target = nullptr;
	FLOAT GoalDistance = 0.f, StartDistance = 0.f;
	if (Goal)
	{
		GoalPoint = Goal->Location;
		// A walking pawn is put at the goal and dropped up to 1000 units, so GoalPoint becomes
		// where this pawn would stand there. It is then moved back.
		if (Physics == PM_Walking && Level->FarMoveActor(this, Goal->Location, 1, 0))
		{
			FCheckResult Hit(1.f);
			Level->MoveActor(this, FVector(0, 0, -1000.f), Rotation, Hit, 1, 1);
			GoalPoint = Location;
			Level->FarMoveActor(this, Home, 1, 1);
		}
		if (Goal->IsA(ANavigationPoint::StaticClass()))
			Target = static_cast<ANavigationPoint*>(Goal);
		else if (Goal->IsPawnActor() && static_cast<APawn*>(Goal)->HasUsableAnchor())
		{
			Target = static_cast<APawn*>(Goal)->Anchor;
			GoalDistance = (Target->Location - GoalPoint).Size();
		}
	}
	if (!HasUsableAnchor()) Anchor = nullptr;

	// With the start known and the goal either known or replaced by a weight, no candidates are
	// needed and the points are walked only to clear them.
	if (Anchor && (Target || !bNoWeight))
	{
		if (bClear) ResetAllNodeSearch();
	}
	else
	{
		FNavCandidateList Starts, Goals;
		INT Walked = 0;
		for (ANavigationPoint* X = First; X && Walked < MAX_ROUTE_WALK; X = X->NextNavPoint, ++Walked)
		{
			if (bClear) ResetNodeSearch(X);
			if (X->HasNavFlag(NPF_Blocked)) continue;
			const INT FromPawn = TruncDistSq(Location, X->Location);
			if (!Anchor && FromPawn < CANDIDATE_RANGE_SQUARED) Starts.Insert(X, FromPawn);
			const INT FromGoal = TruncDistSq(GoalPoint, X->Location);
			if (!Target && bNoWeight && FromGoal < CANDIDATE_RANGE_SQUARED) Goals.Insert(X, FromGoal);
		}
		if (!Anchor)
		{
			if (Starts.Count) Anchor = PickStartNode(Starts);
			if (!Anchor) return 0.f;
			StartDistance = (Anchor->Location - Location).Size();
			// Touching cylinders count as being at the node. StoreRoute relies on the exact 0 to
			// leave the first point out of the steps.
			if (StartDistance <= CollisionRadius + Anchor->CollisionRadius) StartDistance = 0.f;
		}
		if (!Target && bNoWeight)
		{
			if (!Goals.Count) return 0.f;
			Target = PickGoalNode(Goals, Goal, GoalPoint, Goal && Controller && Controller->AcceptsNearGoal(Goal));
			if (!Target) return 0.f;
			GoalDistance = (Target->Location - GoalPoint).Size();
		}
		if (Target == Anchor)
		{
			AController* C = Controller;
			if (ReachedDestination(Anchor->Location - Location, Goal, 0))
			{
				if (!Goal) return 0.f;
				if (C) C->RouteSteps[0] = Goal;
				return (Location - GoalPoint).Size();
			}
			// A dot product above 0.9 is an angle under about 26 degrees: pawn and goal lie on the
			// same side of the node, and going through it would be a detour.
			const FVector ToGoal = (GoalPoint - Anchor->Location).SafeNormal();
			const FVector ToPawn = (Location - Anchor->Location).SafeNormal();
			if (C) C->RouteSteps[0] = (ToGoal | ToPawn) > 0.9f ? Goal : static_cast<AActor*>(Anchor);
			return (Location - GoalPoint).Size();
		}
	}

	// The mark is set only after the resets above, which would have erased it.
	if (Target) Target->NavFlags |= NPF_RouteGoal;
	Level->FarMoveActor(this, Home, 1, 1);
	// Seeding the start with the pawn's distance to it carries that distance into the cost of each
	// point found, and so into RouteLength.
	Anchor->RouteCost = static_cast<INT>(StartDistance);
	if (!Weight) Weight = &appRouteGoalWeight;
	ANavigationPoint* Best = SearchRouteGraph(Weight, Anchor, GetReachFlags(), BestWeight);
	if (!Best) return 0.f;
	if (Controller) Controller->StoreRoute(Best, StartDistance, GoalDistance);
	return BestWeight;
}

// Follows RoutePrev back from the end and reuses NextOpen as the forward link, so the open list is
// gone afterwards. RouteEnd and RouteLength describe the whole route even when the steps hold just
// its beginning.
void AController::StoreRoute(ANavigationPoint* Best, FLOAT StartDistance, FLOAT GoalDistance)
{
	RouteEnd = Best;
	if (!Best) return;
	RouteLength = static_cast<FLOAT>(Best->RouteCost) + GoalDistance;
	// The way back may come from an earlier search left uncleared: a cycle ends the walk.
	Best->NextOpen = nullptr;
	ANavigationPoint* First = Best;
	for (INT Walked = 0; First->RoutePrev && Walked < MAX_ROUTE_WALK; ++Walked)
	{
		ANavigationPoint* Prev = First->RoutePrev;
		if (Prev == Best) break;
		Prev->NextOpen = First;
		First = Prev;
	}
	ANavigationPoint* Second = First->NextOpen;
	if (Pawn && StartDistance > 0.f)
	{
		if (Second)
		{
			const FLOAT ToSecond = (Second->Location - Pawn->Location).Size();
			// The first point is skipped if going straight to the second saves at least 15
			// percent. With 400 to the first and 600 between them, the second must be nearer than
			// 850, in clear view and reachable.
			if (ToSecond < 1600.f && ToSecond < 0.85f * (StartDistance + (Second->Location - First->Location).Size()) && Pawn->Level
				&& ClearLine(Pawn, this, Pawn->Location, Second->Location) && Pawn->ActorReachable(Second, 1, 1))
				First = Second;
		}
	}
	else if (Second)
		First = Second;
	ANavigationPoint* Step = First;
	for (INT i = 0; i < ROUTE_STEPS; ++i)
	{
		RouteSteps[i] = Step;
		// Steps past the end are filled with null, so nothing of a longer earlier route remains.
		if (Step) Step = Step == Best ? nullptr : Step->NextOpen;
	}
}

// Lets PickGoalNode settle for its fallback when chasing a pawn; other goals need a proven last
// leg.
UBOOL AAIController::AcceptsNearGoal(AActor* Goal)
{
	return Goal && Goal->IsPawnActor();
}
