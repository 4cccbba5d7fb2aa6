// The flat layer's entries into the tool layer: each reaches the one sound
// manager or its renderer and answers its result, or the failure value while
// the manager is not initialised.
#pragma once

#include "sound/SndPlay.h"
#include "sound/SndTypes.h"
#include "sound/SndUserStreams.h"

#include <cstdint>

int32_t SND_fn_lSetSpeakerModeTool(int32_t Mode);
bool SND_fn_bIsSpeakerModeSupportedTool(int32_t Mode);
int32_t SND_fn_lGetSpeakerModeTool();
// Reverb effect id of the project's table, 0 for none.
void SND_fn_vSetReverbEffectTool(uint32_t EffectId);
bool SND_fn_bFadeVoiceTool(SndVoiceHandle Voice, SndReal Duration, int32_t Curve, SndReal Target, void (*Callback)(void*),
	void* Argument);
bool SND_fn_bSetVoicePositionTool(SndVoiceHandle Voice, SndReal Position);
void SND_fn_vTickPlaybackTool();
int32_t SND_fn_lGetVoiceCountTool();
void SND_fn_lSetVoiceCountTool(int32_t Count);
bool SND_fn_bSetGlobalPitchTool(SndReal Pitch);
int32_t SND_fn_lGetResVoiceCostTool(const SndResource* Resource);
uint32_t SND_fn_lGetOutputRateTool();
bool SND_fn_bReInitVoicesTool();
void SND_fn_vFlushTool();
bool SND_fn_bIsEAXAvailableTool();
// The user's reverb switch (off until switched on).
bool SND_fn_bSetEAXEnabledTool(bool On);

// Levels of a multitrack channel's tracks (16.16 dB), by track index and
// channel id of the project's channel table; a new level fades the playing
// multitrack voices of that channel towards it.
void SND_fn_vFadeMTTTrackTool(SndReal Volume, SndReal Duration, int32_t Curve, uint32_t Track, uint32_t Channel);
SndReal SND_fn_rGetMTTTrackVolumeTool(uint32_t Track, uint32_t Channel);

// User tracks of the sound manager, by the id the creation gives (-1 when it
// fails). Pushes answer the buffer's or marker's id, or -1; the position is in
// 16.16 seconds, -1.0 without such a track.
int32_t SND_fn_lCreateTrackTool(const SndTrackDescription* Description, const SndUserStreamSettings* Settings,
	const SndParameters* Params, uint32_t* SuggestedSize);
void SND_fn_vDestroyTrackTool(int32_t Track);
void SND_fn_vPauseTrackTool(int32_t Track);
void SND_fn_vResumeTrackTool(int32_t Track);
SndReal SND_fn_rGetTrackPositionTool(int32_t Track);
int32_t SND_fn_lPushTrackTool(int32_t Track, const SndUserBuffer* Buffer, intptr_t Value, bool ResetAfter);
int32_t SND_fn_lPushTrackResetTool(int32_t Track);
void SND_fn_vFlushTrackTool(int32_t Track);
void SND_fn_vSetTrackParametersTool(int32_t Track, const SndParameters* Params);
