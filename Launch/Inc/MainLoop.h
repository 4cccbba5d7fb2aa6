// The main loop: one pass per frame from the end of start-up to the quit request.
#pragma once

#include "core/Base/CoreTypes.h"

class FLaunchEngine;
class FLaunchWindowManager;
class FLaunchLogWindow;

// Frames shorter than this are stretched to it; longer ones are counted as the maximum.
constexpr FLOAT MAIN_LOOP_MIN_FRAME_TIME = 0.01f;
constexpr FLOAT MAIN_LOOP_MAX_FRAME_TIME = 0.1f;

// How the loop gives up the processor while it waits out a short frame or the frame-rate cap.
class FFrameWaiter
{
public:
	virtual ~FFrameWaiter() = default;
	// Sleeps in whole milliseconds.
	virtual void Sleep(FLOAT Seconds);
	virtual void Yield();
	// The real clock in seconds, whatever clock a time demo gives the engine.
	virtual DOUBLE Now();
};

struct FMainLoopServices
{
	// GWindowManager when it exists.
	FLaunchWindowManager* WindowManager = nullptr;
	FLaunchLogWindow* LogWindow = nullptr;
	// None: the system's sleep and yield.
	FFrameWaiter* Waiter = nullptr;
};

// Runs until GExitRequested is set or GMainLoopRunning is cleared.
void MainLoop(FLaunchEngine* Engine, const FMainLoopServices& Services = FMainLoopServices());
