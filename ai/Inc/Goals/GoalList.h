// An NPC controller's goals, linked in priority order: the head is what the
// NPC does now, the last goal its default goal (priority 0), which is
// replaced rather than removed.
#pragma once

#include "ai/Goals/Goal.h"

// What the list tells its controller and asks of it.
class FGoalListOwner
{
public:
	virtual ~FGoalListOwner() = default;
	// The current goal changed and starts over.
	virtual void OnGoalChanged() = 0;
	virtual FVector GetPawnLocation() const = 0;
};

class UEGoalList : public UObject
{
	DECLARE_CLASS(UEGoalList, UObject, 0, Tessera)

public:
	UEGoal* Head = nullptr;
	FName KeepName;
	FName LockName;
	FGoalRegistry* Registry = nullptr;
	FGoalListOwner* Controller = nullptr;

	void Init(FGoalRegistry& InRegistry, FGoalListOwner* InController);
	void Destroy() override;

	// Links Goal before the first goal of no higher priority that may be
	// displaced; returns that goal, Goal itself into an empty list, or none
	// when no place was found (the goal then stays with the registry).
	UEGoal* InsertGoal(UEGoal* Goal);
	void ReplaceDefaultGoal(UEGoal* Goal);
	// Drops the head after it completed or failed; the last goal stays.
	void AdvanceGoal();
	UEGoal* GetDefaultGoal() const;
	UEGoal* GetDefaultGoalPoint(FVector& Out, const FGoalRegistry* LevelInfo) const;
	void ClearDefaultGoal();
	void RemoveAllButDefault();
	void RemoveKeepNameGoals();
	void RemoveOwnerGoals(FName Owner);
	void RemoveGoals(UBOOL KeepKeepName, FName Only, UBOOL UseFloor, INT Floor);
	void RemoveGoal(FName Name, BYTE Type, FName Anim);
	INT Num() const;

	FString GetDescription() const;
	FString GetShortDescription() const;

private:
	template <class F> void Purge(F&& ShouldRemove, UBOOL RestartNewHead);
	void TellController() const;
};
