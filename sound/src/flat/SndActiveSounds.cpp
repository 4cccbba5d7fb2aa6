// The active sounds that playing events leave behind: the list, what each
// event type does when requested, and stopping with fades.
#include "SndActiveSound.h"

#include "CSynthRequestManager.h"

#include "SndArith.h"
#include "SndRandom.h"
#include "sound/SndCore.h"
#include "sound/SndProject.h"
#include "sound/SndProjectTables.h"

#include <cstdio>
#include <new>

namespace
{
SndActiveSound* GActiveHead = nullptr;
SndActiveSound* GActiveTail = nullptr;
// Counts linked sounds only: LinkActive raises it and SndFreeActive lowers it, so inner sounds do
// not use up SND_C_ACTIVE_LIMIT.
int32_t GActiveCount = 0;
SndSoundId GLastSoundId = 0;
int32_t GLastSynthId = 0;

// Inner and next sounds are not in the list; a depth limit keeps a cycle of
// switch or StopNGo events from recursing without end.
constexpr int32_t SND_C_EVENT_DEPTH = 8;

bool SameObjectAndType(const SndActiveSound* A, SndObject Object, int32_t Type) { return A->Object == Object && A->Type == Type; }

// Puts a sound after the last one of its object and type, or at the tail when there is none, so
// such a group stays together in request order. With A1, B1 in the list, a new A2 gives A1, A2,
// B1.
void LinkActive(SndActiveSound* S)
{
	SndActiveSound* After = nullptr;
	for (SndActiveSound* A = GActiveHead; A; A = A->Next)
		if (SameObjectAndType(A, S->Object, S->Type))
			After = A;
	if (!After)
		After = GActiveTail;
	S->Previous = After;
	S->Next = After ? After->Next : GActiveHead;
	(After ? After->Next : GActiveHead) = S;
	(S->Next ? S->Next->Previous : GActiveTail) = S;
	++GActiveCount;
}

bool IsVoiceType(uint32_t Type)
{
	return Type == SND_EVENT_PLAY || Type == SND_EVENT_EXTRA_PITCH || Type == SND_EVENT_EXTRA_VOLUME ||
		Type == SND_EVENT_EXTRA_PAN || Type == SND_EVENT_EXTRA_ALL;
}

// Sounds of one object and type share an instance number when their events count instances;
// otherwise a newcomer gets one above the largest in the list. With 0 and 3 in use the next is 4,
// and the first is 0. S is not linked yet, so it cannot match itself.
int32_t InstanceFor(const SndActiveSound* S)
{
	if (!S->Event->InstanceCounting)
		return -1;
	int32_t Largest = -1;
	for (SndActiveSound* A = GActiveHead; A; A = A->Next)
		if (A->Kind == SND_ACTIVE_VOICE && SameObjectAndType(A, S->Object, S->Type) && A->Event->InstanceCounting)
			return A->Instance;
	for (SndActiveSound* A = GActiveHead; A; A = A->Next)
		if (A->Kind == SND_ACTIVE_VOICE && A->Instance > Largest)
			Largest = A->Instance;
	return Largest + 1;
}

SndReal BasePitch(const SndEvent* E)
{
	// Params[0] of a play event, or Params[2] of the three extra types named here, holds the
	// spread V; 0 leaves the pitch at one.
	const SndReal V = E->Type == SND_EVENT_PLAY || E->Type == SND_EVENT_EXTRA_PITCH || E->Type == SND_EVENT_EXTRA_VOLUME ||
			E->Type == SND_EVENT_EXTRA_PAN
		? E->Params[E->Type == SND_EVENT_PLAY ? 0 : 2]
		: 0;
	if (V == 0)
		return SND_C_REAL_ONE;
	// r = 2v x k / 32767 for k in 0..32767, so the pitch lies within v of 1.0.
	const int64_t K = SndRandomNext() & 0x7FFF;
	// The product is made in 64 bits because 2 * V * K can outgrow 32. K = 0 gives one minus V, K
	// = 32767 one plus V.
	const int64_t R = 2 * static_cast<int64_t>(V) * K / 32767;
	return static_cast<SndReal>(SND_C_REAL_ONE + R - V);
}

void StartEventFade(SndEventFade& F, SndReal Duration, int32_t Curve)
{
	SndDropFade(F);
	F.Timer = SND_fn_lCreateTimer();
	F.Duration = Duration;
	F.Offset = 0;
	F.Curve = Curve;
}

SndActiveSound* PlayVoice(SndActiveSound* S, SndReal FadeIn, int32_t Curve, int32_t VoiceValue, const SndParameters& P3D)
{
	SndEvent* E = S->Event;
	S->Kind = SND_ACTIVE_VOICE;
	S->Resource = E->Resource;
	S->Instance = InstanceFor(S);
	S->BasePitch = BasePitch(E);
	SndReal Time = FadeIn > 0 ? FadeIn : (E->Type == SND_EVENT_PLAY ? E->Params[2] : E->Params[7]);
	int32_t FadeCurve = FadeIn > 0 ? Curve : (E->Type == SND_EVENT_PLAY ? E->Params[3] : E->Params[8]);
	if (Time == -SND_C_REAL_ONE)
	{
		Time = SND_fn_rGetDefaultFadeDuration(SND_C_FADE_EVENT_IN);
		FadeCurve = SND_fn_lGetDefaultFadeCurve(SND_C_FADE_EVENT_IN);
	}
	if (Time > 0)
		StartEventFade(S->FadeIn, Time, FadeCurve);
	SndParameters P = P3D;
	SndApplyEventParameters(S, P);
	// Overrides the volume SndApplyEventParameters has just worked out, so that a voice with a
	// fade-in starts at the minimum.
	if (S->FadeIn.Timer != SND_C_NO_TIMER)
		P.Volume = SND_C_MIN_VOLUME;
	S->Voice = SND_fn_vPlaySnd(S->Resource, S->Instance, &P, VoiceValue ? VoiceValue : E->StartValue, 0, nullptr);
	if (S->Voice == SND_C_NO_VOICE)
		return nullptr;
	if (S->FadeIn.Timer != SND_C_NO_TIMER)
	{
		// The timer is paused as soon as the voice exists, so the fade does not advance until the
		// timer is resumed.
		SND_fn_vPauseTimer(S->FadeIn.Timer);
		S->FadeInWaiting = 1;
	}
	return S;
}

// The event a switch chooses for a game value; false with a report when a row's event is missing.
bool ChooseSwitchEvent(const SndEvent* Switch, int32_t Value, SndEvent*& Out)
{
	Out = Switch->DefaultEvent;
	for (uint32_t i = 0; i < Switch->SwitchRowCount; ++i)
	{
		const uint8_t* Row = Switch->SwitchRows + static_cast<size_t>(i) * SND_C_SWITCH_ROW;
		// A row is two little-endian 32-bit words, the event id and then the game value, put
		// together byte by byte so the table needs no alignment. Bytes 2A 01 00 00 05 00 00 00
		// name event 0x12A for value 5.
		const uint32_t EventId = Row[0] | Row[1] << 8 | Row[2] << 16 | static_cast<uint32_t>(Row[3]) << 24;
		const int32_t RowValue = static_cast<int32_t>(Row[4] | Row[5] << 8 | Row[6] << 16 | static_cast<uint32_t>(Row[7]) << 24);
		if (RowValue != Value)
			continue;
		Out = SND_fn_pGetBinEvent(EventId);
		if (!Out || !Out->Prepared)
		{
			char Text[128];
			std::snprintf(Text, sizeof Text, "SwitchEvent 0x%x trying to play an unloaded sound event 0x%x.", Switch->EditorId, EventId);
			SND_fn_vDisplayError(8, Text);
			Out = nullptr;
			return false;
		}
		return true;
	}
	return Out != nullptr;
}

int32_t SwitchValue(const SndActiveSound* S)
{
	SndSoundType* T = SndTypeAt(S->Type);
	return T ? T->Callbacks.GameValue(S->Object, S->Event->Params[0]) : 0;
}

// Makes the sound of one event; Depth counts the switch and StopNGo levels above it.
SndActiveSound* MakeSound(SndEvent* E, SndObject Object, SndObject Owner, int32_t Type, SndReal FadeIn, int32_t Curve,
	int32_t VoiceValue, const SndParameters& P3D, int32_t Depth);

// Stops the sounds a StopNGo event names, either all of the object and type or those of its
// Target. Wait comes back true when they fade out first, with their ids kept in S->Awaited;
// otherwise they are freed at once and no ids are kept.
void CollectAndStop(SndActiveSound* S, SndReal Fade, int32_t Curve, bool& Wait)
{
	const SndEvent* E = S->Event;
	const bool All = E->Params[4] != 0;
	uint32_t Count = 0;
	// The first pass counts, to size the id block. The second uses the same test, and S is not in
	// the list, so the ids written never exceed Count.
	for (SndActiveSound* A = GActiveHead; A; A = A->Next)
		if (SameObjectAndType(A, S->Object, S->Type) && (All || A->Event == E->Target))
			++Count;
	// Waiting needs something to stop, a fade that takes time, Params[3] at zero and, for a single
	// target, an event that may fade.
	Wait = Count > 0 && Fade != 0 && !E->Params[3] && (All || (E->Target && E->Target->FadeOutAllowed));
	if (Count)
	{
		S->Awaited = static_cast<SndSoundId*>(SND_fn_pvMallocSnd(Count * sizeof(SndSoundId)));
		if (!S->Awaited)
		{
			SND_fn_vDisplayError(10, "Cannot launch StopNGo event correctly, out of memory.");
			Wait = false;
		}
	}
	SndActiveSound* Next = nullptr;
	for (SndActiveSound* A = GActiveHead; A; A = Next)
	{
		Next = A->Next;
		if (!SameObjectAndType(A, S->Object, S->Type) || !(All || A->Event == E->Target))
			continue;
		if (S->Awaited)
			S->Awaited[S->AwaitedCount++] = A->Id;
		SndStopWithFade(A, Wait ? Fade : 0, Curve);
	}
	if (!Wait)
	{
		SND_fn_vFreeSnd(S->Awaited);
		S->Awaited = nullptr;
		S->AwaitedCount = 0;
	}
}

// Builds a sound and, for switch and StopNGo events, the sounds inside it by calling itself. The
// result is neither linked nor given an id; SndPlayEvent does both for the outermost sound. On
// null, S has been freed again.
SndActiveSound* MakeSound(SndEvent* E, SndObject Object, SndObject Owner, int32_t Type, SndReal FadeIn, int32_t Curve,
	int32_t VoiceValue, const SndParameters& P3D, int32_t Depth)
{
	// Depths 0 to 8 are allowed, so nine events can nest before the chain is refused.
	if (Depth > SND_C_EVENT_DEPTH)
	{
		SND_fn_vDisplayError(8, "Sound event chain is too deep; a switch or StopNGo event may name itself.");
		return nullptr;
	}
	if (!E || !E->Prepared)
		return nullptr;
	SndActiveSound* S = SndNewActive(E, Object, Owner, Type);
	if (!S)
		return nullptr;
	SndActiveSound* Made = nullptr;
	if (IsVoiceType(E->Type))
		Made = E->Resource ? PlayVoice(S, FadeIn, Curve, VoiceValue, P3D) : nullptr;
	else if (E->Type == SND_EVENT_SWITCH)
	{
		S->Kind = SND_ACTIVE_SWITCH;
		S->SwitchValue = SwitchValue(S);
		SndEvent* Chosen = nullptr;
		if (ChooseSwitchEvent(E, S->SwitchValue, Chosen))
			S->Inner = MakeSound(Chosen, Object, Owner, Type, FadeIn, Curve, VoiceValue, P3D, Depth + 1);
		Made = S->Inner ? S : nullptr;
	}
	else if (E->Type == SND_EVENT_STOPNGO)
	{
		S->Kind = SND_ACTIVE_STOPNGO;
		SndReal Fade = E->Params[1];
		int32_t FadeCurve = E->Params[2];
		if (FadeIn > 0)
			Fade = FadeIn;
		if (Fade == -SND_C_REAL_ONE)
		{
			Fade = SND_fn_rGetDefaultFadeDuration(SND_C_FADE_EVENT_OUT);
			FadeCurve = SND_fn_lGetDefaultFadeCurve(SND_C_FADE_EVENT_OUT);
		}
		bool Wait = false;
		CollectAndStop(S, Fade, FadeCurve, Wait);
		// While waiting, Inner stays null. The StopNGo itself counts as made even if the next
		// event gives no sound.
		if (!Wait)
			S->Inner = MakeSound(E->NextEvent, Object, Owner, Type, 0, 0, VoiceValue, P3D, Depth + 1);
		Made = S;
	}
	if (!Made)
	{
		SndFreeActive(S);
		return nullptr;
	}
	return S;
}

// Ends the object's rolling or scraping synthesis of the type; a sound whose
// synthesis ended at once goes with it.
void StopContact(SndObject Object, int32_t Type, int32_t Kind)
{
	CSynthRequestManager& Synths = GetSynthRequestManager();
	SndActiveSound* Next = nullptr;
	for (SndActiveSound* A = GActiveHead; A; A = Next)
	{
		Next = A->Next;
		if (!SameObjectAndType(A, Object, Type) || A->SynthKind != Kind || !A->Synth)
			continue;
		const int32_t Lives =
			Kind == SND_C_SYNTH_ROLLING ? Synths.StopRollingRequest(A->Synth) : Synths.StopScrapingRequest(A->Synth);
		if (!Lives)
		{
			A->Synth = nullptr;
			SndFreeActive(A);
		}
	}
}

// The sounds of one object, type and resource share a synthesis instance, so
// that a new contact re-excites the body that already rings.
int32_t SynthIdFor(SndObject Object, int32_t Type, const SndResource* Resource)
{
	for (SndActiveSound* A = GActiveHead; A; A = A->Next)
		if (SameObjectAndType(A, Object, Type) && A->Resource == Resource && A->SynthKind != SND_C_SYNTH_NONE)
			return A->SynthId;
	GLastSynthId = appWrapAdd(GLastSynthId, 1);
	return GLastSynthId;
}

// Synthesis events go through here instead of MakeSound, so the sound is linked and given its id
// here. A stop request makes no sound: it returns null with MadeSound false but still hands back a
// fresh id.
SndActiveSound* PlaySynthesis(SndEvent* E, SndObject Object, SndObject Owner, int32_t Type, int32_t Excitation,
	int32_t VoiceValue, const SndParameters& P3D, bool& MadeSound, SndSoundId& Id)
{
	if (Excitation == SND_C_SYNTH_STOP_ROLLING || Excitation == SND_C_SYNTH_STOP_SCRAPING)
	{
		StopContact(Object, Type, Excitation == SND_C_SYNTH_STOP_ROLLING ? SND_C_SYNTH_ROLLING : SND_C_SYNTH_SCRAPING);
		Id = SndNextSoundId();
		return nullptr;
	}
	if (Excitation < SND_C_SYNTH_IMPACT || Excitation > SND_C_SYNTH_SCRAPING)
	{
		SND_fn_vDisplayError(29, "Synth resource must receive excitation type at launch of request.");
		return nullptr;
	}
	static const char* const Missing[] = {
		"Invalid Synth Impact Callback.", "Invalid Synth Rolling Callback.", "Invalid Synth Scraping Callback."};
	SndSoundType* T = SndTypeAt(Type);
	SndSynthCallback Contact = T ? T->Synth[Excitation - SND_C_SYNTH_IMPACT] : nullptr;
	if (!Contact)
	{
		SND_fn_vDisplayError(8, Missing[Excitation - SND_C_SYNTH_IMPACT]);
		return nullptr;
	}
	if (!E->Resource)
		return nullptr;
	uint32_t Words[SND_C_EXCITATION_MAX_WORDS] = {};
	Contact(Object, Words);
	SndActiveSound* S = SndNewActive(E, Object, Owner, Type);
	if (!S)
		return nullptr;
	S->Kind = SND_ACTIVE_VOICE;
	S->Resource = E->Resource;
	S->SynthKind = Excitation;
	// S must not be in the list yet: it already carries this resource and kind, so SynthIdFor
	// would find it and return its unset id of 0.
	S->SynthId = SynthIdFor(Object, Type, E->Resource);
	SndParameters P = P3D;
	SndApplyEventParameters(S, P);
	CSynthRequestManager& Synths = GetSynthRequestManager();
	const int32_t Priority = VoiceValue ? VoiceValue : E->StartValue;
	const intptr_t Key = S->SynthId;
	S->Synth = Excitation == SND_C_SYNTH_IMPACT ? Synths.RequestImpact(Key, S->Resource, &P, Words, Priority, 0)
		: Excitation == SND_C_SYNTH_ROLLING     ? Synths.RequestRolling(Key, S->Resource, &P, Words, Priority, 0)
												: Synths.RequestScraping(Key, S->Resource, &P, Words, Priority, 0);
	if (!S->Synth)
	{
		SndFreeActive(S);
		return nullptr;
	}
	S->Id = SndNextSoundId();
	LinkActive(S);
	MadeSound = true;
	Id = S->Id;
	return S;
}
} // namespace

