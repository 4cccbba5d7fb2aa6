// Runs the goal at the head of an NPC's goal list once a frame and reports
// when it is done or has failed. The walking goals (wait, move to, patrol)
// walk through the NPC's mover; the goal list itself is advanced by whoever
// receives the report, never here.
#pragma once

#include "ai/Goals/Goal.h"
#include "ai/Goals/PawnAnimHost.h"
#include "ai/Skills/LookAround.h"

class APawn;
class FNpcMover;
class FPatrolWalker;
class UEGoalList;

// Goal results.
enum EGoalResult : INT
{
	GR_Running = 0,
	GR_Done = 1,
	GR_Failed = 2,
};

// The reports a finished goal raises.
enum EGoalEvent : BYTE
{
	GEV_GoalSucceeded = 177,
	GEV_GoalFailed = 178,
};

// Bits of UEGoal::GoalFlags the walking executors use; one bit means
// different things to different goal types.
enum EGoalExecFlags : DWORD
{
	GXF_Arrived = 0x1,
	GXF_TimedWait = 0x4,  // Wait
	GXF_DirectLeg = 0x4,  // Patrol
	GXF_AvoidMarked = 0x4, // MoveTo
	GXF_TurnToLook = 0x8, // Wait
	GXF_Backward = 0x8,   // MoveTo
	GXF_LegInProgress = 0x10, // Patrol
	GXF_Hidden = 0x10,    // MoveTo
	GXF_SocketPoint = 0x20, // Wait: the target's sockets gave the points
	GXF_AimWhileMoving = 0x20, // MoveTo
	GXF_InPlace = 0x40,   // Wait
	GXF_KeepAnimB = 0x40, // MoveTo
	GXF_WalkBackwards = 0x40, // Patrol
	GXF_FaceTargetsLook = 0x80, // Wait
	GXF_AnimAtEnd = 0x100, // Wait
	GXF_NeverCrouch = 0x4000,
};

class FGoalExecutionHost : public FPawnAnimHost
{
public:
	virtual FLOAT GetDeltaTime() const = 0;
	virtual void SendGoalEvent(BYTE Code, UEGoal* Goal) = 0;
	// Both chain-hold bits of the pattern are set: only reports between two goals that are not the default go out.
	virtual UBOOL IsChainHeld() const { return 0; }
	virtual UBOOL IsGrabbed() const { return 0; }
	// The NPC's pattern is alerted: its walks and waits take the alerted kind.
	virtual UBOOL IsAlerted() const { return 0; }
	// A target with attachment sockets: where its first and second socket are.
	virtual UBOOL GetTargetSockets(AActor* Target, FVector& First, FVector& Second) const
	{
		(void)Target; (void)First; (void)Second;
		return 0;
	}
	// A Wait at a chair or bed walks to the spot the seat is taken from
	// (the NPC then heads for that seat); false when Target is no seat.
	virtual UBOOL SeatApproachFor(AActor* Target, FVector& Point)
	{
		(void)Target; (void)Point;
		return 0;
	}
	// The pawn sits or lies on a seat, or is taking it: no walk starts meanwhile.
	virtual UBOOL IsOnSeat() const { return 0; }
	// A Wait that has arrived gives back a ladder edge the NPC still holds, unless a door of it is being opened.
	virtual void ReleaseHeldLadderEdge() {}
	// A patrol heads for no seat.
	virtual void ForgetSeatCandidate() {}
	// A high-priority posture transition runs (the controller's transition bit).
	virtual void SetTransitionRunning(UBOOL bRunning) { (void)bRunning; }
	// The fighting goals need the NPC's weapon and hands; where there are none the goal stays current.
	virtual INT ExecuteShootGoal(UEGoal& Goal) { (void)Goal; return GR_Running; }
	virtual INT ExecuteThrowGrenadeGoal(UEGoal& Goal) { (void)Goal; return GR_Running; }
	virtual INT ExecuteUseMachineryGoal(UEGoal& Goal) { (void)Goal; return GR_Running; }
};

