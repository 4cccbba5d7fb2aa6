/*
 * Bakes the level's light maps on an offscreen device, checks the model, then builds the section
 * pools.
 */
#include "MapStaticLighting.h"
#include "MapOffscreenDevice.h"
#include "MapSectionPools.h"

#include "engine/Level/Level.h"
#include "engine/Scene/StaticLighting.h"
#include "engine/World/Model.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

bool appIlluminateMap(ULevel* Level, FString& Error)
{
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model)
	{
		Error = TEXT("the level has no model to light");
		return false;
	}
	{
		// The back buffer holds the largest light map the pass lays out.
		FMapOffscreenDevice Device;
		if (!Device.Open(TEXT("LightingViewport"), StaticLighting::MAX_SIDE, Error)) return false;
		FMapSceneRenderScope Render;
		GWarn->BeginSlowTask(TEXT("Illuminating BSP"), 1);
		FStaticLightingPass(Level, Model, Device.GetViewport()).Run();
		GWarn->EndSlowTask();
	}
	// The pools copy light-map placement out of the model, so it must prove consistent first.
	FString Why;
	if (!Model->IsConsistent(&Why))
	{
		Error = TEXT("the light maps left the model inconsistent: ");
		Error += Why;
		return false;
	}
	// Runs last because each pool vertex is made from its surface's stored light-map record, which
	// has to be the baked one.
	return appBuildMapSectionPools(Level, Error);
}
