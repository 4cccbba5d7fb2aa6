// The sound engine's timers on the performance counter: fades, pauses and
// play positions read them in 16.16 seconds, and paused time does not count.
#pragma once

#include "sound/SndTypes.h"

#include <cstdint>

// A timer handle; SND_C_NO_TIMER stands for no timer and every call accepts it.
using SndTimerHandle = intptr_t;
constexpr SndTimerHandle SND_C_NO_TIMER = -2;

SndTimerHandle SND_fn_lCreateTimer();
bool SND_fn_vResetTimer(SndTimerHandle Timer);
void SND_fn_vPauseTimer(SndTimerHandle Timer);
void SND_fn_vResumeTimer(SndTimerHandle Timer);
// Elapsed 16.16 seconds; -2 once the span no longer fits, 0 for no timer.
SndReal SND_fn_rGetCurrentTime(SndTimerHandle Timer);
float SND_fn_fGetCurrentTime(SndTimerHandle Timer);
void SND_fn_vDestroyTimer(SndTimerHandle Timer);
void SND_fn_vSynchroTimer();

// -1 for a negative value, else 1.
int32_t SND_fn_lSign(float Value);

// The counter the timers read: its count and its ticks per second. A test puts
// in a manual clock; null restores the system's. Returns the previous one.
struct SndCounter
{
	bool (*Count)(int64_t* Value);
	bool (*Frequency)(int64_t* Value);
};
SndCounter SND_fn_stSetCounter(const SndCounter* Counter);
