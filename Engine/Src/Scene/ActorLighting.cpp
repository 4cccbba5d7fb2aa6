// The frame's light records and the lights of each actor record. The gather
// makes or keeps a record for every light that is on, the walk pushes the
// frame's lights down to the leaves and adds each visited leaf's static run,
// and an actor then takes the lights of the leaves it touches.
#include "engine/Scene/SceneVisit.h"

#include "engine/Scene/AttachedActors.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/LightRecordCache.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/World/Model.h"

#include <algorithm>

namespace
{
	// Flag bits the record rules read, by the actor's flag words.
	enum : DWORD
	{
		LIGHT_RebuildEveryView = 0x40, // first word
		LIGHT_AlwaysRecord = 0x4000, // second word
		LIGHT_KeepsRecord = 0x100, // third word
		LIGHT_Moved = 0x4, // third word
		ACTOR_NearShadowOnly = 0x10, // second word
		ACTOR_NoDynamicLights = 0x80000, // fourth word
	};
	// Either bit on a record makes the root view rebuild it and puts a light of nonzero brightness
	// among the frame's lights.
	constexpr DWORD RecordChanged = SLF_Dynamic | SLF_Moving;

	// The view modes whose frames build light records.
	UBOOL BuildsLightRecords(INT Mode)
	{
		return Mode == 5 || Mode == 10 || Mode == 12 || Mode == 37 || Mode == 38 || Mode == 42;
	}

	UBOOL HasHalo(const FLightParams& P) { return P.HaloRadius > 0.f && P.HaloStrength > 0.f; }

	// The flag is tested before the cast, so most actors are turned away cheaply; null and
	// non-lights both give null.
	ALight* AsLight(AActor* A) { return A && A->HasFlag1(AF1_IsLight) ? Cast<ALight>(A) : nullptr; }
}

// The player's RenderMode wins over the viewport's own ViewMode, which counts only when no player
// controller looks through it. Without a viewport the mode is 0.
INT FSceneVisit::ViewModeOf(const FLevelSceneNode* N)
{
	const UViewport* V = N && N->Viewport ? N->Viewport->Viewport : nullptr;
	if (const APlayerController* Player = V ? Cast<APlayerController>(V->Actor) : nullptr) return Player->RenderMode;
	return N && N->Viewport ? N->Viewport->ViewMode : 0;
}

UBOOL FSceneVisit::SkySwitchOf(const FLevelSceneNode* N)
{
	const UViewport* V = N && N->Viewport ? N->Viewport->Viewport : nullptr;
	const APlayerController* Player = V ? Cast<APlayerController>(V->Actor) : nullptr;
	return !Player || (Player->RenderOptions & APlayerController::PRO_Sky);
}

INT FSceneVisit::LightViewMode() const
{
	return ViewModeOf(Node);
}

// Mirrored views and sub-views ask the cache under a key of their own. The gather and the leaf
// lookups must use the same key, or the leaves would not look for the records the gather made.
INT FSceneVisit::LightRecordView() const
{
	return Node && (Node->IsMirrored() || Node->IsSubView()) ? FLightRecordCache::VIEW_Reflection : FLightRecordCache::VIEW_Ordinary;
}

void FSceneVisit::LeafStaticLights(INT LeafIndex, std::vector<FSceneLight*>& Out) const
{
	if (!LightCache || !Model || LeafIndex < 0 || LeafIndex >= Model->Leaves.Num()) return;
	const INT View = LightRecordView();
	// A leaf's lights are a run in Model->Lights that starts at LeafIndex1 and ends at the first
	// null: with a start of 5 and a null at 7, entries 5 and 6 are taken. A negative start means
	// no run.
	for (INT k = Model->Leaves(LeafIndex).LeafIndex1; k >= 0 && k < Model->Lights.Num() && Model->Lights(k); ++k)
	{
		// Find comes after the gather, which makes the records and marks the distant ones; a light
		// without a record adds nothing.
		FSceneLight* E = LightCache->Find(AsLight(Model->Lights(k)), View);
		if (E && !(E->RecordFlags & SLF_DistanceCulled)) Out.push_back(E);
	}
}

