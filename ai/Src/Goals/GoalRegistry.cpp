// The level's goal registry.
#include "ai/Goals/GoalRegistry.h"
#include "ai/Goals/Goal.h"
#include "ai/Perception/ReferenceWalk.h"

// Owns the level's goals as an array of pointers in which null marks a free slot. Registering
// fills the first free slot before the array grows, so slot order is not creation order.
// Destroying clears the slot and deletes the goal, so pointers kept elsewhere must be dropped or
// checked with Holds, which compares addresses without reading the goal.
FGoalRegistry::~FGoalRegistry()
{
	DestroyAll();
}

void FGoalRegistry::Register(UEGoal* Goal)
{
	if (!Goal) return;
	for (INT i = 0; i < Goals.Num(); ++i)
		if (!Goals(i))
		{
			Goals(i) = Goal;
			return;
		}
	Goals.AddItem(Goal);
}

void FGoalRegistry::Destroy(UEGoal* Goal)
{
	if (!Goal) return;
	for (INT i = 0; i < Goals.Num(); ++i)
		if (Goals(i) == Goal) Goals(i) = nullptr;
	delete Goal;
}

UBOOL FGoalRegistry::Holds(const UEGoal* Goal) const
{
	if (!Goal) return 0;
	for (INT i = 0; i < Goals.Num(); ++i)
		if (Goals(i) == Goal) return 1;
	return 0;
}

void FGoalRegistry::DestroyAll()
{
	for (INT i = 0; i < Goals.Num(); ++i)
	{
		UEGoal* Goal = Goals(i);
		Goals(i) = nullptr;
		delete Goal;
	}
	Goals.Empty();
}

INT FGoalRegistry::Count() const
{
	INT Live = 0;
	for (INT i = 0; i < Goals.Num(); ++i) Live += Goals(i) != nullptr;
	return Live;
}

void FGoalRegistry::WalkReferences(FArchive& Ar)
{
	for (INT i = 0; i < Goals.Num(); ++i)
	{
		UEGoal* Goal = Goals(i);
		if (!Goal) continue;
		appWalkReference(Ar, Goal);
		// A goal is never an actor the level destroys; a walk that drops it anyway leaves its slot free.
		Goals(i) = Goal;
		if (!Goal) continue;
		appWalkReference(Ar, Goal->Target);
		appWalkReference(Ar, Goal->TargetB);
	}
}
