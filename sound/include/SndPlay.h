// Playing resources: the static table of voice handles, the per-type voice
// operations, resource loading and the per-type resource questions.
#pragma once

#include "sound/SndParameters.h"
#include "sound/SndResource.h"

constexpr int32_t SND_C_VOICE_SLOTS = 256;
constexpr uint32_t SND_C_VOICE_SLOT_MARKER = 0x04902385;
// Requirement word of a resource that cannot be rendered.
constexpr uint32_t SND_C_UNRENDERABLE = 0x04C4B400;

// A tool voice: what a type's play operation returned (the sound manager's voice record).
using SndToolVoice = void*;

struct SndVoiceSlot
{
	uint32_t Free;
	uint32_t HasVoice;
	uint32_t Starting;
	uint32_t Transition;
	uint32_t Marker;
	SndToolVoice ToolVoice;
	SndResource* Resource;
	uint32_t Paused;
};

// A voice handle is the address of a slot; null stands for "no voice" (-1).
using SndVoiceHandle = SndVoiceSlot*;
constexpr SndVoiceHandle SND_C_NO_VOICE = nullptr;

// The six operations of a resource type's voices.
struct SndVoiceOps
{
	void (*Pause)(SndToolVoice Voice);
	void (*Resume)(SndToolVoice Voice);
	SndToolVoice (*SetParams)(SndToolVoice Voice, const SndParameters* Params, int32_t Extra);
	void (*Stop)(SndToolVoice Voice);
	SndReal (*GetPosition)(SndToolVoice Voice);
	SndToolVoice (*Update)(SndToolVoice Voice);
};

// Voice handles.
SndVoiceHandle SND_fn_hAllocVoiceSlot();
SndVoiceHandle SND_fn_hBindVoiceSlot(SndVoiceHandle Slot, SndToolVoice ToolVoice, SndResource* Resource, uint32_t Transition);
void SND_fn_vReleaseVoiceSlot(SndVoiceHandle Slot);
void SND_fn_vResetVoiceSlots();
// True while the handle points at a slot of the table that carries the marker.
bool SND_fn_bIsValidVoiceHandle(SndVoiceHandle Slot);

SndVoiceHandle SND_fn_vPlaySnd(SndResource* Resource, int32_t CallerKey, const SndParameters* Params, int32_t Priority,
	uint32_t CutWhenInaudible, const void* MultiLayerParams);
SndToolVoice SND_fn_hSetVoiceParams(SndVoiceHandle Voice, const SndParameters* Params, int32_t Extra);
SndToolVoice SND_fn_hUpdateVoice(SndVoiceHandle Voice);
void SND_fn_vStopVoice(SndVoiceHandle Voice);
void SND_fn_vPauseVoice(SndVoiceHandle Voice);
void SND_fn_vResumeVoice(SndVoiceHandle Voice);
SndReal SND_fn_rGetVoicePosition(SndVoiceHandle Voice);

// Transition voices: resources chained one after the other without a gap
// (samples, multitracks and silences), the next one given ahead.
SndVoiceHandle SND_fn_hPlayTransitionSnd(SndResource* First, SndResource* Next, const SndParameters* Params, int32_t Priority,
	uint32_t CutWhenInaudible, const void* Extra);
SndToolVoice SND_fn_hSetTransitionParams(SndVoiceHandle Voice, const SndParameters* Params);
SndToolVoice SND_fn_hUpdateTransition(SndVoiceHandle Voice);
bool SND_fn_bSetNextTransition(SndVoiceHandle Voice, SndResource* Next);
void SND_fn_vStopTransition(SndVoiceHandle Voice);
void SND_fn_vPauseTransition(SndVoiceHandle Voice);
void SND_fn_vResumeTransition(SndVoiceHandle Voice);
SndReal SND_fn_rGetTransitionPosition(SndVoiceHandle Voice);

// Resource data.
struct SndLoadRequest
{
	SndResource* Resource;
	int32_t AsyncId; // -1 none
	uint32_t Synchronous;
	void* Job; // the renderer's preparation of a sample
};
using SndLoadHandle = SndLoadRequest*;

// What a resource's loader may read besides its record: the extra data of the
// bank or map it comes from (composites' elements lie in it). Passed as the
// loads' last argument; without it no element can be trusted.
struct SndExtraData
{
	const uint8_t* Data;
	uint32_t Size;
};

SndLoadHandle SND_fn_hStartLoadRes(const SndBankSample* FileRecord, SndResource* Resource, const void* DataSource, void* Bank);
int32_t SND_fn_lPollLoadRes(SndLoadHandle Request);
bool SND_fn_bLoadResSync(const SndBankSample* FileRecord, SndResource* Resource, const void* DataSource, void* Bank);
uint32_t SND_fn_bLoadResByType(const SndBankSample* FileRecord, SndResource* Resource, const void* DataSource, void* Bank);
void SND_fn_vUnLoadResBinarySnd(SndResource* Resource);
void SND_fn_vStopBeforeUnLoadResSnd(SndResource* Resource);
// The warning of a voice or request that had to be stopped for its resource's unload.
void SND_fn_vWarnStopBeforeUnload(const SndResource* Resource);

// Per-type questions.
constexpr int32_t SND_C_LOOP_NOT_LOADED = 0;
constexpr int32_t SND_C_LOOP_ENDS = 1;
constexpr int32_t SND_C_LOOP_ENDLESS = 2;
int32_t SND_fn_lGetResLoopMode(const SndResource* Resource);
void SND_fn_vGetResRequirements(const SndResource* Resource, uint32_t* Requirements);
SndReal SND_fn_rGetResDuration(const SndResource* Resource);
bool SND_fn_bIsValidResType(uint32_t Type);
uint32_t SND_fn_pGetResLoaded(const SndResource* Resource);
uint32_t SND_fn_ulGetResChannels(const SndResource* Resource);
void SND_fn_vFreeResTypeData(SndResource* Resource);
bool SND_fn_bSetResVolume(SndResource* Resource, SndReal Volume);

// Resources the host makes from raw PCM.
void SND_fn_vFillSampleRecord(SndBankSample* Record, const SndPcmFormat* Format, uint32_t Looping, uint32_t Streamed,
	uint32_t FormatGiven);
SndResource* SND_fn_pstCreateResFromMemory(const void* Data, const SndPcmFormat* Format, uint32_t Looping, uint32_t FormatGiven);
SndResource* SND_fn_pstCreateResFromFile(const char* FileName, uint32_t NameLength, const SndPcmFormat* Format,
	uint32_t Looping, uint32_t StreamSourceWord);
void SND_fn_vDestroyCreatedRes(SndResource* Resource);

// Start-up record of the host: {program instance, window, soft directory}.
struct SndInitRecord
{
	void* Instance;
	void* Window;
	const char* SoftDirectory;
	// A run that must sound the same every time (a time demo): the engine's
	// random choices start from the seed 1 rather than from the clock.
	uint32_t Repeatable = 0;
};

bool SND_fn_bInitPlayback(const SndInitRecord* Host);
void SND_fn_vDesInitPlayback();
void SND_fn_vApplyDefaultRollOff(const SndRollOff* RollOff);
void SND_fn_vApplyDopplerFactor(SndReal Factor);