SndActiveSound* SndFirstActive() { return GActiveHead; }

// Depth starts at 1 because the outer sound is level 0. The new sound has no id and is not in the
// list, so the caller must keep it.
SndActiveSound* SndPlayInner(SndEvent* Event, SndActiveSound* Outer, const SndParameters& P3D)
{
	return MakeSound(Event, Outer->Object, Outer->Owner, Outer->Type, 0, 0, 0, P3D, 1);
}

int32_t SndSwitchValueOf(const SndActiveSound* Switch) { return SwitchValue(Switch); }

SndActiveSound* SndPlaySwitchChoice(SndActiveSound* Switch, const SndParameters& P3D)
{
	SndEvent* Chosen = nullptr;
	if (!ChooseSwitchEvent(Switch->Event, Switch->SwitchValue, Chosen))
		return nullptr;
	return MakeSound(Chosen, Switch->Object, Switch->Owner, Switch->Type, 0, 0, 0, P3D, 1);
}
int32_t SND_fn_lGetActiveSoundCount() { return GActiveCount; }

SndActiveSound* SndFindActive(SndSoundId Id)
{
	if (Id == SND_C_NO_SOUND)
		return nullptr;
	for (SndActiveSound* A = GActiveHead; A; A = A->Next)
		if (A->Id == Id)
			return A;
	return nullptr;
}

