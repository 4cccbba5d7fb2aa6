// Per-thread message queues: posting, sending across threads, taking
// messages in the order of the windowing system (sent calls, posted
// messages, the quit request, painting, timers), and dispatching.
#include "WindowsModel.h"
#include "platform/win32/Win32Layer.h"

#include <algorithm>
#include <atomic>

namespace plat::wm
{
	namespace
	{
		// Ids start at 1, so 0, the default in Window::Thread and SentCall::Sender, never names a
		// first-run thread.
		std::atomic<ThreadId> GNextThreadId{1};

		// Ends the thread's part of the model when the thread ends: its queue
		// goes (so posts to it fail), calls still waiting on it are answered
		// with 0, and its windows are freed without further messages.
		struct ThreadRecord
		{
			// Drawn when a thread first touches GThread, so ids follow the order of first use and
			// not of thread creation.
			ThreadId Id = GNextThreadId.fetch_add(1);
			// Set by CurrentQueue. A thread that never got a queue ends without taking the model's
			// lock.
			bool HasQueue = false;
			~ThreadRecord()
			{
				if (!HasQueue) return;
				State& S = Model();
				std::lock_guard<std::mutex> Guard(S.Lock);
				auto It = S.Queues.find(Id);
				if (It != S.Queues.end())
				{
					// Holds the queue past the erase, so its waiting calls can still be answered
					// below.
					std::shared_ptr<Queue> Q = It->second;
					S.Queues.erase(It);
					for (auto& Call : Q->Sent)
					{
						// Done is what the loop in SendMessage waits for. The sender sleeps on its
						// own queue's Wake, so that queue is the one notified.
						Call->Done = true;
						Call->Result = 0;
						if (auto Sender = QueueOf(S, Call->Sender)) Sender->Wake.notify_all();
					}
					Q->Sent.clear();
				}
				for (size_t i = 0; i < S.Windows.size(); ++i)
				{
					Window& W = S.Windows[i];
					if (W.InUse && W.Thread == Id)
					{
						// Saved before the slot is reset, because the assignment below wipes it.
						// Handles carry the low 16 bits, so a reused slot gives a different handle
						// from the one just freed. Those bits skip zero: 0xFFFF + 1 = 0x10000
						// becomes 1.
						uint32_t Generation = W.Generation + 1;
						if ((Generation & 0xFFFF) == 0) Generation = 1;
						W = Window();
						W.Generation = Generation;
						S.FreeSlots.push_back(static_cast<uint32_t>(i));
					}
				}
			}
		};
		thread_local ThreadRecord GThread;

		// A null filter accepts window and thread messages alike, HWND_THREADONLY only those
		// without a window. A range of 0 to 0 means no range; otherwise both ends are included.
		bool MatchesFilter(State& S, const MSG& Msg, HWND Filter, UINT Min, UINT Max)
		{
			if (Filter == HWND_THREADONLY)
			{
				if (Msg.hwnd) return false;
			}
			else if (Filter && Msg.hwnd != Filter)
				return false;
			(void)S;
			if (Min == 0 && Max == 0) return true;
			return Msg.message >= Min && Msg.message <= Max;
		}

		// The same range rule as in MatchesFilter, for messages that are made on demand and so
		// have no MSG to test yet.
		bool RangeAllows(UINT Message, UINT Min, UINT Max)
		{
			return (Min == 0 && Max == 0) || (Message >= Min && Message <= Max);
		}

		void Stamp(MSG& Msg)
		{
			Msg.time = Milliseconds();
			Msg.pt = POINT{0, 0};
		}

