// The goal dispatcher and the executors of the walking goals.
#include "ai/Goals/GoalExecutor.h"

#include "ai/Goals/GoalList.h"
#include "ai/Movement/NpcMover.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Patrol/PatrolWalker.h"
#include "core/Base/Hashes.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr BYTE GoalPhysFalling = 2;
	// Compared with the dot product of two flat unit directions: 0.999 allows about 2.5 degrees
	// between them.
	constexpr FLOAT FacingGoodEnough = 0.999f;
	constexpr FLOAT LookAheadReach = 100.f;
	constexpr FLOAT TargetLookReach = 160.f;
	constexpr FLOAT NearLookSquared = 50.f * 50.f;
	// As a dot product of unit directions, 0.13 is an angle of roughly 82 degrees.
	constexpr FLOAT GlanceTurnedAwayDot = 0.13f;
	constexpr FLOAT GlanceEyeShare = 0.8f;
	constexpr FLOAT GlanceReach = 100.f;
	constexpr FLOAT ArrivedLookNear = 20.f;

	// Returns zero when V has no horizontal part, so callers test for zero before turning a pawn
	// by it.
	FVector FlatDirection(const FVector& V) { return FVector(V.X, V.Y, 0.f).SafeNormal(); }
}

// Passes a finished goal's result to the host. While the chain is held, a goal of non-zero
// priority is reported only if another non-zero one follows: with priorities 20, 10, 0 the end of
// 20 is reported, the end of 10 is not.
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

// Runs one step of the head goal and hands back its result; the list is not advanced here. Both
// look points are cleared first, so a point from an earlier frame cannot outlive the step that set
// it.
INT FGoalExecutor::ExecuteCurrentGoal()
{
	FocusPoint = FVector(0.f, 0.f, 0.f);
	FacingPoint = FVector(0.f, 0.f, 0.f);
	if (Host.IsGrabbed()) return GR_Running;
	UEGoal* Goal = GoalList ? GoalList->Head : nullptr;
	if (!Goal)
	{
		// Nothing runs, so nothing would ever stop the walk the last goal left under way.
		if (Mover.Pawn) Mover.StandStill();
		return GR_Running;
	}
	INT Result = GR_Running;
	// A goal already flagged done is reported as a success without its executor running again.
	if (Goal->HasFlag(GF_Done))
		Result = GR_Done;
	else
		switch (Goal->GoalType)
		{
		case GOAL_Wait: Result = ExecuteWaitGoal(*Goal); break;
		case GOAL_Patrol: Result = ExecutePatrolGoal(*Goal); break;
		case GOAL_MoveTo: Result = ExecuteMoveToGoal(*Goal); break;
		case GOAL_Anim: Result = ExecuteAnimGoal(*Goal); break;
		case GOAL_Shoot: Result = Host.ExecuteShootGoal(*Goal); break;
		case GOAL_ThrowGrenade: Result = Host.ExecuteThrowGrenadeGoal(*Goal); break;
		case GOAL_UseMachinery: Result = Host.ExecuteUseMachineryGoal(*Goal); break;
		// The other types run elsewhere or not at all: the goal stays current.
		default: break;
		}
	Report(*Goal, Result);
	return Result;
}

// Gives a point 100 units ahead on the level at eye height, whatever the pawn's pitch. At the
// origin, facing along X with an eye height of 60, that is (100, 0, 60).
FVector FGoalExecutor::PointAhead() const
{
	const APawn* Pawn = Mover.Pawn;
	return Pawn->Location + FlatDirection(Pawn->Rotation.Vector()) * LookAheadReach + FVector(0.f, 0.f, Pawn->BaseEyeHeight);
}

void FGoalExecutor::TakeLowCeilingAndAlert(UEGoal& Goal)
{
	// Under a low ceiling the posture held is a crouch.
	const UENavMesh* Mesh = Mover.NavMesh;
	// The pawn is located first because its triangle number is read next; the range test then
	// guards the lookup when that number fits no triangle.
	if (Mesh) Mover.LocatePawn();
	if (Mesh && Mover.PawnTriangle >= 0 && Mover.PawnTriangle < Mesh->Triangles.Num() && Mesh->Triangles(Mover.PawnTriangle).bCrouch)
	{
		if (Goal.WaitFlag == MOVE_NotSpecified || Goal.WaitFlag == MOVE_StandWalk) Goal.WaitFlag = MOVE_CrouchWalk;
		else if (Goal.WaitFlag == MOVE_StandJog) Goal.WaitFlag = MOVE_CrouchJog;
	}
	// Comes after the ceiling test on purpose: an alerted NPC's mode overwrites the crouch just
	// chosen, unless the goal already moves at MK_Hurry or above.
	if (Host.IsAlerted() && Goal.MoveFlag < MK_Hurry) Goal.MoveFlag = Goal.WaitFlag = MK_Alerted;
}

