// The views of the static lighting: the level seen from a light into a white
// target (only shadow casters and the level drawn over it), and the view of
// one surface's light map from the light, whose screen is the light map's
// rectangle on the surface.
#pragma once

#include "engine/Scene/SceneNode.h"

struct FStaticLightMapLayout;
struct FBspSurface;

class FLightingSceneNode : public FLevelSceneNode
{
public:
	const FStaticLightMapLayout* LightMap = nullptr;

	FLightingSceneNode(FSceneViewport* InViewport, AActor* Light, const FStaticLightMapLayout* InLightMap);
	// Exactly the actors that cast static shadows.
	UBOOL ShouldDrawActor(AActor* Actor) const override;
	void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) override;
};

class FSurfaceLightingSceneNode : public FLightingSceneNode
{
public:
	FVector LightmapCentre;
	// False when the light map's rectangle gives no view (no extent, or the light one unit off the surface).
	UBOOL IsValid = 0;

	FSurfaceLightingSceneNode(FSceneViewport* InViewport, AActor* Light, const FBspSurface& Surface, const FStaticLightMapLayout* InLightMap);
	// The four sides through the light and the light map's rectangle, facing away from the light.
	void GetViewFrustum(FPlaneVolume& Out) const override;
};
