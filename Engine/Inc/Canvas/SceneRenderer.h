// Scene rendering through portals as the engine's frame drawing and the
// canvas's portals reach it: a camera scene node drawn through the render
// interface. The scene library installs its renderer; until then a stand-in
// draws nothing and logs once.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"

class UObject;
class UViewport;
class FRenderInterface;

class FEngineSceneRenderer
{
public:
	virtual ~FEngineSceneRenderer() = default;
	virtual void RenderCameraScene(UViewport* Viewport, FRenderInterface* RI, UObject* ViewActor, const FVector& Location,
		const FRotator& Rotation, FLOAT FieldOfView, UBOOL SecondPass);
};

FEngineSceneRenderer* appSceneRenderer();
// None puts the stand-in back.
void appSetSceneRenderer(FEngineSceneRenderer* Renderer);