// Prepares a wait, both on its first step and again after the pawn was pushed off its place. It
// resets the walk, settles the posture, derives the place and look point from the target, and
// starts the animations.
INT FGoalExecutor::StartWaitGoal(UEGoal& Goal)
{
	Mover.BypassActor = nullptr;
	Mover.PathTriangles.Empty();
	if (Goal.MoveFlag == MOVE_NotSpecified) Goal.MoveFlag = MOVE_StandWalk;
	TakeLowCeilingAndAlert(Goal);
	Goal.SetFlag(GXF_Arrived, 0);
	Goal.StartLocation = FVector(0.f, 0.f, 0.f);
	// A duration of zero or less leaves the flag clear, and the wait then has no time limit.
	Goal.SetFlag(GXF_TimedWait, GoalWaitDuration(Goal) > 0.f);
	if (Goal.Target)
	{
		// A target with sockets is waited at from its first socket, looking the way the second one points.
		FVector First, Second;
		if (Host.GetTargetSockets(Goal.Target, First, Second))
		{
			Goal.GoalLocation = First;
			// The direction runs from the target's origin to the second socket and is stretched a
			// hundredfold. With the target at the origin and sockets at (5,0,0) and (1,0,0), the
			// focus is (105,0,0).
			Goal.FocusLocation = First + (Second - Goal.Target->Location) * 100.f;
			Goal.SetFlag(GXF_SocketPoint, 1);
		}
		else
			Goal.GoalLocation = Goal.Target->Location;
	}
	Goal.GoalTime = 0.f;
	Goal.SetFlag(GF_Started, 1);

	if (Goal.HasFlag(GXF_InPlace) && GoalAnimRate(Goal) > 0.f)
	{
		FGoalAnimPlay Play;
		Play.Anim = Goal.Anim;
		Play.Rate = GoalAnimRate(Goal);
		Host.PlayGoalAnim(Play);
	}
	else
		Host.BlendChannelOut(NPCANIM_IdleOverlay, 0.2f);
	// Tag names the bone for the partial animation; with none there is nothing more to start, and
	// a missing animation instance does not matter.
	if (Goal.Tag == NAME_None) return GR_Running;
	if (!Host.HasAnimInstance()) return GR_Failed;
	FGoalAnimPlay Play;
	Play.Bone = Goal.Tag;
	if (Goal.AnimB != NAME_None)
	{
		Play.Channel = GoalWaitAnimChannel(Goal) ? GoalWaitAnimChannel(Goal) : NPCANIM_Partial;
		Play.Anim = Goal.AnimB;
		Play.Tween = -1.f;
		Host.PlayGoalAnim(Play);
		return GR_Running;
	}
	Play.Channel = NPCANIM_Partial;
	Play.Anim = Goal.Anim;
	Play.Tween = GoalWaitAnimTween(Goal);
	GoalWaitAnimChannel(Goal) = NPCANIM_Partial;
	const FName Playing = Host.PlayGoalAnim(Play);
	// The host returns the name it is playing, which replaces the requested one in the goal;
	// NAME_None leaves the request as it was.
	if (Playing != NAME_None) Goal.Anim = Playing;
	return GR_Running;
}

