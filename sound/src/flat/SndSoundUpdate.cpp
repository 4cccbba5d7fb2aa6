// The per-frame update of an active sound: event parameters, volumes, fades,
// pauses, the switch's re-evaluation and the StopNGo's wait.
#include "SndActiveSound.h"

#include "sound/SndCore.h"
#include "sound/SndMath.h"

namespace
{
// Takes a 64-bit sum so that several volumes can be added without wrapping, and limits it before
// it is narrowed.
SndReal ClampVolume(int64_t Volume) { return Volume < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : static_cast<SndReal>(Volume > 0x7FFFFFFF ? 0x7FFFFFFF : Volume); }

// Computes F * A + B with A and B in 16.16: F 0.5, A 131072 (2.0) and B 16384 (0.25) give 1.25, or
// 81920. NaN becomes 0 and values out of range saturate.
SndReal LinearOf(float F, SndReal A, SndReal B)
{
	const double V = static_cast<double>(F) * (A / 65536.0) + B / 65536.0;
	const double Scaled = V * 65536.0;
	if (!(Scaled == Scaled))
		return 0;
	return Scaled >= 2147483647.0 ? INT32_MAX : (Scaled <= -2147483648.0 ? INT32_MIN : static_cast<SndReal>(Scaled));
}

// Which selects 0 for pitch, 1 for volume, 2 for pan. An extra-all event packs each A and B pair
// into one word, and a zero word switches that effect off; the other types use two full words for
// their single effect.
void Coefficients(const SndEvent* E, int Which, SndReal& A, SndReal& B, bool& On)
{
	if (E->Type == SND_EVENT_EXTRA_ALL)
	{
		const SndRealTwin Pair = static_cast<SndRealTwin>(E->Params[Which]);
		On = Pair != 0;
		SND_fn_vSndRealTwinToSndReal(Pair, &A, &B);
		return;
	}
	A = E->Params[0];
	B = E->Params[1];
	On = (Which == 0 && E->Type == SND_EVENT_EXTRA_PITCH) || (Which == 1 && E->Type == SND_EVENT_EXTRA_VOLUME) ||
		(Which == 2 && E->Type == SND_EVENT_EXTRA_PAN);
}

void ExtraParameters(SndActiveSound* S, SndSoundType& T, SndParameters& P)
{
	float F[3] = {1.0f, 1.0f, 1.0f}; // pitch, pan, volume
	T.Callbacks.ExtraFactors(S->Object, F);
	SndReal A, B;
	bool On;
	Coefficients(S->Event, 0, A, B, On);
	if (On)
	{
		const SndReal Pitch = SND_fn_rMulRealRealSnd(LinearOf(F[0], A, B), P.Pitch);
		if (Pitch <= 0)
			SND_fn_vDisplayError(8, "The resulting pitch of the Extra_Pitch event callback was below 0. Verify Coefficient A and B of the Extra Pitch (or Extra All) event");
		// A pitch of zero or less cannot be played, so it is reported and replaced by 1.0.
		P.Pitch = Pitch <= 0 ? SND_C_REAL_ONE : Pitch;
	}
	Coefficients(S->Event, 1, A, B, On);
	if (On)
	{
		// The callback's order differs from that of Coefficients: volume is factor 2 but
		// coefficient pair 1.
		const SndReal Offset = LinearOf(F[2], A, B);
		// The extra volume can only lower the sound; a positive offset is dropped.
		if (Offset <= 0)
		{
			const int64_t Sum = static_cast<int64_t>(P.Volume) + Offset;
			P.Volume = Offset < SND_C_MIN_VOLUME || Sum < SND_C_MIN_VOLUME ? SND_C_MIN_VOLUME : static_cast<SndReal>(Sum);
		}
	}
	Coefficients(S->Event, 2, A, B, On);
	if (On)
	{
		// The float is clamped before it becomes an integer.
		double Pan = static_cast<double>(F[1]) * (A / 65536.0) + B / 65536.0;
		// NaN fails both range tests and ends at the middle position, 64.
		Pan = Pan < 0.0 ? 0.0 : (Pan > 128.0 ? 128.0 : (Pan == Pan ? Pan : 64.0));
		P.Pan = static_cast<uint8_t>(Pan);
		P.Flags |= SND_C_PARAM_NOT_3D;
	}
}

void GameParameters(SndActiveSound* S, SndSoundType& T, SndParameters& P)
{
	if (!S->Event->GameParameters)
		return;
	// The first fetch and later ones use separate masks, so an event can ask for some values only
	// once. A mask of 5 fetches values 0 and 2.
	const uint32_t Mask = S->ParametersFetched ? S->Event->MaskLaterUpdates : S->Event->MaskFirstUpdate;
	S->ParametersFetched = 1;
	P.SwitchValuesPresent = 0;
	for (int32_t Bit = 0; Bit < SND_C_SWITCH_VALUES; ++Bit)
		if (Mask & (1u << Bit))
		{
			P.SwitchValues[Bit] = T.Callbacks.GameValue(S->Object, Bit);
			P.SwitchValuesPresent |= 1u << Bit;
		}
}

void EnvironmentBlock(SndActiveSound* S, SndSoundType& T, SndParameters& P)
{
	// When the callback returns 0, anything it may have written is cleared.
	if (!T.Callbacks.Environment(S->Object, &P.Occlusion))
		P.Occlusion = {};
}

// Adds a fade's curve offset; true when the fade has run out.
bool AddFade(SndEventFade& F, bool Rising, SndParameters& P)
{
	// A fade without a timer changes nothing and is not reported as finished, so callers do not
	// mistake it for a completed one.
	if (F.Timer == SND_C_NO_TIMER)
		return false;
	if (SndFadeOver(F))
		return true;
	const SndReal Fraction = SndFadeFraction(F);
	const SndReal Offset = SND_fn_rFadeCurveDb(Rising ? Fraction : SND_C_REAL_ONE - Fraction, F.Curve);
	P.Volume = ClampVolume(static_cast<int64_t>(P.Volume) + Offset);
	return false;
}

// The result tells SndUpdateActive whether the sound lives on; false makes it free the sound.
bool UpdateVoice(SndActiveSound* S, SndParameters& P)
{
	SndApplyEventParameters(S, P);
	if (AddFade(S->FadeOut, false, P))
		return false;
	if (S->FadeInWaiting)
	{
		const SndReal Position = SndHeldVoicePosition(S);
		// The fade-in starts counting once the voice has moved. Until then the sound is kept at
		// the minimum volume.
		if (Position > 0 || Position == SND_C_REAL_UNKNOWN)
		{
			SND_fn_vResumeTimer(S->FadeIn.Timer);
			S->FadeInWaiting = 0;
		}
		else
			P.Volume = SND_C_MIN_VOLUME;
	}
	if (!S->FadeInWaiting && AddFade(S->FadeIn, true, P))
		SndDropFade(S->FadeIn);
	// The finished pause fade holds the voice, and the return below skips the parameters, so the
	// volume without the fade never reaches it.
	if (S->PauseFadeState == 2 && AddFade(S->PauseFade, false, P))
	{
		SndDropFade(S->PauseFade);
		S->PauseFadeState = 0;
		SndPauseHeldVoice(S);
	}
	if (S->PauseFadeState == 1 && AddFade(S->PauseFade, true, P))
	{
		SndDropFade(S->PauseFade);
		S->PauseFadeState = 0;
	}
	if (S->PauseCount > 0 && S->PauseFadeState == 0)
		return true;
	if (!SndSetHeldVoiceParams(S, P))
	{
		S->Voice = SND_C_NO_VOICE;
		return false;
	}
	// Resuming comes after the parameters are set, so the voice restarts at its new level.
	if (S->ResumePending)
	{
		S->ResumePending = 0;
		SndResumeHeldVoice(S);
	}
	return true;
}
} // namespace