class FGoalExecutor
{
public:
	FGoalExecutor(FGoalExecutionHost& InHost, FNpcMover& InMover) : Host(InHost), Mover(InMover) {}

	INT ExecuteCurrentGoal();
	INT ExecuteWaitGoal(UEGoal& Goal);
	INT ExecuteMoveToGoal(UEGoal& Goal);
	INT ExecutePatrolGoal(UEGoal& Goal);
	INT ExecuteAnimGoal(UEGoal& Goal);

	FGoalExecutionHost& Host;
	FNpcMover& Mover;
	UEGoalList* GoalList = nullptr;
	FPatrolWalker* Patrol = nullptr;
	// Where the head goal wants the pawn to look this frame; zero when nowhere.
	FVector FocusPoint{0.f, 0.f, 0.f};
	// Where a waiting pawn last turned to face; zero when it faces ahead.
	FVector FacingPoint{0.f, 0.f, 0.f};

	// The point 100 units ahead of the pawn at its eye height.
	FVector PointAhead() const;
	// The glance an alerted NPC walking or running its search casts about it, and when the next one comes.
	FGlance Glance;
	// An alerted NPC on its walk glances about: FocusPoint follows the glance.
	void LookAround();

private:
	void Report(UEGoal& Goal, INT Result);
	INT StartWaitGoal(UEGoal& Goal);
	// The posture a goal holds drops to a crouch under a low ceiling; an alerted NPC takes the alerted kind.
	void TakeLowCeilingAndAlert(UEGoal& Goal);
	// What a waiting pawn faces once it has arrived; zero for straight ahead.
	FVector WaitFacingPoint(const UEGoal& Goal) const;
	void UpdateMoveAnimB(UEGoal& Goal);
};

// The goal's field roles for the walking goals.
inline FLOAT& GoalWaitDuration(UEGoal& Goal) { return Goal.FloatParam1; }
inline FLOAT& GoalMoveSpeedValue(UEGoal& Goal) { return Goal.FloatParam2; }
inline FLOAT& GoalWaitSpeed(UEGoal& Goal) { return Goal.FloatParam4; }
inline FLOAT& GoalAnimRate(UEGoal& Goal) { return Goal.FloatParam2; }
inline FLOAT GoalAnimRate(const UEGoal& Goal) { return Goal.FloatParam2; }
inline FLOAT& GoalWaitAnimTween(UEGoal& Goal) { return Goal.FloatParam3; }
inline FLOAT& GoalAnimBTime(UEGoal& Goal) { return Goal.GoalDuration; }
inline INT& GoalWaitAnimChannel(UEGoal& Goal) { return Goal.IntParam7; }
inline INT& GoalRouteStep(UEGoal& Goal) { return Goal.IntParam6; }

// The animation goal's field roles.
inline FLOAT& GoalAnimDuration(UEGoal& Goal) { return Goal.FloatParam1; }
inline FLOAT& GoalAnimPlayRate(UEGoal& Goal) { return Goal.GoalDuration; }
inline FLOAT& GoalAnimEndFraction(UEGoal& Goal) { return Goal.FloatParam2; }
inline FLOAT& GoalAnimStartFrame(UEGoal& Goal) { return Goal.FloatParam3; }
inline INT& GoalAnimChannel(UEGoal& Goal) { return Goal.PatrolPath; }
inline INT& GoalAnimRepeatCount(UEGoal& Goal) { return Goal.IntParam6; }
inline FLOAT& GoalAnimBRate(UEGoal& Goal) { return Goal.FloatParam4; }

// The shoot and grenade goals' duration: how long a timed shoot goal lasts, and
// how many lengths of the throw animation pass before the object leaves the hand.
inline FLOAT& GoalFightDuration(UEGoal& Goal) { return Goal.FloatParam1; }
inline INT& GoalAnimBChannel(UEGoal& Goal) { return Goal.IntParam7; }