// Picks the point a waiting pawn turns its body to; zero means it keeps its present facing. The
// tests are in order of precedence: an in-place animation beats GXF_TurnToLook, which beats the
// target, which beats the goal's own focus.
FVector FGoalExecutor::WaitFacingPoint(const UEGoal& Goal) const
{
	const APawn* Pawn = Mover.Pawn;
	if (Goal.HasFlag(GXF_InPlace) && GoalAnimRate(Goal) > 0.f) return FVector(0.f, 0.f, 0.f);
	if (Goal.HasFlag(GXF_TurnToLook)) return Goal.FocusLocation;
	if (Goal.Target)
	{
		if (Goal.HasFlag(GXF_SocketPoint)) return Goal.FocusLocation;
		// Looking where the target looks, from where the pawn stands.
		const FVector Dir = Goal.Target->Rotation.Vector();
		FVector P = Pawn->Location + Dir * TargetLookReach;
		// The height is set anew from the pawn's collision height, so a target looking level gives
		// a point 160 units out, one collision height above the pawn's location.
		P.Z = Pawn->Location.Z + Pawn->CollisionHeight + TargetLookReach * Dir.Z;
		return P;
	}
	if (Goal.HasFlag(GXF_InPlace) || (Goal.Tag != NAME_None && !Goal.HasFlag(GXF_FaceTargetsLook)) || Goal.Priority == 0)
		return FVector(0.f, 0.f, 0.f);
	return Goal.FocusLocation;
}

// Takes a wait through its stages: start, walk to the place, stand and face, then run out the
// time. Later stages can follow in the same call as the earlier ones.
INT FGoalExecutor::ExecuteWaitGoal(UEGoal& Goal)
{
	APawn* Pawn = Mover.Pawn;
	const FLOAT Dt = Host.GetDeltaTime();
	// StartLocation holds the spot of arrival. More than one unit of sideways drift from it starts
	// the wait over, so the pawn walks back; a change in height alone does not.
	const UBOOL bPushed = Goal.HasFlag(GXF_Arrived) && (Pawn->Location - Goal.StartLocation).Size2D() > 1.f;
	if (!Goal.HasFlag(GF_Started) || bPushed)
	{
		// Tried again next frame: the pawn gets up from its seat first.
		if (Host.IsOnSeat()) return GR_Running;
		const INT Started = StartWaitGoal(Goal);
		if (Started != GR_Running) return Started;
	}
	Goal.GoalTime = std::max(0.f, Goal.GoalTime - Dt);
	// A focus exactly on the pawn gives no direction to look in, so a point ahead replaces it for
	// good.
	if (Goal.FocusLocation == Pawn->Location) Goal.FocusLocation = PointAhead();
	// This glance lasts to the end of the call only for an in-place animation; the walk and the
	// standing branch below both set the focus again.
	if (Goal.GoalTime > 0.f) FocusPoint = Goal.AuxLocation;
	// A zero goal location means waiting where the pawn stands; a seat's approach point, if the
	// host gives one, takes precedence over both.
	FVector Destination = Goal.GoalLocation.IsZero() ? Pawn->Location : Goal.GoalLocation;
	FVector SeatPoint;
	if (Goal.Target && Host.SeatApproachFor(Goal.Target, SeatPoint)) Destination = SeatPoint;

	if (!Goal.HasFlag(GXF_Arrived))
	{
		if (Goal.HasFlag(GXF_InPlace))
		{
			Goal.SetFlag(GXF_Arrived, 1);
			Goal.StartLocation = Pawn->Location;
		}
		else
		{
			FocusPoint = Goal.FocusLocation;
			FMoveRequest Request;
			Request.Destination = Destination;
			Request.MoveKind = Goal.MoveFlag;
			Request.SpeedValue = GoalWaitSpeed(Goal);
			Request.Direction = Destination - Pawn->Location;
			const INT Moved = Mover.MoveToPoint(Request);
			// Any result but moving counts as arrival, so after a failed walk the pawn waits where
			// it stopped.
			if (Moved != MR_Moving)
			{
				Goal.SetFlag(GXF_Arrived, 1);
				Goal.StartLocation = Pawn->Location;
			}
		}
	}
	// Stays zero during the walk, which lets the facing test at the end pass for a pawn that has
	// not arrived.
	FacingPoint = FVector(0.f, 0.f, 0.f);
	if (Goal.HasFlag(GXF_Arrived))
	{
		Host.ReleaseHeldLadderEdge();
		Mover.StandStill();
		// The goal's look point: a glance at the aux point while it lasts, else the focus.
		if (!(Goal.HasFlag(GXF_InPlace) && GoalAnimRate(Goal) > 0.f)) FocusPoint = Goal.GoalTime > 0.f ? Goal.AuxLocation : Goal.FocusLocation;
		FacingPoint = WaitFacingPoint(Goal);
		// Turning is the looking code's; a waiting pawn turns to its facing point at once here.
		const FVector ToFacing = FlatDirection(FacingPoint - Pawn->Location);
		if (!FacingPoint.IsZero() && !ToFacing.IsZero()) Pawn->Rotation = FRotator(0, ToFacing.Rotation().Yaw, 0);
	}
	if (!Goal.HasFlag(GXF_TimedWait)) return GR_Running;
	// The time also runs during the walk: with 5 seconds to wait and a walk of 3, about 2 are left
	// at the spot.
	GoalWaitDuration(Goal) -= Dt;
	if (GoalWaitDuration(Goal) > 0.f) return GR_Running;
	const FVector ToFacing = FlatDirection(FacingPoint - Pawn->Location);
	const UBOOL bFacing = Goal.FocusLocation.IsZero() || FacingPoint.IsZero() || Goal.HasFlag(GXF_InPlace) || Goal.HasFlag(GXF_TurnToLook) ||
		ToFacing.IsZero() || (FlatDirection(Pawn->Rotation.Vector()) | ToFacing) >= FacingGoodEnough;
	// The goal is held open past its time until the pawn faces its point; the next calls test
	// again.
	if (!bFacing) return GR_Running;
	if (Goal.HasFlag(GXF_AnimAtEnd))
	{
		FGoalAnimPlay Play;
		Play.Anim = Goal.Anim;
		Play.bLoop = 1;
		Host.PlayGoalAnim(Play);
	}
	return GR_Done;
}