// This appends to the leaf's list without clearing it, so a second call for one leaf in a frame
// would list its static lights twice.
void FSceneVisit::AddLeafStaticLights(INT LeafIndex)
{
	if (LeafIndex >= 0 && LeafIndex < static_cast<INT>(LeafLights.size())) LeafStaticLights(LeafIndex, LeafLights[LeafIndex]);
}

AZoneInfo* FSceneVisit::ZoneInfoOf(INT Zone) const
{
	if (AZoneInfo* Z = Cast<AZoneInfo>(ZoneActor(Zone))) return Z;
	return Level ? Level->GetLevelInfo() : nullptr;
}

const AActor* FSceneVisit::CubeSampler() const
{
	const AActor* Viewer = Node ? Node->ViewActor : nullptr;
	return Viewer && Viewer->IsA(ACubemapSampleInfo::StaticClass()) ? Viewer : nullptr;
}

// The tests run from cheap to costly: an answer already on the record, then the simple view test,
// then the zones the light's shadow view reached. The zone test needs a valid shadow cache and a
// zoned model; without them the simple test decides.
UBOOL FSceneVisit::IsLightVisible(FSceneLight& E, const FFrustum& F)
{
	if (E.RecordFlags & SLF_VisibilityDone) return (E.RecordFlags & SLF_Visible) != 0;
	const INT Mode = LightViewMode();
	if (!E.IsVisibleSimple(E.Params, Node ? Node->ViewOrigin : FVector(0, 0, 0), F, Mode == 10 || Mode == 42)) return 0;
	const ALight* L = E.Actor;
	if (!L || !L->bShadowCacheValid || !HasZones()) return 1;
	const AActor* Sampler = CubeSampler();
	if (!Sampler || !Sampler->ExcludedLights.ContainsItem(const_cast<ALight*>(L)))
		for (INT Zone : VisitedZoneList)
			if (L->ShadowCachedZones.ContainsItem(Zone) && Regions[SafeZone(Zone)].IsFrustumVisible(E.InfluenceFrustum)) return 1;
	// The sample leaves it out, or none of the zones its shadow view saw is seen through this view.
	E.MarkInvisible();
	return 0;
}

void FSceneVisit::ResetZoneLightCounts()
{
	for (INT Zone = 0; Model && Zone < Model->Zones.Num(); ++Zone)
		if (AZoneInfo* Z = ZoneInfoOf(Zone)) Z->LightCounts[0] = Z->LightCounts[1] = 0;
}

// The first count takes each light that counts toward its zone and is not excluded there; the
// second takes only those also on with nonzero brightness, and only while CountsBrightLights is
// set.
void FSceneVisit::CountZoneLight(ALight* L)
{
	AZoneInfo* Z = L ? ZoneInfoOf(L->Region.ZoneNumber) : nullptr;
	if (!Z || Z->ExcludedLights.ContainsItem(L) || !L->CountsTowardZone()) return;
	++Z->LightCounts[0];
	const FLightParams P = FLightParams::From(*L);
	if (CountsBrightLights && P.IsOn() && P.Brightness != 0) ++Z->LightCounts[1];
}

