// One-shot millisecond timers in the manner of the multimedia timers: a
// callback runs once on the queue's thread after its delay. The manual queue
// runs due callbacks only when a test pumps it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace dsnd
{
	using TimerCallback = void (*)(uint32_t TimerId, void* User);

	class TimerQueue
	{
	public:
		virtual ~TimerQueue() = default;
		// The timer's id (never 0), or 0 when none could be set.
		virtual uint32_t SetOneShot(uint32_t DelayMs, TimerCallback Callback, void* User) = 0;
		// Cancels a timer that has not fired yet. A callback already running is not
		// waited for (it may be waiting for a lock its killer holds): callers keep
		// what the callback reaches alive and tell it, under their own lock, to stop.
		virtual void Kill(uint32_t TimerId) = 0;
	};

	// Real timers on a thread of their own.
	class ThreadTimerQueue : public TimerQueue
	{
	public:
		ThreadTimerQueue();
		~ThreadTimerQueue() override;
		uint32_t SetOneShot(uint32_t DelayMs, TimerCallback Callback, void* User) override;
		void Kill(uint32_t TimerId) override;

	private:
		struct Entry
		{
			uint32_t Id;
			uint64_t DueNs;
			TimerCallback Callback;
			void* User;
		};
		void Run();

		std::mutex m_Mutex;
		std::condition_variable m_Changed;
		std::vector<Entry> m_Entries;
		uint32_t m_NextId = 1;
		bool m_Quit = false;
		std::thread m_Thread;
	};

	// Timers that fire only when pumped, on the pumping thread.
	class ManualTimerQueue : public TimerQueue
	{
	public:
		uint32_t SetOneShot(uint32_t DelayMs, TimerCallback Callback, void* User) override;
		void Kill(uint32_t TimerId) override;
		// Runs every timer armed before the call; returns how many ran.
		uint32_t Fire();
		size_t Pending();
		uint32_t LastDelay();

	private:
		struct Entry
		{
			uint32_t Id;
			uint32_t Delay;
			TimerCallback Callback;
			void* User;
		};
		std::mutex m_Mutex;
		std::vector<Entry> m_Entries;
		uint32_t m_NextId = 1;
		uint32_t m_LastDelay = 0;
	};

	// The queue the renderer uses; null restores the threaded default. Returns the previous one.
	TimerQueue* SetTimerQueue(TimerQueue* Queue);
	TimerQueue& GetTimerQueue();
}
