// The level scene render: what a viewport's camera sees of the level, drawn
// each frame. The camera's node visits the level (zone flood, BSP walk) and
// the sections it found visible are drawn front to back through the section
// drawer with their light maps; the visit's actors are drawn after them.
#pragma once

#include "engine/Canvas/SceneRenderer.h"
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/FrameStats.h"
#include "engine/Scene/LightRecordCache.h"
#include "engine/Scene/SceneNode.h"

#include "core/Base/ChunkStack.h"

struct FSceneVisit;

class FLevelSceneRender : public FEngineSceneRenderer, public FSceneTraversal
{
public:
	FLevelSceneRender();
	~FLevelSceneRender() override;

	// The camera scene of a viewport: the player's level as the camera sees it.
	void RenderCameraScene(UViewport* Viewport, FRenderInterface* RI, UObject* ViewActor, const FVector& Location,
		const FRotator& Rotation, FLOAT FieldOfView, UBOOL SecondPass) override;
	// The canvas's view of one actor, lit by the lights' records of the frame.
	void RenderActorScene(UViewport* Viewport, FRenderInterface* RI, UObject* Actor, const FVector& Location, const FRotator& Rotation,
		FLOAT FieldOfView) override;
	// The level information's queue of procedural textures, rendered and emptied (not for a sky view, which shares its parent's frame).
	void UpdateProceduralTextures(FLevelSceneNode* Node, FRenderInterface* RI, UBOOL SkipViewport) override;
	// One level node's visit and its drawing; a hit test draws no clears, no screen passes and no sections.
	void RenderLevel(FLevelSceneNode* Node, FRenderInterface* RI, UBOOL HitTesting) override;
	FSceneLight* FrameLightRecord(const ALight* Light) const override;
	// The statistics overlay over a viewport's frame.
	void DrawFrameStatistics(FSceneViewport& View) override;

	// What the last visit drew (tests and the statistics).
	struct FFrameCounts
	{
		INT Sections = 0;
		INT Actors = 0;
		INT Zones = 0;
	};
	const FFrameCounts& LastFrame() const { return Counts; }
	FBspSectionDrawer& Sections() { return Drawer; }
	// The light records kept across frames.
	const FLightRecordCache& LightRecords() const { return Records; }
	// What the statistics overlay drawn after each camera view shows.
	FFpsOverlay::FSettings Stats;

private:
	// The pose of every drawn mesh actor, with the attachments its walk records.
	void UpdateMeshes(FLevelSceneNode* Node, FSceneVisit& Visit);
	// The passes in the order the view mode draws them.
	void DrawByViewMode(FLevelSceneNode* Node, FSceneVisit& Visit, class FScenePasses& Passes, class FSkyZoneViews& Sky, FRenderInterface* RI, INT Mode,
		UBOOL HitTesting);

	FChunkStack Stack;
	FBspSectionDrawer Drawer;
	FFrameCounts Counts;
	FFpsOverlay Overlay;
	FLightRecordCache Records;
	// The level the kept records belong to: another level drops them all.
	const ULevel* RecordsLevel = nullptr;
	INT RecordsLevelIndex = -1;
	// Visits under way: the frame's own view, then the views it derives inside it.
	enum { MAX_VISIT_DEPTH = 4 };
	INT VisitDepth = 0;
	// The outermost view was asked in the distance-fade mode (drawn as the lit view).
	UBOOL DistanceFade = 0;
	// Camera scenes being drawn: the outermost is the viewport's frame.
	INT CameraDepth = 0;
};

// Makes the level scene render the engine's scene renderer and scene
// traversal; a second call keeps the first one. Release puts neither back.
void appInstallLevelSceneRender();
void appReleaseLevelSceneRender();
// Turns the frame rate lines of the installed render's overlay on or off.
void appShowFrameRate(UBOOL Show);