void SndSetLastSoundId(SndSoundId Id) { GLastSoundId = Id; }

SndSoundId SndNextSoundId()
{
	// The counter wraps at the top and skips -2, -1 (none) and 0: after -3 comes 1.
	GLastSoundId = appWrapAdd(GLastSoundId, 1);
	if (GLastSoundId == -2)
		GLastSoundId = 1;
	if (GLastSoundId == -1)
		GLastSoundId = 0;
	return GLastSoundId;
}

SndActiveSound* SndNewActive(SndEvent* Event, SndObject Object, SndObject Owner, int32_t Type)
{
	if (GActiveCount >= SND_C_ACTIVE_LIMIT)
	{
		SND_fn_vDisplayError(21, "");
		return nullptr;
	}
	void* Block = SND_fn_pvMallocSnd(sizeof(SndActiveSound));
	if (!Block)
		return nullptr;
	SndActiveSound* S = new (Block) SndActiveSound{};
	S->Alive = 1;
	S->Event = Event;
	S->Owner = Owner;
	S->Object = Object;
	S->Type = Type;
	S->Id = SND_C_NO_SOUND;
	S->Voice = SND_C_NO_VOICE;
	S->Instance = -1;
	S->BasePitch = SND_C_REAL_ONE;
	return S;
}

