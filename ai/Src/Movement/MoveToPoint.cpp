// The walk to a point: the destination and the pawn located on the mesh, a
// straight walk when the mesh allows one, otherwise a corridor of triangles
// searched when the AI manager grants the turn and trimmed as the pawn
// advances, and one steering target a frame.
#include "ai/Movement/NpcMover.h"

#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"

namespace
{
	// A triangle the straight walk may not cross inside (doors).
	constexpr INT NoStraightWalkInside = 0x4;
	constexpr FLOAT DestinationRaise = 15.f;
	constexpr FLOAT VertexSnap = 2.f;
}

UBOOL FMoverHost::IsNPCPawn(AActor* Actor) const
{
	return Actor && Actor->HasFlag2(AF2_IsPawn) && !Actor->HasFlag2(AF2_IsPlayerPawn);
}

UBOOL FMoverHost::FindRouteStep(APawn* Pawn, const FVector& Destination, FVector& Step)
{
	AController* Controller = Pawn ? Pawn->Controller : nullptr;
	if (!Controller || !Pawn->Level || !Pawn->LevelInfo || !Pawn->LevelInfo->FirstNavPoint) return 0;
	// A destination the pawn can walk to straight needs no route (and a pawn
	// at the point nearest to it finds none).
	if (Pawn->PointReachable(Destination, 0))
	{
		Step = Destination;
		return 1;
	}
	for (AActor*& Entry : Controller->RouteSteps) Entry = nullptr;
	if (!(Pawn->FindRoute(nullptr, Destination, nullptr, 1, 0.f) > 0.f)) return 0;
	// No point between: the pawn stands at the route's end and walks on to the destination.
	const AActor* First = Controller->RouteSteps[0];
	Step = First ? First->Location : Destination;
	return 1;
}

FBox FMoverHost::GetCollisionBox(AActor* Actor) const
{
	const FVector Extent(Actor->CollisionRadius, Actor->CollisionRadius, Actor->CollisionHeight);
	return FBox(Extent * -1.f, Extent);
}

INT FNpcMover::LocatePoint(const FVector& Point, FVector& Out, INT Hint) const
{
	Out = Point;
	if (!NavMesh) return -1;
	INT Triangle = -1;
	if (NavMesh->FindTriangle(NavMeshBase, Point, Triangle, Out, Hint, 1, 0, NAV_EXCLUDE_USUAL)) return Triangle;
	if (NavMesh->FindNearestTriangle(NavMeshBase, Point, Triangle, &Out, NAV_EXCLUDE_USUAL, -1, 0, 0)) return Triangle;
	Out = Point;
	return -1;
}

void FNpcMover::LocatePawn()
{
	FVector Dropped;
	PawnTriangle = LocatePoint(Pawn->Location, Dropped, PawnTriangle);
}

UBOOL FNpcMover::TriangleHasFlags(INT Triangle, INT Flags) const
{
	return NavMesh && Triangle >= 0 && Triangle < NavMesh->Triangles.Num() && (NavMesh->Triangles(Triangle).Flags & Flags) == Flags;
}

void FNpcMover::StandStill()
{
	// A stop gliding onto its point keeps the velocity it gave the pawn.
	if (Host.IsMoveHeld()) return;
	Pawn->Acceleration = FVector(0.f, 0.f, 0.f);
	Pawn->Velocity = FVector(0.f, 0.f, 0.f);
}

void FNpcMover::Replan()
{
	PathPoints.Empty();
	// Without a corridor the next walk searches anyway, and a straight walk asks the mesh every frame.
	if (PathTriangles.Num() > 0) PathFlags |= PF_SearchNeeded | PF_ForceSearch;
}

void FNpcMover::GetCorridorCorners(TArray<INT>& Out) const
{
	FVector Enemy;
	if (!NavMesh || !Host.GetEnemyLastKnownLocation(Enemy)) return;
	INT Triangle = -1;
	FVector Dropped;
	if (!NavMesh->FindTriangle(NavMeshBase, Enemy, Triangle, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL) || Triangle < 0 ||
		Triangle >= NavMesh->Triangles.Num())
		return;
	Out.AddItem(Triangle);
	const FNavTriangle& T = NavMesh->Triangles(Triangle);
	for (INT k = 0; k < 3; ++k)
		if (T.N[k] >= 0 && T.N[k] < NavMesh->Triangles.Num()) Out.AddItem(T.N[k]);
}

