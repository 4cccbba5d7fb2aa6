// The changed-actor manager's script natives: what an observer knows of the
// level's changes, and the reactions of a pawn coming back to its senses.
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Actor.h"

namespace
{
	// Self wins and the frame's object stands in when Self is null. An object of another class
	// comes back as null, which the natives that use the result test before touching Changes.
	UEChangedActorManager* ChangesOf(UObject* Self, FScriptFrame& Stack) { return Cast<UEChangedActorManager>(Self ? Self : Stack.Object); }
}

static void intAEChangedActorManagerexecNoOp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// Even with no parameters the call's end marker must be consumed, or the script would resume
	// on it.
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAEChangedActorManagerexecNoOp, 1579)

static void intAEChangedActorManagerexecAddKnown(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Parameters come off the bytecode in the order the script passes them. They are read before
	// any test, so a call that ends up doing nothing still leaves the script at its next
	// statement.
	P_GET(UObject*, Observer)
	P_GET(UObject*, Changed)
	P_FINISH
	UEChangedActorManager* M = ChangesOf(Self, Stack);
	// Without a manager or a world the call does nothing. An object that is not an actor reaches
	// AddKnown as null.
	if (FChangedActorWorld* W = M ? M->GetWorld() : nullptr) M->Changes.AddKnown(*W, Cast<AActor>(Observer), Cast<AActor>(Changed));
}
IMPLEMENT_NATIVE_FUNCTION(intAEChangedActorManagerexecAddKnown, 2334)

static void intAEChangedActorManagerexecRemoveKnown(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Observer)
	P_GET(UObject*, Changed)
	P_FINISH
	UEChangedActorManager* M = ChangesOf(Self, Stack);
	if (FChangedActorWorld* W = M ? M->GetWorld() : nullptr) M->Changes.RemoveKnown(*W, Cast<AActor>(Observer), Cast<AActor>(Changed));
}
IMPLEMENT_NATIVE_FUNCTION(intAEChangedActorManagerexecRemoveKnown, 2335)

static void intAEChangedActorManagerexecForgetChangedActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Changed)
	P_GET(UObject*, Kept)
	P_FINISH
	UEChangedActorManager* M = ChangesOf(Self, Stack);
	// Kept is handed on as the script gave it; the AI manager's native of the same name passes
	// null in its place.
	if (FChangedActorWorld* W = M ? M->GetWorld() : nullptr) M->Changes.ForgetChangedActor(*W, Cast<AActor>(Changed), Cast<AActor>(Kept));
}
IMPLEMENT_NATIVE_FUNCTION(intAEChangedActorManagerexecForgetChangedActor, 2342)

static void intAEChangedActorManagerexecShareKnownChangedActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Unlike its neighbours this one asks for no world: the two actors are all the sharing is
	// given, so it also runs when GetWorld returns null.
	P_GET(UObject*, A)
	P_GET(UObject*, B)
	P_FINISH
	if (UEChangedActorManager* M = ChangesOf(Self, Stack)) M->Changes.ShareKnownChangedActors(Cast<AActor>(A), Cast<AActor>(B));
}
IMPLEMENT_NATIVE_FUNCTION(intAEChangedActorManagerexecShareKnownChangedActors, 2343)

static void intAEChangedActorManagerexecQueueRecoveryReactions(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Pawn)
	P_FINISH
	UEChangedActorManager* M = ChangesOf(Self, Stack);
	if (FChangedActorWorld* W = M ? M->GetWorld() : nullptr) M->Changes.QueueRecoveryReactions(*W, Cast<AActor>(Pawn));
}
IMPLEMENT_NATIVE_FUNCTION(intAEChangedActorManagerexecQueueRecoveryReactions, 2348)

namespace
{
	// Serves the natives that scripts call on the AI manager itself; ChangesOf serves those called
	// on the helper.
	UEChangedActorManager* ChangesOfManager(UObject* Self, FScriptFrame& Stack)
	{
		AEAIManager* M = Cast<AEAIManager>(Self ? Self : Stack.Object);
		if (!M) return nullptr;
		// Creates the helper on demand, so a script that calls before the manager's first tick
		// still reaches one.
		M->EnsureSubManagers();
		return M->ChangedActorManager;
	}
}

static void intAEAIManagerexecAddObserver(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Only the observer is required: a call that names nobody else arrives as AddObserver(A, 1,
	// true).
	P_GET(UObject*, Observer)
	P_GET_OPT(BYTE, Type, 1)
	P_GET_OPT(INT, bOption, 1)
	P_FINISH
	AActor* A = Cast<AActor>(Observer);
	// Nobody to watch for: no record, or a null one would be pruned at once.
	if (UEChangedActorManager* M = A ? ChangesOfManager(Self, Stack) : nullptr) M->Changes.AddObserver(A, Type, bOption != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecAddObserver, 1577)

static void intAEAIManagerexecRemoveObserver(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Observer)
	P_FINISH
	if (UEChangedActorManager* M = ChangesOfManager(Self, Stack)) M->Changes.RemoveObserver(Cast<AActor>(Observer));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecRemoveObserver, 1578)

static void intAEAIManagerexecForgetChangedActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Changed)
	P_FINISH
	UEChangedActorManager* M = ChangesOfManager(Self, Stack);
	// Same work as native 2342, reached through the AI manager and with no kept actor.
	if (FChangedActorWorld* W = M ? M->GetWorld() : nullptr) M->Changes.ForgetChangedActor(*W, Cast<AActor>(Changed), nullptr);
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecForgetChangedActor, 3459)
