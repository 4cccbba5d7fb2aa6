// The changed-actor manager's script natives: what an observer knows of the
// level's changes, and the reactions of a pawn coming back to its senses.
#include "ai/Manager/AISubManagers.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Actor.h"

namespace
{
	UEChangedActorManager* ChangesOf(UObject* Self, FScriptFrame& Stack) { return Cast<UEChangedActorManager>(Self ? Self : Stack.Object); }
}

static void intAEChangedActorManagerexecNoOp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAEChangedActorManagerexecNoOp, 1579)

static void intAEChangedActorManagerexecAddKnown(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Observer)
	P_GET(UObject*, Changed)
	P_FINISH
	UEChangedActorManager* M = ChangesOf(Self, Stack);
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
	if (FChangedActorWorld* W = M ? M->GetWorld() : nullptr) M->Changes.ForgetChangedActor(*W, Cast<AActor>(Changed), Cast<AActor>(Kept));
}
IMPLEMENT_NATIVE_FUNCTION(intAEChangedActorManagerexecForgetChangedActor, 2342)

static void intAEChangedActorManagerexecShareKnownChangedActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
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
