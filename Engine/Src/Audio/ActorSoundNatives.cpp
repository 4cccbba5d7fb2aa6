// The actor's sound natives: each finds the engine's audio subsystem, applies
// its gates and passes its values on in order. They own no sound state; with
// no audio subsystem every one does nothing and answers the neutral value.
#include "../Level/ActorNativeSupport.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/UnEngine.h"

namespace
{
	// Looked up again at each use rather than kept, so a change of the engine's audio pointer is
	// seen at once. Null when there is no engine.
	UAudioSubsystem* Audio() { return GTheEngine ? GTheEngine->Audio : nullptr; }
	AActor* SoundSelf(UObject* Self, FScriptFrame& Stack) { return NativeSelf<AActor>(Self, Stack); }
}

// A becomes the fade-in, B the fade curve, C the masking level and D the masking persistence of
// the subsystem's call. A and C are whole numbers in script and floats below, so an A of 2 arrives
// as 2.0.
INT AActor::PlaySound(USound* Sound, BYTE Slot, INT A, BYTE B, INT C, INT D)
{
	UAudioSubsystem* Subsystem = Audio();
	if (!Subsystem || IsPendingDelete()) return 0;
	return Subsystem->PlaySound(this, Sound, Slot, static_cast<FLOAT>(A), B, static_cast<FLOAT>(C), D);
}

// The subsystem's second argument is fixed at 0 here, where appActorSoundsEnd passes 1. A, B and C
// follow it in that order, and only B is converted.
void AActor::StopAllSoundsActor(INT A, INT B, BYTE C)
{
	if (UAudioSubsystem* Subsystem = Audio()) Subsystem->StopAllSoundsActor(this, 0, A, static_cast<FLOAT>(B), C);
}

static void intAActorexecPlaySound(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The arguments are read from the script stream in declared order, and all of them before the
	// first gate. An early return ahead of P_FINISH would leave the script reading the rest as
	// code.
	P_GET(USound*, Sound)
	P_GET(BYTE, Slot)
	P_GET(INT, A)
	P_GET(BYTE, B)
	P_GET(INT, C)
	P_GET(INT, D)
	P_GET(UBOOL, bForward)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	// Every gate leaves the result unwritten.
	if (!Actor || !Sound) return;
	// This level flag silences sounds started from script only; C++ code that calls
	// AActor::PlaySound directly does not pass this test.
	if (Actor->LevelInfo && (Actor->LevelInfo->LevelFlags & LIF_NoScriptSounds)) return;
	UAudioSubsystem* Subsystem = Audio();
	UViewport* Listener = Subsystem ? Subsystem->GetViewport() : nullptr;
	// With no viewport, or one that has no actor, nothing is started.
	if (!Listener || !Listener->Actor) return;
	if (bForward && Actor->IsPawnActor())
	{
		// The forwarded road takes the sound and slot alone: A, B, C and D are dropped, and the
		// script result stays unwritten. For an actor that is not a pawn, bForward has no effect
		// and the sound plays normally.
		Actor->SoundForward(Sound, Slot);
		return;
	}
	P_RESULT(INT, Actor->PlaySound(Sound, Slot, A, B, C, D))
}
// The number is the index by which compiled script calls the native, so it must agree with the
// script declaration. A native also has its entry in GActorSoundNativeSymbols at the end, so the
// function, its number and its entry should be changed together.
IMPLEMENT_NATIVE_FUNCTION(intAActorexecPlaySound, 264)

