// An audio subsystem that opens on every machine and plays nothing: the
// engine's calls all succeed, durations stay unknown. For headless runs and
// for configurations that name it instead of the sound engine's subsystem.
#pragma once

#include "engine/Audio/AudioSubsystem.h"

class UNullAudioSubsystem : public UAudioSubsystem
{
	DECLARE_CLASS(UNullAudioSubsystem, UAudioSubsystem, CLASS_Transient | CLASS_Config, Engine)

	UViewport* Listener = nullptr;

	UBOOL Init(UViewport* Viewport) override;
	void SetViewport(UViewport* Viewport) override { Listener = Viewport; }
	UViewport* GetViewport() override { return Listener; }
};
