#include "engine/Scene/ShadowLightViews.h"

#include "engine/Render/RenderInterface.h"
#include "engine/Render/ShadowBuffers.h"
#include "engine/Scene/AttachedActors.h"
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/DrawPasses.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/World/Model.h"
#include "engine/Session/StatSwitches.h"
#include "engine/Session/UnEngine.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/UnViewport.h"

#include <algorithm>
#include <memory>

namespace
{
	FShadowCacheKey KeyOf(const ALight& Light, const void* Level, INT LevelIndex)
	{
		FShadowCacheKey Key;
		Key.Level = Level;
		Key.LevelIndex = LevelIndex;
		Key.Location = Light.Location;
		Key.Rotation = Light.Rotation;
		Key.Reach = std::max(Light.NearRadius, Light.FarRadius);
		return Key;
	}
}

FMatrix appShadowProjection(const FSceneLight& Light)
{
	// The light's projection reaches the larger of its radii; a shadow that reaches less (a carried
	// light's near radius) has its depth run out at its own reach, so that the map, the receivers'
	// lookup and the depth the filtered receivers rebuild from the shadow radius all agree.
	FMatrix P = Light.ProjectionMatrix;
	const FLOAT R = Light.ShadowRadius;
	if (R > 0.f && Light.Params.Kind >= 3) P.M[2][2] = (Light.Params.SpotNear + R) / R;
	return P;
}

void appFillShadowLightView(FSceneLight& Light)
{
	Light.LightViewMatrix = Light.LightMatrix;
	const FMatrix Projection = appShadowProjection(Light);
	// The light-view node turns the projection's second row round: stored turned, its casters are drawn
	// through the very projection the receivers look the map up by.
	Light.LightProjection = Projection;
	for (FLOAT& V : Light.LightProjection.M[1]) V = -V;
	const FFrustum Reach = Projection == Light.ProjectionMatrix ? Light.InfluenceFrustum : FFrustum(Light.LightMatrix * Projection);
	const INT Sides[5] = { FFrustum::FP_Right, FFrustum::FP_Left, FFrustum::FP_Bottom, FFrustum::FP_Top, FFrustum::FP_Far };
	for (INT i = 0; i < 5; ++i) Light.ShadowFrustumPlanes[i] = Reach.Planes[Sides[i]];
}

INT appSelectShadowLights(FSceneVisit& Visit, const FFrustum& F, const FVector& Viewer, std::vector<FSceneLight*>& Order)
{
	Order.clear();
	INT Count = 0;
	for (FSceneLight* R : Visit.SpotShadowLights)
	{
		ALight* L = R ? R->Actor : nullptr;
		if (!L || !L->bCastsShadows || (L->ActorFlags1 & AF1_PendingDestroy)) continue;
		if (!Visit.IsLightVisible(*R, F))
		{
			R->ShadowSlot = -2;
			continue;
		}
		R->ShadowSlot = -1;
		appFillShadowLightView(*R);
		const UBOOL HasFadeEnd = L->ShadowFadeEnd > 0.f;
		R->ShadowFade = appShadowFade(L->ShadowFadeStart, L->ShadowFadeEnd, R->InfluenceFrustum.DistanceTo(Viewer), R->ShadowFade);
		const FSphere Bound = R->InfluenceFrustum.GetBoundingSphere();
		R->ShadowMapScale = appShadowMapScale(appGetShadowMapScaling(), L->ShadowScaleExponent, HasFadeEnd, R->ShadowFade, Bound.W,
			(Bound.Center - Viewer).Size());
		if (R->ShadowFade != 1.f)
			R->RecordFlags |= SLF_ShadowFading;
		else
			R->RecordFlags &= ~SLF_ShadowFading;
		Order.insert(Order.begin(), R);
		++Count;
	}
	return Count;
}

