// The controller's route natives: each runs a route search for its pawn and
// leaves the route in the controller (RouteSteps, RouteEnd, RouteLength),
// where the script reads it.
#include "ActorNativeSupport.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"

// The script gets a null result in every case; the route itself is picked up from the controller
// fields that StoreRoute fills. With no goal actor and no weight, FindRoute has to choose the goal
// node from the points around Point.
static void intAControllerexecFindPathTo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_GET_OPT(UBOOL, bClear, 1)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	if (C && C->Pawn) C->Pawn->FindRoute(nullptr, Point, nullptr, bClear, 0.f);
	P_RESULT(UObject*, nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecFindPathTo, 518)

static void intAControllerexecFindPathToward(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, GoalObject)
	P_GET_OPT(UBOOL, bClear, 1)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	// The script passes a plain object, so the type is proven before the cast. An object of
	// another kind becomes null, the search is skipped, and the controller keeps the route it
	// already had.
	AActor* Goal = GoalObject && GoalObject->IsA(AActor::StaticClass()) ? static_cast<AActor*>(GoalObject) : nullptr;
	if (C && C->Pawn && Goal) C->Pawn->FindRoute(Goal, FVector(0, 0, 0), nullptr, bClear, 0.f);
	P_RESULT(UObject*, nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecFindPathToward, 517)

static void intAControllerexecFindPathTowardNearest(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, ClassObject)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	UClass* Class = ClassObject && ClassObject->IsA(UClass::StaticClass()) ? static_cast<UClass*>(ClassObject) : nullptr;
	if (C && C->Pawn && Class && C->Pawn->LevelInfo)
	{
		// The reset has to come before the marking because it clears NPF_RouteGoal. For the same
		// reason FindRoute is called with bClear 0 further down: clearing there would wipe the
		// marks set here.
		C->Pawn->ResetAllNodeSearch();
		ANavigationPoint* Last = nullptr;
		// The class must match exactly, so points of a subclass are passed over. If none match,
		// Last stays null and no search runs.
		for (ANavigationPoint* N = C->Pawn->LevelInfo->FirstNavPoint; N; N = N->NextNavPoint)
			if (N->GetClass() == Class)
			{
				N->NavFlags |= NPF_RouteGoal;
				Last = N;
			}
		// The other marks stay: the search ends at whichever marked point it reaches first.
		if (Last) C->Pawn->FindRoute(Last, FVector(0, 0, 0), nullptr, 0, 0.f);
	}
	P_RESULT(UObject*, nullptr)
}

// Unlike the other searches this one returns its point. The random weight takes the place of a
// goal, so FindRoute needs a start node only.
static void intAControllerexecFindRandomDest(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_OPT(UBOOL, bClear, 1)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	ANavigationPoint* Found = nullptr;
	if (C && C->Pawn)
	{
		if (bClear) C->Pawn->ResetAllNodeSearch();
		// RouteEnd is read only after a positive weight, since a failed search leaves the end of
		// an earlier route in place.
		if (C->Pawn->FindRoute(nullptr, FVector(0, 0, 0), &appRandomDestWeight, 1, 0.f) > 0.f) Found = C->RouteEnd;
	}
	P_RESULT(UObject*, Found)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecFindRandomDest, 525)

static void intAControllerexecClearPaths(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	// After this, a search run with bClear 0 starts from fresh costs and links.
	if (C && C->Pawn) C->Pawn->ResetAllNodeSearch();
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecClearPaths, 522)

static void intAControllerexecactorReachable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, GoalObject)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	AActor* Goal = GoalObject && GoalObject->IsA(AActor::StaticClass()) ? static_cast<AActor*>(GoalObject) : nullptr;
	// This is a direct reach test that leaves the route fields alone. A missing pawn or a goal
	// that is not an actor counts as unreachable.
	P_RESULT(UBOOL, C && C->Pawn && Goal ? C->Pawn->ActorReachable(Goal, 0, 0) != 0 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecactorReachable, 520)

static void intAControllerexecpointReachable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	P_RESULT(UBOOL, C && C->Pawn ? C->Pawn->PointReachable(Point, 0) != 0 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecpointReachable, 521)

FNativeSymbol GControllerRouteNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AController, FindPathTo)
	ACTOR_NATIVE_SYMBOL(AController, FindPathToward)
	ACTOR_NATIVE_SYMBOL(AController, FindPathTowardNearest)
	ACTOR_NATIVE_SYMBOL(AController, FindRandomDest)
	ACTOR_NATIVE_SYMBOL(AController, ClearPaths)
	ACTOR_NATIVE_SYMBOL(AController, actorReachable)
	ACTOR_NATIVE_SYMBOL(AController, pointReachable)
	{nullptr, nullptr}};