namespace
{
// Inner sounds have null links, but so does a lone list member, so the links cannot tell them
// apart and the list is searched. Unlinking an inner sound would set GActiveHead and GActiveTail
// to null and lose the list.
bool IsLinkedActive(const SndActiveSound* S)
{
	for (SndActiveSound* A = GActiveHead; A; A = A->Next)
		if (A == S)
			return true;
	return false;
}
} // namespace

void SndFreeActive(SndActiveSound* S)
{
	if (!S)
		return;
	SndStopHeldVoice(S);
	SndFreeActive(S->Inner);
	SndDropFade(S->FadeIn);
	SndDropFade(S->FadeOut);
	SndDropFade(S->PauseFade);
	SND_fn_vFreeSnd(S->Awaited);
	if (IsLinkedActive(S))
	{
		(S->Previous ? S->Previous->Next : GActiveHead) = S->Next;
		(S->Next ? S->Next->Previous : GActiveTail) = S->Previous;
		--GActiveCount;
		// The object's volume in its type goes with its last stopped sound.
		bool Others = false;
		for (SndActiveSound* A = GActiveHead; A; A = A->Next)
			Others = Others || SameObjectAndType(A, S->Object, S->Type);
		// S is already unlinked, so the search above saw only the others. SndStopGroupMember sets
		// Release and a new request clears it, so a sound without the mark leaves the object's
		// volume in place.
		SndSoundType* T = SndTypeAt(S->Type);
		if (S->Release && !Others && T)
			SndDropObjectVolume(*T, S->Object);
	}
	SND_fn_vFreeSnd(S);
}

