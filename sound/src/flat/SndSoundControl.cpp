// What the host asks of playing sounds: stops, counted pauses, type and object
// volumes, and the questions about sounds and events.
#include "SndActiveSound.h"

#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndMath.h"
#include "sound/SndPlay.h"
#include "sound/SndProject.h"

namespace
{

// A host that passes -1000 itself as a type or object gets the same match-all, since the public
// calls hand their arguments on unchanged.
constexpr int32_t SND_C_ANY_TYPE = -1000;
constexpr SndObject SND_C_ANY_OBJECT = -1000;

// The two tests are joined by "and", so a wildcard widens only its own side: any object with type
// 3 still skips sounds of type 4.
bool MatchesSound(const SndActiveSound* S, SndObject Object, int32_t Type)
{
	return (Type == SND_C_ANY_TYPE || S->Type == Type) && (Object == SND_C_ANY_OBJECT || S->Object == Object);
}

void StopMatching(SndObject Object, int32_t Type, float Seconds, int32_t Curve)
{
	if (!SND_fn_bIsSoundStarted())
		return;
	// Next is read before the stop because stopping may free S, after which its link can no longer
	// be followed.
	SndActiveSound* Next = nullptr;
	for (SndActiveSound* S = SndFirstActive(); S; S = Next)
	{
		Next = S->Next;
		if (MatchesSound(S, Object, Type))
			SndStopGroupMember(S, SndSecondsToReal(Seconds), Curve);
	}
}

// Reverses or starts a pause fade, continuing from the running fade's level.
void StartPauseFade(SndActiveSound* S, int32_t State, SndReal Duration, int32_t Curve)
{
	// This branch runs only when the opposite fade is still under way. It keeps the running fade's
	// length and ignores Duration, so a reversal takes as long as the part already covered.
	if (S->PauseFadeState != 0 && S->PauseFadeState != State)
	{
		// Both values must be read before SndDropFade, which clears the whole record.
		const SndReal Done = SndFadeFraction(S->PauseFade);
		const SndReal Length = S->PauseFade.Duration;
		SndDropFade(S->PauseFade);
		S->PauseFade.Timer = SND_fn_lCreateTimer();
		S->PauseFade.Duration = Length;
		S->PauseFade.Curve = Curve;
		// The new fade starts where the old one mirrors it. With a 2 s fade (131072) a quarter
		// done (16384), the offset is 131072 - 32768 = 98304, or 1.5 s, so a resume begins at 75
		// percent of its rise. The product already exceeds 32 bits here, hence int64_t.
		S->PauseFade.Offset = static_cast<SndReal>(static_cast<int64_t>(Length) - static_cast<int64_t>(Done) * Length / SND_C_REAL_ONE);
	}
	else
	{
		SndDropFade(S->PauseFade);
		S->PauseFade.Timer = SND_fn_lCreateTimer();
		S->PauseFade.Duration = Duration;
		S->PauseFade.Curve = Curve;
	}
	S->PauseFadeState = State;
}

// Pauses are counted, and the call recurses through Inner so that a wrapper and the sound it
// carries are paused together. The recursion ends at a null or ended sound.
void PauseSound(SndActiveSound* S, SndReal Duration, int32_t Curve)
{
	if (!S || S->Ended)
		return;
	++S->PauseCount;
	// Only the first pause can fade. A further pause that arrives while a fade is running takes
	// the other branch, which ends the fade and holds the voice at once whatever its Duration.
	if (Duration > 0 && S->PauseCount == 1)
		StartPauseFade(S, 2, Duration, Curve);
	else if (S->PauseCount == 1 || S->PauseFadeState != 0)
	{
		SndDropFade(S->PauseFade);
		S->PauseFadeState = 0;
		SndPauseHeldVoice(S);
	}
	// The start and stop fades are halted as well, otherwise they would run on while the sound is
	// silent.
	SND_fn_vPauseTimer(S->FadeIn.Timer);
	SND_fn_vPauseTimer(S->FadeOut.Timer);
	PauseSound(S->Inner, Duration, Curve);
}

// Undoes one pause; the sound moves again only when the count reaches zero. A resume without a
// matching pause returns early, so the count cannot go negative.
void ResumeSound(SndActiveSound* S, SndReal Duration, int32_t Curve)
{
	if (!S || S->Ended || S->PauseCount == 0)
		return;
	if (--S->PauseCount == 0)
	{
		// State 2 means the pause fade has not finished, so the voice was never held and dropping
		// the fade is enough.
		if (S->PauseFadeState == 2 && Duration <= 0)
		{
			SndDropFade(S->PauseFade);
			S->PauseFadeState = 0;
		}
		else
		{
			if (Duration > 0)
				StartPauseFade(S, 1, Duration, Curve);
			// The voice is not restarted here. UpdateVoice does it after it has set the new
			// parameters, so the sound does not come back at an outdated level.
			S->ResumePending = 1;
		}
		// A fade-in that still waits for the voice to start moving keeps its clock stopped;
		// UpdateVoice releases it.
		if (!S->FadeInWaiting)
			SND_fn_vResumeTimer(S->FadeIn.Timer);
		SND_fn_vResumeTimer(S->FadeOut.Timer);
	}
	ResumeSound(S->Inner, Duration, Curve);
}

void PauseMatching(SndObject Object, int32_t Type, float Seconds, int32_t Curve, bool Pausing)
{
	SndMainLock Lock("sound3d", __LINE__);
	if (!SND_fn_bIsSoundStarted())
		return;
	for (SndActiveSound* S = SndFirstActive(); S; S = S->Next)
		if (MatchesSound(S, Object, Type))
			(Pausing ? PauseSound : ResumeSound)(S, SndSecondsToReal(Seconds), Curve);
}

float RealToSeconds(SndReal Value) { return static_cast<float>(Value / 65536.0); }

// Follows Inner down to the sound that has a voice. The result is null when the chain ends first,
// as for a StopNGo that is still waiting and has no inner sound yet.
SndActiveSound* Innermost(SndActiveSound* S)
{
	while (S && S->Kind != SND_ACTIVE_VOICE)
		S = S->Inner;
	return S;
}
} // namespace