SndReal SndFadeFraction(const SndEventFade& F)
{
	if (F.Timer == SND_C_NO_TIMER || F.Duration <= 0)
		return SND_C_REAL_ONE;
	// Offset lets a fade begin part-way, as a reversed pause does.
	const int64_t Elapsed = static_cast<int64_t>(SND_fn_rGetCurrentTime(F.Timer)) + F.Offset;
	if (Elapsed >= F.Duration)
		return SND_C_REAL_ONE;
	// Multiplying first keeps the fraction: 0.5 s of 2 s is 32768 * 65536 / 131072 = 16384, a
	// quarter.
	return static_cast<SndReal>(Elapsed * SND_C_REAL_ONE / F.Duration);
}

bool SndFadeOver(const SndEventFade& F)
{
	// No timer means no fade here, although SndFadeFraction answers 1.0 for the same record.
	if (F.Timer == SND_C_NO_TIMER)
		return false;
	return static_cast<int64_t>(SND_fn_rGetCurrentTime(F.Timer)) + F.Offset >= F.Duration;
}

void SndDropFade(SndEventFade& F)
{
	SND_fn_vDestroyTimer(F.Timer);
	F = {};
}

void SndApplyEventParameters(SndActiveSound* S, SndParameters& P)
{
	const SndEvent* E = S->Event;
	SndRollOff Own;
	// The event's roll-off replaces the one from the object's type only if the event sets at least
	// one distance.
	if (SndEventRollOff(E, Own))
	{
		P.RollOff = Own;
		P.Flags |= SND_C_PARAM_OWN_ROLLOFF;
	}
	if (!E->DopplerAllowed)
		P.Flags |= SND_C_PARAM_NO_DOPPLER;
	if (!E->PositionalPan)
		P.Flags |= SND_C_PARAM_NOT_3D;
	SndSoundType* T = SndTypeAt(S->Type);
	if (!T)
		return;
	// Line, type and object volumes are all in decibels, so they add up. The sum is formed in 64
	// bits and clamped afterwards.
	const int64_t Volume = static_cast<int64_t>(P.Volume) + SndLineVolume(T->Line) + SndVolumeOf(T->Volume) +
		SndObjectVolumeOf(*T, S->Object);
	P.Volume = ClampVolume(Volume);
	// A stored pitch of 0 counts as 1.0, since multiplying by it would leave no pitch at all.
	if (E->Type == SND_EVENT_PLAY)
		P.Pitch = SND_fn_rMulRealRealSnd(SND_fn_rMulRealRealSnd(E->Params[1] ? E->Params[1] : SND_C_REAL_ONE, S->BasePitch), P.Pitch);
	else
		ExtraParameters(S, *T, P);
	GameParameters(S, *T, P);
	EnvironmentBlock(S, *T, P);
}

