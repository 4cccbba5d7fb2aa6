// The AI manager's script natives: sending an AI event, what the NPCs know of
// the players, and the view-scoring manager's viewers and targets; reached by index only.
#include "ai/Manager/EAIManager.h"
#include "ai/Manager/ViewScoringLink.h"
#include "ai/Controller/EAIController.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"

namespace
{
	// Self is the manager when it is given, otherwise the object the script is running on. Any
	// other class gives null, and the natives then do nothing or return an empty result.
	AEAIManager* ManagerOf(UObject* Self, FScriptFrame& Stack) { return Cast<AEAIManager>(Self ? Self : Stack.Object); }
}

static void intAEAIManagerexecSendAIEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Parameters are read off the script's code in the order they were declared, and P_FINISH must
	// close the list before the work starts. Reading happens even when no manager is found, or the
	// script would go on from the wrong place.
	P_GET(UObject*, Receiver)
	P_GET(FAIEvent, Event)
	P_FINISH
	// Anything but an NPC controller is nobody to tell.
	if (AEAIManager* M = ManagerOf(Self, Stack)) M->SendAIEvent(Cast<AEAIController>(Receiver), Event);
}
// Scripts reach the function by this number, so it must match the one in the script declaration.
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecSendAIEvent, 1400)

static void intAEAIManagerexecSetGlobalEnemy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// An object that is not a pawn reaches the manager as null.
	P_GET(UObject*, Enemy)
	P_FINISH
	if (AEAIManager* M = ManagerOf(Self, Stack)) M->SetGlobalEnemy(Cast<APawn>(Enemy));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecSetGlobalEnemy, 1810)

static void intAEAIManagerexecGetNearestAttacker(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Enemy)
	P_FINISH
	AEAIManager* M = ManagerOf(Self, Stack);
	UObject* Attacker = M ? M->GetNearestAttacker(Cast<AActor>(Enemy)) : nullptr;
	// A result is written on every path, so without a manager the script receives null.
	P_RESULT(UObject*, Attacker)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecGetNearestAttacker, 1811)

static void intAEAIManagerexecGetKnownLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Actor)
	P_FINISH
	AEAIManager* M = ManagerOf(Self, Stack);
	// Without a manager the script gets the origin, which it cannot tell from a real place there.
	P_RESULT(FVector, M ? M->GetKnownLocation(Cast<AActor>(Actor)) : FVector(0.f, 0.f, 0.f))
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecGetKnownLocation, 1812)

static void intAEAIManagerexecGetLastSeenTime(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Actor)
	P_FINISH
	AEAIManager* M = ManagerOf(Self, Stack);
	// Without a manager the time is 0.
	P_RESULT(FLOAT, M ? M->GetLastSeenTime(Cast<AActor>(Actor)) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecGetLastSeenTime, 1813)

static void intAEAIManagerexecGetSightingGroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Actor)
	P_FINISH
	AEAIManager* M = ManagerOf(Self, Stack);
	UObject* Group = M ? M->GetSightingGroup(Cast<AActor>(Actor)) : nullptr;
	P_RESULT(UObject*, Group)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecGetSightingGroup, 1814)

namespace
{
	// The manager's view-scoring manager and the operation the link offers, or none.
	void ForwardToViewScoring(UObject* Self, FScriptFrame& Stack, UObject* Actor,
		void (*FViewScoringLink::*Operation)(UObject*, AActor*))
	{
		// Shared by the four natives below, which differ only in the link member they name.
		// Operation points to a member that is itself a function pointer, so it is read from the
		// link first and then called.
		AEAIManager* M = ManagerOf(Self, Stack);
		const FViewScoringLink* Link = appViewScoringLink();
		// Each operation of the link may be unset on its own, so the chosen one is tested as well
		// as the link. If any part is absent the call does nothing.
		if (!M || !M->HollywoodManager || !Link || !(Link->*Operation)) return;
		(Link->*Operation)(M->HollywoodManager, Cast<AActor>(Actor));
	}
}

static void intAEAIManagerexecHollywoodAddGroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The actor is handed on as a viewer, not as a target.
	P_GET(UObject*, Actor)
	P_FINISH
	ForwardToViewScoring(Self, Stack, Actor, &FViewScoringLink::AddViewer);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecHollywoodAddGroup, 2316)

static void intAEAIManagerexecHollywoodAddActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Actor)
	P_FINISH
	ForwardToViewScoring(Self, Stack, Actor, &FViewScoringLink::AddTarget);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecHollywoodAddActor, 2317)

static void intAEAIManagerexecHollywoodResetGroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Actor)
	P_FINISH
	ForwardToViewScoring(Self, Stack, Actor, &FViewScoringLink::ResetViewers);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecHollywoodResetGroup, 2318)

static void intAEAIManagerexecHollywoodRemoveActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Actor)
	P_FINISH
	ForwardToViewScoring(Self, Stack, Actor, &FViewScoringLink::RemoveTarget);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecHollywoodRemoveActor, 2319)
