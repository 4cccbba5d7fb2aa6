// The walk to a point: the destination and the pawn located on the mesh, a
// straight walk when the mesh allows one, otherwise a corridor of triangles
// searched when the AI manager grants the turn and trimmed as the pawn
// advances, and one steering target a frame.
#include "ai/Movement/NpcMover.h"

#include "ai/NavMesh/NavMesh.h"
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

INT FNpcMover::MoveToPoint(const FMoveRequest& Request)
{
	if (!NavMesh || !Pawn) return MR_Arrived;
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
		if (GoalTriangle < 0) return MR_Failed;
		// One search and one retry a frame: while the turn is withheld the
		// pawn walks its old corridor instead of asking again and again.
		for (INT Attempt = 0; Attempt < 2; ++Attempt)
		{
			if ((PathFlags & (PF_SearchNeeded | PF_ForceSearch)) && (Host.TakeSearchTurn() || (PathFlags & PF_ForceSearch)))
			{
				PathFlags &= ~PF_ForceSearch;
				if (!SearchCorridor(Request)) return MR_Failed;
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
	SteerTarget = Target;
	const FVector RaisedDestination = MoveDestination + FVector(0.f, 0.f, Pawn->CollisionHeight);
	FSteerRequest Steer;
	Steer.Target = Target;
	Steer.MoveKind = Request.MoveKind;
	Steer.bIntermediate = FDist(Target, RaisedDestination) > 1.f;
	Steer.bBackward = Request.bBackward;
	Steer.SpeedValue = Request.SpeedValue;
	Steer.Direction = Request.Direction;
	Steer.bAllowStop = Request.bAllowStop;
	if (SteerStep(Steer) == 1 && !Steer.bIntermediate)
	{
		PathTriangles.Empty();
		return MR_Arrived;
	}
	return MR_Moving;
}