void SND_fn_vStopSound(SndSoundId Id)
{
	SndMainLock Lock("sound3d", __LINE__);
	if (SndActiveSound* S = SND_fn_bIsSoundStarted() ? SndFindActive(Id) : nullptr)
		SndFreeActive(S);
}

void SND_fn_vStopSoundWithFade(SndSoundId Id, float Seconds, int32_t Curve)
{
	SndMainLock Lock("sound3d", __LINE__);
	SndActiveSound* S = SND_fn_bIsSoundStarted() ? SndFindActive(Id) : nullptr;
	if (!S)
		return;
	// The innermost voice's event decides whether a fade is permitted. Without a voice, or without
	// that permission, the sound is freed at once and Seconds is ignored.
	const SndActiveSound* Voice = Innermost(S);
	if (Voice && Voice->Event->FadeOutAllowed)
		SndStopWithFade(S, SndSecondsToReal(Seconds), Curve);
	else
		SndFreeActive(S);
}

void SND_fn_vStopSoundsOfObject(SndObject Object, int32_t Type, float Seconds, int32_t Curve)
{
	SndMainLock Lock("sound3d", __LINE__);
	StopMatching(Object, Type, Seconds, Curve);
}

void SND_fn_vStopSoundsOfGroup(int32_t Type, float Seconds, int32_t Curve)
{
	SndMainLock Lock("sound3d", __LINE__);
	StopMatching(SND_C_ANY_OBJECT, Type, Seconds, Curve);
}

void SND_fn_vStopAllSounds(float Seconds, int32_t Curve)
{
	SndMainLock Lock("sound3d", __LINE__);
	StopMatching(SND_C_ANY_OBJECT, SND_C_ANY_TYPE, Seconds, Curve);
}

void SND_fn_vPauseSoundsOfGroup(int32_t Type, float Seconds, int32_t Curve) { PauseMatching(SND_C_ANY_OBJECT, Type, Seconds, Curve, true); }
void SND_fn_vResumeSoundsOfGroup(int32_t Type, float Seconds, int32_t Curve) { PauseMatching(SND_C_ANY_OBJECT, Type, Seconds, Curve, false); }
void SND_fn_vPauseAllSounds(float Seconds, int32_t Curve) { PauseMatching(SND_C_ANY_OBJECT, SND_C_ANY_TYPE, Seconds, Curve, true); }
void SND_fn_vResumeAllSounds(float Seconds, int32_t Curve) { PauseMatching(SND_C_ANY_OBJECT, SND_C_ANY_TYPE, Seconds, Curve, false); }
void SND_fn_vPauseSoundsOfObject(SndObject Object, int32_t Type, float Seconds, int32_t Curve) { PauseMatching(Object, Type, Seconds, Curve, true); }
void SND_fn_vResumeSoundsOfObject(SndObject Object, int32_t Type, float Seconds, int32_t Curve) { PauseMatching(Object, Type, Seconds, Curve, false); }

