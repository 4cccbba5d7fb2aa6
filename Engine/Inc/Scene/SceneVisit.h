// FSceneVisit: what one level view finds in one frame. The zone flood gathers
// the actors of every zone the view reaches through portals; the BSP walk
// then visits the model front to back, opens zones through the portal
// sections it sees (each zone's clip region collects the volumes seen through
// them), turns anti-portals into occluders, groups the visible nodes by
// section and zone, and collects the visible actors of every leaf reached.
// Volumes and list links live on the visit's scene stack.
#pragma once

#include "engine/Scene/Frustum.h"
#include "engine/Scene/ZoneClipRegion.h"
#include "engine/World/ZoneMask.h"

#include "core/Base/Strings.h"

#include <memory>
#include <vector>

class FChunkStack;
class FLevelSceneNode;
class FLightRecordCache;
class FRenderInterface;
struct FDynamicActor;
struct FSceneLight;
class AActor;
class ALight;
class AZoneInfo;
class UModel;
class ULevel;

// Section (surface) flags the visit reads.
enum ESceneSectionFlags : DWORD
{
	SSF_Invisible = 0x00000001,
	SSF_Sky = 0x00000080,
	SSF_TwoSided = 0x00000100,
	SSF_Portal = 0x04000000,
	SSF_AntiPortal = 0x08000000,
};

struct FNodeLink
{
	INT Node = INDEX_NONE;
	FNodeLink* Next = nullptr;
};

// The visible nodes of one section in one zone, drawn as one batch.
struct FSectionGroup
{
	INT Section = INDEX_NONE;
	INT Zone = 0;
	FNodeLink* Nodes = nullptr;
	INT Counters[2] = {0, 0};
	UBOOL Drawn = 0;
	FSectionGroup* NextInSection = nullptr;
	FSectionGroup* NextInList = nullptr;
};

// The dynamic lights the walk finds reaching one section.
struct FSectionLights
{
	std::vector<FSceneLight*> Lights, SpotLights, PointLights, SpotNear, SpotFar, PointNear, PointFar, HaloLights;
};

// A list of the frame's actor records pushed at the head: walking it gives
// the last record pushed first, the order the draw passes take them in.
class FRecordList
{
public:
	void Push(FDynamicActor* Record) { Items.push_back(Record); }
	// Appends at the tail: walked after every record already there.
	void PushBack(FDynamicActor* Record) { Items.insert(Items.begin(), Record); }
	void Empty() { Items.clear(); }
	INT Num() const { return static_cast<INT>(Items.size()); }
	UBOOL IsEmpty() const { return Items.empty(); }
	UBOOL Contains(const FDynamicActor* Record) const;
	UBOOL ContainsActor(const AActor* Actor) const;
	// The records from the head, as a plain array.
	std::vector<FDynamicActor*> Ordered() const { return std::vector<FDynamicActor*>(Items.rbegin(), Items.rend()); }
	std::vector<FDynamicActor*>::const_reverse_iterator begin() const { return Items.rbegin(); }
	std::vector<FDynamicActor*>::const_reverse_iterator end() const { return Items.rend(); }

private:
	std::vector<FDynamicActor*> Items;
};

struct FSceneVisit
{
	enum
	{
		// The walk's stack: a deeper model is refused rather than written past.
		MAX_WALK_DEPTH = 1024,
		// The flood's bounds: how deep a path of portals may go, and how many
		// portals one gather may cross in all (paths can multiply).
		MAX_FLOOD_DEPTH = 64,
		MAX_FLOOD_CROSSINGS = 4096,
	};

	FSceneVisit(FLevelSceneNode* InNode, FChunkStack& InStack);
	FSceneVisit(const FSceneVisit&) = delete;
	FSceneVisit& operator=(const FSceneVisit&) = delete;
	~FSceneVisit();

	FLevelSceneNode* Node;
	FChunkStack& Stack;
	ULevel* Level = nullptr;
	UModel* Model = nullptr;

	FZoneClipRegion Regions[MAX_ZONES];
	std::vector<INT> VisitedZoneList;
	FZoneMask VisitedZones;
	FZoneMask AlwaysRenderZones;
	std::vector<BYTE> DoneSections;

	// The gather: actors of the reached zones, each once, in the order of its first zone.
	std::vector<AActor*> Actors;
	std::vector<INT> FloodZoneList;

	// The walk.
	std::vector<FSectionGroup*> SectionGroups;
	FSectionGroup* SectionGroupList = nullptr;
	FSectionGroup** SectionGroupTail = &SectionGroupList;
	std::vector<BYTE> LeafVisited;
	// Actor indices (into Actors) of each leaf, and the ones that fit no leaf.
	std::vector<std::vector<INT>> LeafActorLists;
	std::vector<INT> UnplacedActors;
	// Actors found visible at the leaves, in the order the walk met them.
	std::vector<AActor*> VisibleActors;
	// Per gathered actor: already found visible at some leaf.
	std::vector<BYTE> ActorSeen;

