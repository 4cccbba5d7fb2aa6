// Scene rendering through portals as the engine's frame drawing and the
// canvas's portals reach it: a camera scene node drawn through the render
// interface, or the canvas's view of one actor. The engine installs the level scene render when it starts; until
// then there is none and frames show no world.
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
		const FRotator& Rotation, FLOAT FieldOfView, UBOOL SecondPass) = 0;
	// One actor alone, seen from the camera of the viewport's player.
	virtual void RenderActorScene(UViewport* Viewport, FRenderInterface* RI, UObject* Actor, const FVector& Location,
		const FRotator& Rotation, FLOAT FieldOfView)
	{
		(void)Viewport; (void)RI; (void)Actor; (void)Location; (void)Rotation; (void)FieldOfView;
	}
};

// None until a renderer is installed.
FEngineSceneRenderer* appSceneRenderer();
void appSetSceneRenderer(FEngineSceneRenderer* Renderer);