// Plays AnimB on the upper body during a walk, with GoalAnimBTime as both the countdown and the
// sign that it is playing. Clearing the name makes it play once.
void FGoalExecutor::UpdateMoveAnimB(UEGoal& Goal)
{
	const FLOAT Dt = Host.GetDeltaTime();
	if (Goal.AnimB != NAME_None && GoalAnimBTime(Goal) <= 0.f)
	{
		// A length of zero means there is nothing to play; the name is then dropped, or it would
		// be looked up again on each step.
		GoalAnimBTime(Goal) = Host.GetAnimLength(Goal.AnimB);
		if (GoalAnimBTime(Goal) > 0.f)
		{
			FGoalAnimPlay Play;
			Play.Channel = NPCANIM_UpperBody;
			Play.Anim = Goal.AnimB;
			Play.Tween = -1.f;
			Play.Bone = Goal.Tag != NAME_None ? Goal.Tag : FName(TEXT("B Spine1"));
			Host.PlayGoalAnim(Play);
			// Kept running: it is started once and never stopped by the walk.
			if (Goal.HasFlag(GXF_KeepAnimB)) Goal.AnimB = NAME_None;
		}
		else
			Goal.AnimB = NAME_None;
	}
	if (GoalAnimBTime(Goal) <= 0.f) return;
	// The step that starts the animation counts too: a length of 0.5 at a frame time of 0.1 leaves
	// 0.4.
	GoalAnimBTime(Goal) -= Dt;
	if (GoalAnimBTime(Goal) <= 0.f && !Goal.HasFlag(GXF_KeepAnimB) && Goal.AnimB != NAME_None)
	{
		Host.BlendChannelOut(NPCANIM_UpperBody, 0.2f);
		Goal.AnimB = NAME_None;
	}
}

