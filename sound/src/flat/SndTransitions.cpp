// The flat layer's transition voices: a voice slot with the transition flag
// over the sound manager's transition voice, whose resource is the one given
// last.
#include "CSoundManager.h"

#include "sound/SndCore.h"
#include "sound/SndPlay.h"

#include <cstdio>

namespace
{
CSoundManager& TransitionManager() { return SND_fn_rGetSoundManager(); }

bool TransitionChainable(uint32_t Type) { return Type == TYPE_SAMPLE || Type == TYPE_MULTITRACK || Type == TYPE_SILENCE; }

// Returns true when the caller must give up, having already shown the warning. Format must hold
// exactly one conversion, which receives the editor id; text beyond the buffer is cut off.
bool TransitionNotLoaded(const SndResource* Resource, const char* Format)
{
	if (Resource->Loaded)
		return false;
	char Text[128];
	std::snprintf(Text, sizeof(Text), Format, Resource->EditorId);
	SND_fn_vDisplayError(SND_ERR_WARNING, Text);
	return true;
}

// The sound manager's record of a transition slot in use, or null.
SndVoice* TransitionRecordOf(SndVoiceHandle Voice)
{
	// Validity is tested before any field is read. Requiring the transition flag keeps the calls
	// below from acting on an ordinary voice's record.
	if (!SND_fn_bIsValidVoiceHandle(Voice) || Voice->Free || !Voice->Transition || !Voice->HasVoice)
		return nullptr;
	return static_cast<SndVoice*>(Voice->ToolVoice);
}
} // namespace

SndVoiceHandle SND_fn_hPlayTransitionSnd(SndResource* First, SndResource* Next, const SndParameters* Params, int32_t,
	uint32_t, const void*)
{
	if (!First || !Params)
		return SND_C_NO_VOICE;
	// Both resources are checked before a slot is taken, so a refusal here has nothing to give
	// back. Next may be null, which starts a transition voice with nothing chained yet.
	if (TransitionNotLoaded(First, "Play fails, first resource 0x%x of transition voice is not loaded.") ||
		(Next && TransitionNotLoaded(Next, "Play fails, next resource 0x%x of transition voice is not loaded.")))
		return SND_C_NO_VOICE;
	const SndVoiceHandle Slot = SND_fn_hAllocVoiceSlot();
	if (!Slot)
		return SND_C_NO_VOICE;
	SndToolVoice Voice = nullptr;
	if (TransitionChainable(First->Type))
		Voice = TransitionManager().PlayTransition(First, Next, Params);
	else
		SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "");
	// Voice is still null if the type was refused or the manager could not play; binding then
	// frees the slot and returns no voice. The final 1 sets the transition flag that
	// TransitionRecordOf looks for.
	return SND_fn_hBindVoiceSlot(Slot, Voice, First, 1);
}

SndToolVoice SND_fn_hSetTransitionParams(SndVoiceHandle Voice, const SndParameters* Params)
{
	SndVoice* Record = TransitionRecordOf(Voice);
	if (!Record || !TransitionManager().UpdateVoice(Record, Params))
	{
		SND_fn_vReleaseVoiceSlot(Voice);
		return nullptr;
	}
	return Record;
}

SndToolVoice SND_fn_hUpdateTransition(SndVoiceHandle Voice)
{
	SndVoice* Record = TransitionRecordOf(Voice);
	// A voice that has ended gives up its slot here, so after a null result the caller must forget
	// the handle.
	if (!Record || !TransitionManager().IsVoicePlaying(Record))
	{
		SND_fn_vReleaseVoiceSlot(Voice);
		return nullptr;
	}
	return Record;
}

bool SND_fn_bSetNextTransition(SndVoiceHandle Voice, SndResource* Next)
{
	SndVoice* Record = TransitionRecordOf(Voice);
	if (!Record || !Next)
		return false;
	// Read before Voice->Resource is replaced: Next is compared with the resource given last,
	// which need not be the one being heard.
	const SndResource* Current = Voice->Resource;
	if (Current && Current->Type == TYPE_MULTITRACK && Next->Type == TYPE_MULTITRACK && Next->Multitrack.Channel != Current->Multitrack.Channel)
	{
		char Text[160];
		std::snprintf(Text, sizeof(Text),
			"SetNextTransition fails, next resource 0x%x does not have the same Multitrack Channel than the current one.", Next->EditorId);
		SND_fn_vDisplayError(SND_ERR_WARNING, Text);
	}
	else if (!Current || !TransitionChainable(Current->Type))
	{
		SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "");
		Voice->Resource = Next;
		return false;
	}
	if (TransitionNotLoaded(Next, "SetNextTransition fails, next resource 0x%x is not loaded."))
	{
		Voice->Resource = Next;
		return false;
	}
	const bool Chained = TransitionManager().QueueThemePart(Record, Next);
	// Replaced whether or not the manager accepted the part; the return value alone tells the two
	// apart.
	Voice->Resource = Next;
	return Chained;
}

void SND_fn_vStopTransition(SndVoiceHandle Voice)
{
	// The record must be stopped before the release, which clears the marker and would make the
	// lookup fail. The second test does not ask for a voice, so a transition slot without one is
	// freed too.
	if (SndVoice* Record = TransitionRecordOf(Voice))
		TransitionManager().StopVoice(Record);
	if (SND_fn_bIsValidVoiceHandle(Voice) && Voice->Transition)
		SND_fn_vReleaseVoiceSlot(Voice);
}

void SND_fn_vPauseTransition(SndVoiceHandle Voice)
{
	if (SndVoice* Record = TransitionRecordOf(Voice))
	{
		Voice->Paused = 1;
		TransitionManager().PauseVoice(Record);
	}
}

void SND_fn_vResumeTransition(SndVoiceHandle Voice)
{
	if (SndVoice* Record = TransitionRecordOf(Voice))
	{
		Voice->Paused = 0;
		TransitionManager().ResumeVoice(Record);
	}
}

SndReal SND_fn_rGetTransitionPosition(SndVoiceHandle Voice)
{
	SndVoice* Record = TransitionRecordOf(Voice);
	// Without a record the answer is minus one, not the SND_C_REAL_UNKNOWN that
	// SND_fn_rGetVoicePosition gives.
	return Record ? TransitionManager().GetVoicePosition(Record) : -SND_C_REAL_ONE;
}
