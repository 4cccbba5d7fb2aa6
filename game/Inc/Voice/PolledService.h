// FPolledService: the base of the services the main thread polls once per
// engine tick (the voice chat managers). Around each poll it runs the
// periodic callbacks that are due, calls the service's work and measures
// how long the poll took in milliseconds on the performance counter.
#pragma once

#include "core/Base/CoreTypes.h"

#include <functional>
#include <list>

// The performance counter and its rate. One serves the whole process; a
// service may be given another (tests give one on a manual counter).
class FServiceClock
{
public:
	typedef std::function<SQWORD()> FCounter;
	FServiceClock(SQWORD InFrequency, FCounter InCounter);
	// The platform's performance counter, read from before the program entry.
	static FServiceClock& Process();

	DOUBLE NowMs() const { return (DOUBLE)Counter() * MsPerCount; }

	SQWORD Frequency;
	DOUBLE MsPerCount;

private:
	FCounter Counter;
};

class FPolledService;

// One periodic callback of a service.
struct FServiceTimer
{
	INT IntervalMs;
	DWORD LastRunMs;
	std::function<void(FPolledService&)> Callback;
	// Stored with the timer for its owner; the base never reads them.
	DWORD UserA;
	DWORD UserB;
};

class FPolledService
{
public:
	FPolledService();
	virtual ~FPolledService();

	virtual const ANSICHAR* GetName() const = 0;
	virtual INT GetState() const = 0;
	virtual UBOOL IsBusy() const = 0;
	virtual void OnIdle() {}
	virtual INT Work(void* Context) = 0;

	// The service's entry for its owner's tick.
	INT Poll(void* Context);
	void AddTimer(INT IntervalMs, std::function<void(FPolledService&)> Callback, DWORD UserA = 0, DWORD UserB = 0);
	void RunTimers();
	DOUBLE NowMs() const { return Clock->NowMs(); }
	INT GetTimerCount() const { return (INT)Timers.size(); }

	void SetClock(FServiceClock& InClock) { Clock = &InClock; }

	DOUBLE LastPollMs;

protected:
	// The millisecond clock as the timers keep it: it wraps after ~49.7 days.
	DWORD NowMs32() const;

private:
	std::list<FServiceTimer> Timers;
	FServiceClock* Clock;
};

// The process-wide slot in which the multiplayer glue installs its allocator
// adapter for the replication layer at start-up (and clears it on exit).
void SetGlobalAllocator(void* Allocator);
void* GetGlobalAllocator();
