// The natives of a pattern's spoken side that the scene's script waits on:
// the wait for an NPC's bark, and the native that does nothing.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

void AEPattern::BeginBarkWait(BYTE Kind)
{
	BarkKind = Kind;
	if (FStateFrame* Frame = GetStateFrame()) Frame->LatentAction = PatternBarkWaitLatent;
}

UBOOL AEPattern::PollBarkWait()
{
	AEAIController* Owner = Controller;
	AEAIManager* Manager = Owner ? Owner->AIManager : nullptr;
	UEBarkManager* Barks = Manager ? Manager->BarkManager : nullptr;
	if (Owner && Barks && Barks->Barks.IsBarkQueued(Owner->Pawn, BarkKind)) return 0;
	if (FStateFrame* Frame = GetStateFrame()) Frame->LatentAction = 0;
	return 1;
}

static void intAEPatternexecWaitForBark(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, Kind)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->BeginBarkWait(Kind);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecWaitForBark, 2232)

static void intAEPatternexecWaitForBarkPoll(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->PollBarkWait();
}
IMPLEMENT_LATENT_POLL(intAEPatternexecWaitForBarkPoll, 2234)

static void intAEPatternexecEmptyNative(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecEmptyNative, 1613)
