// The main loop driven by an engine double on a simulated clock.
#include "launch/LaunchInterfaces.h"
#include "launch/MainLoop.h"

#include "core/Base/CoreGlobals.h"
#include "platform/win32/Win32Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
	// One time shared by reference between the engine and the waiter. It moves only by a tick's
	// cost, a sleep or a yield, so the results do not depend on the machine's speed.
	struct FFakeClock
	{
		DOUBLE Now = 100.0;
	};

	// Sleeping and yielding move the simulated clock on, as real waits move the real one.
	struct FFakeWaiter : FFrameWaiter
	{
		FFakeClock& Clock;
		// The lengths asked for, before they are cut to whole milliseconds.
		std::vector<FLOAT> Sleeps;
		INT Yields = 0;
		explicit FFakeWaiter(FFakeClock& C) : Clock(C) {}
		void Sleep(FLOAT Seconds) override
		{
			Sleeps.push_back(Seconds);
			// Whole milliseconds only: a request of 7.5 ms moves the clock by 7. One below 1 ms
			// moves it by nothing, so a wait's last part has to be yielded away.
			Clock.Now += std::floor(Seconds * 1000.0) / 1000.0;
		}
		void Yield() override
		{
			++Yields;
			// A yield costs 0.1 ms, so spinning for 1 ms takes ten of them.
			Clock.Now += 0.0001;
		}
		DOUBLE Now() override { return Clock.Now; }
	};

	struct FFakeInput : FLaunchInput
	{
		UBOOL Active = 0, RealTime = 0;
		FLOAT Recorded = 0.5f;
		INT Events = 0, Steps = 0;
		UBOOL IsTimeDemoActive() override { return Active; }
		UBOOL IsTimeDemoInRealTime() override { return RealTime; }
		// Replaces the measured delta with the recorded one, as a playback does.
		void SerializeFrameDelta(FLOAT& Delta) override { Delta = Recorded; }
		void TimeDemoEvents() override { ++Events; }
		void TimeDemoStep(DOUBLE) override { ++Steps; }
	};

	struct FFakeViewport : FLaunchViewport
	{
		FFakeInput Input;
		FLaunchInput* GetInput() override { return &Input; }
	};

	struct FFakeExec : FExec
	{
		UBOOL Exec(const TCHAR*, FOutputDevice&) override { return 1; }
	};

	struct FFakeEngine : FLaunchEngine
	{
		FFakeClock& Clock;
		// Simulated cost of each frame's work (the last one repeats).
		std::vector<DOUBLE> FrameCost{0.003};
		std::vector<FLOAT> Ticks;
		std::vector<FLOAT> FpsReports;
		// Entry i is the simulated time of report i in FpsReports.
		std::vector<DOUBLE> FpsTimes;
		// Tick raises GExitRequested at this count, which ends a loop that nothing else stops.
		INT MaxTicks = 5;
		FLOAT MaxFrameRate = 0.0f;
		UBOOL SyncActive = 0, LockStepInput = 0, Capturing = 0, FixedFrame = 0, Held = 0;
		FLOAT FixedFrameTime = 1.0f / 30.0f;
		INT Captures = 0;
		std::vector<UBOOL> SyncSessionCalls;
		FFakeViewport* Viewport = nullptr;
		FFakeExec Exec;
		// Called with the frame's number, counted from 1, after the frame's cost has been added to
		// the clock and before the MaxTicks test.
		std::function<void(INT)> OnTick;

		explicit FFakeEngine(FFakeClock& C) : Clock(C) {}
		DOUBLE GetCurrentTime() override { return Clock.Now; }
		void Tick(FLOAT Delta) override
		{
			Ticks.push_back(Delta);
			// Past the end of the list the last cost is used: with {0.25, 0.003} frame 1 takes 250
			// ms and all later ones 3 ms. FrameCost must hold at least one entry.
			const size_t I = std::min(Ticks.size() - 1, FrameCost.size() - 1);
			Clock.Now += FrameCost[I];
			if (OnTick) OnTick(static_cast<INT>(Ticks.size()));
			if (static_cast<INT>(Ticks.size()) >= MaxTicks) GExitRequested = 1;
		}
		FLOAT GetMaxFrameRate() override { return MaxFrameRate; }
		void SetSyncSession(UBOOL Active) override
		{
			// The call is recorded and also takes effect, so the loop's next IsSyncSessionActive
			// sees the change.
			SyncSessionCalls.push_back(Active);
			SyncActive = Active;
		}
		UBOOL IsSyncSessionActive() override { return SyncActive; }
		UBOOL IsLockStepInput() override { return LockStepInput; }
		FLaunchViewport* GetFirstViewport() override { return Viewport; }
		void SetFramesPerSecond(FLOAT Fps) override
		{
			FpsReports.push_back(Fps);
			FpsTimes.push_back(Clock.Now);
		}
		FExec* GetCommandInterface() override { return &Exec; }
		UBOOL IsCapturingVideo() override { return Capturing; }
		UBOOL HasFixedFrameTime() override { return FixedFrame; }
		FLOAT GetFixedFrameTime() override { return FixedFrameTime; }
		void CaptureVideoFrame() override { ++Captures; }
		UBOOL IsSyncSimHeld() override { return Held; }
	};

	struct FFakeWindowManager : FLaunchWindowManager
	{
		std::vector<FLOAT> Ticks;
		void Tick(FLOAT Delta) override { Ticks.push_back(Delta); }
	};

	struct FFakeLogWindow : FLaunchLogWindow
	{
		std::vector<FExec*> Targets;
		void SetCommandTarget(FExec* Target) override { Targets.push_back(Target); }
	};

	// Lock-step hooks with a recorded call history.
	FLOAT GFixedStep = 0.25f;
	// The hooks are plain function pointers that can carry no state, so their counters and answers
	// are globals, which SetUp resets.
	INT GCreates = 0, GBegins = 0, GWaits = 0;
	// An answer of 0 means that the session cannot go on.
	UBOOL GWaitAnswer = 1;
	UBOOL HookCreate() { ++GCreates; return 1; }
	FLOAT HookFixedDelta() { return GFixedStep; }
	void HookBegin() { ++GBegins; }
	UBOOL HookWait() { ++GWaits; return GWaitAnswer; }

	class MainLoopTest : public ::testing::Test
	{
	protected:
		// Declared before Waiter and Engine, which hold references to it, so it is built first and
		// destroyed last.
		FFakeClock Clock;
		FFakeWaiter Waiter{Clock};
		FFakeEngine Engine{Clock};
		FFakeWindowManager WindowManager;
		FFakeLogWindow LogWindow;
		FMainLoopServices Services;

		// Some tests also call this between the cases of a table, because the previous run leaves
		// GExitRequested set. It resets neither the clock nor the engine double, so those tests
		// set the fields they need themselves.
		void SetUp() override
		{
			GExitRequested = 0;
			GMainLoopRunning = 0;
			GCreates = GBegins = GWaits = 0;
			GWaitAnswer = 1;
			GFixedStep = 0.25f;
			GLockStepHooks = FLockStepHooks{HookCreate, HookFixedDelta, HookBegin, HookWait};
			Services.WindowManager = &WindowManager;
			Services.LogWindow = &LogWindow;
			Services.Waiter = &Waiter;
			plat::MSG M;
			// Empties the thread's message queue, since a quit message left by an earlier test
			// would end the next loop early.
			while (plat::PeekMessage(&M, nullptr, 0, 0, plat::PM_REMOVE)) {}
		}
		void TearDown() override
		{
			GExitRequested = 0;
			GLockStepHooks = FLockStepHooks();
		}
		void Run() { MainLoop(&Engine, Services); }
	};
}

