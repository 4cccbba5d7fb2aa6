// Script natives of the reaction actors and of the AI manager's list of
// them: the scene's point, actor and end, and the handled object on a bone.
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Manager/ReactionActors.h"

#include "ai/Controller/EAIController.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

namespace
{
	// Self may be null, in which case the object of the script frame is used. A different class
	// gives null, which the natives below test.
	AESRA* ReactionOf(UObject* Self, FScriptFrame& Stack) { return Cast<AESRA>(Self ? Self : Stack.Object); }
	UESRAManager* ListOf(UObject* Self, FScriptFrame& Stack)
	{
		AEAIManager* M = Cast<AEAIManager>(Self ? Self : Stack.Object);
		if (!M) return nullptr;
		// Must come before SRAManager is read, since the sub-managers may not have been created
		// yet.
		M->EnsureSubManagers();
		return M->SRAManager;
	}
}

static void intAEAIManagerexecAddReactionActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The P_GET lines read the arguments from the script stream, so they must stand in the order
	// of the script declaration, with P_FINISH after the last.
	P_GET(UObject*, Actor)
	P_FINISH
	UESRAManager* L = ListOf(Self, Stack);
	// An object that is no reaction actor is cast to null, and Add then answers 0 without listing
	// it.
	P_RESULT(INT, L ? L->Add(Cast<AESRA>(Actor)) : 0)
}
// The number ties the function to the script's native declaration and must match it.
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecAddReactionActor, 2303)

static void intAEAIManagerexecRemoveReactionActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Actor)
	P_FINISH
	if (UESRAManager* L = ListOf(Self, Stack)) L->Remove(Cast<AESRA>(Actor));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecRemoveReactionActor, 2304)

static void intAESRAexecGetReactionPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Controller)
	P_GET(INT, Flag)
	P_FINISH
	FVector Point(0.f, 0.f, 0.f);
	// Script gets no separate success value: the zero vector means that no point was found.
	if (AESRA* A = ReactionOf(Self, Stack))
		if (!A->GetReactionPoint(Cast<AEAIController>(Controller), &Point, Flag)) Point = FVector(0.f, 0.f, 0.f);
	P_RESULT(FVector, Point)
}
IMPLEMENT_NATIVE_FUNCTION(intAESRAexecGetReactionPoint, 2305)

static void intAESRAexecReact(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Object)
	P_FINISH
	AESRA* A = ReactionOf(Self, Stack);
	P_RESULT(INT, A ? A->React(Object) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAESRAexecReact, 2306)

static void intAESRAexecEndReaction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Needed even without arguments, because the end of the parameter list still has to be read
	// from the stream.
	P_FINISH
	AESRA* A = ReactionOf(Self, Stack);
	P_RESULT(UBOOL, A ? A->End() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAESRAexecEndReaction, 2307)

static void intAESRAexecAttachToMember(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AESRA* A = ReactionOf(Self, Stack);
	// Script passes neither slot nor bone; both come from the actor's own MemberSlot and
	// AttachBone.
	P_RESULT(UBOOL, A ? A->AttachToMember() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAESRAexecAttachToMember, 2308)

static void intAESRAexecDetachFromMember(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AESRA* A = ReactionOf(Self, Stack);
	P_RESULT(UBOOL, A ? A->DetachFromMember() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAESRAexecDetachFromMember, 2309)

static void intAESRAexecGetReactionActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Flag)
	P_FINISH
	AActor* Out = nullptr;
	// The return value can be ignored because Out stays null unless an actor is written to it.
	if (AESRA* A = ReactionOf(Self, Stack)) A->GetReactionActor(&Out, Flag);
	P_RESULT(UObject*, Out)
}
IMPLEMENT_NATIVE_FUNCTION(intAESRAexecGetReactionActor, 2310)

static void intAESRAexecReactionStub(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// The argument is read although nothing uses it. Left in the stream, it would be taken for the
	// code that follows.
	P_GET(INT, Ignored)
	P_FINISH
	(void)Ignored;
}
IMPLEMENT_NATIVE_FUNCTION(intAESRAexecReactionStub, 2311)
