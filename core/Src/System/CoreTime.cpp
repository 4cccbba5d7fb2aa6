/*
 * Supplies elapsed time, sleeping and calendar time on top of the platform layer. The game clock
 * and the high-resolution clock are running totals: a call adds the time since the previous
 * reading and then stores the new reading. The game clock takes its milliseconds from a
 * replaceable source, and changing that source renews the stored reading but keeps the total.
 */
#include "core/System/Clock.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/SafeArith.h"
#include "platform/win32/Win32Layer.h"

#include <atomic>

static DWORD DefaultClock() { return plat::Milliseconds(); }

namespace
{
	FMillisecondClock GClock = &DefaultClock;
	UBOOL GGameClockStarted = 0;
	DWORD GGameClockLast = 0;
	DOUBLE GGameSecondsTotal = 0.0;
}

DOUBLE appSeconds()
{
	return GSecondsPerCycle * static_cast<DOUBLE>(plat::Cycles());
}

DOUBLE appGameSeconds()
{
	const DWORD Now = GClock();
	// The first reading only sets the starting point and adds nothing. Readings of 1000 and then
	// 1250 give totals of 0 and 0.25.
	if (!GGameClockStarted)
	{
		GGameClockStarted = 1;
		GGameClockLast = Now;
	}
	// The millisecond clock wraps every 49.7 days: the unsigned difference stays right across it.
	GGameSecondsTotal += appClockDelta(Now, GGameClockLast) * 0.001;
	GGameClockLast = Now;
	return GGameSecondsTotal;
}

void appSetTimeFunction(FMillisecondClock Clock)
{
	GClock = Clock ? Clock : &DefaultClock;
	// The new source may count from an unrelated origin, so its own reading becomes the base;
	// otherwise the gap between the two sources would be added as game time.
	GGameClockLast = GClock();
	GGameClockStarted = 1;
}

void appRestoreTimeFunction()
{
	GClock = &DefaultClock;
	// Taking the current reading as the last one keeps the total from jumping.
	GGameClockLast = GClock();
	GGameClockStarted = 1;
}

DOUBLE appHighResSeconds()
{
	static UBOOL Started = 0;
	static SQWORD LastCounter = 0;
	static DWORD LastMs = 0;
	static DOUBLE Total = 0.0;
	static DOUBLE Frequency = 1.0;
	const SQWORD Counter = plat::PerformanceCounter();
	const DWORD Ms = plat::Milliseconds();
	if (!Started)
	{
		Started = 1;
		Frequency = static_cast<DOUBLE>(plat::PerformanceFrequency());
		LastCounter = Counter;
		LastMs = Ms;
		return Total;
	}
	const DOUBLE FromCounter = static_cast<DOUBLE>(Counter - LastCounter) / Frequency;
	const DOUBLE FromMs = appClockDelta(Ms, LastMs) * 0.001;
	LastCounter = Counter;
	LastMs = Ms;
	// A counter that jumps (or runs backwards) is overruled by the millisecond clock.
	const DOUBLE Diff = FromCounter - FromMs;
	// If the counter claims 0.500 s while the milliseconds show 0.016 s, the difference exceeds
	// 0.01 and 0.016 is added. With 0.0165 against 0.016 the finer counter value is used.
	Total += (FromCounter < 0.0 || Diff > 0.01 || Diff < -0.01) ? FromMs : FromCounter;
	return Total;
}

void appSleep(FLOAT Seconds)
{
	// Written as a negated comparison so that a NaN returns here along with zero and negative
	// values.
	if (!(Seconds > 0.0f)) return;
	plat::SleepMilliseconds(appTruncToDword(Seconds * 1000.0));
}

void appSystemTime(INT& Year, INT& Month, INT& DayOfWeek, INT& Day, INT& Hour, INT& Min, INT& Sec, INT& MSec)
{
	const plat::LocalTime T = plat::GetLocalTime();
	Year = T.Year; Month = T.Month; DayOfWeek = T.DayOfWeek; Day = T.Day;
	Hour = T.Hour; Min = T.Min; Sec = T.Sec; MSec = T.MSec;
}

// At 500 MHz this gives 0.000000002 seconds per cycle. A speed that is not positive falls back to
// the current global value, which also avoids a division by zero.
DOUBLE appSecondsPerCycleForSpeed(DOUBLE MHz)
{
	return MHz > 0.0 ? 0.000001 / MHz : GSecondsPerCycle;
}
