// FGameLevelServices: a loaded level's link back to the engine that loaded
// it. Through it the level's tick reads the viewports' input and ticks the
// interaction master, actors without a primitive of their own collide with
// the engine's default one, and the level counts frames on the engine's clock.
#pragma once

#include "engine/Level/LevelServices.h"

class UEngine;

class FGameLevelServices : public FLevelServices
{
public:
	explicit FGameLevelServices(UEngine* InEngine) : Engine(InEngine) {}

	UBOOL IsEditor() override;
	INT NumViewports() override;
	UViewport* GetViewport(INT Index) override;
	void ReadViewportInput(UViewport* Viewport, FLOAT DeltaSeconds) override;
	UPrimitive* GetDefaultPrimitive() override;
	UAudioSubsystem* GetAudio() override;
	void TickInteractionMaster(FLOAT DeltaSeconds) override;
	UBOOL InLockStepGame() override;
	UBOOL LockStepRunning() override;
	void PostSyncEvent(INT Event) override;
	QWORD FrameCounter() override;
	UBOOL HasSwitch(const TCHAR* Switch) override;
	UBOOL IsSplitScreen() override;

private:
	UEngine* Engine;
};