static void intAActorexecGetSoundDuration(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// The duration comes from the sound itself, yet it is given only while an audio subsystem
	// exists; otherwise the answer is 0.
	P_GET(USound*, Sound)
	P_FINISH
	P_RESULT(FLOAT, Sound && Audio() ? Sound->GetDuration() : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetSoundDuration, 1600)

static void intAActorexecIsPlaying(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(USound*, Sound)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	P_RESULT(UBOOL, Actor && Sound && Audio() ? Audio()->IsPlaying(Actor, Sound) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsPlaying, 1601)

static void intAActorexecStopSound(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The result is 0 both when a gate fails and when the subsystem itself answers 0, so script
	// cannot tell the two apart.
	P_GET(USound*, Sound)
	P_GET(INT, A)
	P_GET(BYTE, B)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	P_RESULT(INT, Actor && Sound && Audio() ? Audio()->StopSound(Actor, Sound, static_cast<FLOAT>(A), B) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStopSound, 1602)

static void intAActorexecIsPlayingAnyActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// The question is about the sound on whichever actor plays it, so Self is left unused and no
	// actor is needed.
	P_GET(USound*, Sound)
	P_FINISH
	P_RESULT(UBOOL, Sound && Audio() ? Audio()->IsPlayingAnyActor(Sound) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsPlayingAnyActor, 1603)

static void intAActorexecGetSoundPosition(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(USound*, Sound)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	// A missing actor, sound or subsystem reads as position 0, the same value a real position of
	// zero would give.
	P_RESULT(FLOAT, Actor && Sound && Audio() ? Audio()->GetSoundPosition(Actor, Sound) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetSoundPosition, 1604)

static void intAActorexecSetVolumeLineValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(INT, Line)
	P_GET(FLOAT, Value)
	P_FINISH
	if (Audio()) Audio()->SetVolumeLineValue(static_cast<BYTE>(Line), Value);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetVolumeLineValue, 1605)

static void intAActorexecGetVolumeLineValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Narrowed the same way as in SetVolumeLineValue, so both natives reach the same line for the
	// same number. C++ code gets this value through appAudioVolumeLineValue.
	P_GET(INT, Line)
	P_FINISH
	P_RESULT(FLOAT, Audio() ? Audio()->GetVolumeLineValue(static_cast<BYTE>(Line)) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetVolumeLineValue, 1606)

static void intAActorexecStopAllVoicesActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, A)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	P_RESULT(INT, Actor && Audio() ? Audio()->StopAllVoicesActor(Actor, A) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStopAllVoicesActor, 1607)

static void intAActorexecStopAllSounds(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// Even a native without parameters must run P_FINISH, because the call in the script stream
	// still carries its end marker.
	P_FINISH
	if (Audio()) Audio()->StopAllSounds();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStopAllSounds, 1608)

static void intAActorexecAddSoundRequest(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(USound*, Sound)
	P_GET(BYTE, Slot)
	P_GET(INT, A)
	P_GET(INT, B)
	P_GET(INT, C)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	// A and B turn into floats while C stays whole. With a null sound no request is made.
	if (Actor && Sound && Audio()) Audio()->AddSoundRequest(Actor, Sound, Slot, static_cast<FLOAT>(A), static_cast<FLOAT>(B), C);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAddSoundRequest, 1609)

static void intAActorexecSetReverbEffect(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, Effect)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	// Here the actor comes last, after the effect, unlike the calls that name the actor first.
	if (Actor && Audio()) Audio()->SetReverbEffect(Effect, Actor);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetReverbEffect, 1610)

static void intAActorexecVerifyOcclusion(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_FINISH
	if (Audio()) Audio()->VerifyOcclusion();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecVerifyOcclusion, 1611)

static void intAActorexecStopAllSoundsActor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Goes through the AActor method rather than straight to the subsystem, so script and C++
	// callers share the fixed second argument. The test for a missing subsystem is made there too.
	P_GET(INT, A)
	P_GET(INT, B)
	P_GET(BYTE, C)
	P_FINISH
	if (AActor* Actor = SoundSelf(Self, Stack)) Actor->StopAllSoundsActor(A, B, C);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStopAllSoundsActor, 1614)

static void intAActorexecPauseSound(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(UBOOL, bOne)
	P_FINISH
	if (!Audio()) return;
	// The flag picks between two separate calls; neither is told which sound is meant, as no sound
	// is passed from script.
	if (bOne) Audio()->PauseSound();
	else Audio()->PauseAllSounds();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecPauseSound, 1618)

