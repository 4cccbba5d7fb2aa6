// The latent natives of actors: Sleep, FinishAnim, FinishInterpolation and
// FinishSequence suspend the actor's state code by naming a poll native in
// the state frame; the state code runner calls that poll each tick with the
// tick's time until the poll clears it.
#include "ActorNativeSupport.h"
#include "ActorMeshAccess.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/Mesh.h"
#include "core/Base/SafeArith.h"

namespace
{
	// Each value must equal the number its poll is registered under with IMPLEMENT_LATENT_POLL
	// below, or the state frame would name a different poll. 0 is kept for no latent action.
	enum ELatentPolls
	{
		LATENT_FinishInterpolation = 302,
		LATENT_Sleep = 384,
		LATENT_FinishAnim = 385,
		LATENT_FinishSequence = 386,
	};

	// An object that is null or has no state frame reads as 0, the same as one that is not
	// waiting.
	INT LatentActionOf(UObject* Object)
	{
		const FStateFrame* State = Object ? Object->GetStateFrame() : nullptr;
		return State ? State->LatentAction : 0;
	}
	// The channel a FinishAnim waits for, as the latent argument keeps it.
	INT LatentChannel(const AActor* Actor) { return appTruncToInt(Actor->LatentFloat); }
}

UBOOL AActor::IsAnimating(INT Channel)
{
	if (DrawType != ACTOR_DrawTypeMesh || !Mesh) return 0;
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	return Instance && Instance->IsAnimating(Channel);
}

// Tells whether there is anything to wait for on the channel. It also changes the animation: a
// loop is stopped first, since a looping animation would keep the wait from ending.
UBOOL AActor::StartAnimWait(INT Channel)
{
	if (!Mesh) return 0;
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	if (Instance && Instance->IsLooping(Channel)) Instance->StopLooping(Channel);
	// Asked after StopLooping, so the answer reflects the channel as the stop left it.
	if (!IsAnimating(Channel)) return 0;
	return !(Instance && Instance->IsAnimAtEnd(Channel));
}

// LatentFloat must already hold the channel. When there is nothing to wait for, no latent action
// is set and the state code goes straight on.
void AActor::BeginFinishAnim()
{
	if (StartAnimWait(LatentChannel(this))) appSetLatentAction(this, LATENT_FinishAnim);
}

// The wait belongs to the controller, whose own LatentFloat holds the channel, while the animation
// is the pawn's. Without a pawn there is no wait.
void AController::BeginFinishAnim()
{
	if (Pawn && Pawn->StartAnimWait(LatentChannel(this))) appSetLatentAction(this, LATENT_FinishAnim);
}

UBOOL AActor::IsAnimFinished(INT Channel)
{
	// A lost mesh or a channel that no longer plays counts as finished, otherwise state code
	// already waiting on it would stay suspended.
	if (!Mesh || !IsAnimating(Channel)) return 1;
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	return !Instance || Instance->IsAnimAtEnd(Channel);
}

UBOOL AController::IsAnimFinished(INT Channel)
{
	// Losing the pawn during the wait ends it.
	return Pawn ? Pawn->IsAnimFinished(Channel) : 1;
}

void AActor::BeginFinishSequence()
{
	appSetLatentAction(this, LATENT_FinishSequence);
}

static void intAActorexecSleep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, Seconds)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		appSetLatentAction(Actor, LATENT_Sleep);
		// LatentFloat is shared by the waits: seconds left for Sleep, a channel number for
		// FinishAnim. That works because a state frame holds one latent action at a time.
		Actor->LatentFloat = Seconds;
	}
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSleep, 256)

// Polls receive the tick's time through the result pointer.
static FLOAT PollDeltaOf(void* Result) { return Result ? *static_cast<const FLOAT*>(Result) : 0.f; }

static void intAActorexecPollSleep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	if (!Actor) return;
	const FLOAT Delta = PollDeltaOf(Result);
	// Sleep(0.13) with ticks of 0.04 leaves 0.09, then 0.05, then 0.01, which is below half a tick
	// (0.02), so the wait ends on the third poll, after 0.12 seconds.
	Actor->LatentFloat -= Delta;
	// Ends within half a frame of the time asked for, rather than a frame late.
	if (Actor->LatentFloat < 0.5f * Delta) appSetLatentAction(Actor, 0);
}
IMPLEMENT_LATENT_POLL(intAActorexecPollSleep, 384)

static void intAActorexecStopSleep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// The action is checked first because during a FinishAnim the same field holds the channel.
	// The wait itself is cleared by the next poll: -1 lies below half of even a zero tick.
	if (Actor && LatentActionOf(Actor) == LATENT_Sleep) Actor->LatentFloat = -1.f;
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStopSleep, 1406)

static void intAActorexecFinishAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Channel)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		// Must come before BeginFinishAnim, which reads the channel back from this field.
		Actor->LatentFloat = static_cast<FLOAT>(Channel);
		Actor->BeginFinishAnim();
	}
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFinishAnim, 261)

static void intAActorexecPollFinishAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// The channel is read from LatentFloat again on each poll, so nothing else may write that
	// field while the wait lasts.
	if (Actor && Actor->IsAnimFinished(LatentChannel(Actor))) appSetLatentAction(Actor, 0);
}
IMPLEMENT_LATENT_POLL(intAActorexecPollFinishAnim, 385)

static void intAActorexecFinishInterpolation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) appSetLatentAction(Actor, LATENT_FinishInterpolation);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFinishInterpolation, 301)

static void intAActorexecPollFinishInterpolation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The key move clears the mark at its last key.
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// The wait hangs on this flag alone, so if it is already clear when the wait begins, the first
	// poll ends it.
	if (Actor && !Actor->HasFlag2(AF2_NoPhysicsRotation)) appSetLatentAction(Actor, 0);
}
IMPLEMENT_LATENT_POLL(intAActorexecPollFinishInterpolation, 302)

static void intAActorexecFinishSequence(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->BeginFinishSequence();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFinishSequence, 1371)

static void intAActorexecPollFinishSequence(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) appSetLatentAction(Actor, 0);
}
IMPLEMENT_LATENT_POLL(intAActorexecPollFinishSequence, 386)

FNativeSymbol GActorLatentNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, Sleep)
	ACTOR_NATIVE_SYMBOL(AActor, PollSleep)
	ACTOR_NATIVE_SYMBOL(AActor, StopSleep)
	ACTOR_NATIVE_SYMBOL(AActor, FinishAnim)
	ACTOR_NATIVE_SYMBOL(AActor, PollFinishAnim)
	ACTOR_NATIVE_SYMBOL(AActor, FinishInterpolation)
	ACTOR_NATIVE_SYMBOL(AActor, PollFinishInterpolation)
	ACTOR_NATIVE_SYMBOL(AActor, FinishSequence)
	ACTOR_NATIVE_SYMBOL(AActor, PollFinishSequence)
	{nullptr, nullptr}};