// A wrapper follows its inner sound, and one with no inner sound yet stays updated so that its
// wait can end.
bool SndIsKeptUpdated(const SndActiveSound* S)
{
	if (!S->Alive)
		return false;
	if (S->Kind == SND_ACTIVE_VOICE)
		return S->Event->KeptUpdated != 0;
	return !S->Inner || SndIsKeptUpdated(S->Inner);
}

bool SndStillPlays(SndActiveSound* S)
{
	if (S->Kind == SND_ACTIVE_VOICE)
	{
		return SndHeldVoiceLives(S);
	}
	return S->Inner && SndStillPlays(S->Inner);
}

// False means S has been freed and must not be used again. The inner sound receives P3D rather
// than a changed copy, so event settings are applied once, at the voice.
bool SndUpdateActive(SndActiveSound* S, const SndParameters& P3D)
{
	SndParameters P = P3D;
	if (S->Kind == SND_ACTIVE_VOICE)
	{
		if (UpdateVoice(S, P))
			return true;
		SndFreeActive(S);
		return false;
	}
	if (S->Kind == SND_ACTIVE_STOPNGO)
	{
		if (S->Awaited)
		{
			// The wait ends as soon as one of the awaited sounds is no longer active, not when all
			// are. A pause prolongs it.
			bool OneEnded = false;
			for (uint32_t i = 0; i < S->AwaitedCount && !OneEnded; ++i)
				OneEnded = SndFindActive(S->Awaited[i]) == nullptr;
			if (!OneEnded || S->PauseCount > 0)
				return true;
			SND_fn_vFreeSnd(S->Awaited);
			S->Awaited = nullptr;
			S->AwaitedCount = 0;
			S->Inner = SndPlayInner(S->Event->NextEvent, S, P3D);
		}
		if (!S->Inner)
		{
			SndFreeActive(S);
			return false;
		}
	}
	// A switch that is fully paused keeps its choice; it is evaluated again while a pause fade
	// runs or after the resume.
	if (S->Kind == SND_ACTIVE_SWITCH && S->Event->Reference && !(S->PauseCount > 0 && S->PauseFadeState == 0))
	{
		const int32_t Value = SndSwitchValueOf(S);
		if (Value != S->SwitchValue)
		{
			S->SwitchValue = Value;
			SndFreeActive(S->Inner);
			S->Inner = SndPlaySwitchChoice(S, P3D);
		}
	}
	if (!S->Inner)
	{
		SndFreeActive(S);
		return false;
	}
	if (!SndUpdateActive(S->Inner, P3D))
	{
		// The inner update has already freed this sound, so the pointer is cleared before S is
		// freed in turn.
		S->Inner = nullptr;
		SndFreeActive(S);
		return false;
	}
	return true;
}
