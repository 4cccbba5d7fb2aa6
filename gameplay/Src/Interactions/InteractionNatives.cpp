// The script natives of the interaction managers and the interaction base.
#include "gameplay/Interactions/EInteractObject.h"

#include "../GameplayNatives.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/GlobalInteractionManager.h"

// Looks for a listed interaction of exactly the given class, stores it in the caller's variable
// and returns whether it did. When nothing fits, the variable keeps its old value.
static void intUEInteractionManagerexecFindInteractionOfClass(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The arguments must be read in the order script passes them, and all of them before P_FINISH.
	// GProperty is taken right after the reference because evaluating anything else may overwrite
	// it.
	P_GET(UObject*, ClassObject)
	P_GET_REF(UObject*, Found)
	// Only a variable that may hold an interaction receives one.
	UObjectProperty* Variable = Cast<UObjectProperty>(GProperty);
	P_FINISH
	UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack);
	// An object that is no class becomes null here, and no entry is found for it.
	AEInteractObject* I = M ? M->FindInteractionOfClass(Cast<UClass>(ClassObject)) : nullptr;
	// A variable of a narrower type than the entry found is refused, as storing it would break the
	// type script relies on. With no property or class known, any interaction is accepted.
	const UBOOL bFits = I && (!Variable || !Variable->ObjectClass || I->IsA(Variable->ObjectClass));
	if (bFits) Found = I;
	P_RESULT(INT, bFits ? 1 : 0)
}
// The number is how compiled script calls this function, so it must agree with the script
// declaration and be used once.
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecFindInteractionOfClass, 1840)

static void intUEInteractionManagerexecSelectNext(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	if (UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack)) M->SelectNext();
	// The answer is 1 even without a manager or with an empty list, so it does not tell whether
	// the selection moved.
	P_RESULT(INT, 1)
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecSelectNext, 1841)

static void intUEInteractionManagerexecSelectPrevious(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	if (UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack)) M->SelectPrevious();
	// As with the next selection, 1 says nothing about a change.
	P_RESULT(INT, 1)
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecSelectPrevious, 1842)

static void intUEInteractionManagerexecPushFront(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Null takes the front entry off the list, and an object that is no interaction has the same
	// effect, since the cast turns it into null.
	P_GET(UObject*, I)
	P_FINISH
	if (UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack)) M->PushFront(Cast<AEInteractObject>(I));
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecPushFront, 1843)

static void intUEInteractionManagerexecAddInteraction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Null and objects of other classes are ignored by the manager. Script gets no answer on
	// whether a full list turned the interaction away.
	P_GET(UObject*, I)
	P_FINISH
	if (UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack)) M->AddInteraction(Cast<AEInteractObject>(I));
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecAddInteraction, 1844)

static void intUEInteractionManagerexecRemoveInteraction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The manager's method returns how many entries are left, but that number is not passed on;
	// script asks for the count separately.
	P_GET(UObject*, I)
	P_FINISH
	if (UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack)) M->RemoveInteraction(Cast<AEInteractObject>(I));
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecRemoveInteraction, 1845)

static void intUEInteractionManagerexecGetInteractionCount(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack);
	// Script cannot tell a missing manager from an empty list: both give 0.
	P_RESULT(INT, M ? M->GetInteractionCount() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecGetInteractionCount, 1846)

static void intUEInteractionManagerexecGetSelectedInteraction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack);
	// The slot is written as a plain object pointer, the form script expects for an object result.
	P_RESULT(UObject*, M ? M->GetSelectedInteraction() : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecGetSelectedInteraction, 1847)

static void intUEInteractionManagerexecRequestInteraction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The argument is read before the manager is checked, because the script position must move
	// past it in any case.
	P_GET(UObject*, I)
	P_FINISH
	UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack);
	// Goes straight to the global manager: unlike InitInteract, it raises no script event and does
	// not look at CoopKindMask. Without a link the request is dropped.
	if (M && M->GlobalManager) M->GlobalManager->RequestInteraction(M, Cast<AEInteractObject>(I));
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecRequestInteraction, 1848)