static void intAActorexecResumeSound(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(UBOOL, bOne)
	P_FINISH
	if (!Audio()) return;
	// The counterpart of the pause native, with the same meaning of bOne: nonzero takes the single
	// call, zero the one for all sounds.
	if (bOne) Audio()->ResumeSound();
	else Audio()->ResumeAllSounds();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecResumeSound, 1619)

static void intAActorexecSetLaserMicSession(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(INT, State)
	P_FINISH
	if (Audio()) Audio()->SetLaserMicSession(State);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetLaserMicSession, 1622)

static void intAActorexecFlushRequests(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	// Takes the actor from Self, so it concerns the requests of the calling actor and not the
	// whole queue by argument.
	if (Actor && Audio()) Audio()->FlushRequests(Actor);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFlushRequests, 1624)

static void intAActorexecStartFadeOut(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// Script gives a whole number, so a fade of 3 arrives as 3.0 and fractions cannot be asked for
	// from here.
	P_GET(INT, Value)
	P_FINISH
	if (Audio()) Audio()->StartFadeOut(static_cast<FLOAT>(Value));
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStartFadeOut, 1625)

static void intAActorexecIsGameOver(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_FINISH
	P_RESULT(UBOOL, Audio() ? Audio()->IsGameOver() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsGameOver, 1626)

static void intAActorexecChangeSoundVolume(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(USound*, Sound)
	P_GET(INT, A)
	P_GET(BYTE, B)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	// Only the actor and the subsystem are tested. A null Sound is passed on, and what it means is
	// left to the subsystem.
	if (Actor && Audio()) Audio()->ChangeActorSoundVolume(Actor, Sound, A, B);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecChangeSoundVolume, 1627)

static void intAActorexecSetSoundDelay(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(USound*, Sound)
	P_GET(FLOAT, Delay)
	P_GET(INT, Flag)
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	// Delay is already a float in script and needs no conversion. As with ChangeSoundVolume, a
	// null Sound is passed on.
	if (Actor && Audio()) Audio()->SetSoundDelay(Actor, Sound, Delay, Flag);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetSoundDelay, 1629)

static void intAActorexecGetAudioValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_GET(BYTE, Kind)
	P_FINISH
	P_RESULT(FLOAT, Audio() ? Audio()->GetAudioValue(Kind) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetAudioValue, 1632)

static void intAActorexecSetAudioFlag(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// Any nonzero value counts as true and is folded to exactly 1 before it is passed on.
	P_GET(UBOOL, Value)
	P_FINISH
	if (Audio()) Audio()->SetAudioFlag(Value ? 1 : 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetAudioFlag, 1668)

static void intAActorexecStopAllSoundsType(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// Works by type across the subsystem, so no actor is looked up.
	P_GET(BYTE, Type)
	P_FINISH
	if (Audio()) Audio()->StopAllSoundsType(Type);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStopAllSoundsType, 1688)

static void intAActorexecNotifyAudioEndConversation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	if (Actor && Audio()) Audio()->NotifyAudioEndConversation(Actor);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecNotifyAudioEndConversation, 1690)

static void intAActorexecIsAConversationPlaying(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	// Needs the actor as well as the subsystem; without either the script reads false.
	P_RESULT(UBOOL, Actor && Audio() ? Audio()->IsAConversationPlaying(Actor) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsAConversationPlaying, 1691)

static void intAActorexecAddMaskingFadeOut(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AActor* Actor = SoundSelf(Self, Stack);
	if (Actor && Audio()) Audio()->AddMaskingFadeOut(Actor);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAddMaskingFadeOut, 1698)

static void intAActorexecAudioCommand(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_FINISH
	if (Audio()) Audio()->AudioCommand();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAudioCommand, 1975)

// MakeNoise from script: the lock-step road is open to it.
static void intAActorexecMakeNoise(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// NoiseMaker may be null, and MakeNoise then takes the actor itself. Extra may be left out and
	// becomes the zero vector, but Extra2 is still read after it. The closing 1 marks the call as
	// coming from script, which lets a pawn's noise be queued in a synchronised session instead of
	// being heard at once. There is no audio gate: without a subsystem the noise still reaches the
	// controllers, with a factor of 1.
	P_GET(FLOAT, Loudness)
	P_GET(BYTE, NoiseType)
	P_GET(FVector, NoiseLocation)
	P_GET(AActor*, NoiseMaker)
	P_GET_OPT(FVector, Extra, FVector(0.f, 0.f, 0.f))
	P_GET(INT, Extra2)
	P_FINISH
	if (AActor* Actor = SoundSelf(Self, Stack)) Actor->MakeNoise(Loudness, NoiseType, NoiseLocation, NoiseMaker, Extra, Extra2, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecMakeNoise, 512)

// The engine's lock-step session: running and synchronised, or made but not synchronised.
static void intAActorexecIsSyncSessionActive(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Asked of the engine and not of the audio, so the answer does not depend on sound being
	// available. Without an engine it is false.
	P_FINISH
	P_RESULT(UBOOL, GTheEngine && GTheEngine->IsSyncSessionActive())
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsSyncSessionActive, 1657)

static void intAActorexecIsSessionWithoutSync(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// The answer is the engine's IsLocalCoop, a separate test and not the negation of
	// IsSyncSessionActive: with no engine both natives answer false.
	P_FINISH
	P_RESULT(UBOOL, GTheEngine && GTheEngine->IsLocalCoop())
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsSessionWithoutSync, 1658)

FNativeSymbol GActorSoundNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, PlaySound)
	ACTOR_NATIVE_SYMBOL(AActor, GetSoundDuration)
	ACTOR_NATIVE_SYMBOL(AActor, IsPlaying)
	ACTOR_NATIVE_SYMBOL(AActor, StopSound)
	ACTOR_NATIVE_SYMBOL(AActor, IsPlayingAnyActor)
	ACTOR_NATIVE_SYMBOL(AActor, GetSoundPosition)
	ACTOR_NATIVE_SYMBOL(AActor, SetVolumeLineValue)
	ACTOR_NATIVE_SYMBOL(AActor, GetVolumeLineValue)
	ACTOR_NATIVE_SYMBOL(AActor, StopAllVoicesActor)
	ACTOR_NATIVE_SYMBOL(AActor, StopAllSounds)
	ACTOR_NATIVE_SYMBOL(AActor, AddSoundRequest)
	ACTOR_NATIVE_SYMBOL(AActor, SetReverbEffect)
	ACTOR_NATIVE_SYMBOL(AActor, VerifyOcclusion)
	ACTOR_NATIVE_SYMBOL(AActor, StopAllSoundsActor)
	ACTOR_NATIVE_SYMBOL(AActor, PauseSound)
	ACTOR_NATIVE_SYMBOL(AActor, ResumeSound)
	ACTOR_NATIVE_SYMBOL(AActor, SetLaserMicSession)
	ACTOR_NATIVE_SYMBOL(AActor, FlushRequests)
	ACTOR_NATIVE_SYMBOL(AActor, StartFadeOut)
	ACTOR_NATIVE_SYMBOL(AActor, IsGameOver)
	ACTOR_NATIVE_SYMBOL(AActor, ChangeSoundVolume)
	ACTOR_NATIVE_SYMBOL(AActor, SetSoundDelay)
	ACTOR_NATIVE_SYMBOL(AActor, GetAudioValue)
	ACTOR_NATIVE_SYMBOL(AActor, SetAudioFlag)
	ACTOR_NATIVE_SYMBOL(AActor, StopAllSoundsType)
	ACTOR_NATIVE_SYMBOL(AActor, NotifyAudioEndConversation)
	ACTOR_NATIVE_SYMBOL(AActor, IsAConversationPlaying)
	ACTOR_NATIVE_SYMBOL(AActor, AddMaskingFadeOut)
	ACTOR_NATIVE_SYMBOL(AActor, AudioCommand)
	ACTOR_NATIVE_SYMBOL(AActor, MakeNoise)
	ACTOR_NATIVE_SYMBOL(AActor, IsSyncSessionActive)
	ACTOR_NATIVE_SYMBOL(AActor, IsSessionWithoutSync)
	{nullptr, nullptr}};
