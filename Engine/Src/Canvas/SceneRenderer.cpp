#include "engine/Canvas/SceneRenderer.h"

#include "engine/Client/StandIn.h"

namespace
{
	FEngineSceneRenderer GStandInSceneRenderer;
	FEngineSceneRenderer* GSceneRenderer = &GStandInSceneRenderer;
}

void FEngineSceneRenderer::RenderCameraScene(UViewport* Viewport, FRenderInterface* RI, UObject* ViewActor, const FVector& Location,
	const FRotator& Rotation, FLOAT FieldOfView, UBOOL SecondPass)
{
	(void)Viewport; (void)RI; (void)ViewActor; (void)Location; (void)Rotation; (void)FieldOfView; (void)SecondPass;
	appLogNotAvailable(TEXT("Scene rendering (frames show no world)"));
}

FEngineSceneRenderer* appSceneRenderer()
{
	return GSceneRenderer;
}

void appSetSceneRenderer(FEngineSceneRenderer* Renderer)
{
	GSceneRenderer = Renderer ? Renderer : &GStandInSceneRenderer;
}
