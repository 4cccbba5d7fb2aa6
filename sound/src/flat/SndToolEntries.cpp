/*
 * Forwards flat entry points to the shared sound manager, its renderer and the neighbouring synth
 * and theme steps, checking handles and arguments where the manager is not to see bad ones. Calls
 * on a voice first turn the slot handle into the manager's own voice pointer; calls on the
 * renderer first ask the manager for it and do little or nothing when there is none. Tracks are
 * named by plain integers that pass straight through to the manager. The file keeps no state of
 * its own, so what a call changes lives in the manager, the renderer or the voice slots.
 */
#include "sound/SndToolEntries.h"

#include "CSoundManager.h"
#include "CSynthRequestManager.h"
#include "CThemeManager.h"
#include "CThemes.h"
#include "SndBytes.h"
#include "SoundRenderer3D.h"
#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndProjectTables.h"

#include <algorithm>
#include <cstring>

namespace
{
CSoundManager& ToolManager() { return SND_fn_rGetSoundManager(); }

CRenderer* InitialisedRenderer() { return ToolManager().IsInitialised() ? ToolManager().GetRenderer() : nullptr; }

// The manager's voice behind a handle whose slot is in use, when the manager plays its type.
SndVoice* ManagerVoice(SndVoiceHandle Voice, bool SamplesOnly)
{
	// The handle check comes first because it decides whether Voice may be read at all; the
	// resource must be present before its type is read below.
	if (!SND_fn_bIsValidVoiceHandle(Voice) || Voice->Free || !Voice->HasVoice || !Voice->Resource)
		return nullptr;
	const uint32_t Type = Voice->Resource->Type;
	// The conditional picks one of two whole tests. A TYPE_SILENCE voice passes when SamplesOnly
	// is false and is refused when it is true; a synth voice is refused either way.
	if (SamplesOnly ? Type != TYPE_SAMPLE : Type != TYPE_SAMPLE && Type != TYPE_MULTITRACK && Type != TYPE_SILENCE)
		return nullptr;
	return static_cast<SndVoice*>(Voice->ToolVoice);
}

// A track index beyond any multitrack's is refused rather than grown into.
constexpr uint32_t SND_C_MAX_TRACK_INDEX = 256;

} // namespace

int32_t SND_fn_lSetSpeakerModeTool(int32_t Mode) { return ToolManager().SetSpeakerMode(Mode) ? 1 : 0; }
bool SND_fn_bIsSpeakerModeSupportedTool(int32_t Mode) { return ToolManager().IsSpeakerModeSupported(Mode) != 0; }
int32_t SND_fn_lGetSpeakerModeTool() { return ToolManager().GetSpeakerMode(); }

void SND_fn_vSetReverbEffectTool(uint32_t EffectId)
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	CRenderer* Renderer = InitialisedRenderer();
	if (!Renderer)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Cannot set effect until Renderer has been initialized.");
		return;
	}
	Renderer->SetReverbEffect(static_cast<int32_t>(EffectId));
}

bool SND_fn_bFadeVoiceTool(SndVoiceHandle Voice, SndReal Duration, int32_t Curve, SndReal Target, void (*Callback)(void*),
	void* Argument)
{
	// When no voice is found the manager is not called, so Callback is not handed on and a caller
	// must not wait for it after a false result.
	SndVoice* V = ManagerVoice(Voice, false);
	return V && ToolManager().FadeVoice(V, Duration, Curve, Target, Callback, Argument);
}

bool SND_fn_bSetVoicePositionTool(SndVoiceHandle Voice, SndReal Position)
{
	SndVoice* V = ManagerVoice(Voice, true);
	if (!V)
		return false;
	ToolManager().SetVoicePosition(V, Position);
	return true;
}

void SND_fn_vTickPlaybackTool()
{
	// Synth requests go first, then the manager, then the themes, so the theme step works on
	// voices as Synchronise left them.
	GetSynthRequestManager().TickSynthRequests();
	ToolManager().Synchronise();
	SND_fn_vStepThemes();
}

int32_t SND_fn_lGetVoiceCountTool()
{
	// Takes the renderer without asking whether the manager is initialised, unlike the effect and
	// flush calls. A result of 0 can mean no renderer, which is silent, or a renderer with no
	// voices, which warns.
	CRenderer* Renderer = ToolManager().GetRenderer();
	if (!Renderer)
		return 0;
	const int32_t Count = Renderer->GetVoiceCount();
	if (Count == 0)
		SND_fn_vDisplayError(SND_ERR_WARNING, "Number of voices is set to \"0\" in your .ini file!");
	return Count;
}

