// A patrolling NPC's place on its route: the node it walks to, the curve of
// the leg there, and what it does when it arrives (wait, send the node's
// pattern event, walk on or turn back). The goal executor runs it while a
// patrol goal is current.
#pragma once

#include "ai/Goals/PawnAnimHost.h"
#include "ai/Patrol/PatrolRoute.h"
#include "core/Math/BSplineCurve.h"

class FNpcMover;
class UEGoal;

class FPatrolHost : public FPawnAnimHost
{
public:
	virtual FLOAT GetDeltaTime() const = 0;
	virtual const FPatrolTable& GetPatrolTable() const = 0;
	virtual UBOOL IsAlerted() const { return 0; }
	// A node names a pattern event: the level sends it to the pattern of that name.
	virtual void SendPatternEvent(FName Name, FName Label) { (void)Name; (void)Label; }
	// The NPC leaves an end node of an open route the way it came.
	virtual void OnRouteTurnedBack() {}
	// Draws in 0..32767 through the game's seeded generator.
	virtual INT Rand() = 0;
};

// Bits of UEGoal::GoalFlags a patrol uses beyond those of every walking goal.
enum EPatrolGoalFlags : DWORD
{
	PGF_Backward = 0x8,
	// The direct-leg bit again: cleared on arrival, set once the arrival at the node is handled.
	PGF_AtNode = 0x4,
	// The node the NPC heads for won its draw: it plays its animations there.
	PGF_NodeAnims = 0x80,
};

// Bits of FPatrolWalker::NodeWaitFlags.
enum ENodeWaitFlags : DWORD
{
	NWF_PlayAnims = 0x1,
	NWF_Turn = 0x2,
	NWF_Wait = 0x4,
};

class FPatrolWalker
{
public:
	FPatrolWalker(FPatrolHost& InHost, FNpcMover& InMover) : Host(InHost), Mover(InMover) {}

	// The patrol goal's executor: running, or failed when its route is missing.
	INT Execute(UEGoal& Goal);
	UBOOL FindNearestNode(INT Path, INT& Index, UEGoal& Goal, UBOOL bContinue) const;
	INT PickLegVariant(const FPatrolNode& Node);
	// 1 when the node left behind was passed through and a corridor to the new one was searched.
	UBOOL SetPatrolNode(UEGoal& Goal, INT Index, UBOOL bBackward);
	// The NPC stops at the current node (rather than walking on through it).
	// A node whose actor moved is followed, and its animations drawn anew.
	UBOOL NodeReached(UEGoal& Goal);
	// Whether the NPC stops at its current node (the path's end, a wait, an event or animations there).
	UBOOL StopsAtNode(const UEGoal& Goal) const;
	// The first leg sample, from the leg's start in the walking direction and
	// in steps of five, at least Distance from the pawn; the leg's end when none is.
	void FindSampleAtDistance(UEGoal& Goal, FLOAT Distance);
	void FollowLeg(UEGoal& Goal, FLOAT Distance);
	// Something stands on the leg ahead: the walk aims up to ten points further on for one with room.
	void BypassOnLeg(UEGoal& Goal, FLOAT LookAhead);
	INT PatrolNodeStep(UEGoal& Goal);
	// The current node's look actor, none when it has none (or it is going).
	AActor* CurrentLookActor() const;
	// Sample Index of the current leg's curve.
	FVector LegPoint(INT Index) const
	{
		return LegCurve.EvaluateSample(Index);
	}

	FPatrolHost& Host;
	FNpcMover& Mover;
	INT Path = -1;
	INT CurrentNode = -1;
	FVector NodeLocation{0.f, 0.f, 0.f};
	INT LegVariant = 0;
	FBSplineCurve LegCurve;
	INT LegSamples = 0;
	INT LegSample = 0;
	UBOOL bRouteBackward = 0;
	BYTE LegMoveFlag = 0;
	BYTE LegPosture = 0;
	FLOAT LegSpeed = -1.f;
	FLOAT NodeTimer = 0.f;
	DWORD NodeWaitFlags = 0;
	INT NodeAnimIndex = 0;
	INT NodeAnimRepeat = 0;
	// The nodes the NPC last arrived at, in order: the latest MaxVisited of
	// them, so that a patrol walked for hours holds no more than a few.
	TArray<INT> Visited;
	static constexpr INT MaxVisited = 32;

private:
	void NoteVisit(INT Node);
	const FPatrolPath* CurrentPath() const;
	INT NextIndex(INT Index, UBOOL& bBackward) const;
	// The node plays animations, has some and wins its chance.
	UBOOL DrawNodeAnims(const FPatrolNode& Node);
	// The next animation of the node's list, None when the list is done.
	FName NextNodeAnim(const FPatrolNode& Node);
	void PlayNodeAnim(FName Anim);
	void StartNodeWait(const FPatrolNode& Node);
	UBOOL HasLegCurve() const { return LegCurve.Points.Num() >= 3 && LegSamples > 1; }
};
