// The layer through which the game plays every sound: start-up and shutdown,
// sound-object types with the callbacks that place their sources, the one
// microphone, volume lines, roll-off, play requests for events on objects, the
// stop, pause and volume calls, and the per-frame synchronisation.
#pragma once

#include "sound/SndEvent.h"
#include "sound/SndPlay.h"

#include <cstdint>

namespace dsnd
{
	class DirectSound;
}

// A host value the engine only hands back to the callbacks; -1 for none.
using SndObject = intptr_t;
constexpr SndObject SND_C_NO_OBJECT = -1;
using SndSoundId = int32_t;
constexpr SndSoundId SND_C_NO_SOUND = -1;
using SndVolumeLine = intptr_t;
constexpr SndVolumeLine SND_C_NO_VOLUME_LINE = 0;
using SndMicroHandle = intptr_t;

// The ten callbacks of a sound-object type; a null slot takes the default.
struct SndTypeCallbacks
{
	void (*Position)(SndObject Object, float* Out);
	void (*Velocity)(SndObject Object, float* Out);
	void (*ExtraFactors)(SndObject Object, float* PitchPanVolume);
	int32_t (*GameValue)(SndObject Object, int32_t Index);
	int32_t (*MultiLayer)(SndObject Object, int32_t Layer, int32_t Kind);
	int32_t (*Environment)(SndObject Object, SndOcclusionBlock* Block);
	int32_t (*MicroValue)(SndObject Object, SndMicroHandle Micro);
	void (*FirstAxis)(SndObject Object, float* Out);
	void (*SecondAxis)(SndObject Object, float* Out);
	void (*ThirdAxis)(SndObject Object, float* Out);
};

// Position and velocity of a source relative to its owner, and the alive test.
struct SndPairCallbacks
{
	void (*Position)(SndObject Object, SndObject Owner, float* Out);
	void (*Velocity)(SndObject Object, SndObject Owner, float* Out);
	int32_t (*Alive)(SndObject Object, SndObject Owner);
	uint32_t PairFlag; // 1: the pair callbacks give world values
};

using SndRollOffCallback = int32_t (*)(SndObject Object, float* RollOff);
// Fills the excitation words of a synthesised contact of the object (an array of
// five 32-bit words: four for an impact or scraping, five for rolling).
using SndSynthCallback = int32_t (*)(SndObject Object, void* Excitation);

// The excitation a request of a synthesis event carries.
enum SndSynthExcitation : int32_t
{
	SND_C_SYNTH_NONE = 0,
	SND_C_SYNTH_IMPACT = 1,
	SND_C_SYNTH_ROLLING = 2,
	SND_C_SYNTH_SCRAPING = 3,
	SND_C_SYNTH_STOP_ROLLING = 4,
	SND_C_SYNTH_STOP_SCRAPING = 5,
};

// The microphone's four callbacks: position, velocity, front, top.
struct SndMicroCallbacks
{
	void (*Position)(SndMicroHandle Micro, float* Out);
	void (*Velocity)(SndMicroHandle Micro, float* Out);
	void (*Front)(SndMicroHandle Micro, float* Out);
	void (*Top)(SndMicroHandle Micro, float* Out);
};

bool SND_fn_bInitSound(const SndInitRecord* Host);
void SND_fn_vDesInitSound();
bool SND_fn_bIsSoundStarted();
void SND_fn_vSynchroSound();
// The process-wide device the renderer plays through, while it has one; others (the video player) share it.
dsnd::DirectSound* SND_fn_pGetDSObject();

int32_t SND_fn_lCreateSoundObjectType(const SndTypeCallbacks* Callbacks, SndVolumeLine Line);
int32_t SND_fn_lGetNumberOfSoundObjectTypes();
void SND_fn_vSetSoundObjectTypeCallbacks(int32_t Type, const SndTypeCallbacks* Callbacks);
void SND_fn_vSetSoundObjectTypePairCallbacks(int32_t Type, const SndPairCallbacks* Pair);
void SND_fn_vSetSynthSoundObjectCB(int32_t Type, SndSynthCallback Impact, SndSynthCallback Rolling, SndSynthCallback Scraping);
void SND_fn_vSetRetRollOffSoundObjectType(int32_t Type, SndRollOffCallback Callback);

SndMicroHandle SND_fn_lCreateMicro();
void SND_fn_vDestroyMicro(SndMicroHandle Micro);
void SND_fn_vSetSound3DCallbacks(const SndMicroCallbacks* Callbacks);

