// The game's own render device on OpenGL, opened off screen for the content
// tool's drawn passes (the light views of the static lighting, the faces of
// the cube-map samples): they are drawn exactly as the game draws, by the
// level scene render, and read back from the device's back buffer.
#pragma once

#include "d3d/D3DRenderDevice.h"
#include "engine/Scene/LevelSceneRender.h"

#include "core/Base/Strings.h"

class UClient;
class UViewport;

class FMapOffscreenDevice
{
public:
	FMapOffscreenDevice();
	// Puts back the device start-up the caller had set.
	~FMapOffscreenDevice();
	FMapOffscreenDevice(const FMapOffscreenDevice&) = delete;
	FMapOffscreenDevice& operator=(const FMapOffscreenDevice&) = delete;

	// The device with a viewport named ViewportName and a back buffer of Size square; false with Error
	// when OpenGL is not available or the device does not start.
	bool Open(const TCHAR* ViewportName, INT Size, FString& Error);
	UViewport* GetViewport() const { return Viewport; }

private:
	FDirect3DFactory SavedFactory;
	FD3DFailureExit SavedExit;
	UClient* Client = nullptr;
	UViewport* Viewport = nullptr;
	UD3DRenderDevice* Device = nullptr;
};

// The level scene render drawing the scene's views for as long as it lives, the traversal in use before put back.
class FMapSceneRenderScope
{
public:
	FMapSceneRenderScope();
	~FMapSceneRenderScope();
	FMapSceneRenderScope(const FMapSceneRenderScope&) = delete;
	FMapSceneRenderScope& operator=(const FMapSceneRenderScope&) = delete;

private:
	FLevelSceneRender Render;
	FSceneTraversal* Saved;
};