void SND_fn_vSetSoundObjectTypeVolume(int32_t Type, float Decibels, float Seconds, int32_t Curve)
{
	SndMainLock Lock("sound3d", __LINE__);
	// SndSecondsToReal is a plain 16.16 conversion, so it serves decibels too: -6.0 becomes
	// -393216.
	if (SndSoundType* T = SndTypeAt(Type))
		SndStartVolumeFade(T->Volume, SndSecondsToReal(Decibels), SndSecondsToReal(Seconds), Curve);
}

float SND_fn_rGetSoundObjectTypeVolume(int32_t Type)
{
	SndMainLock Lock("sound3d", __LINE__);
	SndSoundType* T = SndTypeAt(Type);
	// An invalid type answers 0.0, which a caller cannot tell from a type whose volume is 0 dB.
	return T ? RealToSeconds(SndVolumeOf(T->Volume)) : 0.0f;
}

void SND_fn_vSetObjectVolume(SndObject Object, int32_t Type, float Decibels)
{
	SND_fn_vChangeSoundVolume(Object, Type, Decibels, 0.0f, 0);
}

void SND_fn_vChangeSoundVolume(SndObject Object, int32_t Type, float Decibels, float Seconds, int32_t Curve)
{
	SndMainLock Lock("sound3d", __LINE__);
	SndSoundType* T = SndTypeAt(Type);
	if (!T)
		return;
	// Release is cleared on the object's sounds first, so this happens even if the volume entry is
	// then dropped or cannot be allocated.
	for (SndActiveSound* S = SndFirstActive(); S; S = S->Next)
		if (S->Object == Object && S->Type == Type)
			S->Release = 0;
	const SndReal Target = SndSecondsToReal(Decibels);
	// An object without an entry reads as 0 dB, so an immediate change to 0 just removes the
	// entry. A timed change needs the entry to hold its fade.
	if (Target == 0 && Seconds <= 0.0f)
	{
		SndDropObjectVolume(*T, Object);
		return;
	}
	SndObjectVolume* V = SndObjectVolumeEntry(*T, Object, true,
		Seconds > 0.0f ? "ChangeVolumeForObjectWithFade> Cannot change volume for object, out of memory."
					   : "Cannot change volume for object, out of memory.");
	if (V)
		SndStartVolumeFade(V->Volume, Target, SndSecondsToReal(Seconds), Curve);
}

float SND_fn_rGetObjectVolume(SndObject Object, int32_t Type)
{
	SndMainLock Lock("sound3d", __LINE__);
	SndSoundType* T = SndTypeAt(Type);
	return T ? RealToSeconds(SndObjectVolumeOf(*T, Object)) : 0.0f;
}

bool SND_fn_bIsSoundPlaying(SndSoundId Id)
{
	SndMainLock Lock("sound3d", __LINE__);
	return Id != SND_C_NO_SOUND && SndFindActive(Id) != nullptr;
}

// Object and Type are compared exactly here; the -1000 wildcards have no effect.
bool SND_fn_bIsObjectPlaying(SndObject Object, int32_t Type)
{
	SndMainLock Lock("sound3d", __LINE__);
	for (SndActiveSound* S = SndFirstActive(); S; S = S->Next)
		if (S->Object == Object && S->Type == Type)
			return true;
	return false;
}

bool SND_fn_bIsAnySoundPlaying()
{
	SndMainLock Lock("sound3d", __LINE__);
	return SndFirstActive() != nullptr;
}

// If several sounds play the same event, the first one in list order is returned.
SndSoundId SND_fn_lGetSoundIdOfEvent(const SndEvent* Event)
{
	for (SndActiveSound* S = SndFirstActive(); S; S = S->Next)
		if (S->Event == Event)
			return S->Id;
	return SND_C_NO_SOUND;
}

// Negative answers are codes: -2 for an id that is not active or a negative voice position, -1 for
// the no-sound id, no held voice or an unknown position.
float SND_fn_rGetSoundPlayPosition(SndSoundId Id)
{
	SndMainLock Lock("sound3d", __LINE__);
	if (Id == SND_C_NO_SOUND)
		return -1.0f;
	SndActiveSound* S = SndFindActive(Id);
	if (!S)
		return -2.0f;
	// A StopNGo that is still waiting has nothing to measure yet and reports the start, 0.
	if (S->Kind == SND_ACTIVE_STOPNGO && S->Awaited)
		return 0.0f;
	SndActiveSound* Voice = Innermost(S);
	if (!Voice || !SndHoldsVoice(Voice))
		return -1.0f;
	const SndReal Position = SndHeldVoicePosition(Voice);
	// Tested before the sign, so an unknown position gives -1 whatever value marks it.
	if (Position == SND_C_REAL_UNKNOWN)
		return -1.0f;
	if (Position < 0)
		return -2.0f;
	return RealToSeconds(Position);
}

