// The goal dispatcher and the executors of the walking goals.
#include "ai/Goals/GoalExecutor.h"

#include "ai/Goals/GoalList.h"
#include "ai/Movement/NpcMover.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Patrol/PatrolWalker.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr BYTE GoalPhysFalling = 2;
	constexpr FLOAT FacingGoodEnough = 0.999f;

	FVector FlatDirection(const FVector& V) { return FVector(V.X, V.Y, 0.f).SafeNormal(); }
}

void FGoalExecutor::Report(UEGoal& Goal, INT Result)
{
	if (Result != GR_Done && Result != GR_Failed) return;
	if (Host.IsChainHeld() && Goal.Priority != 0)
	{
		const UEGoal* Next = Goal.NextGoal;
		if (!Next || Next->Priority == 0) return;
	}
	Host.SendGoalEvent(Result == GR_Done ? GEV_GoalSucceeded : GEV_GoalFailed, &Goal);
}

INT FGoalExecutor::ExecuteCurrentGoal()
{
	if (Host.IsGrabbed()) return GR_Running;
	UEGoal* Goal = GoalList ? GoalList->Head : nullptr;
	if (!Goal) return GR_Running;
	INT Result = GR_Running;
	if (Goal->HasFlag(GF_Done))
		Result = GR_Done;
	else
		switch (Goal->GoalType)
		{
		case GOAL_Wait: Result = ExecuteWaitGoal(*Goal); break;
		case GOAL_Patrol: Result = ExecutePatrolGoal(*Goal); break;
		case GOAL_MoveTo: Result = ExecuteMoveToGoal(*Goal); break;
		// The other types run elsewhere or not at all: the goal stays current.
		default: break;
		}
	Report(*Goal, Result);
	return Result;
}

INT FGoalExecutor::ExecuteWaitGoal(UEGoal& Goal)
{
	APawn* Pawn = Mover.Pawn;
	const FLOAT Dt = Host.GetDeltaTime();
	const UBOOL bPushed = Goal.HasFlag(GXF_Arrived) && (Pawn->Location - Goal.StartLocation).Size2D() > 1.f;
	if (!Goal.HasFlag(GF_Started) || bPushed)
	{
		Mover.BypassActor = nullptr;
		Mover.PathTriangles.Empty();
		if (Goal.MoveFlag == MOVE_NotSpecified) Goal.MoveFlag = MOVE_StandWalk;
		// Under a low ceiling the wait is a crouch.
		const UENavMesh* Mesh = Mover.NavMesh;
		if (Mesh) Mover.LocatePawn();
		if (Mesh && Mover.PawnTriangle >= 0 && Mover.PawnTriangle < Mesh->Triangles.Num() && Mesh->Triangles(Mover.PawnTriangle).bCrouch)
		{
			if (Goal.WaitFlag == MOVE_NotSpecified || Goal.WaitFlag == MOVE_StandWalk) Goal.WaitFlag = MOVE_CrouchWalk;
			else if (Goal.WaitFlag == MOVE_StandJog) Goal.WaitFlag = MOVE_CrouchJog;
		}
		if (Host.IsAlerted() && Goal.MoveFlag < MK_Hurry) Goal.MoveFlag = Goal.WaitFlag = MK_Alerted;
		Goal.SetFlag(GXF_Arrived, 0);
		Goal.StartLocation = FVector(0.f, 0.f, 0.f);
		Goal.SetFlag(GXF_TimedWait, GoalWaitDuration(Goal) > 0.f);
		if (Goal.Target) Goal.GoalLocation = Goal.Target->Location;
		Goal.GoalTime = 0.f;
		Goal.SetFlag(GF_Started, 1);
	}
	Goal.GoalTime = std::max(0.f, Goal.GoalTime - Dt);
	const FVector Destination = Goal.GoalLocation.IsZero() ? Pawn->Location : Goal.GoalLocation;

	if (!Goal.HasFlag(GXF_Arrived))
	{
		if (Goal.HasFlag(GXF_InPlace))
		{
			Goal.SetFlag(GXF_Arrived, 1);
			Goal.StartLocation = Pawn->Location;
		}
		else
		{
			FMoveRequest Request;
			Request.Destination = Destination;
			Request.MoveKind = Goal.MoveFlag;
			Request.SpeedValue = GoalWaitSpeed(Goal);
			Request.Direction = Destination - Pawn->Location;
			const INT Moved = Mover.MoveToPoint(Request);
			if (Moved != MR_Moving)
			{
				Goal.SetFlag(GXF_Arrived, 1);
				Goal.StartLocation = Pawn->Location;
			}
		}
	}
	if (Goal.HasFlag(GXF_Arrived))
	{
		Mover.StandStill();
		// Facing the look point is the looking code's; a waiting pawn turns to it at once here.
		const FVector ToFocus = FlatDirection(Goal.FocusLocation - Pawn->Location);
		if (!Goal.FocusLocation.IsZero() && !ToFocus.IsZero() && !Goal.HasFlag(GXF_InPlace))
			Pawn->Rotation = FRotator(0, ToFocus.Rotation().Yaw, 0);
	}
	if (!Goal.HasFlag(GXF_TimedWait)) return GR_Running;
	GoalWaitDuration(Goal) -= Dt;
	if (GoalWaitDuration(Goal) > 0.f) return GR_Running;
	const FVector ToFocus = FlatDirection(Goal.FocusLocation - Pawn->Location);
	const UBOOL bFacing = Goal.FocusLocation.IsZero() || Goal.HasFlag(GXF_InPlace) || Goal.HasFlag(GXF_TurnToLook) || ToFocus.IsZero() ||
		(FlatDirection(Pawn->Rotation.Vector()) | ToFocus) >= FacingGoodEnough;
	return bFacing ? GR_Done : GR_Running;
}

