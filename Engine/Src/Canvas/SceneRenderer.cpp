/*
 * Keeps one global scene renderer pointer, null until set and never deleted here.
 */
#include "engine/Canvas/SceneRenderer.h"

namespace
{
	FEngineSceneRenderer* GSceneRenderer = nullptr;
}

FEngineSceneRenderer* appSceneRenderer()
{
	return GSceneRenderer;
}

void appSetSceneRenderer(FEngineSceneRenderer* Renderer)
{
	GSceneRenderer = Renderer;
}