float SND_fn_rGetSoundDuration(SndSoundId Id)
{
	SndMainLock Lock("sound3d", __LINE__);
	SndActiveSound* S = SndFindActive(Id);
	// Only a sound that is itself a voice has a duration here; Inner is not followed, so a switch
	// or StopNGo gives -1.
	if (!S || S->Kind != SND_ACTIVE_VOICE || !S->Resource)
		return -1.0f;
	return RealToSeconds(SND_fn_rGetResDuration(S->Resource));
}

float SND_fn_rGetEventDuration(const SndEvent* Event)
{
	if (!Event)
		return -1.0f;
	if (Event->Type > SND_EVENT_SWITCH)
	{
		SND_fn_vDisplayError(22, "Invalid sound event type.");
		return -1.0f;
	}
	switch (Event->Type)
	{
	case SND_EVENT_PLAY:
	case SND_EVENT_EXTRA_PITCH:
	case SND_EVENT_EXTRA_VOLUME:
	case SND_EVENT_EXTRA_PAN:
	case SND_EVENT_EXTRA_ALL:
		return Event->Resource ? RealToSeconds(SND_fn_rGetResDuration(Event->Resource)) : -1.0f;
	default:
		return -1.0f;
	}
}

namespace
{
// Returns 1 when everything the event can lead to is loaded, otherwise 0. Depth bounds the
// recursion, so events that refer back to each other end in 0 instead of looping.
int32_t EventState(const SndEvent* E, int32_t Depth)
{
	if (!E || Depth > 8)
		return 0;
	switch (E->Type)
	{
	case SND_EVENT_PLAY:
	case SND_EVENT_EXTRA_PITCH:
	case SND_EVENT_EXTRA_VOLUME:
	case SND_EVENT_EXTRA_PAN:
	case SND_EVENT_EXTRA_ALL:
		return E->Resource && E->Resource->Loaded ? 1 : 0;
	case SND_EVENT_STOPNGO:
		return EventState(E->NextEvent, Depth + 1);
	case SND_EVENT_SWITCH:
	{
		// The default choice counts as much as the rows. One row at 0 makes the switch 0, and the
		// loop condition then stops the search.
		int32_t State = EventState(E->DefaultEvent, Depth + 1);
		for (uint32_t i = 0; State && i < E->SwitchRowCount; ++i)
		{
			const uint8_t* Row = E->SwitchRows + static_cast<size_t>(i) * SND_C_SWITCH_ROW;
			// The event id is stored low byte first: 34 12 00 00 in hex gives 0x1234. The top byte
			// is cast before shifting because a value of 0x80 or more would not fit a signed int.
			const int32_t RowState =
				EventState(SND_fn_pGetBinEvent(Row[0] | Row[1] << 8 | Row[2] << 16 | static_cast<uint32_t>(Row[3]) << 24), Depth + 1);
			State = RowState == 0 ? 0 : (RowState == 2 ? 2 : State);
		}
		return State;
	}
	default:
		return 0;
	}
}
} // namespace

void SND_fn_vGetEventInfo(const SndEvent* Event, SndEventInfo* Info)
{
	if (!Event || !Info)
		return;
	// Code 1 is kept for types out of range: type 0 gives 0, type 3 gives 4. Fields whose request
	// bit is clear are left untouched.
	if (Info->Requests & SND_C_INFO_TYPE)
		Info->TypeCode = Event->Type <= SND_EVENT_SWITCH ? (Event->Type == 0 ? 0 : static_cast<int32_t>(Event->Type) + 1) : 1;
	if (Info->Requests & SND_C_INFO_STATE)
		Info->State = EventState(Event, 0);
	if (Info->Requests & SND_C_INFO_MISSING)
	{
		if (Event->Type > SND_EVENT_SWITCH)
			Info->MissingParts |= SND_C_UNRENDERABLE;
		else if (Event->Resource)
			SND_fn_vGetResRequirements(Event->Resource, &Info->MissingParts);
		else if (Event->Type == SND_EVENT_SWITCH && EventState(Event, 0) == 0)
			Info->MissingParts |= SND_C_UNRENDERABLE;
	}
}