UBOOL FNpcMover::SearchCorridor(const FMoveRequest& Request)
{
	PathFlags &= ~PF_SearchNeeded;
	PathTriangles.Empty();
	TArray<INT> Corners;
	INT Mode = NSM_AvoidListed;
	const TArray<INT>* List = nullptr;
	if (Request.bAvoidMarked)
	{
		Mode = NSM_AvoidAllListed;
		List = &AvoidTriangles;
	}
	else if (Request.bHidden || Request.bSetSearch)
	{
		GetCorridorCorners(Corners);
		Mode = Request.bHidden ? NSM_HideFrom : NSM_AvoidListed;
		List = &Corners;
	}
	NavMesh->FindCoverPath(NavMeshBase, PawnTriangle, GoalTriangle, PathTriangles, Mode, 0, List, nullptr);
	PathFlags |= PF_Searched;
	return PathTriangles.Num() > 0;
}

UBOOL FNpcMover::TrimCorridor()
{
	if (PathTriangles.Num() == 0 || PathTriangles(0) == PawnTriangle) return 1;
	const INT Inside = PathTriangles.FindItemIndex(PawnTriangle);
	if (Inside > 0)
	{
		PathTriangles.Remove(0, Inside);
		return 1;
	}
	const UENavMesh& Mesh = *NavMesh;
	for (INT i = PathTriangles.Num() - 1; i >= 0; --i)
	{
		const FNavTriangle& T = Mesh.Triangles(PathTriangles(i));
		for (INT k = 0; k < 3; ++k)
			if (FDist(Mesh.Vertices(T.V[k]), Pawn->Location - FVector(0.f, 0.f, Pawn->CollisionHeight)) <= VertexSnap ||
				(Mesh.Vertices(T.V[k]) - Pawn->Location).Size2D() <= VertexSnap)
			{
				PawnTriangle = PathTriangles(i);
				PathTriangles.Remove(0, i);
				PathFlags |= PF_Searched;
				return 1;
			}
	}
	if (PawnTriangle >= 0)
		for (INT i = PathTriangles.Num() - 1; i >= 0; --i)
		{
			const FNavTriangle& T = Mesh.Triangles(PathTriangles(i));
			if (T.N[0] == PawnTriangle || T.N[1] == PawnTriangle || T.N[2] == PawnTriangle)
			{
				PathTriangles.Remove(0, i);
				PathTriangles.Insert(0);
				PathTriangles(0) = PawnTriangle;
				PathFlags |= PF_Searched;
				return 1;
			}
		}
	PathTriangles.Empty();
	PathFlags |= PF_SearchNeeded;
	return 0;
}

INT FNpcMover::SteerToward(const FVector& Target, const FVector& Destination, const FMoveRequest& Request)
{
	SteerTarget = Target;
	FSteerRequest Steer;
	Steer.Target = Target;
	Steer.MoveKind = Request.MoveKind;
	Steer.bIntermediate = FDist(Target, Destination) > 1.f;
	Steer.Destination = Destination;
	Steer.bBackward = Request.bBackward;
	Steer.SpeedValue = Request.SpeedValue;
	Steer.Direction = Request.Direction;
	Steer.bAllowStop = Request.bAllowStop;
	return SteerStep(Steer) == 1 && !Steer.bIntermediate ? MR_Arrived : MR_Moving;
}