		// Takes the next message for the filter, with the lock held. False when nothing is there.
		bool TakeNext(State& S, Queue& Q, MSG* Out, HWND Filter, UINT Min, UINT Max, bool Remove)
		{
			// Oldest first. Messages that don't match keep their place, so a filtered call can
			// take a later message ahead of earlier ones.
			for (auto It = Q.Posted.begin(); It != Q.Posted.end(); ++It)
			{
				if (!MatchesFilter(S, *It, Filter, Min, Max)) continue;
				*Out = *It;
				if (Remove) Q.Posted.erase(It);
				return true;
			}
			// The quit request is a flag and not a queue entry, so matching posted messages come
			// out before it, even those posted after PostQuitMessage. It ignores both the window
			// filter and the range.
			if (Q.QuitPending)
			{
				*Out = MSG{};
				Out->message = WM_QUIT;
				Out->wParam = static_cast<WPARAM>(Q.QuitCode);
				Stamp(*Out);
				if (Remove) Q.QuitPending = false;
				return true;
			}
			// Paint messages are made from the window's Invalid flag, which is not cleared here
			// even when Remove is set. The same window is reported again until something else
			// clears the flag, and timers wait behind it.
			if (RangeAllows(WM_PAINT, Min, Max) && Filter != HWND_THREADONLY)
			{
				for (size_t i = 0; i < S.Windows.size(); ++i)
				{
					const Window& W = S.Windows[i];
					if (!W.InUse || W.Destroying || W.Thread != Q.Owner || !W.Invalid || !(W.Style & WS_VISIBLE)) continue;
					const HWND Handle = HandleOf(S, static_cast<uint32_t>(i));
					if (Filter && Filter != Handle) continue;
					*Out = MSG{};
					Out->hwnd = Handle;
					Out->message = WM_PAINT;
					Stamp(*Out);
					return true;
				}
			}
			if (RangeAllows(WM_TIMER, Min, Max))
			{
				// Timer messages are also made on demand. The first due timer in list order wins,
				// not the one longest overdue.
				const Clock::time_point Now = TimerNow(S);
				for (Timer& T : Q.Timers)
				{
					if (T.Due > Now) continue;
					if (Filter == HWND_THREADONLY ? T.Window != nullptr : (Filter && T.Window != Filter)) continue;
					*Out = MSG{};
					Out->hwnd = T.Window;
					Out->message = WM_TIMER;
					Out->wParam = T.Id;
					// Carries the callback to DispatchMessage, which calls it in place of the
					// window procedure.
					Out->lParam = reinterpret_cast<LPARAM>(T.Proc);
					Stamp(*Out);
					// Counted from now and not from the old due time, so missed periods collapse
					// into one message: a 100 ms timer found 350 ms late fires once, then again
					// 100 ms from now. Without Remove it stays due.
					if (Remove) T.Due = Now + std::chrono::milliseconds(T.IntervalMs);
					return true;
				}
			}
			return false;
		}

		bool FilterIsValid(State& S, HWND Filter)
		{
			return !Filter || Filter == HWND_THREADONLY || Find(S, Filter) != nullptr;
		}

		// The common body of GetMessage and PeekMessage.
		int Retrieve(MSG* Msg, HWND Filter, UINT Min, UINT Max, UINT Flags, bool Wait)
		{
			// Returns 1 for a message, 0 for WM_QUIT, -1 for a filter that is no window, and -2
			// when nothing is there and Wait is false.
			State& S = Model();
			std::shared_ptr<Queue> Q;
			{
				std::lock_guard<std::mutex> Guard(S.Lock);
				Q = CurrentQueue(S);
				if (!FilterIsValid(S, Filter)) return -1;
			}
			for (;;)
			{
				ServeSentCalls(Q);
				std::unique_lock<std::mutex> Guard(S.Lock);
				// A call may have arrived between serving and taking the lock. Going round again
				// releases the lock first, which ServeSentCalls needs, and keeps sent calls ahead
				// of everything else.
				if (!Q->Sent.empty()) continue;
				MSG Found{};
				if (TakeNext(S, *Q, &Found, Filter, Min, Max, (Flags & PM_REMOVE) != 0))
				{
					*Msg = Found;
					return Found.message == WM_QUIT ? 0 : 1;
				}
				if (!Wait) return -2;
				// Sleeps until the earliest timer is due, or without a deadline when there are no
				// timers. Any wake-up only restarts the loop, which checks everything afresh.
				Clock::time_point Next = Clock::time_point::max();
				for (const Timer& T : Q->Timers) Next = std::min(Next, T.Due);
				if (Next == Clock::time_point::max())
					Q->Wake.wait(Guard);
				else
					Q->Wake.wait_until(Guard, Next);
			}
		}
	}

	// Packs the generation into bits 16 to 31 and the slot plus one below it: slot 4 of generation
	// 3 gives 0x30005. Adding one keeps slot 0 from giving a zero low half.
	HWND HandleOf(State& S, uint32_t Slot)
	{
		const uintptr_t Value = (static_cast<uintptr_t>(S.Windows[Slot].Generation & 0xFFFF) << 16) | (Slot + 1);
		return reinterpret_cast<HWND>(Value);
	}

	// Null for a thread that has made no queue yet or has ended.
	std::shared_ptr<Queue> QueueOf(State& S, ThreadId Thread)
	{
		auto It = S.Queues.find(Thread);
		return It == S.Queues.end() ? nullptr : It->second;
	}

	std::shared_ptr<Queue> CurrentQueue(State& S)
	{
		auto It = S.Queues.find(GThread.Id);
		if (It != S.Queues.end()) return It->second;
		auto Q = std::make_shared<Queue>();
		Q->Owner = GThread.Id;
		S.Queues[GThread.Id] = Q;
		// Without this the thread's end would leave its queue and windows in the model.
		GThread.HasQueue = true;
		return Q;
	}

