// An NPC struck unconscious: every goal it had gives way to one wait where it
// lies, so nothing walks its body on while its mind is out.
#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalExecutor.h"
#include "ai/Goals/GoalList.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

void AEAIController::TakeOutOfAction()
{
	if (!GoalList || !GoalList->Head) return;
	UEGoal* Rest = appNewGoal(GetOuter() ? GetOuter() : static_cast<UObject*>(GTransientPackage), GoalRegistry());
	if (!Rest) return;
	Rest->GoalType = GOAL_Wait;
	Rest->SetFlag(GXF_InPlace, 1);
	GoalList->ReplaceDefaultGoal(Rest);
	GoalList->RemoveAllButDefault();
}
