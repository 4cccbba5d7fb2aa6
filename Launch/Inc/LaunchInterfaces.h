// What the launcher sees of the engine, its viewports and input, the window
// manager, the log window and the lock-step bridge. The engine and the
// front end implement these; the launcher's loop and game flow call only them.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Exec.h"

// The input object of a viewport: the time-demo side of it.
class FLaunchInput
{
public:
	virtual ~FLaunchInput() = default;
	// True while a time demo is recorded or played back.
	virtual UBOOL IsTimeDemoActive() = 0;
	// True once a played demo has waited for another game: it keeps real time from then on.
	virtual UBOOL IsTimeDemoInRealTime() { return 0; }
	// Recording: writes this frame's delta. Playback: replaces it with the recorded one.
	virtual void SerializeFrameDelta(FLOAT& Delta) = 0;
	// Recording: the frame-begin marker. Playback: the frame's recorded events; the demo's end requests exit.
	virtual void TimeDemoEvents() = 0;
	virtual void TimeDemoStep(DOUBLE Time) = 0;
};

class FLaunchViewport
{
public:
	virtual ~FLaunchViewport() = default;
	// None when the viewport has no input object.
	virtual FLaunchInput* GetInput() = 0;
};

class FLaunchEngine
{
public:
	virtual ~FLaunchEngine() = default;
	// The loop's clock in seconds.
	virtual DOUBLE GetCurrentTime() = 0;
	virtual void Tick(FLOAT DeltaSeconds) = 0;
	// Frames per second; 0 for no cap.
	virtual FLOAT GetMaxFrameRate() = 0;
	// Sets both lock-step session flags; with 0 the bridge's sync session is ended as well.
	virtual void SetSyncSession(UBOOL Active) = 0;
	// Both lock-step session flags set: the co-operative sync session runs.
	virtual UBOOL IsSyncSessionActive() = 0;
	// The third lock-step flag: lock-step input is recorded or played back.
	virtual UBOOL IsLockStepInput() = 0;
	// The first viewport of the engine's client; none without a client or viewport.
	virtual FLaunchViewport* GetFirstViewport() = 0;
	virtual void SetFramesPerSecond(FLOAT FramesPerSecond) = 0;
	virtual FExec* GetCommandInterface() = 0;
	// Video capture (GIsCapturingVideo, GFixedFrameTime and the capture's frame period).
	virtual UBOOL IsCapturingVideo() = 0;
	virtual UBOOL HasFixedFrameTime() = 0;
	virtual FLOAT GetFixedFrameTime() = 0;
	virtual void CaptureVideoFrame() = 0;
	// GSyncSimHold: set while a co-operative session travels to its map.
	virtual UBOOL IsSyncSimHeld() = 0;
};

// GWindowManager's per-frame tick.
class FLaunchWindowManager
{
public:
	virtual ~FLaunchWindowManager() = default;
	virtual void Tick(FLOAT DeltaSeconds) = 0;
};

// The log window: where its typed console commands go.
class FLaunchLogWindow
{
public:
	virtual ~FLaunchLogWindow() = default;
	virtual void SetCommandTarget(FExec* Target) = 0;
};

// The lock-step simulation of the multiplayer bridge. The bridge installs its
// functions here; a hook left empty is skipped (FixedDelta: the measured delta stays).
struct FLockStepHooks
{
	UBOOL (*Create)() = nullptr;
	FLOAT (*FixedDelta)() = nullptr;
	void (*BeginStep)() = nullptr;
	// False when the session cannot go on.
	UBOOL (*WaitStep)() = nullptr;
};
extern FLockStepHooks GLockStepHooks;
