#include "engine/Scene/ShadowLightViews.h"

#include "engine/Render/RenderInterface.h"
#include "engine/Render/ShadowBuffers.h"
#include "engine/Scene/DerivedSceneNodes.h"
#include "engine/Scene/DrawPasses.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Session/StatSwitches.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Light.h"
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

void appFillShadowLightView(FSceneLight& Light)
{
	Light.LightViewMatrix = Light.LightMatrix;
	// The light-view node turns the projection's second row round: stored turned, its casters are drawn
	// through the very projection the receivers look the map up by.
	Light.LightProjection = Light.ProjectionMatrix;
	for (FLOAT& V : Light.LightProjection.M[1]) V = -V;
	const INT Sides[5] = { FFrustum::FP_Right, FFrustum::FP_Left, FFrustum::FP_Bottom, FFrustum::FP_Top, FFrustum::FP_Far };
	for (INT i = 0; i < 5; ++i) Light.ShadowFrustumPlanes[i] = Light.InfluenceFrustum.Planes[Sides[i]];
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
	const FMatrix LightToClip = E.LightMatrix * E.ProjectionMatrix;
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
	// Bit 0 of the player's render option word: carried lights cast over their whole reach.
	enum { PRO_WholeCarriedReach = 0x1 };

	UBOOL WholeCarriedReach(const FLevelSceneNode* Node)
	{
		const UViewport* V = Node && Node->Viewport ? Node->Viewport->Viewport : nullptr;
		const APlayerController* Player = V ? Cast<APlayerController>(V->Actor) : nullptr;
		return Player && (Player->RenderOptions & PRO_WholeCarriedReach);
	}

	// The casters of a carried light: the actors drawn whatever the zones see, from the light's view.
	void DrawCarriedLightCasters(FSceneVisit& Visit, FScenePasses& Passes, FLevelSceneNode& DepthNode, FRenderInterface* RI, UBOOL HitTesting)
	{
		FSceneVisit Depth(&DepthNode, Visit.Stack);
		Depth.OpaqueActors = Visit.AlwaysActors;
		Depth.TranslucentActors = Visit.AlwaysSortedActors;
		const std::vector<FDynamicActor*> Head = Depth.OpaqueActors.Ordered();
		Depth.OpaqueMarker = Head.empty() ? nullptr : Head.front();
		FScenePasses DepthPasses(Depth, RI, Passes.SectionDrawer(), HitTesting);
		DepthNode.VisitData = &Depth;
		appDrawShadowCasters(Depth, DepthPasses, RI, HitTesting);
		DepthNode.VisitData = nullptr;
	}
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
		if (!L || !L->bCastsShadows || (L->ShadowFadeEnd > 0.f && !(E->ShadowFade < 1.f))) continue;
		FShadowBufferPass Pass;
		const auto Casters = [&](FSceneLight& Light) -> FLevelSceneNode* {
			RI->BeginShadowMap();
			// The view's opaque lists seen from the light.
			const FLightViewSceneNode LightView(Node, Light.Actor, &Light, &Light, Light.ShadowRadius);
			RI->SetTransform(TT_Projection, LightView.CameraToScreen, 1.f, 1.f);
			RI->SetTransform(TT_View, LightView.WorldToCamera, 1.f, 1.f);
			Passes.DrawAlwaysActors();
			Passes.DrawOpaquePass();
			return nullptr;
		};
		const auto Receivers = [&](FLevelSceneNode*) { Passes.DrawOpaquePass(); };
		Drawn |= appRenderShadowBuffer(Visit, RI, *E, Casters, Receivers, HitTesting, Pass);
	}
	if (!Drawn) return 0;
	if (RI->CanUseShadowBuffer())
		RI->FilterSoftShadows();
	else
		RI->BlurShadowsFallback();
	RI->SetRenderMode(0);
	RI->FillColorQuad(1);
	return 1;
}
