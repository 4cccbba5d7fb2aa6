/*
 * Plain functions that start, stop and query sounds through the engine's audio subsystem, doing
 * nothing or answering 0 when there is no engine or audio.
 */
#include "engine/Audio/ActorSound.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Level/Actor.h"
#include "engine/Session/UnEngine.h"

UBOOL appActorPlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT FadeIn, INT FadeCurve, FLOAT MaskingLevel, INT MaskingPersistent)
{
	if (!Actor || Actor->IsPendingDelete() || !GTheEngine || !GTheEngine->Audio) return 0;
	return GTheEngine->Audio->PlaySound(Actor, Sound, Kind, FadeIn, FadeCurve, MaskingLevel, MaskingPersistent);
}

UBOOL appActorPlayImpactSound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Speed)
{
	if (!Actor || Actor->IsPendingDelete() || !GTheEngine || !GTheEngine->Audio) return 0;
	return GTheEngine->Audio->PlayImpactSound(Actor, Sound, Kind, Speed);
}

FLOAT appAudioVolumeLineValue(BYTE Kind)
{
	return GTheEngine && GTheEngine->Audio ? GTheEngine->Audio->GetVolumeLineValue(Kind) : 0.f;
}

void appActorSoundsEnd(AActor* Actor)
{
	// No pending-delete test here, unlike the play functions, so an actor on its way out can still
	// have its sounds stopped.
	if (Actor && GTheEngine && GTheEngine->Audio) GTheEngine->Audio->StopAllSoundsActor(Actor, 1, 0, 0.f, 0);
}