TEST_F(MainLoopTest, FrameTimeIsClampedOrFixed)
{
	struct Case
	{
		const char* Name;
		DOUBLE Cost;
		UBOOL FixedFrame, SyncActive, LockStepInput, TimeDemo;
		FLOAT Expected;
	};
	// The hook's step of 0.25 s lies above the 0.1 s ceiling, so it tells the two lock-step cases
	// apart: a sync session passes it on whole, lock-step input alone gets 0.1. The demo's 0.5 s
	// likewise shows that no ceiling applies to it.
	const Case Cases[] = {
		{"a 3 ms frame is stretched to 10 ms", 0.003, 0, 0, 0, 0, 0.01f},
		{"a 250 ms frame counts as 100 ms", 0.25, 0, 0, 0, 0, 0.1f},
		{"capture at 30 fps, fast frame", 0.002, 1, 0, 0, 0, 1.0f / 30.0f},
		{"capture at 30 fps, slow frame", 0.4, 1, 0, 0, 0, 1.0f / 30.0f},
		{"sync session: the lock-step step unclamped", 0.003, 0, 1, 0, 0, 0.25f},
		{"lock-step input alone: the step is still clamped", 0.003, 0, 0, 1, 0, 0.1f},
		{"time demo: the recorded delta, unclamped", 0.003, 0, 0, 0, 1, 0.5f},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SetUp();
		FFakeViewport Viewport;
		Viewport.Input.Active = C.TimeDemo;
		Engine.Viewport = &Viewport;
		Engine.Ticks.clear();
		Engine.FrameCost = {C.Cost};
		Engine.FixedFrame = C.FixedFrame;
		Engine.SyncActive = C.SyncActive;
		Engine.LockStepInput = C.LockStepInput;
		WindowManager.Ticks.clear();
		Run();
		ASSERT_EQ(Engine.Ticks.size(), 5u);
		// The first frame measures from the loop's start, when no work has been done yet.
		for (size_t i = 1; i < Engine.Ticks.size(); ++i)
			EXPECT_FLOAT_EQ(Engine.Ticks[i], C.Expected) << "frame " << i;
		EXPECT_EQ(WindowManager.Ticks, Engine.Ticks) << "the window manager ticks with the engine's delta";
		// Viewport lives for one case only, so the engine lets go of it before it is destroyed.
		Engine.Viewport = nullptr;
	}
}

