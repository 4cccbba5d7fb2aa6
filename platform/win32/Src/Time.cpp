/*
 * Provides timers, sleeping and local time. The counters share one monotonic nanosecond clock, so
 * setting the wall clock does not disturb them, while the calendar functions read the wall clock.
 */
#include "platform/win32/Win32Layer.h"

#include <ctime>
#include <sched.h>
#include <sys/time.h>

namespace plat
{
	static uint64_t MonotonicNs()
	{
		timespec T;
		clock_gettime(CLOCK_MONOTONIC, &T);
		return static_cast<uint64_t>(T.tv_sec) * 1000000000ull + static_cast<uint64_t>(T.tv_nsec);
	}

	uint64_t Cycles() { return MonotonicNs(); }
	// Wraps to 0 about every 49.7 days; unsigned subtraction of two readings still gives the right
	// span across one wrap.
	uint32_t Milliseconds() { return static_cast<uint32_t>(MonotonicNs() / 1000000ull); }
	int64_t PerformanceCounter() { return static_cast<int64_t>(MonotonicNs()); }
	// Must match the nanosecond unit of PerformanceCounter.
	int64_t PerformanceFrequency() { return 1000000000ll; }

	void SleepMilliseconds(uint32_t Ms)
	{
		timespec T{ static_cast<time_t>(Ms / 1000), static_cast<long>(Ms % 1000) * 1000000l };
		// A signal cuts the sleep short and leaves the remaining time in T, so the loop sleeps
		// only the rest.
		while (nanosleep(&T, &T) != 0) {}
	}

	void YieldThread() { sched_yield(); }

	LocalTime GetLocalTime()
	{
		timeval Tv;
		gettimeofday(&Tv, nullptr);
		tm Parts;
		time_t Seconds = Tv.tv_sec;
		localtime_r(&Seconds, &Parts);
		return LocalTime{ Parts.tm_year + 1900, Parts.tm_mon + 1, Parts.tm_wday, Parts.tm_mday,
			Parts.tm_hour, Parts.tm_min, Parts.tm_sec, static_cast<int>(Tv.tv_usec / 1000) };
	}

	long UtcOffsetSeconds()
	{
		time_t Now = time(nullptr);
		tm Parts;
		localtime_r(&Now, &Parts);
		// Seconds east of UTC, daylight saving included: 3600 for UTC+1.
		return Parts.tm_gmtoff;
	}
}
