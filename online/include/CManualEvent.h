// A manual-reset event: once signalled it stays signalled for every waiter
// until it is reset.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CManualEvent
{
public:
	void Signal()
	{
		std::lock_guard<std::mutex> Guard(Lock);
		Signalled = true;
		Changed.notify_all();
	}
	void Reset()
	{
		std::lock_guard<std::mutex> Guard(Lock);
		Signalled = false;
	}
	bool IsSignalled() const
	{
		std::lock_guard<std::mutex> Guard(Lock);
		return Signalled;
	}
	// True when the event is (or becomes) signalled within the wait; a wait
	// of 0 only looks.
	bool Wait(uint32_t Milliseconds)
	{
		std::unique_lock<std::mutex> Guard(Lock);
		return Changed.wait_for(Guard, std::chrono::milliseconds(Milliseconds), [this] { return Signalled; });
	}

private:
	mutable std::mutex Lock;
	std::condition_variable Changed;
	bool Signalled = false;
};