// SndFreeActive moves GActiveHead on, which ends the loop. Ids start again at 1, so an old id can
// name a new sound.
void SndFreeAllActive()
{
	while (GActiveHead)
		SndFreeActive(GActiveHead);
	GLastSoundId = 0;
}

SndActiveSound* SndPlayEvent(SndEvent* E, SndObject Object, SndObject Owner, int32_t Type, SndReal FadeIn, int32_t Curve,
	int32_t VoiceValue, const SndParameters& P3D, bool& MadeSound, SndSoundId& Id, int32_t Excitation)
{
	MadeSound = false;
	Id = SND_C_NO_SOUND;
	SndSoundType* T = SndTypeAt(Type);
	// A new request takes back the release mark of the object's sounds, so their end no longer
	// drops its volume. This comes before the switch because a stop event sets the mark again on
	// the sounds it stops.
	for (SndActiveSound* A = GActiveHead; A; A = A->Next)
		if (SameObjectAndType(A, Object, Type))
			A->Release = 0;
	if (T)
		T->LastEvent = E;
	// Stop, environment and volume events finish inside the switch: they return null, leave
	// MadeSound false and still take an id. Voice, switch and StopNGo events go on below it.
	switch (E->Type)
	{
	case SND_EVENT_STOP_EVENT:
	case SND_EVENT_STOP_OBJECT:
	{
		const bool Object3 = E->Type == SND_EVENT_STOP_OBJECT;
		SndReal Fade = Object3 ? E->Reference : E->Params[0];
		int32_t FadeCurve = Object3 ? E->Params[0] : E->Params[1];
		if (Fade == -SND_C_REAL_ONE)
		{
			Fade = SND_fn_rGetDefaultFadeDuration(SND_C_FADE_EVENT_OUT);
			FadeCurve = SND_fn_lGetDefaultFadeCurve(SND_C_FADE_EVENT_OUT);
		}
		SndActiveSound* Next = nullptr;
		for (SndActiveSound* A = GActiveHead; A; A = Next)
		{
			Next = A->Next;
			if (SameObjectAndType(A, Object, Type) && (Object3 || A->Event == E->Target))
				SndStopGroupMember(A, Fade, FadeCurve);
		}
		Id = SndNextSoundId();
		return nullptr;
	}
	case SND_EVENT_ENVIRONMENT:
		SND_fn_vSetEnvironmentEffect(static_cast<uint32_t>(E->Reference));
		Id = SndNextSoundId();
		return nullptr;
	case SND_EVENT_VOLUME_CHANGE:
	{
		SndReal Duration = E->Params[1];
		int32_t VolumeCurve = E->Params[2];
		if (Duration == -SND_C_REAL_ONE)
		{
			Duration = SND_fn_rGetDefaultFadeDuration(SND_C_FADE_VOLUME_CHANGE);
			VolumeCurve = SND_fn_lGetDefaultFadeCurve(SND_C_FADE_VOLUME_CHANGE);
		}
		// Params[3] other than -1 is refused with a report. Otherwise a non-zero Reference changes
		// the volume of the whole type, and zero that of this object, whose entry is created when
		// needed.
		if (E->Params[3] != -1)
			SND_fn_vDisplayError(8, "Volume change of a mixer channel is not available; the type or object volume is kept.");
		else if (T && E->Reference)
			SndStartVolumeFade(T->Volume, E->Params[0], Duration, VolumeCurve);
		else if (T)
		{
			SndObjectVolume* V = SndObjectVolumeEntry(*T, Object, true, "ChangeVolumeForObjectWithFade> Cannot change volume for object, out of memory.");
			if (V)
				SndStartVolumeFade(V->Volume, E->Params[0], Duration, VolumeCurve);
		}
		Id = SndNextSoundId();
		return nullptr;
	}
	default:
		break;
	}
	if (E->Synthesis)
		return PlaySynthesis(E, Object, Owner, Type, Excitation, VoiceValue, P3D, MadeSound, Id);
	SndActiveSound* S = MakeSound(E, Object, Owner, Type, FadeIn, Curve, VoiceValue, P3D, 0);
	if (!S)
		return nullptr;
	// Linked only now that the whole chain is built, so the list searches made on the way, for
	// instances and for sounds to stop, did not see it.
	S->Id = SndNextSoundId();
	LinkActive(S);
	MadeSound = true;
	Id = S->Id;
	return S;
}