void FSceneVisit::CollectActorsAndLights()
{
	GatherZoneActors();
	PlaceActors();
	FrameLights.clear();
	PointShadowLights.clear();
	SpotShadowLights.clear();
	HaloLights.clear();
	if (!Node) return;
	// Nested views (reflections and the like) count nothing again.
	if (!Node->Parent) ResetZoneLightCounts();
	// Counting stands ahead of the cache check, so the zone totals are filled even when no light
	// records can be made.
	for (AActor* A : Actors)
		if (ALight* L = AsLight(A); L && !Node->Parent) CountZoneLight(L);
	if (!LightCache) return;
	const INT Mode = LightViewMode();
	const INT View = LightRecordView();
	const UBOOL Root = Node->Parent == nullptr;
	for (AActor* A : Actors)
	{
		ALight* L = AsLight(A);
		if (!L) continue;
		const FLightParams P = FLightParams::From(*L);
		if (!P.IsOn()) continue;
		const FLOAT Distance = (L->Location - Node->ViewOrigin).Size();
		// A CullDistance of 0 means no limit, and mode 10 ignores the limit. With a limit of 2000,
		// a light 2500 away is skipped, and its kept record is marked so that the leaf runs leave
		// it out too.
		if (Mode != 10 && P.CullDistance != 0.f && Distance > P.CullDistance)
		{
			if (FSceneLight* Kept = LightCache->Take(L, View)) Kept->RecordFlags |= SLF_DistanceCulled;
			continue;
		}
		const UBOOL AlwaysRecord = (L->ActorFlags2 & LIGHT_AlwaysRecord) != 0;
		if (!BuildsLightRecords(Mode)) continue;
		FSceneLight* M = LightCache->Take(L, View);
		// A kept record starts the frame afresh: culled last frame is not culled now.
		if (M) M->RecordFlags &= ~(SLF_DistanceCulled | SLF_Kept);
		// The root view decides whether a record is stale; nested views take what is there and
		// build only what is missing. A light that is not static can still keep its record through
		// LIGHT_KeepsRecord, if no other condition forces a rebuild.
		if (Root)
		{
			// Only a static simple light that nothing changed keeps its record.
			const UBOOL Rebuild = !M || P.Kind >= 2 || HasHalo(P) || AlwaysRecord || (L->ActorFlags1 & LIGHT_RebuildEveryView)
				|| (!(L->ActorFlags1 & AF1_Static) && !(L->ActorFlags3 & LIGHT_KeepsRecord)) || (L->ActorFlags3 & LIGHT_Moved)
				|| (M->RecordFlags & RecordChanged);
			if (Rebuild) M = LightCache->Rebuild(L, View, 1.f);
		}
		else if (!M)
			M = LightCache->Rebuild(L, View, 1.f);
		if (!M) continue;
		// Plain static lights stay off this list because the leaves' static runs bring them in;
		// adding them here would offer them twice.
		if (HasHalo(P) || (P.Brightness != 0 && (AlwaysRecord || P.Kind >= 2 || (M->RecordFlags & RecordChanged))))
			FrameLights.push_back(M);
		if (HasHalo(P)) HaloLights.push_back(L);
		// Kind 2 goes to the point list, 3 and above to the spot list. The volumes are updated
		// from the record's own parameters, after any rebuild.
		if (P.Kind >= 2)
		{
			M->UpdateVolumes(M->Params);
			(P.Kind >= 3 ? SpotShadowLights : PointShadowLights).push_back(M);
		}
	}
}

// Repeated and out-of-range leaves are dropped, so a leaf's lights are offered once: with 9 leaves
// in the model, 4, 4, -1, 9 becomes just 4.
void FSceneVisit::ActorLeaves(AActor* A, std::vector<INT>& Out) const
{
	Out.clear();
	if (!A || !Model) return;
	const INT NumLeaves = Model->Leaves.Num();
	for (INT k = 0; k < A->Leaves.Num(); ++k)
		if (A->Leaves(k) >= 0 && A->Leaves(k) < NumLeaves && std::find(Out.begin(), Out.end(), A->Leaves(k)) == Out.end())
			Out.push_back(A->Leaves(k));
}

