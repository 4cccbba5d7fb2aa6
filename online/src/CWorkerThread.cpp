#include "online/CWorkerThread.h"

#include <system_error>

CWorkerThread::~CWorkerThread()
{
	// The owners delete a worker only after its body returned; a worker torn
	// down with its body still running is stopped here rather than left to
	// terminate the process.
	StopAndJoin();
}

void CWorkerThread::StopAndJoin()
{
	if (Thread.joinable())
	{
		StopEvent.Signal();
		Thread.join();
	}
}

uint32_t CWorkerThread::Start(bool)
{
	if (Thread.joinable())
		return KVWORKER_FAIL;
	try
	{
		DoneEvent.Reset();
		Thread = std::thread([this] { Entry(); });
	}
	catch (const std::system_error&)
	{
		return KVWORKER_FAIL;
	}
	return KVWORKER_OK;
}

void CWorkerThread::Entry()
{
	ExitCode = 0;
	ExitCode = Run();
	DoneEvent.Signal();
}

uint32_t CWorkerThread::Run()
{
	while (!StopEvent.Wait(KVWORKER_STEP_MS))
		Step();
	return 0;
}

uint32_t CWorkerThread::GetExitCode(uint32_t* Code)
{
	if (!Code)
		return KVWORKER_POINTER;
	if (DoneEvent.IsSignalled())
	{
		*Code = ExitCode;
		return KVWORKER_OK;
	}
	if (!Thread.joinable())
		return KVWORKER_FAIL;
	*Code = KVWORKER_STILL_ACTIVE;
	return KVWORKER_STILL_RUNNING;
}

uint32_t CWorkerThread::WaitDone(uint32_t Milliseconds)
{
	DoneEvent.Wait(Milliseconds);
	uint32_t Code = 0;
	GetExitCode(&Code);
	return Code;
}

uint32_t CWorkerThread::Close()
{
	if (Thread.joinable())
	{
		if (!DoneEvent.IsSignalled())
			return KVWORKER_FAIL;
		Thread.join();
	}
	StopEvent.Reset();
	DoneEvent.Reset();
	return KVWORKER_OK;
}

bool CWorkerThread::TryStop()
{
	if (!WaitForStop(0))
		RequestStop();
	if (!Thread.joinable())
		return true;
	uint32_t Code = 0;
	if (GetExitCode(&Code) != KVWORKER_OK)
		return false;
	// The body has returned, so the join only collects the finished thread.
	Thread.join();
	return true;
}

bool KVStopWorker(CWorkerThread*& Worker)
{
	if (!Worker)
		return true;
	if (!Worker->TryStop())
		return false;
	delete Worker;
	Worker = nullptr;
	return true;
}

void KVJoinWorker(CWorkerThread*& Worker)
{
	if (!Worker)
		return;
	Worker->StopAndJoin();
	delete Worker;
	Worker = nullptr;
}
