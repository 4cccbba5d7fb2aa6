#include "launch/MainLoop.h"
#include "launch/LaunchInterfaces.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/Clock.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32Windows.h"

FLockStepHooks GLockStepHooks;

void FFrameWaiter::Sleep(FLOAT Seconds) { appSleep(Seconds); }
void FFrameWaiter::Yield() { plat::YieldThread(); }
DOUBLE FFrameWaiter::Now() { return appHighResSeconds(); }

namespace
{
	// Sleeping hands the processor back but may overshoot by about a
	// millisecond; the last stretch below this is spun, yielding.
	constexpr FLOAT SPIN_MARGIN = 0.002f;

	// Leaves the loop's global state as it was, also when a critical error unwinds through it.
	struct FLoopScope
	{
		FLaunchLogWindow* LogWindow;
		~FLoopScope()
		{
			GMainLoopRunning = 0;
			if (LogWindow) LogWindow->SetCommandTarget(nullptr);
			GExecHook = nullptr;
		}
	};

	void PumpMessages()
	{
		plat::MSG Msg;
		while (plat::PeekMessage(&Msg, nullptr, 0, 0, plat::PM_REMOVE))
		{
			if (Msg.message == plat::WM_QUIT)
				GExitRequested = 1;
			plat::TranslateMessage(&Msg);
			plat::DispatchMessage(&Msg);
		}
	}
}

void MainLoop(FLaunchEngine* Engine, const FMainLoopServices& Services)
{
	if (!Engine) return;
	FFrameWaiter DefaultWaiter;
	FFrameWaiter& Waiter = Services.Waiter ? *Services.Waiter : DefaultWaiter;
	FLoopScope Scope{Services.LogWindow};

	if (Services.LogWindow)
		Services.LogWindow->SetCommandTarget(Engine->GetCommandInterface());
	const auto LockStepMode = [Engine] { return Engine->IsSyncSessionActive() || Engine->IsLockStepInput(); };
	if (LockStepMode() && GLockStepHooks.Create)
		GLockStepHooks.Create();

	GMainLoopRunning = 1;
	DOUBLE OldTime = Engine->GetCurrentTime();
	DOUBLE SecondStart = OldTime;
	INT FrameCount = 0;

	while (!GExitRequested)
	{
		const DOUBLE PassStart = Waiter.Now();
		DOUBLE NewTime = Engine->GetCurrentTime();
		FLOAT Delta = static_cast<FLOAT>(NewTime - OldTime);
		const UBOOL LockStep = LockStepMode();
		if (LockStep && GLockStepHooks.FixedDelta)
			Delta = GLockStepHooks.FixedDelta();

		FLOAT MinTime = MAIN_LOOP_MIN_FRAME_TIME, MaxTime = MAIN_LOOP_MAX_FRAME_TIME;
		if (Engine->HasFixedFrameTime())
			MinTime = MaxTime = Engine->GetFixedFrameTime();

		FLaunchViewport* Viewport = Engine->GetFirstViewport();
		FLaunchInput* Input = Viewport ? Viewport->GetInput() : nullptr;
		// A demo played alone is paced by its drawing only, so that it measures
		// how fast the frames are drawn, in a window or offscreen. In a
		// lock-step session the other station keeps its own time, and the
		// session comes up in real time while the demo plays on: its passes
		// are waited out to the shortest frame; so are they once the demo has
		// waited for the menus to follow another game.
		const UBOOL PaceDemo = Input && Input->IsTimeDemoActive() && (LockStep || Input->IsTimeDemoInRealTime());
		if (Input && Input->IsTimeDemoActive())
		{
			// The demo records this delta or replaces it with the recorded one: no clamping.
			Input->SerializeFrameDelta(Delta);
		}
		else if (!Engine->IsSyncSessionActive())
		{
			if (Delta < MinTime)
			{
				const FLOAT Remaining = MinTime - Delta;
				if (Remaining > SPIN_MARGIN)
					Waiter.Sleep(Remaining - SPIN_MARGIN / 2);
				for (;;)
				{
					NewTime = Engine->GetCurrentTime();
					Delta = static_cast<FLOAT>(NewTime - OldTime);
					if (!(Delta < MinTime)) break;
					Waiter.Yield();
				}
				Delta = MinTime;
			}
			if (Delta > MaxTime)
				Delta = MaxTime;
		}

		Engine->Tick(Delta);
		if (Services.WindowManager)
			Services.WindowManager->Tick(Delta);

		OldTime = NewTime;
		++FrameCount;
		if (NewTime > SecondStart + 1.0)
		{
			Engine->SetFramesPerSecond(static_cast<FLOAT>(FrameCount / (NewTime - SecondStart)));
			SecondStart = NewTime;
			FrameCount = 0;
		}

		if (PaceDemo)
		{
			const DOUBLE Spent = Waiter.Now() - PassStart;
			if (Spent < MinTime)
				Waiter.Sleep(static_cast<FLOAT>(MinTime - Spent));
		}

		const FLOAT Rate = Engine->GetMaxFrameRate();
		if (Rate > 0.0f)
		{
			const FLOAT Wait = static_cast<FLOAT>(1.0 / Rate - (Engine->GetCurrentTime() - NewTime));
			if (Wait > 0.0f)
				Waiter.Sleep(Wait);
		}

		// The engine may have dropped its viewport during the tick.
		Viewport = Engine->GetFirstViewport();
		Input = Viewport ? Viewport->GetInput() : nullptr;
		if (Input)
			Input->TimeDemoEvents();

		PumpMessages();

		if (Engine->IsCapturingVideo())
			Engine->CaptureVideoFrame();

		Viewport = Engine->GetFirstViewport();
		Input = Viewport ? Viewport->GetInput() : nullptr;
		if (Input)
			Input->TimeDemoStep(NewTime);

		if (LockStep && !Engine->IsSyncSimHeld())
		{
			if (GLockStepHooks.BeginStep)
				GLockStepHooks.BeginStep();
			if (GLockStepHooks.WaitStep && !GLockStepHooks.WaitStep())
				Engine->SetSyncSession(0);
		}

		if (!GMainLoopRunning)
			break;
	}
}