// With UseLeafLists the lights come from the lists the walk filled; without it, as for pawns, each
// leaf's static run and the frame's lights are read directly. The old list is emptied first, so an
// actor that refuses dynamic lights ends with none.
void FSceneVisit::LightDynamicActor(FDynamicActor& Record, UBOOL VisionView, UBOOL UseLeafLists)
{
	Record.Lights.Empty();
	AActor* A = Record.Actor;
	if (!A || (A->ActorFlags4 & ACTOR_NoDynamicLights)) return;
	FLitActor Lit;
	Lit.Sphere = Record.BoundingSphere;
	Lit.NearOnly = (A->ActorFlags2 & ACTOR_NearShadowOnly) != 0;
	Lit.ZoneActor = ZoneInfoOf(A->Region.ZoneNumber);
	Lit.Actor = A;
	static_assert(sizeof(FLitActor::CarriedLights) / sizeof(AActor*) >= MAX_CARRIED_LIGHTS, "every carried light has its place");
	ALight* Carried[MAX_CARRIED_LIGHTS];
	Lit.CarriedCount = appCarriedLights(A, Carried);
	std::copy(Carried, Carried + Lit.CarriedCount, Lit.CarriedLights);
	// The leaves' lights are the frame's that reached them: each must still be seen by this view.
	FLightViewTest Seen;
	Seen.ViewOrigin = Node ? Node->ViewOrigin : FVector(0, 0, 0);
	Seen.Sampler = CubeSampler();
	auto Light = [&](FSceneLight* E) {
		// Only lights from the leaf lists carry the extra view test; the direct path passes null
		// for it.
		if (E) appLightActor(Record.Lights, *E, E->Params, Lit, ViewFrustum, VisionView, UseLeafLists ? &Seen : nullptr);
	};
	std::vector<INT> Leaves;
	ActorLeaves(A, Leaves);
	std::vector<FSceneLight*> Static;
	for (INT Leaf : Leaves)
	{
		if (UseLeafLists)
		{
			if (Leaf < static_cast<INT>(LeafLights.size()))
				for (FSceneLight* E : LeafLights[Leaf])
				{
					// An actor with lights of its own takes of the leaves' lights only those and the lights of every zone.
					const UBOOL Own = E && std::find(Carried, Carried + Lit.CarriedCount, E->Actor) != Carried + Lit.CarriedCount;
					if (E && (E->Params.AffectsAllZones || VisionView || Lit.CarriedCount == 0 || Own)) Light(E);
				}
			continue;
		}
		Static.clear();
		LeafStaticLights(Leaf, Static);
		for (FSceneLight* E : Static) Light(E);
		// This stands inside the leaf loop, so an actor that touches no leaf gets no frame lights
		// here.
		for (FSceneLight* E : FrameLights) Light(E);
	}
}

void appFilterLightList(std::vector<FSceneLight*>& List, const FVector& ViewOrigin, const FFrustum& ViewFrustum, UBOOL VisionView,
	const AActor* Sampler)
{
	// The list is packed in place and keeps its order. Kept never passes the read position, so no
	// unread entry is overwritten: five lights with two rejected leave the first three slots
	// filled and the rest cut off.
	size_t Kept = 0;
	for (FSceneLight* E : List)
	{
		if (!E || !E->IsVisibleSimple(E->Params, ViewOrigin, ViewFrustum, VisionView, Sampler)) continue;
		// The mark lasts until a later gather takes the record again and clears it.
		E->RecordFlags |= SLF_Kept;
		List[Kept++] = E;
	}
	List.resize(Kept);
}

void FSceneVisit::FilterSectionLights()
{
	if (!Node) return;
	const INT Mode = LightViewMode();
	if (Mode == 9) return;
	const UBOOL Vision = Mode == 10 || Mode == 42;
	for (FSectionGroup* Group = SectionGroupList; Group; Group = Group->NextInList)
	{
		// A group may name a section that has no light lists; it is passed over before the index
		// is used.
		if (Group->Section < 0 || Group->Section >= static_cast<INT>(SectionLights.size())) continue;
		FSectionLights& L = SectionLights[Group->Section];
		for (std::vector<FSceneLight*>* List : {&L.SpotLights, &L.PointLights, &L.SpotNear, &L.SpotFar, &L.PointNear, &L.PointFar})
			appFilterLightList(*List, Node->ViewOrigin, ViewFrustum, Vision, CubeSampler());
	}
}
