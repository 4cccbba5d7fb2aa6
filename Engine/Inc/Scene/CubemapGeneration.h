// The refresh of the level's environment cube maps: from every cube-map sample
// point the level is drawn six times, once per face, through an off-screen
// viewport, and the pictures go into the faces of the sample's cube map.
#pragma once

#include "engine/Scene/SceneNode.h"

class ACubemapSampleInfo;
class APlayerController;
class UTexture;

// The level as a sample point sees it: the named actors it hides left out.
class FCubemapSampleSceneNode : public FLevelSceneNode
{
public:
	ACubemapSampleInfo* Sample;

	FCubemapSampleSceneNode(FSceneViewport* InViewport, ACubemapSampleInfo* InSample);
	UBOOL ShouldDrawActor(AActor* Actor) const override;
};

// One face: a 90-degree view turned by the face's rotation inside the sample's own.
class FCubemapFaceSceneNode : public FCubemapSampleSceneNode
{
public:
	FCubemapFaceSceneNode(FSceneViewport* InViewport, ACubemapSampleInfo* InSample, const FRotator& Face);
	// The perspective frustum and, always, its far plane.
	void GetViewFrustum(FPlaneVolume& Out) const override;
	void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) override;
};

namespace CubemapGeneration
{
	enum { NUM_FACES = 6 };
	// The rotation of face i (+X, -X, +Y, -Y, +Z, -Z).
	FRotator FaceRotation(INT Face);
	// Puts the faces' viewport player in their view mode and show flags; returns the show flags it had.
	DWORD PrepareViewer(APlayerController& Viewer);
}

// The generator over one level, drawing through a viewport that is open already.
class FCubemapGenerator
{
public:
	FCubemapGenerator(ULevel* InLevel, UViewport* InViewport);
	// Fills the six faces of Sample's cube map (a missing one made FaceSize square).
	void Generate(ACubemapSampleInfo* Sample);
	// Draws face Face of Sample into Texture's first level; false when no frame could be drawn.
	UBOOL RenderFace(ACubemapSampleInfo* Sample, INT Face, UTexture* Texture);

private:
	ULevel* Level;
	UViewport* Viewport;
};

// Refreshes the cube map of every sample of Level not marked to be skipped,
// through a viewport "CubemapFaceViewport" of the engine's client.
void appGenerateCubemaps(ULevel* Level);
