// What an actor asks of the audio subsystem, and the bits of the actor's flag
// words that the audio subsystem reads and writes.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class USound;

// First flag word.
enum : DWORD
{
	// The start and stop sounds follow the listener's distance.
	AF1_SoundRadiusActivation = 0x00080000,
	AF1_SoundRadiusActive = 0x00100000,
	// The start sound plays.
	AF1_SoundPlaying = 0x00200000,
};

// Second flag word: the actor is a device, heard only while it works.
enum : DWORD
{
	AF2_SoundDevice = 0x00008000,
};

// Fourth flag word.
enum : DWORD
{
	AF4_SoundZoneBound = 0x00000200,
	AF4_SoundScaledRadii = 0x00000400,
	AF4_PropagatedSound = 0x00000800,
	AF4_SoundMuffled = 0x00001000,
	// A destroyed actor's sounds stop at once instead of playing on from a snapshot.
	AF4_NoSoundSnapshot = 0x00002000,
	// A door or hatch: an opening of its acoustic zone that lets sound through as far as it is open.
	AF4_DynamicOccluder = 0x00004000,
	AF4_KeepsItsSound = 0x00008000,
};

// Hands the actor's request to the current audio subsystem unless the actor
// is being deleted; false when there is none or it refused.
UBOOL appActorPlaySound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT FadeIn = 0.f, INT FadeCurve = 0,
	FLOAT MaskingLevel = 0.f, INT MaskingPersistent = 0);
// The same for a contact at a speed (metres a second), which a synthesised sound follows.
UBOOL appActorPlayImpactSound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Speed);
// The actor is going away: the audio subsystem stops reading it (its sounds
// play on from a copy of its last place unless it has the no-snapshot bit).
void appActorSoundsEnd(AActor* Actor);
// The current audio subsystem's volume line of sounds of that kind; 0 without one.
FLOAT appAudioVolumeLineValue(BYTE Kind);
