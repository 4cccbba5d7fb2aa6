// Scene nodes: one view of the level for one frame. FSceneNode holds the
// matrices both ways and the eye; FLevelSceneNode adds the level, the eye's
// zone and the view frustum; FCameraSceneNode is the view a viewport builds
// every frame from its camera. Nodes are short-lived values: nothing keeps
// one beyond the frame that built it.
#pragma once

#include "engine/Scene/PlaneVolume.h"

#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"

class UViewport;
class ULevel;
class UModel;
class AActor;
class FRenderInterface;
struct FSceneVisit;
struct FCameraView;
class ALight;
struct FSceneLight;

// What the scene nodes read of a viewport and its player for a frame,
// gathered once so that every node of the frame sees the same values. The
// visit-bit counter hands each derived node of the frame its own bit.
struct FSceneViewport
{
	UViewport* Viewport = nullptr;
	ULevel* Level = nullptr;
	// The level's zone fallback (its level information actor).
	AActor* LevelInfo = nullptr;
	INT SizeX = 0, SizeY = 0;
	FLOAT ViewScaleX = 1.f, ViewScaleY = 1.f;
	INT ViewMode = 0;
	FLOAT OrthoZoom = 0.f;
	UBOOL TimeDemoActive = 0;
	UBOOL SuppressZoneLookup = 0;
	UBOOL StandardView = 1;
	// The viewport's letterbox: the level drawn in a band SizeY / LetterboxScale high.
	UBOOL Letterbox = 0;
	FLOAT LetterboxScale = 1.f;
	// One machine's co-operative play: each viewport draws its half of the screen.
	UBOOL SplitScreen = 0;
	// The view is the viewport's frame, the scene the engine draws for it: its
	// camera resets the canvas, runs the interactions and draws the statistics.
	// A portal the canvas draws, or a frame's secondary view, does none of that.
	UBOOL FrameView = 1;
	// The next derived node's visit bit; 0 once every bit of the frame is taken.
	DWORD NodeVisitBit = 1;

	// The values of a viewport and its player controller as they stand.
	static FSceneViewport From(UViewport* Viewport);
	// Starts a frame's bits again.
	void ResetVisitBits() { NodeVisitBit = 1; }
	// The bit for a new derived node: each one once per frame, then 0 (logged once per frame).
	DWORD TakeVisitBit();
	UBOOL IsOrthographic() const { return ViewMode >= 13 && ViewMode <= 15; }
	// The camera of an eye in this viewport (the viewport may be none).
	static FCameraView CameraView(const FSceneViewport* Viewport, const FVector& Origin, const FRotator& Rotation, FLOAT FieldOfView);
};

class FSceneNode
{
public:
	FSceneViewport* Viewport = nullptr;
	FSceneNode* Parent = nullptr;
	FMatrix WorldToCamera, CameraToWorld;
	FMatrix CameraToScreen, ScreenToCamera;
	FMatrix WorldToScreen, WorldToScreenCopy, ScreenToWorld;
	FVector ViewOrigin = FVector(0.f, 0.f, 0.f);
	FVector ViewDirection = FVector(1.f, 0.f, 0.f);
	FVector PixelStepX = FVector(0.f, 0.f, 0.f);
	FVector PixelStepY = FVector(0.f, 0.f, 0.f);
	DWORD TraversalWord0 = 0, TraversalWord1 = 0;
	FLOAT NearClip = 2.f;
	FLOAT FarClip = 32765.f;
	UBOOL SpecialPass = 0;
	UBOOL ViewMode10Pass = 0;
	UBOOL ViewMode42Pass = 0;
	FLOAT Determinant = 0.f;

	explicit FSceneNode(FSceneViewport* InViewport);
	virtual ~FSceneNode() = default;

	// (X/W, Y/W, Z/W, W); a point behind the eye has a negative W.
	virtual FPlane Project(const FVector& Point) const;
	virtual const FVector* GetPixelStepX() const { return &PixelStepX; }
	virtual const FVector* GetPixelStepY() const { return &PixelStepY; }
	virtual FVector Deproject(const FPlane& Screen) const;
	virtual void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) = 0;

	// Products, determinant, pixel steps and the copy from WorldToCamera,
	// CameraToWorld and CameraToScreen (and ScreenToCamera when not inverted here).
	void FinishMatrices(UBOOL InvertProjection = 1);
};