void SndStopWithFade(SndActiveSound* S, SndReal Duration, int32_t Curve)
{
	if (!S)
		return;
	// With a sound inside and time to fade, the request is passed down; otherwise the record is
	// freed at once.
	if (S->Kind == SND_ACTIVE_SWITCH || S->Kind == SND_ACTIVE_STOPNGO)
	{
		if (S->Inner && Duration != 0)
		{
			SndStopWithFade(S->Inner, Duration, Curve);
			return;
		}
		SndFreeActive(S);
		return;
	}
	if (Duration == 0)
	{
		SndFreeActive(S);
		return;
	}
	if (S->FadeOut.Timer == SND_C_NO_TIMER)
		StartEventFade(S->FadeOut, Duration, Curve);
	else
	{
		// A running fade is only ever shortened.
		const SndReal Elapsed = SND_fn_rGetCurrentTime(S->FadeOut.Timer);
		const int64_t Left = static_cast<int64_t>(S->FadeOut.Duration) - Elapsed;
		// With a fade of 1000 that has run 300, 700 remain: a new stop of 500 makes it end at 800,
		// while one of 900 leaves 1000. The curve is taken over either way.
		if (Duration < Left)
			S->FadeOut.Duration = static_cast<SndReal>(Elapsed + static_cast<int64_t>(Duration));
		S->FadeOut.Curve = Curve;
	}
}