// Walks the pawn to the goal location and keeps its gaze and AnimB going meanwhile. The walk
// itself is the mover's; this method fills in the request and turns the mover's answer into a goal
// result.
INT FGoalExecutor::ExecuteMoveToGoal(UEGoal& Goal)
{
	APawn* Pawn = Mover.Pawn;
	if (!Goal.HasFlag(GF_Started))
	{
		Mover.BypassActor = nullptr;
		// GF_Started is still clear here, so the whole start is tried again until the pawn has
		// left its seat.
		if (Host.IsOnSeat()) return GR_Running;
		Mover.PathTriangles.Empty();
		if (Goal.GoalLocation.IsZero())
		{
			Mover.StandStill();
			return GR_Failed;
		}
		if (Goal.MoveFlag == MOVE_NotSpecified) Goal.MoveFlag = MOVE_StandWalk;
		Goal.GoalTime = 0.f;
		// Drops the last goal's target triangle and asks for a new search, so that the mover does
		// not follow an old path.
		Mover.GoalTriangle = -1;
		Mover.PathFlags |= PF_SearchNeeded;
		Host.BlendChannelOut(NPCANIM_UpperBody, 0.2f);
		Host.BlendChannelOut(NPCANIM_IdleOverlay, 0.2f);
		GoalAnimBTime(Goal) = 0.f;
		Goal.SetFlag(GF_Started, 1);
	}
	if (Goal.FocusLocation.IsZero())
	{
		FVector Snapped;
		// Without a focus, StartLocation keeps the destination as snapped to the mesh, and the
		// look point below is raised from it: by 90 units for a collision height of 50.
		if (Mover.LocatePoint(Goal.GoalLocation, Snapped, Mover.GoalTriangle) >= 0) Goal.StartLocation = Snapped;
	}
	Goal.GoalTime = std::max(0.f, Goal.GoalTime - Host.GetDeltaTime());
	if (Goal.GoalTime > 0.f)
		FocusPoint = Goal.AuxLocation;
	else
	{
		FVector Look = Goal.FocusLocation;
		if (Look.IsZero())
			Look = Goal.StartLocation.IsZero() ? Goal.GoalLocation : Goal.StartLocation + FVector(0.f, 0.f, 1.8f * Pawn->CollisionHeight);
		// A look point at the pawn's feet would swing its head about: it looks ahead instead.
		FocusPoint = (Look - Pawn->Location).SizeSquared2D() < NearLookSquared ? PointAhead() : Look;
	}
	UpdateMoveAnimB(Goal);
	// A falling pawn gets no move request, but its gaze and animation time have already been
	// brought up to date above.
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
	if (Moved == MR_Moving)
	{
		// The search walks of an alerted NPC look about unless the goal names where to look.
		if (Host.IsAlerted() && Goal.FocusLocation.IsZero() && (Mover.MoveKind == MK_Run || Mover.MoveKind == MK_Alerted)) LookAround();
		// Placed after LookAround so that aiming at the aux point wins over a search glance.
		if (Goal.HasFlag(GXF_AimWhileMoving) && !Goal.AuxLocation.IsZero()) FocusPoint = Goal.AuxLocation;
		return GR_Running;
	}
	Mover.StandStill();
	// A focus within 20 units of the destination would lie at the arrived pawn's feet, so it is
	// moved 10 units ahead of the body.
	if (Moved == MR_Arrived && (Goal.GoalLocation - Goal.FocusLocation).Size2D() < ArrivedLookNear)
		Goal.FocusLocation = Pawn->Location + FlatDirection(Pawn->Rotation.Vector()) * 10.f;
	FocusPoint = Goal.FocusLocation;
	return Moved == MR_Arrived ? GR_Done : GR_Failed;
}

// Holds one glance direction until its timer runs out or the body turns away from it, then chooses
// the next from the pawn's rotation, the old direction and whether it is moving. A zero direction
// gives a dot product of 0, below 0.13, and so also leads to a new choice at once.
void FGoalExecutor::LookAround()
{
	const APawn* Pawn = Mover.Pawn;
	const UBOOL bMoving = Pawn->Velocity.SizeSquared() >= GlanceStandingSpeedSquared;
	// A body turned away from the glance (a corner taken) looks anew at once.
	if ((FlatDirection(Pawn->Rotation.Vector()) | FlatDirection(Glance.Direction)) < GlanceTurnedAwayDot)
		Glance.Timer = 0.f;
	else
		Glance.Timer -= Host.GetDeltaTime();
	if (Glance.Timer <= 0.f) Glance = ChooseGlance(Pawn->Rotation, Glance.Direction, bMoving, [] { return appRand(); });
	// For a collision height of 50 this is 40 units above the pawn's location and 100 units out
	// along the glance.
	FocusPoint = Pawn->Location + FVector(0.f, 0.f, GlanceEyeShare * Pawn->CollisionHeight) + Glance.Direction * GlanceReach;
}

INT FGoalExecutor::ExecutePatrolGoal(UEGoal& Goal)
{
	Host.ForgetSeatCandidate();
	// Without a route table no patrol can start.
	if (!Patrol)
	{
		Mover.StandStill();
		return GR_Failed;
	}
	const INT Result = Patrol->Execute(Goal);
	// Asked after the patrol's step, so the gaze follows the look actor as that step left it; with
	// none, the pawn looks ahead.
	const AActor* Look = Patrol->CurrentLookActor();
	FocusPoint = Look ? Look->Location : PointAhead();
	return Result;
}
