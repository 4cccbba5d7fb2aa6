#include "sound/SndLocks.h"

#include "sound/SndCore.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
// One re-entrant lock with the trace of its last taker. A thread only gives
// back what it really took, so a report-and-carry-on enter never unbalances it.
struct SndLock
{
	std::recursive_mutex Mutex;
	std::atomic<bool> Present{false};
	const char* MissingText;
	char TraceModule[129] = {};
	int TraceLine = 0;
	unsigned long TraceThread = 0;
	int Depth = 0;

	explicit SndLock(const char* Missing) : MissingText(Missing) {}
};

SndLock GEngineLock("g_hMutexSnd is NULL; maybe AURO is currenlty not initialized.");
SndLock GToolLock("g_hMutexTool is NULL; maybe AURO is currenlty not initialized.");
std::atomic<bool> GLocksCreated{false};
thread_local int GEngineHeld = 0;
thread_local int GToolHeld = 0;

unsigned long CurrentThreadId()
{
	return static_cast<unsigned long>(std::hash<std::thread::id>()(std::this_thread::get_id()));
}

void Enter(SndLock& Lock, int& Held)
{
	if (!GLocksCreated.load())
		SND_fn_vDisplayError(SND_ERR_NOT_INITIALISED, "");
	if (!Lock.Present.load())
	{
		SND_fn_vDisplayError(SND_ERR_THREADS, Lock.MissingText);
		return;
	}
	Lock.Mutex.lock();
	++Held;
	++Lock.Depth;
}

void Quit(SndLock& Lock, int& Held)
{
	if (Held <= 0)
		return;
	--Held;
	--Lock.Depth;
	Lock.Mutex.unlock();
}
} // namespace

// Both locks are created owned by the starting thread, which gives them back
// in the order of the engine's start-up.
void SND_fn_vInitThreadSnd()
{
	GEngineLock.Present = true;
	GToolLock.Present = true;
	GLocksCreated = true;
	Enter(GEngineLock, GEngineHeld);
	Enter(GToolLock, GToolHeld);
}

// The caller holds the main lock once more than it took it; that hold is given
// back before the handles go. Other threads must have stopped by now.
void SND_fn_vDesInitThreadSnd()
{
	Quit(GEngineLock, GEngineHeld);
	GEngineLock.Present = false;
	GToolLock.Present = false;
}

void SND_fn_vEnterCriticalSectionThreadSnd_() { Enter(GEngineLock, GEngineHeld); }
void SND_fn_vQuitCriticalSectionThreadSnd() { Quit(GEngineLock, GEngineHeld); }

void SND_fn_vTraceThreadsnd(const char* Module, int Line)
{
	std::snprintf(GEngineLock.TraceModule, sizeof(GEngineLock.TraceModule), "%.128s", Module ? Module : "");
	GEngineLock.TraceLine = Line;
	GEngineLock.TraceThread = CurrentThreadId();
}

const char* SND_fn_szGetMainLockTrace() { return GEngineLock.TraceModule; }

void EnterCriticalSectionTool_() { Enter(GToolLock, GToolHeld); }
void QuitCriticalSectionTool() { Quit(GToolLock, GToolHeld); }

void TraceThreadTool(const char* Module, int Line)
{
	char Trace[256];
	std::snprintf(Trace, sizeof(Trace), "Enter: %s Line %d\n", Module ? Module : "", Line);
	std::snprintf(GToolLock.TraceModule, sizeof(GToolLock.TraceModule), "%.128s", Trace);
	GToolLock.TraceLine = Line;
	GToolLock.TraceThread = CurrentThreadId();
}