TEST_F(MainLoopTest, ATimeDemoIsWaitedOutOnlyInALockStepSessionOrOnceItFollowsAnotherGame)
{
	// Recorded frames of 1 ms, each pass costing 3 ms of real time. Played
	// alone, a demo is a benchmark: headless or in a window, the drawing alone
	// sets its pace. In a lock-step session the other station keeps real time,
	// and so does the other game a demo that waited for the menus follows.
	FFakeViewport Viewport;
	Viewport.Input.Active = 1;
	Viewport.Input.Recorded = 0.001f;
	Engine.Viewport = &Viewport;
	Engine.FrameCost = {0.003};
	struct FCase
	{
		const char* Name;
		// Paced is the expected result: either of the two other flags alone is enough to make the
		// loop wait.
		UBOOL LockStep, RealTime, Paced;
	};
	for (const FCase& C : {FCase{"alone", 0, 0, 0}, FCase{"in a lock-step session", 1, 0, 1}, FCase{"after a wait for the menus", 0, 1, 1}})
	{
		SCOPED_TRACE(C.Name);
		SetUp();
		Engine.LockStepInput = C.LockStep;
		Viewport.Input.RealTime = C.RealTime;
		Waiter.Sleeps.clear();
		Waiter.Yields = 0;
		Engine.Ticks.clear();
		// The clock runs on from case to case, so the time is taken relative to this start.
		const DOUBLE Start = Clock.Now;
		Run();
		ASSERT_EQ(Engine.Ticks.size(), 5u);
		for (FLOAT T : Engine.Ticks) EXPECT_FLOAT_EQ(T, 0.001f) << "the demo keeps its recorded times";
		// A paced demo waits by sleeping alone; the rest below a millisecond is not spun away.
		EXPECT_EQ(Waiter.Yields, 0);
		if (!C.Paced)
		{
			EXPECT_TRUE(Waiter.Sleeps.empty());
			// Five passes of 3 ms and nothing more: 15 ms.
			EXPECT_NEAR(Clock.Now - Start, 5 * 0.003, 1e-9);
		}
		else
		{
			ASSERT_EQ(Waiter.Sleeps.size(), 5u);
			// 10 ms less the 3 ms of work. A remainder computed just under 7 ms is slept as 6,
			// which makes a frame of 9 ms, hence the bound below.
			for (FLOAT S : Waiter.Sleeps) EXPECT_NEAR(S, 0.007f, 1e-4);
			// Sleeps are whole milliseconds: each frame lasts at least 9 of its 10.
			EXPECT_GE(Clock.Now - Start, 5 * 0.0089);
		}
	}
	Engine.LockStepInput = 0;
	Engine.Viewport = nullptr;
}

