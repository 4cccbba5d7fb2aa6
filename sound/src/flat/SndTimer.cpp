/*
 * Measures elapsed time with pausable timers over a replaceable counter. A timer stores counts,
 * not seconds; they are converted with the counter's frequency when read, so a counter should not
 * be swapped under live timers.
 */
#include "sound/SndTimer.h"

#include "sound/SndCore.h"

#include <chrono>
#include <new>

namespace
{
struct SoundTimer
{
	uint32_t Paused;
	// Moved forward on resume by the length of the pause, so that paused time is not counted.
	int64_t Start;
	int64_t PauseMoment;
};

bool SystemCount(int64_t* Value)
{
	*Value = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
	return true;
}
bool SystemFrequency(int64_t* Value)
{
	*Value = 1000000000;
	return true;
}

SndCounter GCounter = {SystemCount, SystemFrequency};

SoundTimer* TimerOf(SndTimerHandle Timer)
{
	return Timer == SND_C_NO_TIMER || Timer == 0 ? nullptr : reinterpret_cast<SoundTimer*>(Timer);
}

// The counter span of a timer, or false when there is none to read.
bool Span(SndTimerHandle Timer, int64_t& Difference, int64_t& Frequency)
{
	SoundTimer* T = TimerOf(Timer);
	if (!T)
		return false;
	// A paused timer reads as of the moment it was paused, without asking the counter.
	int64_t Now = T->PauseMoment;
	if (!T->Paused && !GCounter.Count(&Now))
		return false;
	if (!GCounter.Frequency(&Frequency) || Frequency <= 0)
		return false;
	Difference = Now - T->Start;
	return true;
}
} // namespace

SndCounter SND_fn_stSetCounter(const SndCounter* Counter)
{
	const SndCounter Previous = GCounter;
	// A null or incomplete counter brings back the system one, so both functions can be called
	// unchecked.
	GCounter = Counter && Counter->Count && Counter->Frequency ? *Counter : SndCounter{SystemCount, SystemFrequency};
	return Previous;
}

SndTimerHandle SND_fn_lCreateTimer()
{
	void* Block = SND_fn_pvMallocSnd(sizeof(SoundTimer));
	if (!Block)
		return SND_C_NO_TIMER;
	SoundTimer* T = new (Block) SoundTimer{0, 0, 0};
	if (!GCounter.Count(&T->Start))
	{
		SND_fn_vFreeSnd(Block);
		return SND_C_NO_TIMER;
	}
	return reinterpret_cast<SndTimerHandle>(T);
}

// Also ends a pause: the timer runs again from zero.
bool SND_fn_vResetTimer(SndTimerHandle Timer)
{
	SoundTimer* T = TimerOf(Timer);
	if (!T)
		return false;
	T->Paused = 0;
	T->PauseMoment = 0;
	return GCounter.Count(&T->Start);
}

void SND_fn_vPauseTimer(SndTimerHandle Timer)
{
	SoundTimer* T = TimerOf(Timer);
	if (!T || T->Paused)
		return;
	if (GCounter.Count(&T->PauseMoment))
		T->Paused = 1;
}

void SND_fn_vResumeTimer(SndTimerHandle Timer)
{
	SoundTimer* T = TimerOf(Timer);
	if (!T || !T->Paused)
		return;
	int64_t Now = 0;
	if (!GCounter.Count(&Now))
		return;
	// With Start 100, a pause at 150 and a resume at 400, Start becomes 350 and the timer still
	// reads 50.
	T->Start += Now - T->PauseMoment;
	T->PauseMoment = 0;
	T->Paused = 0;
}

SndReal SND_fn_rGetCurrentTime(SndTimerHandle Timer)
{
	int64_t Difference = 0, Frequency = 0;
	if (!Span(Timer, Difference, Frequency))
		return 0;
	// At 1000000000 ticks a second the step is 15258, so one second gives 65539, slightly above
	// the exact 65536. At 1000 ticks, 1500 of them give 98304, which is 1.5.
	const int64_t Step = Frequency >> 16;
	// A counter slower than 65536 ticks a second has no 16.16 step; scale up instead.
	const int64_t Value = Step > 0 ? Difference / Step : Difference * 65536 / Frequency;
	// Times that do not fit a positive 16.16 number, from about nine hours up, give -2.
	if (Value < 0 || Value > 0x7FFFFFFF)
		return -2;
	return static_cast<SndReal>(Value);
}

float SND_fn_fGetCurrentTime(SndTimerHandle Timer)
{
	int64_t Difference = 0, Frequency = 0;
	if (!Span(Timer, Difference, Frequency))
		return 0.0f;
	return static_cast<float>(static_cast<double>(Difference) / static_cast<double>(Frequency));
}

void SND_fn_vDestroyTimer(SndTimerHandle Timer)
{
	if (SoundTimer* T = TimerOf(Timer))
		SND_fn_vFreeSnd(T);
}

void SND_fn_vSynchroTimer() {}

// Zero counts as positive.
int32_t SND_fn_lSign(float Value) { return Value < 0.0f ? -1 : 1; }
