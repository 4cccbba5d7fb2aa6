// What the client and its viewports ask of the engine that owns them. The
// engine object implements it; the client layer never sees more of the engine.
#pragma once

#include "core/Base/CoreTypes.h"

class UEngine;
class UViewport;
class URenderDevice;
class FExec;

class FClientEngine
{
public:
	virtual ~FClientEngine() = default;
	// The engine's clock in seconds.
	virtual DOUBLE GetCurrentTime() = 0;
	// The current level's time in seconds; 0 without a level.
	virtual DOUBLE GetLevelTimeSeconds() = 0;
	virtual UBOOL Key(UViewport* Viewport, INT KeyCode) = 0;
	virtual UBOOL InputEvent(UViewport* Viewport, INT KeyCode, INT Action, FLOAT Delta) = 0;
	virtual void MouseButtonHook(UViewport* Viewport, DWORD Buttons, FLOAT X, FLOAT Y) = 0;
	virtual void ApplyViewportGamma() = 0;
	// The audio subsystem stops using Viewport when it does.
	virtual void ReleaseAudioViewport(UViewport* Viewport) = 0;
	virtual URenderDevice* GetEngineRenderDevice() = 0;
	// The last handler of a player's command chain.
	virtual FExec* GetEngineExec() = 0;
	virtual UEngine* GetEngineObject() = 0;
};