	void RemoveWindowTimers(State& S, HWND Handle)
	{
		for (auto& Entry : S.Queues)
		{
			auto& Timers = Entry.second->Timers;
			Timers.erase(std::remove_if(Timers.begin(), Timers.end(), [Handle](const Timer& T) { return T.Window == Handle; }), Timers.end());
		}
	}

	void ServeSentCalls(const std::shared_ptr<Queue>& Q)
	{
		State& S = Model();
		for (;;)
		{
			std::shared_ptr<SentCall> Call;
			{
				std::lock_guard<std::mutex> Guard(S.Lock);
				if (Q->Sent.empty()) return;
				// One call is taken per round and run with the lock released, since the procedure
				// may itself send, post or set timers, and each of those takes the same
				// non-recursive lock.
				Call = Q->Sent.front();
				Q->Sent.pop_front();
			}
			const LRESULT Result = CallProcedure(Call->Msg.hwnd, Call->Msg.message, Call->Msg.wParam, Call->Msg.lParam);
			std::lock_guard<std::mutex> Guard(S.Lock);
			Call->Result = Result;
			Call->Done = true;
			// The sender may have ended meanwhile, in which case there is no queue to wake.
			if (auto Sender = QueueOf(S, Call->Sender)) Sender->Wake.notify_all();
		}
	}
}

namespace plat
{
	using namespace wm;