SndVolumeLine SND_fn_hCreateVolumeLine();
void SND_fn_vSetVolumeLine(SndVolumeLine Line, float Decibels);
float SND_fn_rGetVolumeLine(SndVolumeLine Line);

// Four distances: saturation, background, transition to linear, inaudible (-1 disabled).
void SND_fn_vSetDefaultSoundRollOff(const float* RollOff);
bool SND_fn_bGetRollOffStaticParameter(const SndEvent* Event, float* RollOff);
// The first failing rule's text, or null when the roll-off is valid.
const char* SND_fn_szRollOffFault(const float* RollOff);
void SND_fn_vSetSound3DDopplerFactor(float Factor);
void SND_fn_vSetReverbEffect(uint32_t Id);
// The sound manager's optional feature, the renderer's listener reverb: whether
// the device offers it, and the user's switch (1 on, 0 off).
bool SND_fn_bIsManagerFeatureAvailable();
void SND_fn_vEnableManagerFeature(int32_t On);

SndSoundId SND_fn_lSendSoundRequest(SndObject Object, int32_t Type, SndEventHandle Event, SndObject Owner = SND_C_NO_OBJECT,
	float FadeIn = 0.0f, int32_t FadeCurve = 0, int32_t Excitation = 0, int32_t VoiceValue = 0);
void SND_fn_vStopSound(SndSoundId Id);
void SND_fn_vStopSoundWithFade(SndSoundId Id, float Seconds, int32_t Curve);
void SND_fn_vStopSoundsOfObject(SndObject Object, int32_t Type, float Seconds = 0.0f, int32_t Curve = 0);
void SND_fn_vStopSoundsOfGroup(int32_t Type, float Seconds = 0.0f, int32_t Curve = 0);
void SND_fn_vStopAllSounds(float Seconds = 0.0f, int32_t Curve = 0);

void SND_fn_vPauseSoundsOfGroup(int32_t Type, float Seconds = 0.0f, int32_t Curve = 0);
void SND_fn_vResumeSoundsOfGroup(int32_t Type, float Seconds = 0.0f, int32_t Curve = 0);
void SND_fn_vPauseAllSounds(float Seconds = 0.0f, int32_t Curve = 0);
void SND_fn_vResumeAllSounds(float Seconds = 0.0f, int32_t Curve = 0);
void SND_fn_vPauseSoundsOfObject(SndObject Object, int32_t Type, float Seconds = 0.0f, int32_t Curve = 0);
void SND_fn_vResumeSoundsOfObject(SndObject Object, int32_t Type, float Seconds = 0.0f, int32_t Curve = 0);

void SND_fn_vSetSoundObjectTypeVolume(int32_t Type, float Decibels, float Seconds = 0.0f, int32_t Curve = 0);
float SND_fn_rGetSoundObjectTypeVolume(int32_t Type);
void SND_fn_vSetObjectVolume(SndObject Object, int32_t Type, float Decibels);
void SND_fn_vChangeSoundVolume(SndObject Object, int32_t Type, float Decibels, float Seconds, int32_t Curve);
float SND_fn_rGetObjectVolume(SndObject Object, int32_t Type);

bool SND_fn_bIsSoundPlaying(SndSoundId Id);
bool SND_fn_bIsObjectPlaying(SndObject Object, int32_t Type);
bool SND_fn_bIsAnySoundPlaying();
SndSoundId SND_fn_lGetSoundIdOfEvent(const SndEvent* Event);
float SND_fn_rGetSoundPlayPosition(SndSoundId Id);
float SND_fn_rGetSoundDuration(SndSoundId Id);
float SND_fn_rGetEventDuration(const SndEvent* Event);

constexpr uint32_t SND_C_INFO_TYPE = 1;
constexpr uint32_t SND_C_INFO_STATE = 2;
constexpr uint32_t SND_C_INFO_MISSING = 8;
struct SndEventInfo
{
	uint32_t Requests;
	int32_t TypeCode;
	int32_t State;
	uint32_t MissingParts;
};
void SND_fn_vGetEventInfo(const SndEvent* Event, SndEventInfo* Info);

// Frees every active sound of an event about to be unloaded, with a warning.
void SND_fn_vStopEventBeforeUnload(const SndEvent* Event);
// How many sounds the active list holds (the limit is 65).
int32_t SND_fn_lGetActiveSoundCount();
