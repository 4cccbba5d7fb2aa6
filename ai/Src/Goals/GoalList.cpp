// The goal list's rules: insertion by priority with the lock on a started
// goal, the default goal at the end, advancing past finished goals and the
// purges the patterns and natives ask for.
#include "ai/Goals/GoalList.h"
#include "ai/Goals/GoalRegistry.h"

#include "core/Base/Strings.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"

#include <vector>

// Keeps goals in a chain linked through NextGoal, with the one to run at Head and the default at
// the end. Insertion links by priority, advancing drops the head when another goal follows, and
// the purges share one routine that unlinks first and deletes last. Deletion goes through the
// registry given to Init; without one, goals are unlinked but not deleted. Where a new head must
// start afresh, GF_Started is cleared and the controller is told.
IMPLEMENT_CLASS(UEGoalList)

namespace
{
	// Goals above this priority keep their place in a purge when they carry the keep name.
	constexpr INT KEEP_PRIORITY = 30;
	// A patrol goal resumed this near its resume point continues.
	constexpr FLOAT RESUME_RADIUS = 5.f;
}

void UEGoalList::Init(FGoalRegistry& InRegistry, FGoalListOwner* InController)
{
	Registry = &InRegistry;
	Controller = InController;
	Head = nullptr;
}

void UEGoalList::Destroy()
{
	// At the level's end the registry may already have deleted every goal (its
	// owner went first): the chain is followed only while its goals are still
	// registered, never through a goal that is gone.
	for (UEGoal* G = Head; G && Registry && Registry->Holds(G);)
	{
		// Read before the goal is destroyed, since the link goes with it.
		UEGoal* Next = G->NextGoal;
		Registry->Destroy(G);
		G = Next;
	}
	Head = nullptr;
	UObject::Destroy();
}

void UEGoalList::TellController() const
{
	if (Controller) Controller->OnGoalChanged();
}

INT UEGoalList::Num() const
{
	INT Count = 0;
	for (const UEGoal* G = Head; G; G = G->NextGoal) ++Count;
	return Count;
}

// Links the goal before the first one of equal or lower priority that may be displaced, and
// returns that one: adding a 10 to 30, 10, 0 puts it ahead of the old 10. An empty list returns
// the goal itself. Null means it was not linked, and it then still belongs to the caller and
// registry.
UEGoal* UEGoalList::InsertGoal(UEGoal* Goal)
{
	if (!Goal) return nullptr;
	if (!Head)
	{
		Goal->NextGoal = nullptr;
		Head = Goal;
		return Goal;
	}
	UEGoal* Before = nullptr;
	for (UEGoal* G = Head; G; Before = G, G = G->NextGoal)
	{
		const UBOOL Displaceable = G->GoalName != LockName || !G->HasFlag(GF_Started);
		if (G->Priority > Goal->Priority || !Displaceable) continue;
		Goal->NextGoal = G;
		if (Before) Before->NextGoal = Goal;
		else Head = Goal;
		return G;
	}
	return nullptr;
}

// Replaces the last goal, whatever its priority, and gives the new one priority 0. On an empty
// list nothing is linked.
void UEGoalList::ReplaceDefaultGoal(UEGoal* Goal)
{
	if (!Head || !Goal) return;
	Goal->Priority = 0;
	Goal->NextGoal = nullptr;
	UEGoal* Replaced = nullptr;
	if (!Head->NextGoal)
	{
		Replaced = Head;
		Head = Goal;
	}
	else
	{
		UEGoal* Before = Head;
		while (Before->NextGoal->NextGoal) Before = Before->NextGoal;
		Replaced = Before->NextGoal;
		Before->NextGoal = Goal;
	}
	if (Registry) Registry->Destroy(Replaced);
}

void UEGoalList::AdvanceGoal()
{
	// The last goal is not dropped, so advancing cannot empty the list.
	if (!Head || !Head->NextGoal) return;
	UEGoal* Old = Head;
	UEGoal* N = Head->NextGoal;
	Head = N;
	if (!N->HasFlag(GF_Resume))
	{
		N->SetFlag(GF_Started, 0);
		TellController();
	}
	else if (N->GoalType == GOAL_Patrol)
	{
		// Without a controller the distance comes out as zero, and the patrol continues.
		const FVector Pawn = Controller ? Controller->GetPawnLocation() : N->ResumeLocation;
		// Written as a negated comparison, so a distance that is not a number restarts the patrol
		// as well.
		if (!((Pawn - N->ResumeLocation).Size() < RESUME_RADIUS))
		{
			N->SetFlag(GF_Started, 0);
			TellController();
		}
	}
	N->SetFlag(GF_Resume, 0);
	if (Registry) Registry->Destroy(Old);
}

