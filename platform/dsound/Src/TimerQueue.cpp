/*
 * Runs one-shot callbacks after a delay, through one process-wide queue that a caller can replace.
 * The threaded queue keeps its entries under a mutex; its own thread sleeps until the earliest is
 * due, removes it and calls it. The manual queue ignores the delays and runs whatever waits when
 * Fire is called. Ids from SetOneShot are what Kill matches.
 */
#include "platform/dsound/DSoundTimers.h"

#include <chrono>

namespace dsnd
{
	namespace
	{
		uint64_t NowNs()
		{
			return static_cast<uint64_t>(
				std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
		}
		TimerQueue* GQueue = nullptr;
	}

	ThreadTimerQueue::ThreadTimerQueue() : m_Thread([this] { Run(); }) {}

	ThreadTimerQueue::~ThreadTimerQueue()
	{
		{
			std::lock_guard<std::mutex> Lock(m_Mutex);
			m_Quit = true;
		}
		// Wakes Run from either of its waits. Entries still waiting are dropped uncalled, and join
		// lasts until a callback in progress returns.
		m_Changed.notify_all();
		m_Thread.join();
	}

	uint32_t ThreadTimerQueue::SetOneShot(uint32_t DelayMs, TimerCallback Callback, void* User)
	{
		if (!Callback)
			return 0;
		std::lock_guard<std::mutex> Lock(m_Mutex);
		// Id 0 means failure, so the counter steps over it when it wraps.
		if (m_NextId == 0)
			m_NextId = 1;
		const uint32_t Id = m_NextId++;
		// The delay is widened before the multiplication: 5000 ms is 5,000,000,000 ns, too much
		// for 32 bits.
		m_Entries.push_back({Id, NowNs() + static_cast<uint64_t>(DelayMs) * 1000000u, Callback, User});
		m_Changed.notify_all();
		return Id;
	}

	void ThreadTimerQueue::Kill(uint32_t TimerId)
	{
		std::lock_guard<std::mutex> Lock(m_Mutex);
		for (size_t i = 0; i < m_Entries.size(); ++i)
			if (m_Entries[i].Id == TimerId)
			{
				m_Entries.erase(m_Entries.begin() + static_cast<long>(i));
				return;
			}
	}

	void ThreadTimerQueue::Run()
	{
		std::unique_lock<std::mutex> Lock(m_Mutex);
		while (!m_Quit)
		{
			if (m_Entries.empty())
			{
				m_Changed.wait(Lock);
				continue;
			}
			size_t First = 0;
			for (size_t i = 1; i < m_Entries.size(); ++i)
				if (m_Entries[i].DueNs < m_Entries[First].DueNs)
					First = i;
			const uint64_t Now = NowNs();
			if (m_Entries[First].DueNs > Now)
			{
				m_Changed.wait_for(Lock, std::chrono::nanoseconds(m_Entries[First].DueNs - Now));
				continue;
			}
			// Copied and erased before the mutex is released, so the callback can call SetOneShot
			// or Kill on this queue without deadlock.
			const Entry E = m_Entries[First];
			m_Entries.erase(m_Entries.begin() + static_cast<long>(First));
			Lock.unlock();
			E.Callback(E.Id, E.User);
			Lock.lock();
		}
	}

	uint32_t ManualTimerQueue::SetOneShot(uint32_t DelayMs, TimerCallback Callback, void* User)
	{
		if (!Callback)
			return 0;
		std::lock_guard<std::mutex> Lock(m_Mutex);
		const uint32_t Id = m_NextId++;
		m_LastDelay = DelayMs;
		m_Entries.push_back({Id, DelayMs, Callback, User});
		return Id;
	}

	void ManualTimerQueue::Kill(uint32_t TimerId)
	{
		std::lock_guard<std::mutex> Lock(m_Mutex);
		for (size_t i = 0; i < m_Entries.size(); ++i)
			if (m_Entries[i].Id == TimerId)
			{
				m_Entries.erase(m_Entries.begin() + static_cast<long>(i));
				return;
			}
	}

	uint32_t ManualTimerQueue::Fire()
	{
		std::vector<Entry> Due;
		{
			std::lock_guard<std::mutex> Lock(m_Mutex);
			// Timers set by a callback land in the emptied list and wait for the next Fire.
			Due.swap(m_Entries);
		}
		for (const Entry& E : Due)
			E.Callback(E.Id, E.User);
		return static_cast<uint32_t>(Due.size());
	}

	size_t ManualTimerQueue::Pending()
	{
		std::lock_guard<std::mutex> Lock(m_Mutex);
		return m_Entries.size();
	}

	uint32_t ManualTimerQueue::LastDelay()
	{
		std::lock_guard<std::mutex> Lock(m_Mutex);
		return m_LastDelay;
	}

	TimerQueue* SetTimerQueue(TimerQueue* Queue)
	{
		TimerQueue* Previous = GQueue;
		GQueue = Queue;
		return Previous;
	}

	TimerQueue& GetTimerQueue()
	{
		if (GQueue)
			return *GQueue;
		// The default queue and its thread start at the first call made with no queue installed.
		static ThreadTimerQueue Default;
		return Default;
	}
}
