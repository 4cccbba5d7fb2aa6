// The natives of a pattern's spoken side that the scene's script waits on:
// the wait for an NPC's bark, the sounds played on the scene's sound
// objects and the wait for them, and the native that does nothing.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/CoreNatives.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Session/UnEngine.h"

namespace
{
	// Word B of an actor: a gameplay object, which has hit points and can malfunction.
	constexpr DWORD SoundGameplayObjectBit = 0x8000;

	UAudioSubsystem* PatternAudio()
	{
		// Null both before the engine exists and when it runs without audio, so callers have one
		// test for either case.
		return GTheEngine ? GTheEngine->Audio : nullptr;
	}

	// Only an actor with the gameplay bit can be out of order. Its hit points are looked up by
	// name, and where that gives no slot the state alone decides. Zero hit points already count as
	// broken, 1 does not.
	UBOOL IsOutOfOrder(AActor* Object)
	{
		if (!Object->HasFlag2(SoundGameplayObjectBit)) return 0;
		const INT* HitPoints = appScriptMemberSlot<INT>(Object, TEXT("HitPoints"), UIntProperty::StaticClass());
		return (HitPoints && *HitPoints <= 0) || Object->IsInState(FName(TEXT("s_Malfunctioning")));
	}
}

// The kind is kept for PollBarkWait, which asks about it until the bark has left the queue. The
// latent action is what holds the script; without a state frame only the kind is stored.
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
	// Only a bark still queued keeps the wait going. A missing controller, manager or bark manager
	// ends it at once, or the script would wait for a bark nobody can deliver.
	if (Owner && Barks && Barks->Barks.IsBarkQueued(Owner->Pawn, BarkKind)) return 0;
	if (FStateFrame* Frame = GetStateFrame()) Frame->LatentAction = 0;
	return 1;
}

void AEPattern::RequestOwnerBark(BYTE Code, BYTE Mode)
{
	AEAIController* Owner = Controller;
	AEAIManager* Manager = Owner ? Owner->AIManager : nullptr;
	UEBarkManager* Barks = Manager ? Manager->BarkManager : nullptr;
	FBarkWorld* World = Barks ? Barks->GetWorld() : nullptr;
	// World is set only when the whole chain from the controller down was found, so testing it
	// covers Owner too. A request with a link missing is dropped without a word to the caller.
	if (World && Owner->Pawn) Barks->Barks.RequestBark(*World, Owner->Pawn, Code, 0, nullptr, Mode, 0);
}

void AEPattern::PlaySoundOnObject(INT Index, USound* Sound, BYTE A, INT B, BYTE C, INT D, INT E)
{
	// The index comes from the script: one outside the eight objects names none.
	if (Index < 0 || Index >= SoundObjectCount) return;
	AActor* Object = SoundObjects[Index];
	// An empty slot or a broken object plays nothing and starts no wait, so the script simply goes
	// on.
	if (!Object || IsOutOfOrder(Object)) return;
	Object->PlaySound(Sound, A, B, C, D, E);
	if (FStateFrame* Frame = GetStateFrame()) Frame->LatentAction = PatternSoundObjectWaitLatent;
	// The sound and index are what PollSoundObjectWait asks about. There is one pair per pattern,
	// so a later call replaces the one waited for.
	CurrentLineSound = Sound;
	CurrentIndex = Index;
}

void AEPattern::BeginSoundObjectWait(INT Index, USound* Sound)
{
	// The poll never finishes without audio, so no wait may begin without it.
	if (!PatternAudio()) return;
	CurrentLineSound = Sound;
	CurrentIndex = Index;
	if (FStateFrame* Frame = GetStateFrame()) Frame->LatentAction = PatternSoundObjectWaitLatent;
}

UBOOL AEPattern::PollSoundObjectWait()
{
	UAudioSubsystem* Audio = PatternAudio();
	if (!Audio || CurrentIndex < 0 || CurrentIndex >= SoundObjectCount) return 0;
	if (Audio->IsPlaying(SoundObjects[CurrentIndex], CurrentLineSound)) return 0;
	// Clearing the latent action is what releases the script; the return value only reports it.
	if (FStateFrame* Frame = GetStateFrame()) Frame->LatentAction = 0;
	return 1;
}

static void intAEPatternexecPlaySoundOnObject(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The parameters are read off the script's code one by one, so their order and types must
	// match the script's declaration. The sound arrives as a plain object and becomes null in the
	// cast if it is something else.
	P_GET(INT, Index)
	P_GET(UObject*, SoundObject)
	P_GET(BYTE, A)
	P_GET(INT, B)
	P_GET(BYTE, C)
	P_GET(INT, D)
	P_GET(INT, E)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->PlaySoundOnObject(Index, Cast<USound>(SoundObject), A, B, C, D, E);
}
// The number is how compiled script finds the native; it has to agree with the script's
// declaration.
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecPlaySoundOnObject, 1334)

static void intAEPatternexecWaitForSoundObject(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(UObject*, SoundObject)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->BeginSoundObjectWait(Index, Cast<USound>(SoundObject));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecWaitForSoundObject, 1336)

static void intAEPatternexecWaitSoundObjectPoll(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The poll's answer is dropped here, since the cleared latent action already tells the script
	// to go on. A poll has no parameters to read.
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->PollSoundObjectWait();
}
IMPLEMENT_LATENT_POLL(intAEPatternexecWaitSoundObjectPoll, 1333)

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
	// Even with nothing to do, the end of the parameter list must be consumed, or the script would
	// resume in the wrong place.
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecEmptyNative, 1613)