	// The draw lists. Records live with the visit; slot i of ActorRecords is
	// the record of gathered actor i once something needed it.
	enum { NUM_LAYERS = 17 };
	std::vector<FDynamicActor*> ActorRecords;
	// Opaque actors (the near-sorted ones at the head once sorted, up to OpaqueMarker).
	FRecordList OpaqueActors, NearSorted;
	const FDynamicActor* OpaqueMarker = nullptr;
	FRecordList LayerLists[NUM_LAYERS];
	INT LayerCounts[NUM_LAYERS] = {};
	// The translucents merged from the layers: layer 0 first, each layer far to near.
	FRecordList TranslucentActors, DeferredActors;
	FRecordList GlowActors, LateActors, RvdActors;
	FRecordList ThermalActors, ThermalSorted, SecondPassActors;
	INT ThermalCount = 0;
	// Drawn whatever the zones see, and their depth-sorted and glow subsets.
	FRecordList AlwaysActors, AlwaysSortedActors, AlwaysGlowActors;
	// Every controller's pawn not already among the opaque actors.
	FRecordList Pawns;
	FRecordList OceanActors;
	// The lights carried by the always-drawn actors, with their kept records.
	std::vector<FSceneLight*> AttachedLights;
	// The view's frustum the lights' near and far volumes are judged by.
	FFrustum ViewFrustum;
	// The frame's dynamic lights, pushed down the tree from the root.
	std::vector<FSceneLight*> FrameLights;
	std::vector<FSectionLights> SectionLights;
	// The dynamic lights that reached each leaf, then the static lights of its run.
	std::vector<std::vector<FSceneLight*>> LeafLights;
	// The records kept across frames (none: the frame's lights have no records).
	FLightRecordCache* LightCache = nullptr;
	// The shadowing lights of the frame by kind, and the lights with a halo.
	std::vector<FSceneLight*> PointShadowLights, SpotShadowLights;
	std::vector<AActor*> HaloLights;
	// Sky zones asked for by sky sections, each once.
	std::vector<INT> SkyZones;
	// The frame's mirrors by plane: the frame's view's own, shared by the views drawn in its mirrors.
	struct FReflectionGroups* Reflections = nullptr;
	// Why the walk or the flood stopped short, when it did.
	FString Problem;
	// The actor the walk's leaves keep only the actors lit by (a light's depth view), or none.
	AActor* LightViewActor = nullptr;
	// The records the visit made.
	std::vector<std::unique_ptr<FDynamicActor>> RecordStore;

	// The view frustum's volume goes into the node's zone (into zone 0 with a
	// full view) and the node's zone is the first one visited.
	void StartView(UBOOL FullView = 0);
	// The zone flood from the node's zone (one step of the gather).
	void GatherZoneActors();
	// Places the gathered actors into the leaves they occupy.
	void PlaceActors();
	// The gather, the placing, and the frame's light records: every gathered
	// light that is on gets its record of this view kind (kept or rebuilt in
	// the cache), shadowing and changed lights join FrameLights.
	void CollectActorsAndLights();
	// Whether a shadow light is seen this frame, decided once: its influence
	// volume against F and the cull distance, then, once the light's shadow
	// view is cached, the zones it reaches that this view visited; its near and
	// far bits and its fade follow. An unseen light's colours go dark.
	UBOOL IsLightVisible(FSceneLight& Record, const FFrustum& F);
	// The cube-map sample the view is taken from, or none.
	const AActor* CubeSampler() const;
	// Every zone actor's two light counters back to 0 before a frame counts them.
	void ResetZoneLightCounts();
	// L counts toward its zone actor (the level information when the zone has
	// none), unless that zone keeps it out; the second counter takes it when it
	// is on and bright and CountsBrightLights is set.
	void CountZoneLight(ALight* L);
	// The player's render option that asks for the bright lights to be counted
	// (the player keeps no such option yet: nothing sets it in play).
	UBOOL CountsBrightLights = 0;
	// The view's lighting mode: the viewing player's render mode, else the viewport's view mode.
	INT LightViewMode() const;
	static INT ViewModeOf(const FLevelSceneNode* Node);
	// Whether the node's viewing player lets sky sections open their sky (a view without one does).
	static UBOOL SkySwitchOf(const FLevelSceneNode* Node);
	// The record's light lists from the lights of the leaves its actor
	// touches: with leaf lists the ones the walk left there, else each leaf's
	// static run (kept records) and FrameLights.
	void LightDynamicActor(FDynamicActor& Record, UBOOL VisionView, UBOOL UseLeafLists);
	// After the walk: each drawn section's shadow-light lists keep only the
	// lights the view sees (marked kept), in their order; nothing in view mode 9.
	void FilterSectionLights();
	// The leaves an actor touches: its own list, else those its box reaches.
	void ActorLeaves(AActor* Actor, std::vector<INT>& Out) const;
	// The leaf's static lights: the kept records of its run, unless distance-culled.
	void LeafStaticLights(INT LeafIndex, std::vector<FSceneLight*>& Out) const;
	// The leaf visit's step: its static lights join the lights the walk left there.
	void AddLeafStaticLights(INT LeafIndex);
	// Which of a light's two records this view uses.
	INT LightRecordView() const;
	// The front-to-back walk; false (with Problem) when the model is damaged or too deep.
	UBOOL WalkBsp();