void SND_fn_lSetVoiceCountTool(int32_t Count)
{
	if (CRenderer* Renderer = ToolManager().GetRenderer())
		Renderer->SetVoiceCount(Count);
}

bool SND_fn_bSetGlobalPitchTool(SndReal Pitch) { return ToolManager().SetGlobalPitch(Pitch); }

int32_t SND_fn_lGetResVoiceCostTool(const SndResource* Resource)
{
	if (!Resource)
		return 0;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
	case TYPE_MULTITRACK:
	case TYPE_SYNTH:
		return 1;
	case TYPE_THEME:
	{
		// A theme costs as much as its dearest part, not the sum: parts of types sample, sequence
		// and synth give max(1, 0, 1) = 1. A theme without parts costs 0.
		int32_t Most = 0;
		// The conditional yields a temporary vector, copied from the parts when there is a theme
		// and empty otherwise; the loop keeps that temporary alive until it ends.
		for (const SndThemePart& Part : Resource->Theme ? Resource->Theme->Parts : std::vector<SndThemePart>{})
			Most = std::max(Most, SND_fn_lGetResVoiceCostTool(Part.Resource));
		return Most;
	}
	default:
		return 0;
	}
}

uint32_t SND_fn_lGetOutputRateTool() { return ToolManager().GetOutputRate(); }
bool SND_fn_bReInitVoicesTool() { return ToolManager().ReInitVoices(); }

void SND_fn_vFlushTool()
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	if (CRenderer* Renderer = InitialisedRenderer())
		Renderer->Flush();
}

bool SND_fn_bIsEAXAvailableTool() { return InitialisedRenderer() && SND_fn_bIsEAXAvailable(); }

bool SND_fn_bSetEAXEnabledTool(bool On)
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	return SND_fn_bSetEAXEnabled(On);
}

void SND_fn_vFadeMTTTrackTool(SndReal Volume, SndReal Duration, int32_t Curve, uint32_t Track, uint32_t Channel)
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	// Indices 0 to 255 are accepted; 256 is the first one refused, before the manager hears of it.
	if (Track >= SND_C_MAX_TRACK_INDEX)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid track Id.");
		return;
	}
	ToolManager().SetChannelTrackAndNotify(Volume, Duration, Curve, Track, Channel);
}

SndReal SND_fn_rGetMTTTrackVolumeTool(uint32_t Track, uint32_t Channel)
{
	SndToolLock Lock("tools\\managers\\sndmanager", __LINE__);
	return ToolManager().GetChannelTrack(Track, Channel);
}

int32_t SND_fn_lCreateTrackTool(const SndTrackDescription* Description, const SndUserStreamSettings* Settings,
	const SndParameters* Params, uint32_t* SuggestedSize)
{
	// The size is zeroed on refusal so that the caller does not read a stale suggestion next to
	// the -1.
	if (!Description || !Settings)
	{
		if (SuggestedSize)
			*SuggestedSize = 0;
		return -1;
	}
	return ToolManager().CreateTrack(*Description, *Settings, Params, SuggestedSize);
}

void SND_fn_vDestroyTrackTool(int32_t Track) { ToolManager().DestroyTrack(Track); }
void SND_fn_vPauseTrackTool(int32_t Track) { ToolManager().PauseTrack(Track); }
void SND_fn_vResumeTrackTool(int32_t Track) { ToolManager().ResumeTrack(Track); }
SndReal SND_fn_rGetTrackPositionTool(int32_t Track) { return ToolManager().GetTrackPosition(Track); }

int32_t SND_fn_lPushTrackTool(int32_t Track, const SndUserBuffer* Buffer, intptr_t Value, bool ResetAfter)
{
	// A null buffer gives -1 here because the manager takes the buffer by reference.
	return Buffer ? ToolManager().PushTrack(Track, *Buffer, Value, ResetAfter) : -1;
}

int32_t SND_fn_lPushTrackResetTool(int32_t Track) { return ToolManager().PushTrackReset(Track); }
void SND_fn_vFlushTrackTool(int32_t Track) { ToolManager().FlushTrack(Track); }
void SND_fn_vSetTrackParametersTool(int32_t Track, const SndParameters* Params) { ToolManager().SetTrackParameters(Track, Params); }
