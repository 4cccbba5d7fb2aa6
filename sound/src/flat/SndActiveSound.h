// The sound layer's internals: sound-object type records, the active sounds
// that playing events leave behind, and the operations the request, update
// and synchronisation code share. Everything here runs under the main lock.
#pragma once

#include "sound/SndPlay.h"
#include "sound/SndSound3D.h"
#include "sound/SndTimer.h"

struct SndSynthRequest;

constexpr int32_t SND_C_ACTIVE_LIMIT = 65;

enum SndActiveKind : int32_t
{
	SND_ACTIVE_VOICE = 1,
	SND_ACTIVE_SWITCH = 2,
	SND_ACTIVE_STOPNGO = 3,
};

struct SndEventFade
{
	SndTimerHandle Timer = SND_C_NO_TIMER;
	SndReal Duration = 0;
	SndReal Offset = 0;
	int32_t Curve = 0;
};

// A type's or an object's volume with its fade.
struct SndVolumeFade
{
	SndReal Start = 0;
	SndReal Target = 0;
	int32_t Fading = 0; // 1 rising, 2 falling
	SndEventFade Fade;
};

struct SndObjectVolume
{
	SndObject Object;
	SndVolumeFade Volume;
	SndObjectVolume* Next;
};

struct SndSoundType
{
	SndTypeCallbacks Callbacks;
	SndPairCallbacks Pair;
	SndVolumeLine Line;
	SndRollOffCallback RollOff;
	SndSynthCallback Synth[3];
	SndEvent* LastEvent;
	SndVolumeFade Volume;
	SndObjectVolume* Objects;
};

struct SndActiveSound
{
	uint32_t Release, Alive, Ended;
	SndEvent* Event;
	SndObject Owner, Object;
	int32_t Type;
	SndSoundId Id;
	int32_t Kind;
	int32_t Instance;
	int32_t SwitchValue;
	SndSoundId* Awaited;
	uint32_t AwaitedCount;
	SndVoiceHandle Voice;
	// A synthesis event's sound plays through a synth request instead of a voice handle.
	SndSynthRequest* Synth;
	int32_t SynthId;
	int32_t SynthKind; // the request's excitation: 0 none, 1 impact, 2 rolling, 3 scraping
	SndActiveSound* Inner; // the switch's chosen sound, or the StopNGo's next sound
	SndReal BasePitch;
	SndResource* Resource;
	SndEventFade FadeIn;
	uint32_t FadeInWaiting;
	SndEventFade FadeOut;
	uint32_t ParametersFetched;
	int32_t PauseFadeState; // 0 none, 1 fading in to resume, 2 fading out to pause
	SndEventFade PauseFade;
	int32_t PauseCount;
	uint32_t ResumePending;
	SndActiveSound* Previous;
	SndActiveSound* Next;
};

// Types.
SndSoundType* SndTypeAt(int32_t Type);
void SndResetTypes();
SndReal SndVolumeOf(SndVolumeFade& Volume);
void SndStartVolumeFade(SndVolumeFade& Volume, SndReal Target, SndReal Duration, int32_t Curve);
SndReal SndObjectVolumeOf(SndSoundType& Type, SndObject Object);
void SndDropObjectVolume(SndSoundType& Type, SndObject Object);
SndReal SndLineVolume(SndVolumeLine Line);
void SndFreeVolumeLines();
// The sound's 3D parameters from its type's callbacks and the default roll-off.
void SndCompute3D(SndObject Object, SndObject Owner, int32_t Type, SndParameters& Out);
void SndDefaultRollOffReal(SndRollOff& Out);
bool SndDopplerOn();

// Active sounds.
SndActiveSound* SndFirstActive();
SndActiveSound* SndFindActive(SndSoundId Id);
SndActiveSound* SndNewActive(SndEvent* Event, SndObject Object, SndObject Owner, int32_t Type);
void SndFreeActive(SndActiveSound* Sound);
void SndFreeAllActive();
SndSoundId SndNextSoundId();
// Where the id counter stands (tests start it near its wrap).
void SndSetLastSoundId(SndSoundId Id);
SndActiveSound* SndPlayEvent(SndEvent* Event, SndObject Object, SndObject Owner, int32_t Type, SndReal FadeIn,
	int32_t Curve, int32_t VoiceValue, const SndParameters& Params3D, bool& Made, SndSoundId& Id,
	int32_t Excitation = SND_C_SYNTH_NONE);
void SndStopWithFade(SndActiveSound* Sound, SndReal Duration, int32_t Curve);
// Updates one sound by its kind; false when it ended and was freed.
bool SndUpdateActive(SndActiveSound* Sound, const SndParameters& Params3D);
bool SndIsKeptUpdated(const SndActiveSound* Sound);
bool SndStillPlays(SndActiveSound* Sound);
SndReal SndFadeFraction(const SndEventFade& Fade);
bool SndFadeOver(const SndEventFade& Fade);
void SndDropFade(SndEventFade& Fade);
SndReal SndSecondsToReal(float Seconds);
bool SndEventRollOff(const SndEvent* Event, SndRollOff& Out);
SndObjectVolume* SndObjectVolumeEntry(SndSoundType& Type, SndObject Object, bool Create, const char* OutOfMemory);
void SndReadMicrophones();
// Stops a sound of an object and type as the host's stops do: paused sounds at
// once, fading ones with the fade, others left to end.
void SndStopGroupMember(SndActiveSound* Sound, SndReal Duration, int32_t Curve);
void SndApplyEventParameters(SndActiveSound* Sound, SndParameters& Params);
// The sounds an outer sound plays: a StopNGo's next event, a switch's choice.
SndActiveSound* SndPlayInner(SndEvent* Event, SndActiveSound* Outer, const SndParameters& Params3D);
SndActiveSound* SndPlaySwitchChoice(SndActiveSound* Switch, const SndParameters& Params3D);
int32_t SndSwitchValueOf(const SndActiveSound* Switch);

// What a voice sound plays on: its voice handle, or a synthesis sound's synth
// request. Each answers for whichever the sound holds.
bool SndHoldsVoice(const SndActiveSound* Sound);
void SndPauseHeldVoice(SndActiveSound* Sound);
void SndResumeHeldVoice(SndActiveSound* Sound);
SndReal SndHeldVoicePosition(SndActiveSound* Sound);
// Hands the frame's parameters on (a rolling or scraping synthesis asks its
// callback for the contact again first); false once the voice is gone.
bool SndSetHeldVoiceParams(SndActiveSound* Sound, const SndParameters& Params);
bool SndHeldVoiceLives(SndActiveSound* Sound);
void SndStopHeldVoice(SndActiveSound* Sound);
