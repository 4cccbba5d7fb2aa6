// The views a level view derives for one frame: the sky zone drawn round the
// eye, the world reflected in a mirror (with an oblique clip at the mirror's
// plane), the world seen from a light for its shadow map, and the small view
// the canvas draws one actor in.
#pragma once

#include "engine/Scene/SceneNode.h"

#include <vector>

struct FSceneLight;

class FSkySceneNode : public FLevelSceneNode
{
public:
	// The sky zone Zone, scaled by SkyScale round its zone actor and turned by
	// the inverse of its rotation, drawn centred on the parent's eye.
	FSkySceneNode(FLevelSceneNode* InParent, INT Zone, FLOAT SkyScale);
	void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) override;
	// Only the sky zone's own actors: the zones around it are the parent's to draw.
	UBOOL ShouldDrawActor(AActor* Actor) const override;

	// The zone's actor, or the level information when it has none.
	AActor* SkyZoneActor() const;
	// 1 while its opaque geometry is drawn, 2 while its glow actors are, 0 between.
	INT SkyPass = 0;
	// Whether its last pass found glow actors in the sky zone: the frame keeps a glow of the sky's too.
	UBOOL HadGlowActors = 0;
};

class FReflectionSceneNode : public FLevelSceneNode
{
public:
	FMatrix MirroredScreenToWorld, MirroredWorldToScreen;
	FMatrix ReflectionMatrix;
	FMatrix PlainScreenToWorld, PlainWorldToScreen;
	FPlane MirrorPlane;
	FRotator ViewRotation;
	FLOAT FieldOfView = 90.f;

	// The mirror's plane faces the side it reflects; Zone is the zone seen in it.
	FReflectionSceneNode(FCameraSceneNode* InParent, const FPlane& InMirrorPlane, INT Zone);

	FPlane Project(const FVector& Point) const override;
	FVector Deproject(const FPlane& Screen) const override;
	void GetViewFrustum(FPlaneVolume& Out) const override;
	UBOOL IsMirrored() const override { return 1; }
	const FMatrix* GetUnclippedWorldToScreen() const override { return &PlainWorldToScreen; }
	const FMatrix* GetReflectionMatrix() const override { return &ReflectionMatrix; }
	UBOOL ShouldDrawActor(AActor* Actor) const override;
	void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) override;
	void UpdateMatrices();
};

class FLightViewSceneNode : public FLevelSceneNode
{
public:
	FMatrix ParentWorldToScreen;
	FVector ParentPixelStepX, ParentPixelStepY;
	FSceneLight* LightRecord = nullptr;
	AActor* LightActor = nullptr;

	// The light's record for ordinary views, or the one for mirrored and sub
	// views when the parent is one; its shadow pass has filled the view
	// matrices and frustum planes. FarClip is the light's shadow distance.
	FLightViewSceneNode(FLevelSceneNode* InParent, AActor* InLight, FSceneLight* OrdinaryRecord, FSceneLight* MirroredRecord, FLOAT ShadowDistance);

	// Through the parent's matrix: a point lands on the parent's screen.
	FPlane Project(const FVector& Point) const override;
	const FVector* GetPixelStepX() const override { return &ParentPixelStepX; }
	const FVector* GetPixelStepY() const override { return &ParentPixelStepY; }
	void GetViewFrustum(FPlaneVolume& Out) const override;
	UBOOL ShouldDrawActor(AActor* Actor) const override;
	void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) override;
};

class FCanvasActorSceneNode : public FCameraSceneNode
{
public:
	AActor* DrawnActor = nullptr;

	FCanvasActorSceneNode(FSceneViewport* InViewport, AActor* InViewActor, const FVector& Location, const FRotator& Rotation,
		FLOAT InFieldOfView, AActor* InDrawnActor)
		: FCameraSceneNode(InViewport, InViewActor, Location, Rotation, InFieldOfView), DrawnActor(InDrawnActor) {}

	// Draws the one actor, lit in the lit view modes by the frame's records
	// of the lights of the leaves it touches.
	void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) override;
	// Those lights that reach the actor's sphere, strongest first (a later
	// light of equal strength before an earlier one).
	std::vector<FSceneLight*> CollectLights(const FSphere& Sphere) const;
};