namespace
{
// A container answers for the voice inside it; an empty one allows fading, and SndStopWithFade
// then frees it at once.
bool AllowsFading(const SndActiveSound* S)
{
	if (S->Kind == SND_ACTIVE_VOICE)
		return S->Event->FadeOutAllowed != 0;
	return !S->Inner || AllowsFading(S->Inner);
}
} // namespace

void SndStopGroupMember(SndActiveSound* S, SndReal Duration, int32_t Curve)
{
	// Set first, because SndFreeActive reads it to decide about the object's volume.
	S->Release = 1;
	if (S->PauseCount > 0)
		SndFreeActive(S);
	else if (AllowsFading(S))
		SndStopWithFade(S, Duration, Curve);
	else
	{
		S->Ended = 1;
		S->Alive = 0;
	}
}

void SND_fn_vStopEventBeforeUnload(const SndEvent* Event)
{
	SndActiveSound* Next = nullptr;
	for (SndActiveSound* A = GActiveHead; A; A = Next)
	{
		Next = A->Next;
		bool Uses = false;
		// The event may sit deep inside a switch or StopNGo, so the Inner chain is followed and
		// the outer sound is freed with its contents.
		for (const SndActiveSound* S = A; S; S = S->Inner)
			Uses = Uses || S->Event == Event;
		if (!Uses)
			continue;
		char Text[200];
		std::snprintf(Text, sizeof Text,
			"WARNING: Event 0x%x needed to be stopped because it is beign unloaded. The gamedata should be modified so that never happens again.",
			Event->EditorId);
		SND_fn_vDisplayError(8, Text);
		SndFreeActive(A);
	}
	// Types remember their last event by pointer, which would dangle once the event is unloaded.
	for (int32_t i = 0; i < SND_fn_lGetNumberOfSoundObjectTypes(); ++i)
		if (SndSoundType* T = SndTypeAt(i); T && T->LastEvent == Event)
			T->LastEvent = nullptr;
}