UBOOL appRenderShadowBuffer(FSceneVisit& Visit, FRenderInterface* RI, FSceneLight& E, const FShadowCasters& Casters, const FShadowReceivers& Receivers,
	UBOOL HitTesting, FShadowBufferPass& Pass)
{
	FLevelSceneNode* Node = Visit.Node;
	if (!RI || !Node) return 0;
	FMatrix Depth;
	if (!appShadowDepthProjection(E.Params.SpotNear, E.Params.SpotWidth, E.Params.SpotHeight, E.ShadowRadius, Depth)) return 0;
	RI->SetShadowViewProjection(E.LightMatrix * Depth);
	const FLOAT Scale = E.ShadowMapScale;
	const FMatrix LightToClip = E.LightMatrix * appShadowProjection(E);
	FLOAT DepthScale = 0.f;
	if (RI->GetShadowDepthInfo(DepthScale)) RI->SetShadowMapProjection(appShadowMapLookup(LightToClip, Scale, RI->GetShadowMapWidth(), RI->GetShadowMapHeight()));
	RI->SetShadowTextureProjection(appShadowTextureLookup(LightToClip, Scale));
	Pass.Settings.Scale = Scale;
	Pass.Settings.Projection = LightToClip;
	Pass.Settings.ShadowDistance = E.ShadowRadius;
	RI->SetShadowSettings(&Pass.Settings);
	RI->SetRenderMode(1);
	RI->SetPassMode(8);
	FLevelSceneNode* DepthNode = Casters ? Casters(E) : nullptr;
	if (!HitTesting && Node->Viewport) RI->SetSceneViewport(Node->Viewport->SizeX, Node->Viewport->SizeY);
	RI->SetRenderMode(2);
	RI->SetTransform(TT_Projection, Node->CameraToScreen, 1.f, 1.f);
	RI->SetTransform(TT_View, Node->WorldToCamera, 1.f, 1.f);
	Pass.Receiver.Darkness = 1.f - E.ShadowFade;
	Pass.Receiver.Intensity = E.Colour.X + E.Colour.Y + E.Colour.Z;
	RI->SetupShadowReceiverStates(&Pass.Receiver);
	if (Receivers) Receivers(DepthNode);
	RI->SetPassMode(0);
	RI->RestorePassStates();
	// The settings are the pass's own: nothing drawn after it reads them.
	RI->SetRenderMode(0);
	RI->SetShadowSettings(nullptr);
	return 1;
}

UBOOL appShadowCacheHolds(ALight& Light, const void* Level, INT LevelIndex)
{
	if (Light.bShadowCacheValid && Light.ShadowCacheKey.Holds(KeyOf(Light, Level, LevelIndex))) return 1;
	Light.bShadowCacheValid = 0;
	Light.ShadowCachedLeaves.Empty();
	Light.ShadowCachedZones.Empty();
	Light.ShadowCachedSections.Empty();
	Light.ShadowCachedSectionNodes.Empty();
	return 0;
}

void appStoreShadowCache(ALight& Light, const FSceneVisit& DepthVisit, const void* Level, INT LevelIndex)
{
	Light.ShadowCachedLeaves.Empty();
	for (INT Leaf = 0; Leaf < static_cast<INT>(DepthVisit.LeafVisited.size()); ++Leaf)
		if (DepthVisit.LeafVisited[Leaf]) Light.ShadowCachedLeaves.AddItem(Leaf);
	Light.ShadowCachedZones.Empty();
	for (INT Zone : DepthVisit.VisitedZoneList) Light.ShadowCachedZones.AddItem(Zone);
	Light.ShadowCachedSections.Empty();
	Light.ShadowCachedSectionNodes.Empty();
	for (const FSectionGroup* G = DepthVisit.SectionGroupList; G; G = G->NextInList)
	{
		ALight::FCachedSection S;
		S.Section = G->Section;
		S.Zone = G->Zone;
		S.FirstNode = Light.ShadowCachedSectionNodes.Num();
		for (const FNodeLink* N = G->Nodes; N; N = N->Next) Light.ShadowCachedSectionNodes.AddItem(N->Node);
		S.NodeCount = Light.ShadowCachedSectionNodes.Num() - S.FirstNode;
		Light.ShadowCachedSections.AddItem(S);
	}
	Light.ShadowCacheKey = KeyOf(Light, Level, LevelIndex);
	Light.bShadowCacheValid = 1;
}

FLOAT appAttachedShadowRadius(FLOAT NearRadius, FLOAT FarRadius, UBOOL WholeReach)
{
	return WholeReach ? std::max(NearRadius, FarRadius) : NearRadius;
}

UBOOL appKeptSectionCasts(UBOOL AffectsAllZones, UBOOL ZoneExcludes, DWORD SectionByteFlags)
{
	return AffectsAllZones || (!ZoneExcludes && !(SectionByteFlags & BSPDRAW_NoZoneLights));
}

UBOOL appKeptActorCasts(UBOOL AffectsAllZones, UBOOL ZoneExcludes, UBOOL AcceptsDynamicShadows, UBOOL AcceptsLight)
{
	if (!AcceptsLight) return 0;
	return AffectsAllZones || (!ZoneExcludes && AcceptsDynamicShadows);
}