TEST_F(MainLoopTest, ShortFramesSleepMostOfTheWaitInsteadOfSpinning)
{
	// Each frame has 7 ms left to wait. Spinning through that would take about 70 yields a frame,
	// 350 in all, while the bound below allows 125.
	Engine.FrameCost = {0.003};
	Run();
	ASSERT_EQ(Engine.Ticks.size(), 5u);
	ASSERT_FALSE(Waiter.Sleeps.empty());
	for (FLOAT S : Waiter.Sleeps)
	{
		EXPECT_GT(S, 0.005f);
		EXPECT_LT(S, 0.01f);
	}
	// About 6 ms of each 7 ms wait is slept; only the rest is spun.
	EXPECT_LT(Waiter.Yields, 5 * 25);
	// Some yields must remain, as the end of each wait is spun to meet the time more closely than
	// a sleep can.
	EXPECT_GT(Waiter.Yields, 0);
}

TEST_F(MainLoopTest, TheFrameRateCapSleepsTheRestOfTheFrame)
{
	// The work alone exceeds the 10 ms minimum, so from the second frame on only the cap causes
	// waiting: 1 / 20 s is 50 ms, less 20 ms of work leaves 30 ms.
	Engine.FrameCost = {0.02};
	Engine.MaxFrameRate = 20.0f;
	Run();
	// The first pass also waits out its too short first frame.
	ASSERT_EQ(Waiter.Sleeps.size(), 6u);
	// Starts at 1 to leave out the first frame's extra sleep; the other five are the cap's, one
	// for each tick.
	for (size_t i = 1; i < Waiter.Sleeps.size(); ++i) EXPECT_NEAR(Waiter.Sleeps[i], 0.05f - 0.02f, 1e-4);
}

TEST_F(MainLoopTest, FramesPerSecondAreMeasuredOverWindowsOfJustOverASecond)
{
	Engine.FrameCost = {0.02};
	Engine.MaxTicks = 260; // 260 frames of 20 ms: 5.2 s
	Run();
	ASSERT_EQ(Engine.Ticks.size(), 260u);
	// Fifty frames make 1.00 s, which is not yet over a second, so a window closes at about 51
	// frames or 1.02 s. 5.2 s holds five of these at most, and four are accepted.
	ASSERT_GE(Engine.FpsReports.size(), 4u);
	ASSERT_LE(Engine.FpsReports.size(), 5u);
	for (FLOAT Fps : Engine.FpsReports) EXPECT_NEAR(Fps, 50.0f, 1.0f);
	for (size_t i = 1; i < Engine.FpsTimes.size(); ++i)
	{
		const DOUBLE Window = Engine.FpsTimes[i] - Engine.FpsTimes[i - 1];
		EXPECT_GT(Window, 1.0);
		EXPECT_LT(Window, 1.05);
	}
}

namespace
{
	std::vector<plat::WPARAM> GDispatched;
	// Notes the order in which user messages arrive. Everything goes on to the default procedure,
	// which window creation also relies on.
	plat::LRESULT CountingProc(plat::HWND W, plat::UINT M, plat::WPARAM WP, plat::LPARAM LP)
	{
		if (M == plat::WM_USER) GDispatched.push_back(WP);
		return plat::DefWindowProc(W, M, WP, LP);
	}
}

