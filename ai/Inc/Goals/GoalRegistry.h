// The level's goal registry: every goal is registered when it is made and
// destroyed through the registry when its list lets it go; goals that never
// got linked are destroyed with the level. It also numbers goals in the
// order they are made, and answers where a patrol path's points stand.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class FArchive;
class UEGoal;

class FGoalRegistry
{
public:
	virtual ~FGoalRegistry();

	// Takes the first free slot, so a long level does not grow the list for ever.
	void Register(UEGoal* Goal);
	// Clears the goal's slot and deletes it; a goal the registry does not hold is still deleted.
	void Destroy(UEGoal* Goal);
	// The level ends: every goal still registered goes.
	void DestroyAll();
	// Whether the goal is registered here; compares addresses only, so a goal already deleted is safe to ask about.
	UBOOL Holds(const UEGoal* Goal) const;
	INT NextSerial() { return ++LastSerial; }
	INT Count() const;
	// Every registered goal and the actors it aims at, as references: the
	// registry's owner walks them, so the collector keeps the goals and the
	// level's cleanup clears their targets.
	void WalkReferences(FArchive& Ar);

	// The location of point Point of patrol path Path; 0 when there is none.
	virtual UBOOL PatrolPointLocation(INT Path, INT Point, FVector& Out) const
	{
		(void)Path; (void)Point; (void)Out;
		return 0;
	}

private:
	TArray<UEGoal*> Goals;
	INT LastSerial = 0;
};
