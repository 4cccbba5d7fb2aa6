// The voice an active sound plays on: a voice handle of the play dispatch, or,
// for a synthesis event, a request of the synth request manager.
#include "CSynthRequestManager.h"
#include "SndActiveSound.h"

namespace
{
CSynthRequestManager& Synths() { return GetSynthRequestManager(); }

uint32_t ToolKind(const SndActiveSound* S) { return static_cast<uint32_t>(S->SynthKind - SND_C_SYNTH_IMPACT); }

bool IsSynth(const SndActiveSound* S) { return S->SynthKind != SND_C_SYNTH_NONE; }

bool IsContact(const SndActiveSound* S) { return S->SynthKind == SND_C_SYNTH_ROLLING || S->SynthKind == SND_C_SYNTH_SCRAPING; }

// The manager destroys a request it answers 0 for; its handle must not be kept,
// since a later request may be given the same address.
bool KeepRequest(SndActiveSound* S, int32_t Answer)
{
	if (!Answer)
		S->Synth = nullptr;
	return Answer != 0;
}
} // namespace

bool SndHoldsVoice(const SndActiveSound* S) { return IsSynth(S) ? S->Synth != nullptr : S->Voice != SND_C_NO_VOICE; }

void SndPauseHeldVoice(SndActiveSound* S)
{
	if (IsSynth(S))
		Synths().PauseRequest(S->Synth);
	else if (S->Voice != SND_C_NO_VOICE)
		SND_fn_vPauseVoice(S->Voice);
}

void SndResumeHeldVoice(SndActiveSound* S)
{
	if (IsSynth(S))
		Synths().ResumeRequest(S->Synth);
	else if (S->Voice != SND_C_NO_VOICE)
		SND_fn_vResumeVoice(S->Voice);
}

SndReal SndHeldVoicePosition(SndActiveSound* S)
{
	if (IsSynth(S))
		return S->Synth ? Synths().GetRequestPosition(S->Synth, ToolKind(S)) : SND_C_REAL_UNKNOWN;
	return SND_fn_rGetVoicePosition(S->Voice);
}

bool SndSetHeldVoiceParams(SndActiveSound* S, const SndParameters& P)
{
	if (!IsSynth(S))
		return SND_fn_hSetVoiceParams(S->Voice, &P, 0) != nullptr;
	if (!S->Synth)
		return false;
	if (IsContact(S) && !S->Synth->Stopping)
	{
		SndSoundType* T = SndTypeAt(S->Type);
		SndSynthCallback Contact = T ? T->Synth[S->SynthKind - SND_C_SYNTH_IMPACT] : nullptr;
		if (Contact)
		{
			uint32_t Words[SND_C_EXCITATION_MAX_WORDS] = {};
			Contact(S->Object, Words);
			const int32_t Alive = S->SynthKind == SND_C_SYNTH_ROLLING ? Synths().UpdateRollingRequest(S->Synth, Words)
																	  : Synths().UpdateScrapingRequest(S->Synth, Words);
			if (!KeepRequest(S, Alive))
				return false;
		}
	}
	else if (!SndHeldVoiceLives(S))
		return false;
	return KeepRequest(S, Synths().UpdateRequest(S->Synth, &P));
}

bool SndHeldVoiceLives(SndActiveSound* S)
{
	if (!IsSynth(S))
	{
		// An ended voice's slot goes back to the table, so the handle is dropped with it.
		if (S->Voice != SND_C_NO_VOICE && !SND_fn_hUpdateVoice(S->Voice))
			S->Voice = SND_C_NO_VOICE;
		return S->Voice != SND_C_NO_VOICE;
	}
	if (!S->Synth)
		return false;
	// A contact told to stop asks for nothing more and ends with what still rings.
	if (IsContact(S) && S->Synth->Stopping)
		return KeepRequest(S, !Synths().ReleaseIfSilent(S->Synth));
	switch (S->SynthKind)
	{
	case SND_C_SYNTH_IMPACT:
		return KeepRequest(S, Synths().IsImpactActive(S->Synth));
	case SND_C_SYNTH_ROLLING:
		return KeepRequest(S, Synths().IsRollingActive(S->Synth));
	default:
		return KeepRequest(S, Synths().IsScrapingActive(S->Synth));
	}
}

void SndStopHeldVoice(SndActiveSound* S)
{
	if (IsSynth(S))
	{
		Synths().StopRequest(S->Synth);
		S->Synth = nullptr;
	}
	else if (S->Voice != SND_C_NO_VOICE)
	{
		SND_fn_vStopVoice(S->Voice);
		S->Voice = SND_C_NO_VOICE;
	}
}
