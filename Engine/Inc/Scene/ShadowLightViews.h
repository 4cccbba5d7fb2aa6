// The shadow lights of a frame and their buffers: which spot lights cast a
// shadow this frame with their fade and share of the map, the drawing of one
// light's buffer (its casters into the map from the light's point of view,
// then the receivers of the main view with the map bound), and the light's
// cached view of the level, taken again on another level or once the light
// has moved.
#pragma once

#include "engine/Render/ShadowSettings.h"
#include "core/Base/CoreTypes.h"

#include <functional>
#include <vector>

struct FSceneVisit;
struct FSceneLight;
struct FFrustum;
class FRenderInterface;
class FLevelSceneNode;
class ALight;
class FScenePasses;

// The projection a light's shadow is drawn and looked up through: the light's own, its depth
// running out at the shadow radius rather than at the light's whole reach.
FMatrix appShadowProjection(const FSceneLight& Light);

// A chosen light's view for its light-view node: the view and projection its casters are drawn
// through, and the side and far planes of its reach.
void appFillShadowLightView(FSceneLight& Light);

// The shadow lights of the frame, the last chosen first: every spot shadow light of the visit that
// casts shadows and is not being destroyed, seen through F, with its fade and map share for Viewer.
// Lights not seen get slot -2; the chosen ones their light view. The answer is how many were chosen.
INT appSelectShadowLights(FSceneVisit& Visit, const FFrustum& F, const FVector& Viewer, std::vector<FSceneLight*>& Order);

// What one light's buffer hands the render interface while it is drawn.
struct FShadowBufferPass
{
	FShadowSettings Settings;
	FShadowReceiver Receiver;
};

// Draws light E's buffer: its matrices, the casters (which answer the light's depth node) in render
// mode 1, the main node's view back, the receivers in render mode 2. False, drawing nothing, for a
// light whose projection has no size or reach. The interface is left in render and pass mode 0
// without shadow settings.
using FShadowCasters = std::function<FLevelSceneNode*(FSceneLight& Light)>;
using FShadowReceivers = std::function<void(FLevelSceneNode* DepthNode)>;
UBOOL appRenderShadowBuffer(FSceneVisit& Visit, FRenderInterface* RI, FSceneLight& E, const FShadowCasters& Casters, const FShadowReceivers& Receivers,
	UBOOL HitTesting, FShadowBufferPass& Pass);

// Whether Light's cached view of the level still holds for the level and where the light stands now;
// a view that does not is dropped (the light takes it again on its next shadow view).
UBOOL appShadowCacheHolds(ALight& Light, const void* Level, INT LevelIndex);
// Keeps what a light's depth visit saw: the leaves it visited in leaf order, its zones in visit
// order and its section groups with their nodes in list order, keyed by the level and the light's place.
void appStoreShadowCache(ALight& Light, const FSceneVisit& DepthVisit, const void* Level, INT LevelIndex);

// A carried light's shadow reach: its near radius, or the larger of its radii when the player asks for the whole reach.
FLOAT appAttachedShadowRadius(FLOAT NearRadius, FLOAT FarRadius, UBOOL WholeReach);

// Whether a section a light kept from its own view casts into the light's map: a light that reaches
// every zone takes it; any other not when the section's zone shuts the light out (ZoneExcludes) or the
// section's flag byte refuses lights bound to zones.
UBOOL appKeptSectionCasts(UBOOL AffectsAllZones, UBOOL ZoneExcludes, DWORD SectionByteFlags);
// Whether an actor of a leaf the light kept casts into its map: a light bound to zones needs the
// actor's zone not to shut it out and the actor to take dynamic shadows; whatever the light, an actor
// that does not accept the light (AActor::AcceptsLight) casts nothing.
UBOOL appKeptActorCasts(UBOOL AffectsAllZones, UBOOL ZoneExcludes, UBOOL AcceptsDynamicShadows, UBOOL AcceptsLight);

// A light's depth visit drawn into its shadow map through the visit's node: the near-sorted records,
// its section groups (none in a hit test) without lights, then the other opaque records.
void appDrawShadowCasters(FSceneVisit& DepthVisit, FScenePasses& DepthPasses, FRenderInterface* RI, UBOOL HitTesting);

// Whether Light's cached view of the level holds for the visit's level (a view that does not is dropped).
UBOOL appShadowCasterCacheValid(ALight& Light, const FSceneVisit& Visit);
// A light's own depth visit, at its end: the light keeps what it saw (nothing for another view).
void appKeepLightViewCache(const FSceneVisit& DepthVisit);
// The casters of a level light into its shadow map through DepthNode: without a cached view the level
// is walked from the light (its visit leaves the cache); with one, the cached sections and the actors
// of the cached leaves that reach the light's volume are drawn.
class FLightViewSceneNode;
void appRenderLightCasters(FSceneVisit& Visit, FScenePasses& Passes, FLightViewSceneNode& DepthNode, FSceneLight& Light, FRenderInterface* RI,
	UBOOL HitTesting);

// The frame's shadow buffers in the lit game view, after its depth pass: first every spot light an
// always-drawn actor carries that casts shadows, its casters and receivers those actors; then every
// chosen light that casts shadows, lit something of the view this frame and is not wholly faded draws
// its casters (what it sees of the level, walked or kept) into the shadow map and the view's opaque
// lists as its receivers; when any was drawn the shadow term is softened on screen and the colour goes
// black for the colour pass. True when a buffer was drawn; a hit test or a mirrored view draws none.
UBOOL appDrawFrameShadowBuffers(FSceneVisit& Visit, FScenePasses& Passes, FRenderInterface* RI, UBOOL HitTesting);