	// The record of gathered actor i, made on first need.
	FDynamicActor* ActorRecord(INT Index);
	// A record of the frame for any actor (attachments, pawns).
	FDynamicActor* NewRecord(AActor* Actor);
	// Sorts a visible record into the draw lists by its pass bits and the
	// view mode; FromLeaf adds the late-actor rule and the light-view filter.
	void ClassifyActor(FDynamicActor& Record, UBOOL FromLeaf);
	// The actors that fit no leaf and are seen in zone 0's region, classified.
	void ClassifyUnplacedActors();
	// The near-sorted records go to the head of OpaqueActors nearest first
	// (OpaqueMarker is the old head); each layer is sorted into
	// TranslucentActors and the thermal translucents into ThermalSorted.
	void SortDrawLists();
	// Every controller's pawn gets a record on Pawns unless hidden or already opaque.
	void AddPawns();
	// The pawns' skeletal meshes place the actors attached to their bones.
	void UpdatePawnAttachments();
	// The lights the always-drawn actors carry get kept records of their own
	// (rebuilt once per frame) and light their actor.
	void LightAttachedLights();
	// The lights of every opaque (and pawn or translucent) record, then the
	// drawn sections' shadow-light lists.
	void LightActorsAndSections();
	// Depth along the view direction.
	FLOAT DepthOf(const AActor* Actor) const;
	// Gathered actors drawn whatever the zones see (lights never are): they go
	// on AlwaysActors instead of into leaves, unless kept off or on the other
	// side of the view actor.
	static UBOOL IsAlwaysDrawn(const AActor* Actor);
	void PlaceAlwaysActor(INT Index);
	// Ocean water keeps a record on OceanActors instead of a place in the leaves.
	static UBOOL IsOceanWater(const AActor* Actor);
	// Each ocean record is seen when its actor lies in a visited zone: its own zone for a single-zone
	// actor, else one of the zones it touches, else a visited zone's region sees its box.
	void MarkVisibleOceans();
	// The seen ocean records through the water pass from the view's origin; nothing while hit testing.
	void DrawVisibleOceans(FRenderInterface* RI, UBOOL HitTesting);

	// What the walk and the flood use, open for their tests.
	UBOOL ClipPortal(INT NodeIndex, const FPlaneVolume& ClipVolume, FPlaneVolume*& OutVolume);
	void ProcessNodeSections(INT NodeIndex);
	void VisitLeaf(INT LeafIndex);
	// The portal's polygon in world space, facing the eye; false without brush data.
	UBOOL PortalPolygon(INT NodeIndex, FScenePolygon& Out) const;
	// The polygon seen in the mirror of a mirrored view: reflected, rewound
	// and turned to face the eye; false for a view without a mirror.
	UBOOL MirroredPolygon(const FScenePolygon& Polygon, FScenePolygon& Out) const;
	// A node's sphere from its polygon; the whole world for a node without one.
	FSphere NodeSphere(INT NodeIndex) const;
	// The world box an actor is culled by.
	static FBox ActorBox(AActor* Actor);
	AActor* ZoneActor(INT Zone) const;
	// The zone's zone actor, else the level information.
	AZoneInfo* ZoneInfoOf(INT Zone) const;
	void AddVisitedZone(INT Zone);
	UBOOL HasZones() const;
	// Zone numbers the masks and regions cannot hold are zone 0.
	static INT SafeZone(INT Zone);

private:
	void FloodZones(INT StartZone, INT Zone, const FPlaneVolume& ClipVolume, std::vector<INT>& PortalList,
		UBOOL UsePortalList, std::vector<BYTE>& PortalBits, INT Depth, INT& Crossings, INT PlayerZone);
	FSectionGroup* FindGroup(INT Section, INT Zone);
	// Splits a node's lights between its two sides, listing those across its plane with its sections.
	void PushLights(INT NodeIndex, std::vector<std::vector<FSceneLight*>>& NodeLights);
	void LightSections(INT NodeIndex, FSceneLight& Light, FLOAT Distance);
	// An anti-portal actor's hull hides what lies behind it in its zones; a hull that does not close hides nothing.
	void AddActorOccluder(AActor* Actor);
	UBOOL SectionDone(INT Section) const;
	void MarkSectionDone(INT Section);
};

// Removes the lights the view cannot see (frustum, cull distance, no volume)
// and marks the others kept; the list keeps its order.
void appFilterLightList(std::vector<FSceneLight*>& List, const FVector& ViewOrigin, const FFrustum& ViewFrustum, UBOOL VisionView,
	const AActor* Sampler = nullptr);

// The zone actor's flag that lets a flood cross a portal again on another path.
enum { ZONE_PerPathPortals = 0x10 };
// The draw type of anti-portal actors: their brush's hull occludes.
enum { DT_AntiPortal = 11 };