void appDrawShadowCasters(FSceneVisit& DepthVisit, FScenePasses& DepthPasses, FRenderInterface* RI, UBOOL HitTesting)
{
	const FLevelSceneNode* DepthNode = DepthVisit.Node;
	if (!RI || !DepthNode) return;
	RI->SetTransform(TT_Projection, DepthNode->CameraToScreen, 1.f, 1.f);
	RI->SetTransform(TT_View, DepthNode->WorldToCamera, 1.f, 1.f);
	const std::vector<FDynamicActor*> Opaque = DepthVisit.OpaqueActors.Ordered();
	size_t Marker = 0;
	while (Marker < Opaque.size() && Opaque[Marker] != DepthVisit.OpaqueMarker) ++Marker;
	for (size_t i = 0; i < Marker; ++i) DepthPasses.DrawDynamicActor(*Opaque[i], 0);
	RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
	if (!HitTesting)
		for (const FSectionGroup* G = DepthVisit.SectionGroupList; G; G = G->NextInList) DepthPasses.DrawSectionGroup(*G);
	for (size_t i = Marker; i < Opaque.size(); ++i) DepthPasses.DrawDynamicActor(*Opaque[i], 0);
}

namespace
{
	// The engine's "ToggleShadowSmooth" switch leaves every shadow as its map draws it.
	UBOOL SmoothingSwitchedOff(const FLevelSceneNode* Node)
	{
		const UViewport* V = Node && Node->Viewport ? Node->Viewport->Viewport : nullptr;
		FClientEngine* Client = V ? V->GetClientEngine() : nullptr;
		const UEngine* Engine = Client ? Client->GetEngineObject() : nullptr;
		return Engine && Engine->StatSwitches.ShadowSmoothing;
	}

	UBOOL WholeCarriedReach(const FLevelSceneNode* Node)
	{
		const UViewport* V = Node && Node->Viewport ? Node->Viewport->Viewport : nullptr;
		const APlayerController* Player = V ? Cast<APlayerController>(V->Actor) : nullptr;
		// The full-lighting bit also lets carried lights cast over their whole reach.
		return Player && (Player->RenderOptions & APlayerController::PRO_FullLighting);
	}

	// A depth visit built by hand: its opaque records, none near-sorted, drawn through its node.
	void DrawDepthVisit(FSceneVisit& Depth, FScenePasses& Passes, FLevelSceneNode& DepthNode, FRenderInterface* RI, UBOOL HitTesting)
	{
		const std::vector<FDynamicActor*> Head = Depth.OpaqueActors.Ordered();
		Depth.OpaqueMarker = Head.empty() ? nullptr : Head.front();
		FScenePasses DepthPasses(Depth, RI, Passes.SectionDrawer(), HitTesting);
		DepthNode.VisitData = &Depth;
		appDrawShadowCasters(Depth, DepthPasses, RI, HitTesting);
		DepthNode.VisitData = nullptr;
	}

	// The casters of a carried light: the actors drawn whatever the zones see, from the light's view.
	void DrawCarriedLightCasters(FSceneVisit& Visit, FScenePasses& Passes, FLevelSceneNode& DepthNode, FRenderInterface* RI, UBOOL HitTesting)
	{
		FSceneVisit Depth(&DepthNode, Visit.Stack);
		Depth.OpaqueActors = Visit.AlwaysActors;
		Depth.TranslucentActors = Visit.AlwaysSortedActors;
		DrawDepthVisit(Depth, Passes, DepthNode, RI, HitTesting);
	}
}

UBOOL appShadowCasterCacheValid(ALight& Light, const FSceneVisit& Visit)
{
	const ULevel* Level = Visit.Level;
	return appShadowCacheHolds(Light, Level, Level ? Level->GetIndex() : -1);
}

void appKeepLightViewCache(const FSceneVisit& DepthVisit)
{
	const FLightViewSceneNode* LightView = dynamic_cast<const FLightViewSceneNode*>(DepthVisit.Node);
	ALight* Light = LightView ? Cast<ALight>(LightView->LightActor) : nullptr;
	if (!Light) return;
	const ULevel* Level = DepthVisit.Level;
	appStoreShadowCache(*Light, DepthVisit, Level, Level ? Level->GetIndex() : -1);
}