// The value belongs to script: it is read so the calling code stays in step.
static void intUEInteractionManagerexecStub(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(INT, Value)
	P_FINISH
	(void)Value;
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecStub, 1849)

static void intUEInteractionManagerexecReleaseInteraction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, I)
	P_FINISH
	UEInteractionManager* M = GameplayNativeSelf<UEInteractionManager>(Self, Stack);
	// Frees the lock only. StopInteract of the interaction is not run, so what a class does there,
	// such as clearing the user's current interaction, does not happen.
	if (M && M->GlobalManager) M->GlobalManager->ReleaseInteraction(M, Cast<AEInteractObject>(I));
}
IMPLEMENT_NATIVE_FUNCTION(intUEInteractionManagerexecReleaseInteraction, 1850)

static void intAEInteractObjectexecIsReachable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEInteractObject* I = GameplayNativeSelf<AEInteractObject>(Self, Stack);
	// The answer depends on UserController, which has to be set before script asks.
	P_RESULT(INT, I ? I->IsReachable() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEInteractObjectexecIsReachable, 2000)

static void intAEInteractObjectexecInteractInput(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Five arguments in the order of the script call. Swapping two reads of the same type, such as
	// Value and Key, would still compile and silently exchange them.
	P_GET(FString, Action)
	P_GET(BYTE, InputEvent)
	P_GET(INT, Value)
	P_GET(INT, Key)
	P_GET(INT, bAutomatic)
	P_FINISH
	AEInteractObject* I = GameplayNativeSelf<AEInteractObject>(Self, Stack);
	// An invalid object answers 0, the same as an interaction that returns 0 for the input.
	P_RESULT(INT, I ? I->InteractInput(Action, InputEvent, Value, Key, bAutomatic) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEInteractObjectexecInteractInput, 2001)

static void intAEInteractObjectexecInteract(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A user that is no controller arrives as null, so Interact has to cope with having no user.
	P_GET(UObject*, User)
	P_FINISH
	if (AEInteractObject* I = GameplayNativeSelf<AEInteractObject>(Self, Stack)) I->Interact(Cast<AController>(User));
}
IMPLEMENT_NATIVE_FUNCTION(intAEInteractObjectexecInteract, 2002)

static void intAEInteractObjectexecStopInteract(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Null can arrive here as well; overrides check the user before they touch its current
	// interaction.
	P_GET(UObject*, User)
	P_FINISH
	if (AEInteractObject* I = GameplayNativeSelf<AEInteractObject>(Self, Stack)) I->StopInteract(Cast<AController>(User));
}
IMPLEMENT_NATIVE_FUNCTION(intAEInteractObjectexecStopInteract, 2003)

static void intAEInteractObjectexecSetPawnPosition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// An object that is no pawn becomes null, which the generator's placement ignores.
	P_GET(UObject*, P)
	P_FINISH
	if (AEInteractObject* I = GameplayNativeSelf<AEInteractObject>(Self, Stack)) I->SetPawnPosition(Cast<APawn>(P));
}
IMPLEMENT_NATIVE_FUNCTION(intAEInteractObjectexecSetPawnPosition, 2004)

static void intAEInteractObjectexecSetPriority(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Going through the method switches a colliding interaction off and on around the change;
	// writing Priority directly would skip that.
	P_GET(INT, NewPriority)
	P_FINISH
	if (AEInteractObject* I = GameplayNativeSelf<AEInteractObject>(Self, Stack)) I->SetPriority(NewPriority);
}
IMPLEMENT_NATIVE_FUNCTION(intAEInteractObjectexecSetPriority, 2005)

static void intAEInteractObjectexecWithdrawFrom(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Nothing happens for null, for an object that is no pawn, or for a pawn that is not a
	// player's.
	P_GET(UObject*, P)
	P_FINISH
	if (AEInteractObject* I = GameplayNativeSelf<AEInteractObject>(Self, Stack)) I->WithdrawFrom(Cast<APawn>(P));
}
IMPLEMENT_NATIVE_FUNCTION(intAEInteractObjectexecWithdrawFrom, 2006)