class FLevelSceneNode : public FSceneNode
{
public:
	ULevel* Level = nullptr;
	UModel* Model = nullptr;
	AActor* ViewActor = nullptr;
	INT ViewZone = -1;
	INT FromZone = -1;
	DWORD VisitBit = 0;
	FSceneVisit* VisitData = nullptr;
	UBOOL SubViewFlag = 0;

	explicit FLevelSceneNode(FSceneViewport* InViewport);
	// A node whose world is the parent's through T (child world to parent world).
	FLevelSceneNode(FLevelSceneNode* InParent, INT InZone, const FMatrix& T);

	// Outward planes: four sides, and the far plane outside the standard view.
	virtual void GetViewFrustum(FPlaneVolume& Out) const;
	virtual UBOOL IsMirrored() const { return 0; }
	virtual UBOOL IsSubView() const { return 0; }
	// The view's actor filter: the level's rules (camera, sky and canvas views alike).
	virtual UBOOL ShouldDrawActor(AActor* Actor) const;
	virtual const FMatrix* GetUnclippedWorldToScreen() const { return &WorldToScreen; }
	// The reflection through the mirror of a mirrored view; none for the others.
	virtual const FMatrix* GetReflectionMatrix() const { return nullptr; }
	void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) override;

	UBOOL IsOrthographic() const { return Viewport && Viewport->IsOrthographic(); }
	// The zone of a point in the node's model (0 without a model).
	INT ZoneAt(const FVector& Point) const;

protected:
	// The frustum of the matrices' screen corners deprojected by ScreenToWorld' (the node's own or a plain one).
	void BuildFrustum(const FMatrix& CornerToWorld, FPlaneVolume& Out) const;
};

class FCameraSceneNode : public FLevelSceneNode
{
public:
	FRotator ViewRotation;
	FLOAT FieldOfView = 90.f;

	FCameraSceneNode(FSceneViewport* InViewport, AActor* InViewActor, const FVector& Location, const FRotator& Rotation, FLOAT InFieldOfView);
	virtual void UpdateMatrices();
	// With SubRender (a hit test) the viewport's own work around the level is left out.
	void Render(FRenderInterface* RI, UBOOL Release, UBOOL SubRender) override;

private:
	// The viewport's work before and after its level: canvas, interactions, letterbox, split screen, statistics.
	void BeginViewportFrame(FRenderInterface* RI);
	void EndViewportFrame(FRenderInterface* RI);
};

// The scene traversal a level node hands itself to; the scene render installs
// its own. Until then the level is not drawn.
class FSceneTraversal
{
public:
	virtual ~FSceneTraversal() = default;
	// The procedural textures the level's materials asked for since the last view, each rendered into its target once.
	virtual void UpdateProceduralTextures(FLevelSceneNode* Node, FRenderInterface* RI, UBOOL SkipViewport) { (void)Node; (void)RI; (void)SkipViewport; }
	virtual void RenderLevel(FLevelSceneNode* Node, FRenderInterface* RI, UBOOL SubRender) { (void)Node; (void)RI; (void)SubRender; }
	// The light's record of the frame for ordinary views, or none.
	virtual FSceneLight* FrameLightRecord(const ALight* Light) const { (void)Light; return nullptr; }
	// The frame statistics over the viewport's finished view.
	virtual void DrawFrameStatistics(FSceneViewport& View) { (void)View; }
};
FSceneTraversal* appSceneTraversal();

// The actor filters of the views: the level's, the reflection's (stricter
// about what the show flags hide, no exception for kept actors) and the
// light depth view's (the reflection's, less what asks to stay out of it).
enum ESceneFilterKind
{
	FILTER_Level,
	FILTER_Reflection,
	FILTER_LightView,
};
UBOOL appSceneActorFilter(const FLevelSceneNode& Node, const AActor* Actor, ESceneFilterKind Kind);
// The viewing player's show flags that let actors (any but brushes) and static meshes be seen.
enum : DWORD
{
	SHOW_Actors = 0x00000008,
	SHOW_StaticMeshes = 0x00004000,
};
// Fourth-word bits of a hidden actor (third word's AF3_Hidden) that show it in the special and the vision passes.
enum : DWORD
{
	HIDDEN_SpecialPass = 0x00800000,
	HIDDEN_VisionPass = 0x01000000,
};
// A hidden actor shows only in the passes it asks for.
UBOOL appPassesHiddenRule(const AActor* Actor, const FSceneNode& Node);
// None puts the do-nothing traversal back.
void appSetSceneTraversal(FSceneTraversal* Traversal);