	HWND const HWND_TOP = nullptr;
	HWND const HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
	HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
	HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));
	// Has the same value as HWND_TOPMOST; the retrieval functions read it as a filter for messages
	// without a window.
	HWND const HWND_THREADONLY = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

	ThreadId GetCurrentThreadId() { return GThread.Id; }

	void EnsureMessageQueue()
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		CurrentQueue(S);
	}

	bool HasMessageQueue(ThreadId Thread)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		return QueueOf(S, Thread) != nullptr;
	}

	// A null handle posts to the calling thread's own queue, making it if needed. False when the
	// window or its thread's queue is gone.
	bool PostMessage(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		std::shared_ptr<Queue> Q;
		if (!Handle)
			Q = CurrentQueue(S);
		else
		{
			Window* W = Find(S, Handle);
			if (!W) return false;
			Q = QueueOf(S, W->Thread);
		}
		if (!Q) return false;
		MSG Msg{Handle, Message, WParam, LParam, 0, {0, 0}};
		Stamp(Msg);
		Q->Posted.push_back(Msg);
		Q->Wake.notify_all();
		return true;
	}

	// Never makes the target's queue, so this fails until that thread has made one, for example
	// through EnsureMessageQueue.
	bool PostThreadMessage(ThreadId Thread, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		std::shared_ptr<Queue> Q = QueueOf(S, Thread);
		if (!Q) return false;
		MSG Msg{nullptr, Message, WParam, LParam, 0, {0, 0}};
		Stamp(Msg);
		Q->Posted.push_back(Msg);
		Q->Wake.notify_all();
		return true;
	}

	// A second call before the request is taken only replaces the exit code; one WM_QUIT comes
	// out.
	void PostQuitMessage(int ExitCode)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		std::shared_ptr<Queue> Q = CurrentQueue(S);
		Q->QuitPending = true;
		Q->QuitCode = ExitCode;
		Q->Wake.notify_all();
	}

	LRESULT SendMessage(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		State& S = Model();
		std::unique_lock<std::mutex> Guard(S.Lock);
		Window* W = Find(S, Handle);
		if (!W) return 0;
		if (W->Thread == GThread.Id)
		{
			// Same thread: the procedure runs directly, ahead of anything queued, and must not run
			// under the lock.
			Guard.unlock();
			return CallProcedure(Handle, Message, WParam, LParam);
		}
		std::shared_ptr<Queue> Target = QueueOf(S, W->Thread);
		if (!Target) return 0;
		// Made before the call is queued, because the answer is announced through this queue's
		// Wake.
		std::shared_ptr<Queue> Mine = CurrentQueue(S);
		// Shared by both threads, so it stays valid after the serving thread has popped it from
		// its queue.
		auto Call = std::make_shared<SentCall>();
		Call->Msg = MSG{Handle, Message, WParam, LParam, 0, {0, 0}};
		Call->Sender = GThread.Id;
		Target->Sent.push_back(Call);
		Target->Wake.notify_all();
		while (!Call->Done)
		{
			if (!Mine->Sent.empty())
			{
				// Serve calls sent to us meanwhile, or two threads sending to each other would wait forever.
				Guard.unlock();
				ServeSentCalls(Mine);
				Guard.lock();
				continue;
			}
			Mine->Wake.wait(Guard);
		}
		return Call->Result;
	}

	int GetMessage(MSG* Msg, HWND Filter, UINT FilterMin, UINT FilterMax)
	{
		if (!Msg) return -1;
		return Retrieve(Msg, Filter, FilterMin, FilterMax, PM_REMOVE, true);
	}

	bool PeekMessage(MSG* Msg, HWND Filter, UINT FilterMin, UINT FilterMax, UINT RemoveFlags)
	{
		if (!Msg) return false;
		// WM_QUIT comes back as 0 and still counts as a message here; -1 and -2 both become false.
		return Retrieve(Msg, Filter, FilterMin, FilterMax, RemoveFlags, false) >= 0;
	}

	void WaitMessage()
	{
		MSG Msg;
		// The message stays where it is, so a message already waiting makes this return at once.
		Retrieve(&Msg, nullptr, 0, 0, PM_NOREMOVE, true);
	}

	bool TranslateMessage(const MSG* Msg)
	{
		if (!Msg || (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN)) return false;
		// Key codes of letters are their capitals: 'A' (65) becomes 65 - 65 + 97 = 'a'. Digits and
		// the listed control keys equal their characters and pass unchanged; other keys post
		// nothing.
		const WPARAM Key = Msg->wParam;
		WPARAM Char = 0;
		// No keyboard state is modelled: letters type in lower case.
		if (Key >= 'A' && Key <= 'Z') Char = Key - 'A' + 'a';
		else if ((Key >= '0' && Key <= '9') || Key == VK_SPACE || Key == VK_RETURN || Key == VK_BACK || Key == VK_TAB || Key == VK_ESCAPE) Char = Key;
		if (!Char) return false;
		return PostMessage(Msg->hwnd, Msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, Char, Msg->lParam);
	}

	LRESULT DispatchMessage(const MSG* Msg)
	{
		if (!Msg) return 0;
		// Tested before the null window check, since a thread timer has no window but may have a
		// callback.
		if (Msg->message == WM_TIMER && Msg->lParam)
		{
			reinterpret_cast<TIMERPROC>(Msg->lParam)(Msg->hwnd, WM_TIMER, Msg->wParam, Milliseconds());
			return 0;
		}
		if (!Msg->hwnd) return 0;
		{
			State& S = Model();
			std::lock_guard<std::mutex> Guard(S.Lock);
			Window* W = Find(S, Msg->hwnd);
			// A window is only ever dispatched to on its own thread; for another thread's window
			// the message is dropped.
			if (!W || W->Thread != GThread.Id) return 0;
		}
		return CallProcedure(Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam);
	}

	Clock::time_point wm::TimerNow(const State& S)
	{
		return S.TimerClock ? Clock::time_point(std::chrono::milliseconds(S.TimerClock())) : Clock::now();
	}

	void SetTimerClock(uint64_t (*NowMs)())
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		S.TimerClock = NowMs;
	}

	uintptr_t SetTimer(HWND Handle, uintptr_t TimerId, UINT ElapseMs, TIMERPROC Proc)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		const UINT Interval = std::clamp<UINT>(ElapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
		std::shared_ptr<Queue> Q = CurrentQueue(S);
		if (Handle)
		{
			Window* W = Find(S, Handle);
			if (!W || W->Thread != GThread.Id) return 0;
		}
		else
			TimerId = S.NextThreadTimerId++;
		Timer* Existing = nullptr;
		for (Timer& T : Q->Timers)
			if (T.Window == Handle && T.Id == TimerId) Existing = &T;
		if (!Existing)
		{
			Q->Timers.push_back(Timer());
			// Taken after the push, which may move the whole vector.
			Existing = &Q->Timers.back();
		}
		// Setting a timer again with the same window and id restarts it with the new interval and
		// callback.
		Existing->Window = Handle;
		Existing->Id = TimerId;
		Existing->IntervalMs = Interval;
		Existing->Proc = Proc;
		Existing->Due = TimerNow(S) + std::chrono::milliseconds(Interval);
		Q->Wake.notify_all();
		// 0 means failure, so a window timer with id 0 reports 1, though it is stored, and must be
		// killed, under 0.
		return Handle ? (TimerId ? TimerId : 1) : TimerId;
	}

	bool KillTimer(HWND Handle, uintptr_t TimerId)
	{
		State& S = Model();
		std::lock_guard<std::mutex> Guard(S.Lock);
		std::shared_ptr<Queue> Q;
		if (Handle)
		{
			Window* W = Find(S, Handle);
			if (!W) return false;
			// Window timers live in the queue of the window's thread, so that queue is searched
			// whichever thread calls.
			Q = QueueOf(S, W->Thread);
		}
		else
			Q = CurrentQueue(S);
		if (!Q) return false;
		auto& Timers = Q->Timers;
		const size_t Before = Timers.size();
		Timers.erase(std::remove_if(Timers.begin(), Timers.end(),
			[&](const Timer& T) { return T.Window == Handle && T.Id == TimerId; }), Timers.end());
		return Timers.size() != Before;
	}
}
