/*
 * Lets the launcher's main loop drive the game engine through its own small interfaces. Most calls
 * pass straight to the engine; viewport and input are reached through adapters held inside this
 * object, which are pointed at the current engine objects on request. The lock-step hooks are
 * separate plain functions that forward to the engine's network service.
 */
#include "launch/EngineLaunchAdapter.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"

// The engine is kept as a bare pointer and used without a null check, so it must be there before
// the first call and outlive this adapter.
FEngineLaunchAdapter::FEngineLaunchAdapter(UGameEngine* InEngine) : Engine(InEngine) {}

DOUBLE FEngineLaunchAdapter::GetCurrentTime() { return Engine->GetCurrentTime(); }
void FEngineLaunchAdapter::Tick(FLOAT DeltaSeconds) { Engine->Tick(DeltaSeconds); }
FLOAT FEngineLaunchAdapter::GetMaxFrameRate() { return Engine->GetMaxFrameRate(); }
void FEngineLaunchAdapter::SetSyncSession(UBOOL Active) { Engine->SetSyncSession(Active); }
UBOOL FEngineLaunchAdapter::IsSyncSessionActive() { return Engine->IsSyncSessionActive(); }
UBOOL FEngineLaunchAdapter::IsLockStepInput() { return Engine->IsLockStepInput(); }
void FEngineLaunchAdapter::SetFramesPerSecond(FLOAT FramesPerSecond) { Engine->SetFramesPerSecond(FramesPerSecond); }
FExec* FEngineLaunchAdapter::GetCommandInterface() { return Engine; }
UBOOL FEngineLaunchAdapter::IsCapturingVideo() { return Engine->IsCapturingVideo(); }
UBOOL FEngineLaunchAdapter::HasFixedFrameTime() { return Engine->HasFixedFrameTime(); }
FLOAT FEngineLaunchAdapter::GetFixedFrameTime() { return Engine->GetFixedFrameTime(); }
void FEngineLaunchAdapter::CaptureVideoFrame() { Engine->CaptureVideoFrame(); }
UBOOL FEngineLaunchAdapter::IsSyncSimHeld() { return Engine->IsSyncSimHeld(); }

// Null without a client or a viewport. Otherwise the same embedded adapter is returned every time,
// so a later call also redirects a pointer obtained earlier; ask again each frame rather than keep
// it.
FLaunchViewport* FEngineLaunchAdapter::GetFirstViewport()
{
	UViewport* First = Engine->Client ? Engine->Client->GetFirstViewport() : nullptr;
	if (!First) return nullptr;
	Viewport.Viewport = First;
	return &Viewport;
}

// Works like GetFirstViewport, one level down: the embedded input adapter is aimed at the
// viewport's current input before it is handed out.
FLaunchInput* FEngineLaunchAdapter::FViewportAdapter::GetInput()
{
	FEngineInput* EngineInput = Viewport ? Viewport->GetEngineInput() : nullptr;
	if (!EngineInput) return nullptr;
	Input.Input = EngineInput;
	return &Input;
}

// These forward without a check and rely on GetInput having set the input first.
UBOOL FEngineLaunchAdapter::FInputAdapter::IsTimeDemoActive() { return Input->IsTimeDemoActive(); }
UBOOL FEngineLaunchAdapter::FInputAdapter::IsTimeDemoInRealTime() { return Input->IsTimeDemoInRealTime(); }
void FEngineLaunchAdapter::FInputAdapter::SerializeFrameDelta(FLOAT& Delta) { Input->SerializeFrameDelta(Delta); }
void FEngineLaunchAdapter::FInputAdapter::TimeDemoEvents() { Input->TimeDemoEvents(); }
void FEngineLaunchAdapter::FInputAdapter::TimeDemoStep(DOUBLE Time) { Input->TimeDemoStep(Time); }

namespace
{
	// The service is looked up at each call, so replacing it needs no new installation of the
	// hooks.
	UBOOL BridgeCreate() { return appEngineServices().Network->CreateLockStep(); }
	FLOAT BridgeDelta() { return appEngineServices().Network->LockStepDelta(); }
	void BridgeBegin() { appEngineServices().Network->BeginLockStep(); }
	UBOOL BridgeWait() { return appEngineServices().Network->WaitLockStep(); }
}

void appInstallEngineLockStepHooks()
{
	GLockStepHooks.Create = &BridgeCreate;
	// Decided once, at installation, so the network service has to be in place by then. A null
	// hook tells the loop that the service offers no fixed step.
	GLockStepHooks.FixedDelta = appEngineServices().Network->HasLockStepDelta() ? &BridgeDelta : nullptr;
	GLockStepHooks.BeginStep = &BridgeBegin;
	GLockStepHooks.WaitStep = &BridgeWait;
}
