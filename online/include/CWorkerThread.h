// A worker thread that wakes every 50 ms to run one step of its work until it
// is asked to stop. Stopping never blocks: the owner asks once and then looks
// again on later frames until the body has returned.
#pragma once

#include "online/CManualEvent.h"

#include <cstdint>
#include <thread>

enum : uint32_t
{
	KVWORKER_OK = 0,
	KVWORKER_STILL_RUNNING = 1,
	KVWORKER_FAIL = 0x80004005u,
	KVWORKER_POINTER = 0x80004003u,
	KVWORKER_STILL_ACTIVE = 259,
	KVWORKER_STEP_MS = 50,
};

class CWorkerThread
{
public:
	CWorkerThread() = default;
	virtual ~CWorkerThread();
	CWorkerThread(const CWorkerThread&) = delete;
	CWorkerThread& operator=(const CWorkerThread&) = delete;

	// KVWORKER_FAIL when a thread already exists or the system refuses one.
	// Threads here never start suspended; the flag is kept for the callers.
	virtual uint32_t Start(bool Suspended = false);
	virtual bool HasThread() const { return Thread.joinable(); }
	virtual CManualEvent& GetDoneEvent() { return DoneEvent; }
	// KVWORKER_OK with the exit code once the body has returned;
	// KVWORKER_STILL_RUNNING with KVWORKER_STILL_ACTIVE while it runs;
	// KVWORKER_FAIL when no thread exists.
	virtual uint32_t GetExitCode(uint32_t* Code);
	virtual bool WaitForStop(uint32_t Milliseconds) { return StopEvent.Wait(Milliseconds); }
	virtual void RequestStop() { StopEvent.Signal(); }
	virtual uint32_t WaitDone(uint32_t Milliseconds);
	virtual uint32_t Close();
	virtual void SetStackSize(uint32_t Bytes) { StackSize = Bytes; }

	// The thread body: one Step per 50 ms until the stop event is signalled.
	virtual uint32_t Run();
	// One step of the work; tests that pump by hand call it directly.
	virtual void Step() = 0;

	// Whether the stop protocol may delete this worker now: it was asked to
	// stop and no body runs. A worker whose thread never started counts as
	// stopped, so nobody waits for it forever.
	bool TryStop();

	// Asks the body to stop and waits for its thread to end. A class that
	// overrides Run or Step calls this from its own destructor: by the time
	// the base destructor runs, the running body would already see the base.
	void StopAndJoin();

private:
	void Entry();

	CManualEvent StopEvent;
	CManualEvent DoneEvent;
	std::thread Thread;
	uint32_t StackSize = 0;
	uint32_t ExitCode = 0;
};

// A worker kept by its owner: one look at its stop, never a wait (true, and
// the worker gone, once no thread of it runs); or the stop waited for, for
// exit paths. Both leave the pointer null once the worker is gone.
bool KVStopWorker(CWorkerThread*& Worker);
void KVJoinWorker(CWorkerThread*& Worker);