TEST_F(MainLoopTest, AQuitMessageEndsTheLoopAfterTheQueueAndThePass)
{
	// A window class stays registered for the life of the process, so a repeated run of this test
	// must not register it again.
	static bool Registered = false;
	if (!Registered)
	{
		plat::WNDCLASS C{};
		C.lpfnWndProc = CountingProc;
		C.lpszClassName = u"MainLoopTestWindow";
		ASSERT_NE(plat::RegisterClass(&C), 0);
		Registered = true;
	}
	plat::HWND W = plat::CreateWindowEx(0, u"MainLoopTestWindow", u"", plat::WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
	ASSERT_NE(W, nullptr);
	GDispatched.clear();
	FFakeViewport Viewport;
	Engine.Viewport = &Viewport;
	Engine.Capturing = 1;
	// Far above the expected two frames, so only the quit message can end the loop that early, yet
	// the test still ends if it does not.
	Engine.MaxTicks = 100;
	Engine.OnTick = [W](INT Frame) {
		if (Frame != 2) return;
		plat::PostMessage(W, plat::WM_USER, 1, 0);
		// Posted between the two user messages, so the arrival of the second shows that the queue
		// is drained past the quit.
		plat::PostMessage(nullptr, plat::WM_QUIT, 0, 0);
		plat::PostMessage(W, plat::WM_USER, 2, 0);
	};
	Run();
	EXPECT_EQ(Engine.Ticks.size(), 2u) << "the loop ends at the next test of its condition";
	EXPECT_EQ((std::vector<plat::WPARAM>{1, 2}), GDispatched) << "the rest of the queue is still dispatched";
	EXPECT_EQ(Engine.Captures, 2) << "the rest of the pass still runs";
	EXPECT_EQ(Viewport.Input.Steps, 2);
	EXPECT_EQ(Viewport.Input.Events, 2);
	EXPECT_TRUE(GExitRequested);
	plat::DestroyWindow(W);
}

TEST_F(MainLoopTest, TheLoopLeavesItsGlobalsAsItFoundThem)
{
	FFakeExec Hook;
	// Set to a real object first, so that the null seen afterwards must come from the loop.
	GExecHook = &Hook;
	UBOOL RunningDuringTick = 0;
	Engine.OnTick = [&](INT) { RunningDuringTick = GMainLoopRunning; };
	Run();
	EXPECT_TRUE(RunningDuringTick);
	EXPECT_FALSE(GMainLoopRunning);
	EXPECT_EQ(GExecHook, nullptr);
	ASSERT_EQ(LogWindow.Targets.size(), 2u);
	EXPECT_EQ(LogWindow.Targets[0], &Engine.Exec) << "the log window's commands go to the engine while the loop runs";
	EXPECT_EQ(LogWindow.Targets[1], nullptr);
}

TEST_F(MainLoopTest, ClearingTheRunningFlagLeavesAfterThePass)
{
	Engine.MaxTicks = 100;
	Engine.Capturing = 1;
	// The flag falls during the third tick. The capture comes later in the same pass, so three
	// captures show that the pass was finished. GExitRequested stays 0: the loop is left without
	// asking the program to exit.
	Engine.OnTick = [](INT Frame) { if (Frame == 3) GMainLoopRunning = 0; };
	Run();
	EXPECT_EQ(Engine.Ticks.size(), 3u);
	EXPECT_EQ(Engine.Captures, 3);
	EXPECT_FALSE(GExitRequested);
}

TEST_F(MainLoopTest, LockStepStepsAndASessionThatCannotGoOn)
{
	Engine.SyncActive = 1;
	Engine.MaxTicks = 4;
	// The wait follows the tick within a pass, so the answer changed in tick 2 is met by the
	// second wait. The loop then switches the session off with a single SetSyncSession(0), and
	// passes 3 and 4 call no step hooks.
	Engine.OnTick = [](INT Frame) { if (Frame == 2) GWaitAnswer = 0; };
	Run();
	EXPECT_EQ(GCreates, 1);
	EXPECT_EQ(GBegins, 2) << "no steps once the session has ended";
	EXPECT_EQ(GWaits, 2);
	EXPECT_EQ((std::vector<UBOOL>{0}), Engine.SyncSessionCalls);
	ASSERT_EQ(Engine.Ticks.size(), 4u);
	EXPECT_FLOAT_EQ(Engine.Ticks[0], 0.25f);
	EXPECT_FLOAT_EQ(Engine.Ticks[1], 0.25f);
	// Once the session is off the loop measures and clamps again.
	EXPECT_FLOAT_EQ(Engine.Ticks[2], 0.01f);
	EXPECT_FLOAT_EQ(Engine.Ticks[3], 0.01f);
}

TEST_F(MainLoopTest, AHeldSessionSkipsTheLockStepStep)
{
	Engine.SyncActive = 1;
	// Holding stops the begin and wait calls but not the creation of the lock-step, and the engine
	// still ticks with the hook's fixed 0.25 s.
	Engine.Held = 1;
	Run();
	EXPECT_EQ(GCreates, 1);
	EXPECT_EQ(GBegins, 0);
	EXPECT_EQ(GWaits, 0);
	for (FLOAT T : Engine.Ticks) EXPECT_FLOAT_EQ(T, 0.25f);
}

TEST_F(MainLoopTest, WithoutAViewportTheTimeDemoIsLeftAlone)
{
	// Without a viewport there is no input to ask about a demo, so the measured 250 ms is simply
	// cut to 100 ms.
	Engine.Viewport = nullptr;
	Engine.FrameCost = {0.25};
	Run();
	for (size_t i = 1; i < Engine.Ticks.size(); ++i) EXPECT_FLOAT_EQ(Engine.Ticks[i], 0.1f);
}