UEGoal* UEGoalList::GetDefaultGoal() const
{
	for (UEGoal* G = Head; G; G = G->NextGoal)
		if (G->Priority == 0) return G;
	return nullptr;
}

// Null can also mean that the patrol point was not found, even though a default goal exists.
// Without LevelInfo the goal is returned with Out at zero.
UEGoal* UEGoalList::GetDefaultGoalPoint(FVector& Out, const FGoalRegistry* LevelInfo) const
{
	Out = FVector(0.f, 0.f, 0.f);
	UEGoal* Default = GetDefaultGoal();
	if (!Default || !LevelInfo) return Default;
	if (Default->GoalType == GOAL_Wait) Out = Default->GoalLocation;
	else if (Default->GoalType == GOAL_Patrol && !LevelInfo->PatrolPointLocation(Default->PatrolPath, Default->PatrolPoint, Out))
		return nullptr;
	return Default;
}

void UEGoalList::ClearDefaultGoal()
{
	if (!Head || Head->NextGoal) return;
	UEGoal* Only = Head;
	Head = nullptr;
	if (Registry) Registry->Destroy(Only);
}

// Scans again from the head after each removal, because the tests read NextGoal and unlinking
// changes it. Deletion waits until the controller has been told, so the old head's address stays
// valid for the comparison.
template <class F> void UEGoalList::Purge(F&& ShouldRemove, UBOOL RestartNewHead)
{
	UEGoal* const OldHead = Head;
	std::vector<UEGoal*> Removed;
	for (UBOOL Again = 1; Again;)
	{
		Again = 0;
		UEGoal* Before = nullptr;
		for (UEGoal* G = Head; G; Before = G, G = G->NextGoal)
		{
			if (!ShouldRemove(G)) continue;
			if (Before) Before->NextGoal = G->NextGoal;
			else Head = G->NextGoal;
			G->NextGoal = nullptr;
			Removed.push_back(G);
			Again = 1;
			break;
		}
	}
	if (RestartNewHead && Head && Head != OldHead)
	{
		Head->SetFlag(GF_Started, 0);
		TellController();
	}
	for (UEGoal* G : Removed)
		if (Registry) Registry->Destroy(G);
}

void UEGoalList::RemoveAllButDefault()
{
	Purge([](const UEGoal* G) { return G->NextGoal != nullptr; }, 0);
}

void UEGoalList::RemoveKeepNameGoals()
{
	Purge([&](const UEGoal* G) { return G->NextGoal != nullptr && G->GoalName == KeepName; }, 0);
}

void UEGoalList::RemoveOwnerGoals(FName Owner)
{
	const FName Transition(TEXT("IDTransition"));
	// This test does not spare the last goal, so the list can end up empty.
	Purge([&](const UEGoal* G) { return G->OwnerName == Owner && G->GoalName != Transition; }, 1);
}

// A goal goes only if it passes all the tests; the last one and those with the lock name stay.
// Without KeepKeepName, a keep-name goal of priority 31 stays while one of 30 goes.
void UEGoalList::RemoveGoals(UBOOL KeepKeepName, FName Only, UBOOL UseFloor, INT Floor)
{
	Purge(
		[&](const UEGoal* G) {
			if (UseFloor && G->Priority < Floor) return false;
			if (Only != NAME_None && G->GoalName != Only) return false;
			if (KeepKeepName && G->GoalName == KeepName) return false;
			if (!G->NextGoal) return false;
			if (G->GoalName == LockName) return false;
			if (G->Priority > KEEP_PRIORITY && G->GoalName == KeepName) return false;
			return true;
		},
		1);
}

void UEGoalList::RemoveGoal(FName Name, BYTE Type, FName AnimName)
{
	// Purge keeps scanning after a removal; this flag limits it to the first match.
	UBOOL Done = 0;
	Purge(
		[&](const UEGoal* G) {
			if (Done || !G->NextGoal || G->GoalName != Name || G->GoalType != Type || G->Anim != AnimName) return false;
			Done = 1;
			return true;
		},
		1);
}

FString UEGoalList::GetDescription() const
{
	FString Out;
	for (const UEGoal* G = Head; G; G = G->NextGoal) Out += G->GetDescription() + TEXT("\n");
	return Out;
}

FString UEGoalList::GetShortDescription() const
{
	FString Out;
	for (const UEGoal* G = Head; G; G = G->NextGoal)
	{
		if (G != Head) Out += TEXT(" + ");
		Out += G->GetShortDescription();
	}
	return Out;
}
