// Runs the goal at the head of an NPC's goal list once a frame and reports
// when it is done or has failed. The walking goals (wait, move to, patrol)
// walk through the NPC's mover; the goal list itself is advanced by whoever
// receives the report, never here.
#pragma once

#include "ai/Goals/Goal.h"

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
	GXF_InPlace = 0x40,   // Wait
	GXF_WalkBackwards = 0x40, // Patrol
	GXF_NeverCrouch = 0x4000,
};

class FGoalExecutionHost
{
public:
	virtual ~FGoalExecutionHost() = default;
	virtual FLOAT GetDeltaTime() const = 0;
	virtual void SendGoalEvent(BYTE Code, UEGoal* Goal) = 0;
	// Both chain-hold bits of the pattern are set: only reports between two goals that are not the default go out.
	virtual UBOOL IsChainHeld() const { return 0; }
	virtual UBOOL IsGrabbed() const { return 0; }
	// The NPC's pattern is alerted: its walks and waits take the alerted kind.
	virtual UBOOL IsAlerted() const { return 0; }
};

class FGoalExecutor
{
public:
	FGoalExecutor(FGoalExecutionHost& InHost, FNpcMover& InMover) : Host(InHost), Mover(InMover) {}

	INT ExecuteCurrentGoal();
	INT ExecuteWaitGoal(UEGoal& Goal);
	INT ExecuteMoveToGoal(UEGoal& Goal);
	INT ExecutePatrolGoal(UEGoal& Goal);

	FGoalExecutionHost& Host;
	FNpcMover& Mover;
	UEGoalList* GoalList = nullptr;
	FPatrolWalker* Patrol = nullptr;

private:
	void Report(UEGoal& Goal, INT Result);
};

// The goal's field roles for the walking goals.
inline FLOAT& GoalWaitDuration(UEGoal& Goal) { return Goal.FloatParam1; }
inline FLOAT& GoalMoveSpeedValue(UEGoal& Goal) { return Goal.FloatParam2; }
inline FLOAT& GoalWaitSpeed(UEGoal& Goal) { return Goal.FloatParam4; }
inline INT& GoalRouteStep(UEGoal& Goal) { return Goal.IntParam6; }
