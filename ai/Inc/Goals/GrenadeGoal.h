// The grenade goal: the NPC throws an object (a grenade of a class the goal
// names, or an actor it is handed) along an arc to the goal's focus, flatter
// under a low ceiling. The goal is done once script marks the throw over.
#pragma once

#include "core/Base/Names.h"
#include "core/Math/Vector.h"

class AActor;
class AEAIController;
class FNpcMover;
class UEGoal;

// The grenade goal's bits of UEGoal::GoalFlags.
enum EGrenadeGoalFlags : DWORD
{
	TGF_ThrowPending = 0x1,
	// Aimed again at release, from the hand, over a fixed flight time.
	TGF_AimAtRelease = 0x4,
	TGF_Underhand = 0x8,
	// The goal's target is thrown instead of a new object.
	TGF_ThrowTarget = 0x10,
};

class FGrenadeGoal
{
public:
	FGrenadeGoal(AEAIController& InController, FNpcMover& InMover) : Controller(InController), Mover(InMover) {}

	// 0 while the throw is not over, 1 once it is, 2 failed.
	INT Execute(UEGoal& Goal, FLOAT DeltaSeconds);

	AEAIController& Controller;
	FNpcMover& Mover;
	FVector ThrowVelocity{0.f, 0.f, 0.f};
	FName ThrowAnim;
	// What the pawn held before the throw; it takes it back once the object left its hand.
	AActor* SavedHandItem = nullptr;
	// Seconds of the throw animation left before the object leaves the hand.
	FLOAT ReleaseIn = 0.f;

private:
	// The point the object leaves the pawn from.
	FVector ThrowPoint(const UEGoal& Goal) const;
	// The thrown object: the goal's target, or a new one of the class the goal's tag names; none fails the goal.
	AActor* ThrownObject(const UEGoal& Goal) const;
	UBOOL IsClearOverhead(const FVector& Apex, const FVector& From) const;
};