INT FNpcMover::MoveAlongRoute(const FMoveRequest& Request)
{
	PathTriangles.Empty();
	const FVector& Destination = Request.Destination;
	// A step reached short of the destination asks for the next one; the
	// destination itself is walked onto until the steering arrives.
	const UBOOL bStepReached = bOnRoute && FDist(RouteStep, Destination) > 1.f && (RouteStep - Pawn->Location).Size2D() <= Pawn->CollisionRadius;
	if (!bOnRoute || bStepReached || FDist(RouteDestination, Destination) > 1.f)
	{
		// The route is searched on the manager's search turns, as a corridor is.
		if (!Host.TakeSearchTurn())
		{
			if (!bOnRoute || bStepReached)
			{
				StandStill();
				return MR_Moving;
			}
		}
		else if (!Host.FindRouteStep(Pawn, Destination, RouteStep))
		{
			bOnRoute = 0;
			return MR_Failed;
		}
		else
		{
			bOnRoute = 1;
			RouteDestination = Destination;
		}
	}
	const INT Result = SteerToward(RouteStep, Destination, Request);
	if (Result == MR_Arrived) bOnRoute = 0;
	return Result;
}

INT FNpcMover::MoveToPoint(const FMoveRequest& Request)
{
	if (!Pawn) return MR_Arrived;
	// A walk the mesh gave no way keeps to its route until the destination changes.
	if (!NavMesh || (bOnRoute && FDist(RouteDestination, Request.Destination) <= 1.f)) return MoveAlongRoute(Request);
	bOnRoute = 0;
	BypassBudget = BYPASS_BUDGET;

	const INT DestinationTriangle = LocatePoint(Request.Destination, MoveDestination, GoalTriangle);
	if (DestinationTriangle != GoalTriangle || PathTriangles.Num() == 0)
	{
		PathFlags |= PF_SearchNeeded;
		GoalTriangle = DestinationTriangle;
	}
	if (!Host.HasLeader())
	{
		const FVector Snapped = MoveDestination;
		ClearDestination(MoveDestination);
		if (MoveDestination != Snapped)
		{
			const INT Moved = LocatePoint(MoveDestination, MoveDestination, GoalTriangle);
			if (Moved != GoalTriangle || PathTriangles.Num() == 0)
			{
				PathFlags |= PF_SearchNeeded;
				GoalTriangle = Moved;
			}
		}
	}
	LocatePawn();

	FVector Target = MoveDestination;
	const UBOOL bStraight = (PawnTriangle >= 0 && PawnTriangle == GoalTriangle && !TriangleHasFlags(GoalTriangle, NoStraightWalkInside)) ||
		(!Request.bAvoidMarked && !Request.bHidden &&
			NavMesh->FindPath(NavMeshBase, Pawn->Location, MoveDestination + FVector(0.f, 0.f, DestinationRaise), FVector(0.f, 0.f, 0.f),
				0, PawnTriangle, GoalTriangle));
	if (bStraight)
	{
		PathFlags &= ~PF_SearchNeeded;
		PathTriangles.Empty();
	}
	else
	{
		if (GoalTriangle < 0) return MoveAlongRoute(Request);
		// One search and one retry a frame: while the turn is withheld the
		// pawn walks its old corridor instead of asking again and again.
		for (INT Attempt = 0; Attempt < 2; ++Attempt)
		{
			if ((PathFlags & (PF_SearchNeeded | PF_ForceSearch)) && (Host.TakeSearchTurn() || (PathFlags & PF_ForceSearch)))
			{
				PathFlags &= ~PF_ForceSearch;
				if (!SearchCorridor(Request)) return MoveAlongRoute(Request);
			}
			if (!(PathFlags & PF_SearchNeeded))
			{
				SavedDestination = MoveDestination;
				PathEndTriangle = GoalTriangle;
			}
			if (TrimCorridor()) break;
			if (Attempt == 1) return MR_Moving;
		}
		for (INT Triangle : PathTriangles)
			if (!NavMesh->Triangles(Triangle).bEnabled)
			{
				// A door closed on the corridor: wait for a new search.
				StandStill();
				PathFlags |= PF_SearchNeeded;
				return MR_Moving;
			}
		if (PathTriangles.Num() > 0 && !LookAhead(Target)) return MR_Moving;
	}

	if (FollowedPawn && (NegotiateFlags & 1u) && !NegotiateOncoming(Target)) return MR_Moving;
	Target.Z += Pawn->CollisionHeight;
	const INT Result = SteerToward(Target, MoveDestination + FVector(0.f, 0.f, Pawn->CollisionHeight), Request);
	if (Result == MR_Arrived) PathTriangles.Empty();
	return Result;
}
