// The game engine as the launcher's main loop sees it: the engine, its first
// viewport and that viewport's input object behind the launcher's own
// interfaces, and the lock-step hooks served by the engine's multiplayer
// bridge. The engine never sees the launcher; the launcher adapts to it.
#pragma once

#include "launch/LaunchInterfaces.h"

class UGameEngine;
class UViewport;
class FEngineInput;

class FEngineLaunchAdapter : public FLaunchEngine
{
public:
	explicit FEngineLaunchAdapter(UGameEngine* InEngine);

	DOUBLE GetCurrentTime() override;
	void Tick(FLOAT DeltaSeconds) override;
	FLOAT GetMaxFrameRate() override;
	void SetSyncSession(UBOOL Active) override;
	UBOOL IsSyncSessionActive() override;
	UBOOL IsLockStepInput() override;
	// The adapter of the engine's first viewport; none while the engine has none.
	FLaunchViewport* GetFirstViewport() override;
	void SetFramesPerSecond(FLOAT FramesPerSecond) override;
	FExec* GetCommandInterface() override;
	UBOOL IsCapturingVideo() override;
	UBOOL HasFixedFrameTime() override;
	FLOAT GetFixedFrameTime() override;
	void CaptureVideoFrame() override;
	UBOOL IsSyncSimHeld() override;

private:
	class FInputAdapter : public FLaunchInput
	{
	public:
		FEngineInput* Input = nullptr;
		UBOOL IsTimeDemoActive() override;
		UBOOL IsTimeDemoInRealTime() override;
		void SerializeFrameDelta(FLOAT& Delta) override;
		void TimeDemoEvents() override;
		void TimeDemoStep(DOUBLE Time) override;
	};
	class FViewportAdapter : public FLaunchViewport
	{
	public:
		UViewport* Viewport = nullptr;
		FInputAdapter Input;
		FLaunchInput* GetInput() override;
	};

	UGameEngine* Engine;
	FViewportAdapter Viewport;
};

// Points GLockStepHooks at the engine's multiplayer bridge in use; the frame
// delta hook only when the bridge fixes the delta.
void appInstallEngineLockStepHooks();