void appRenderLightCasters(FSceneVisit& Visit, FScenePasses& Passes, FLightViewSceneNode& DepthNode, FSceneLight& Light, FRenderInterface* RI,
	UBOOL HitTesting)
{
	ALight* L = Light.Actor;
	if (!L || !RI) return;
	// The first view of the light (or the first since it moved or the level changed) walks the level
	// from the light; its visit keeps what it saw for the views after.
	if (!appShadowCasterCacheValid(*L, Visit))
	{
		DepthNode.Render(RI, 0, HitTesting);
		return;
	}
	FSceneVisit Depth(&DepthNode, Visit.Stack);
	const UModel* Model = Visit.Model;
	// The cached sections, each a group of the nodes the light saw of it; a run that no longer fits
	// the model is left out rather than read past its end.
	const INT Sections = L->ShadowCachedSections.Num(), Nodes = L->ShadowCachedSectionNodes.Num();
	std::vector<FSectionGroup> Groups(static_cast<size_t>(Sections));
	std::vector<FNodeLink> Links(static_cast<size_t>(Nodes));
	for (INT i = 0; Model && i < Sections; ++i)
	{
		const ALight::FCachedSection& C = L->ShadowCachedSections(i);
		if (C.Section < 0 || C.Section >= Model->Surfaces.Num() || C.FirstNode < 0 || C.NodeCount < 0 || C.FirstNode > Nodes
			|| C.NodeCount > Nodes - C.FirstNode)
			continue;
		if (!appKeptSectionCasts(Light.Params.AffectsAllZones, L->ExcludesZone(Visit.ZoneInfoOf(C.Zone)), Model->Surfaces(C.Section).SurfaceMask))
			continue;
		FSectionGroup& G = Groups[static_cast<size_t>(i)];
		G.Section = C.Section;
		G.Zone = C.Zone;
		FNodeLink** Tail = &G.Nodes;
		for (INT k = 0; k < C.NodeCount; ++k)
		{
			const INT N = L->ShadowCachedSectionNodes(C.FirstNode + k);
			if (N < 0 || N >= Model->Nodes.Num()) continue;
			FNodeLink& Link = Links[static_cast<size_t>(C.FirstNode + k)];
			Link.Node = N;
			*Tail = &Link;
			Tail = &Link.Next;
		}
		if (!G.Nodes) continue;
		*Depth.SectionGroupTail = &G;
		Depth.SectionGroupTail = &G.NextInList;
	}
	// The actors of the leaves the light saw that this view placed, and (for a light outside every
	// zone) the ones it could not place, each once, when they reach into the light's volume.
	auto Consider = [&](INT Index, UBOOL Placed) {
		if (Index < 0 || Index >= static_cast<INT>(Visit.Actors.size())) return;
		AActor* Seen = Visit.Actors[static_cast<size_t>(Index)];
		if (!Seen) return;
		const UBOOL Accepts = Seen->AcceptsLight(L);
		// A light the actor carries reaches it past its zone's exclusions (a light's view is no vision view).
		ALight* Carried[MAX_CARRIED_LIGHTS];
		AActor* Own[MAX_CARRIED_LIGHTS];
		const INT CarriedCount = Light.Params.Kind >= 2 ? appCarriedLights(Seen, Carried) : 0;
		std::copy(Carried, Carried + CarriedCount, Own);
		// An unplaced actor stands in no zone that could shut the light out.
		const UBOOL Casts = Placed ? appKeptActorCasts(Light.Params.AffectsAllZones, L->ExcludesZone(Visit.ZoneInfoOf(Seen->Region.ZoneNumber), Own, CarriedCount),
										 Seen->AcceptsDynamicShadows(), Accepts)
								   : appKeptActorCasts(1, 0, 1, Accepts);
		if (!Casts) return;
		FDynamicActor* R = Visit.ActorRecord(Index);
		AActor* A = R ? R->Actor : nullptr;
		if (!A || Depth.OpaqueActors.Contains(R) || !DepthNode.ShouldDrawActor(A)) return;
		const FSphere& S = R->BoundingSphere;
		const UBOOL Reaches = Light.Params.Kind == 2 ? (S.Center - Light.Location).SizeSquared() <= (Light.ShadowRadius + S.W) * (Light.ShadowRadius + S.W)
													  : Light.InfluenceFrustum.IntersectsSphere(S.Center, S.W);
		if (Reaches) Depth.OpaqueActors.Push(R);
	};
	for (INT i = 0; i < L->ShadowCachedLeaves.Num(); ++i)
	{
		const INT Leaf = L->ShadowCachedLeaves(i);
		if (Leaf < 0 || Leaf >= static_cast<INT>(Visit.LeafActorLists.size())) continue;
		for (INT Index : Visit.LeafActorLists[static_cast<size_t>(Leaf)]) Consider(Index, 1);
	}
	if (DepthNode.ViewZone == 0)
		for (INT Index : Visit.UnplacedActors) Consider(Index, 0);
	DrawDepthVisit(Depth, Passes, DepthNode, RI, HitTesting);
}

