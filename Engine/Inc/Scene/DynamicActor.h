// FDynamicActor: the per-frame render record of an actor. Made once when the
// scene meets the actor in a frame: its local-to-world matrix, world bounds,
// a few material facts and the ambient light of its zones. Its Render sets the
// render interface's per-actor fade, and hands the actor to the drawing of its
// draw type: static meshes draw here, the other kinds through the installed
// drawing hooks (skeletal meshes, emitters and rain are drawn by their own code).
#pragma once

#include "engine/Scene/SceneLight.h"
#include "engine/Render/RenderInterface.h"

#include "core/Math/Box.h"
#include "core/Math/Color.h"
#include "core/Math/Matrix.h"

#include <vector>

class AActor;
class FLevelSceneNode;
class FRenderInterface;
class UMaterial;
class UStaticMesh;

using FSceneLightList = std::vector<FSceneLight*>;

// The six shadow-light lists a draw receives; none where a pass has none.
struct FShadowLightLists
{
	const FSceneLightList* Spot = nullptr;
	const FSceneLightList* Point = nullptr;
	const FSceneLightList* SpotNear = nullptr;
	const FSceneLightList* SpotFar = nullptr;
	const FSceneLightList* PointNear = nullptr;
	const FSceneLightList* PointFar = nullptr;

	// Whether a primitive has light sets to gather: any of the near or far lists.
	UBOOL HasLightSets() const { return SpotNear || SpotFar || PointNear || PointFar; }
	// The light sets a primitive's lit passes take: the spot and point lights whose near volumes reach
	// it as the first projected and point lists, those whose far volumes reach it as the second ones
	// (the lists the highlights come from). A list not given leaves its set empty.
	void FillLightSets(FPrimitiveLightInfo& Sets) const;
};

struct FDynamicActor;
using FDynamicActorList = std::vector<FDynamicActor*>;

// What one draw of a record hands on to the primitive's drawing.
struct FActorDrawArgs
{
	FLevelSceneNode* Node = nullptr;
	const FSceneLightList* VertexLights = nullptr;
	FShadowLightLists ShadowLights;
	const FSceneLightList* HaloLights = nullptr;
	FRenderInterface* RI = nullptr;
	INT Flag = 0;
	FDynamicActorList* TranslucentActors = nullptr;
	UBOOL HitTesting = 0;
	// Set by passes that hold kinds back to draw them later: emitters and static meshes draw nothing then.
	UBOOL Defer = 0;
};

// Bits of FDynamicActor::ActorFlags.
enum EDynamicActorFlags : DWORD
{
	DAF_LitByFilterLight = 0x01,
	// Every material of the actor reduces to one bitmap.
	DAF_SimpleBitmaps = 0x02,
	// Queued by the traversal.
	DAF_Queued = 0x04,
	// Every static mesh draw sets it: the depth pre-pass has the record's depth already.
	DAF_SkipDepthPrePass = 0x08,
	// Drawn in depth pass 2 (the lit draw that follows reads it).
	DAF_ShadowDepthDrawn = 0x10,
};

// The actor draw types a record dispatches on.
enum EActorDrawType : BYTE
{
	ADT_Mesh = 2,
	ADT_Brush = 3,
	ADT_StaticMesh = 8,
	ADT_Emitter = 10,
	ADT_RainVolume = 12,
};

struct FDynamicActor
{
	AActor* Actor = nullptr;
	FMatrix LocalToWorld;
	FLOAT LocalToWorldDeterminant = 0.f;
	DWORD SpareA = 0;
	FBox BoundingBox;
	FSphere BoundingSphere;
	FColor AmbientColour;
	DWORD AmbientExtra = 0;
	UBOOL HasSpecular = 0;
	DWORD SpareB = 0;
	DWORD TraversalWords[8] = {};
	DWORD ActorFlags = 0;
	// What the scene's light assignment and passes keep per record for a frame.
	FActorLightLists Lights;
	FLOAT Depth = 0.f;
	UBOOL Visible = 0;

	// Distinct zones an actor's ambient is averaged over.
	enum { MAX_AMBIENT_ZONES = 4 };

	explicit FDynamicActor(AActor* InActor);

	// Draws the actor for one pass of node Node; Flag is the pass's word, passed on to the primitive.
	void Render(FLevelSceneNode* Node, const FSceneLightList* VertexLights, const FShadowLightLists& ShadowLights,
		const FSceneLightList* HaloLights, FRenderInterface* RI, INT Flag, FDynamicActorList* TranslucentActors, UBOOL HitTesting,
		UBOOL Defer = 0);

	// The ambient light of an actor's zones plus its glow (what the constructor stores).
	static FColor ComputeAmbient(AActor* Actor);
	// The section material a draw of the static mesh uses: the actor's skin for it, else the section's own.
	static UMaterial* SectionMaterial(AActor* Actor, UStaticMesh* Mesh, INT Section);
};

// The player whose viewport the node draws for; none for a tool's view.
class APlayerController* appSceneViewingPlayer(const FLevelSceneNode* Node);
// That player's render mode (0 without one): what decides how the self-drawn meshes draw.
INT appSceneViewMode(const FLevelSceneNode* Node);

// The light information a self-drawn mesh of the record's actor is lit with: the pass's light sets,
// the record's vertex lights and the ambient of its zones.
void appSelfDrawnMeshLights(const FDynamicActor& Record, const FActorDrawArgs& Args, FPrimitiveLightInfo& Out);

// Draw type 2 with a mesh and its instance: the record keeps its pose between passes.
UBOOL appDrawsMeshInstance(const AActor* Actor);

// The character light's settings from the level's: a point light of the
// level's character-light colour and reach, at full brightness or (for the
// second kind of character) three tenths of it.
FLightParams appCharacterLightParams(const class ALevelInfo& Info, UBOOL FullStrength);

// The world sphere of a local sphere: the centre moved by M, the radius
// scaled by the longest of M's three axes.
FSphere appTransformSphere(const FSphere& Sphere, const FMatrix& M);

// The drawing of the kinds whose code lives with their own subsystems. The
// defaults draw nothing, so a kind whose code is not installed stays unseen.
class FActorDrawHooks
{
public:
	virtual ~FActorDrawHooks() = default;
	// A mesh actor's mesh-to-world matrix (its mesh instance's).
	virtual FMatrix MeshToWorld(AActor* Actor);
	// The materials of a mesh actor's sections as its instance draws them.
	virtual void MeshMaterials(AActor* Actor, TArray<UMaterial*>& Out) { (void)Actor; (void)Out; }
	// Draw type 2 with a mesh: the instance's drawing (and any attachment's);
	// by default a skeletal mesh's instance draws.
	virtual void RenderMesh(FDynamicActor& Record, const FActorDrawArgs& Args);
	// Draw type 10: false when the actor is no emitter; else its particle box.
	virtual UBOOL EmitterBounds(AActor* Actor, FBox& Out);
	// Draw type 10: the emitter's drawing, now or deferred as the pass asks.
	virtual void RenderEmitter(FDynamicActor& Record, const FActorDrawArgs& Args);
	// Draw type 12: the rain volume's drawing; by default its sheets for the node's view.
	virtual void RenderRain(FDynamicActor& Record, const FActorDrawArgs& Args);
};
FActorDrawHooks* appActorDrawHooks();
// None puts the do-nothing hooks back.
void appSetActorDrawHooks(FActorDrawHooks* Hooks);
