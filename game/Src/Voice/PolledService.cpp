/*
 * Runs timers and a derived class's work from a poll call, timed by one process-wide performance
 * clock. Poll runs the due timers first, then Work, and records how long both took together. A
 * separate atomic slot holds the global allocator pointer.
 */
#include "game/Voice/PolledService.h"

#include "platform/win32/Win32Layer.h"

#include <atomic>

// A zero or negative frequency is taken as 1 to avoid dividing by zero. A frequency of 10,000,000
// gives 0.0001 ms per count.
FServiceClock::FServiceClock(SQWORD InFrequency, FCounter InCounter)
	: Frequency(InFrequency > 0 ? InFrequency : 1)
	, MsPerCount(1000.0 / (DOUBLE)(InFrequency > 0 ? InFrequency : 1))
	, Counter(std::move(InCounter))
{
}

FServiceClock& FServiceClock::Process()
{
	static FServiceClock Clock(plat::PerformanceFrequency(), [] { return (SQWORD)plat::PerformanceCounter(); });
	return Clock;
}

namespace
{
// Made before the program entry, as the original's static initialiser did.
[[maybe_unused]] const FServiceClock& GProcessClockAtStart = FServiceClock::Process();
std::atomic<void*> GGlobalAllocatorSlot{nullptr};
}

FPolledService::FPolledService()
	: LastPollMs(0.0)
	, Clock(&FServiceClock::Process())
{
}

FPolledService::~FPolledService() = default;

DWORD FPolledService::NowMs32() const
{
	// Truncated to 32 bits through an unsigned 64-bit value, so that the
	// millisecond count wraps instead of overflowing the conversion.
	const DOUBLE Ms = NowMs();
	return Ms > 0.0 ? (DWORD)(QWORD)Ms : 0u;
}

void FPolledService::AddTimer(INT IntervalMs, std::function<void(FPolledService&)> Callback, DWORD UserA, DWORD UserB)
{
	Timers.push_back(FServiceTimer{IntervalMs, NowMs32(), std::move(Callback), UserA, UserB});
}

void FPolledService::RunTimers()
{
	const DWORD Now = NowMs32();
	for (FServiceTimer& Timer : Timers)
	{
		// Unsigned subtraction survives the wrap: a last run at 0xFFFFFFF0 and a time of 0x10 give
		// 32 ms. That is due for an interval of 31 but not of 32.
		if ((DWORD)(Now - Timer.LastRunMs) > (DWORD)Timer.IntervalMs)
		{
			if (Timer.Callback)
				Timer.Callback(*this);
			// Counted from now, so runs missed during a long gap are not made up.
			Timer.LastRunMs = Now;
		}
	}
}

INT FPolledService::Poll(void* Context)
{
	const DOUBLE Start = NowMs();
	if (!Timers.empty())
		RunTimers();
	const INT Result = Work(Context);
	LastPollMs = NowMs() - Start;
	return Result;
}

void SetGlobalAllocator(void* Allocator)
{
	GGlobalAllocatorSlot.store(Allocator);
}

void* GetGlobalAllocator()
{
	return GGlobalAllocatorSlot.load();
}