UBOOL appDrawFrameShadowBuffers(FSceneVisit& Visit, FScenePasses& Passes, FRenderInterface* RI, UBOOL HitTesting)
{
	FLevelSceneNode* Node = Visit.Node;
	if (HitTesting || !RI || !Node || Node->IsMirrored()) return 0;
	UBOOL Drawn = 0;
	// The spot lights the always-drawn actors carry shadow those actors: their casters and receivers are those actors alone.
	const UBOOL WholeReach = WholeCarriedReach(Node);
	for (FSceneLight* E : Visit.AttachedLights)
	{
		ALight* L = E ? E->Actor : nullptr;
		if (!L || !L->bCastsShadows || E->Params.Kind < 3 || (L->ActorFlags1 & AF1_PendingDestroy)) continue;
		E->ShadowRadius = appAttachedShadowRadius(E->Params.NearRadius, E->Params.FarRadius, WholeReach);
		appFillShadowLightView(*E);
		std::unique_ptr<FLightViewSceneNode> DepthNode;
		FShadowBufferPass Pass;
		const auto Casters = [&](FSceneLight& Light) -> FLevelSceneNode* {
			DepthNode = std::make_unique<FLightViewSceneNode>(Node, Light.Actor, &Light, &Light, Light.ShadowRadius);
			RI->BeginShadowMap();
			DrawCarriedLightCasters(Visit, Passes, *DepthNode, RI, HitTesting);
			return DepthNode.get();
		};
		const auto Receivers = [&](FLevelSceneNode*) { Passes.DrawAlwaysActors(); };
		Drawn |= appRenderShadowBuffer(Visit, RI, *E, Casters, Receivers, HitTesting, Pass);
	}
	std::vector<FSceneLight*> Order;
	appSelectShadowLights(Visit, Visit.ViewFrustum, Node->ViewOrigin, Order);
	for (FSceneLight* E : Order)
	{
		const ALight* L = E->Actor;
		// A light that lit no actor and no section this frame shadows nothing the view shows.
		if (!L || !L->bCastsShadows || !(E->RecordFlags & SLF_Kept) || (L->ShadowFadeEnd > 0.f && !(E->ShadowFade < 1.f))) continue;
		FShadowBufferPass Pass;
		std::unique_ptr<FLightViewSceneNode> DepthNode;
		const auto Casters = [&](FSceneLight& Light) -> FLevelSceneNode* {
			DepthNode = std::make_unique<FLightViewSceneNode>(Node, Light.Actor, &Light, &Light, Light.ShadowRadius);
			RI->BeginShadowMap();
			appRenderLightCasters(Visit, Passes, *DepthNode, Light, RI, HitTesting);
			return DepthNode.get();
		};
		const auto Receivers = [&](FLevelSceneNode*) {
			const FReceiverFilter Lit{ E, 1 };
			Passes.DrawOpaquePass(&Lit);
			if (!Passes.HasOpaqueUnlitBy(*E)) return;
			// What the light does not light takes the term of a lit surface: no shadow of this light
			// falls on it, and the soft filter finds no unset term beside a shadow to spread.
			FShadowReceiver Unshadowed = Pass.Receiver;
			Unshadowed.Darkness = 0.f;
			RI->SetupShadowReceiverStates(&Unshadowed);
			const FReceiverFilter Unlit{ E, 0 };
			Passes.DrawOpaquePass(&Unlit);
		};
		Drawn |= appRenderShadowBuffer(Visit, RI, *E, Casters, Receivers, HitTesting, Pass);
	}
	if (!Drawn) return 0;
	// A cube-map sample's view keeps its shadows' hard edges.
	if (!Visit.CubeSampler() && !SmoothingSwitchedOff(Node))
	{
		if (RI->CanUseShadowBuffer())
			RI->FilterSoftShadows();
		else
			RI->BlurShadowsFallback();
	}
	RI->SetRenderMode(0);
	RI->FillColorQuad(1);
	return 1;
}