INT FGoalExecutor::ExecuteMoveToGoal(UEGoal& Goal)
{
	APawn* Pawn = Mover.Pawn;
	if (!Goal.HasFlag(GF_Started))
	{
		Mover.BypassActor = nullptr;
		Mover.PathTriangles.Empty();
		if (Goal.GoalLocation.IsZero())
		{
			Mover.StandStill();
			return GR_Failed;
		}
		if (Goal.MoveFlag == MOVE_NotSpecified) Goal.MoveFlag = MOVE_StandWalk;
		Goal.GoalTime = 0.f;
		Mover.GoalTriangle = -1;
		Mover.PathFlags |= PF_SearchNeeded;
		Goal.SetFlag(GF_Started, 1);
	}
	if (Goal.FocusLocation.IsZero())
	{
		FVector Snapped;
		if (Mover.LocatePoint(Goal.GoalLocation, Snapped, Mover.GoalTriangle) >= 0) Goal.StartLocation = Snapped;
	}
	Goal.GoalTime = std::max(0.f, Goal.GoalTime - Host.GetDeltaTime());
	if (Pawn->Physics == GoalPhysFalling) return GR_Running;

	FMoveRequest Request;
	Request.Destination = Goal.GoalLocation;
	Request.MoveKind = Goal.MoveFlag;
	Request.bAvoidMarked = Goal.HasFlag(GXF_AvoidMarked);
	Request.bBackward = Goal.HasFlag(GXF_Backward);
	Request.bHidden = Goal.HasFlag(GXF_Hidden);
	Request.SpeedValue = GoalMoveSpeedValue(Goal);
	Request.Direction = Goal.GoalLocation - Pawn->Location;
	const INT Moved = Mover.MoveToPoint(Request);
	if (Moved == MR_Moving) return GR_Running;
	Mover.StandStill();
	return Moved == MR_Arrived ? GR_Done : GR_Failed;
}

INT FGoalExecutor::ExecutePatrolGoal(UEGoal& Goal)
{
	// Without a route table no patrol can start.
	if (!Patrol)
	{
		Mover.StandStill();
		return GR_Failed;
	}
	return Patrol->Execute(Goal);
}
