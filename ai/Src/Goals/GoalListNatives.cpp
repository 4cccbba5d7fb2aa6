// The goal list's script natives, reached by index only.
#include "ai/Goals/GoalList.h"

#include "core/Base/Strings.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

namespace
{
	// Falls back to the frame's object when Self is null. The cast gives null for an object of
	// another class, so each native tests the list.
	UEGoalList* ListOf(UObject* Self, FScriptFrame& Stack) { return Cast<UEGoalList>(Self ? Self : Stack.Object); }
}

static void intUEGoalListexecClearGoals(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments are read before the list is tested, so the script stream is consumed even when
	// there is no list.
	P_GET(UBOOL, bAll)
	P_FINISH
	UEGoalList* List = ListOf(Self, Stack);
	if (!List) return;
	// Clearing all leaves just the last goal and does not restart it; the other way spares locked
	// goals and restarts a new head.
	if (bAll) List->RemoveAllButDefault();
	else List->RemoveGoals(0, NAME_None, 0, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intUEGoalListexecClearGoals, 1325)

static void intUEGoalListexecClearDefaultGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (UEGoalList* List = ListOf(Self, Stack)) List->ClearDefaultGoal();
}
IMPLEMENT_NATIVE_FUNCTION(intUEGoalListexecClearDefaultGoal, 1326)

static void intUEGoalListexecGetDescription(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	UEGoalList* List = ListOf(Self, Stack);
	// A result is written in either case, an empty string when there is no list.
	P_RESULT(FString, List ? List->GetDescription() : FString())
}
IMPLEMENT_NATIVE_FUNCTION(intUEGoalListexecGetDescription, 2300)

static void intUEGoalListexecGetShortDescription(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	UEGoalList* List = ListOf(Self, Stack);
	P_RESULT(FString, List ? List->GetShortDescription() : FString())
}
IMPLEMENT_NATIVE_FUNCTION(intUEGoalListexecGetShortDescription, 2327)
