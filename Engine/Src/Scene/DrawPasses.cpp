/*
 * Draws the actor records and surface section groups that the visit has gathered, one list per
 * pass, all through the same render interface. Records end up in DrawDynamicActor and groups in
 * DrawSectionGroup, each with its own lights. What the opaque pass accepts depends on the PassMode
 * already set on RI and on an optional filter that keeps just the receivers lit, or not lit, by
 * one light. Some methods move records to the visit's deferred list, so DrawDeferredActors has to
 * run after them. Methods that raise DrawPass to 2 bring it back to 1 before they return.
 */
#include "engine/Scene/DrawPasses.h"

#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/ReflectionViews.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Scene/ShadowLightViews.h"
#include "engine/Level/Light.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/World/Model.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Render/RenderInterface.h"

#include <algorithm>
#include <vector>

namespace
{
	// Second word: drawn after every other opaque actor of its part of the list.
	constexpr DWORD PASS_DrawnLastOfOpaque = 0x00200000;
}

// Run this after the last draw that needs the record's lights, since it empties them. A record
// whose actor fails appDrawsMeshInstance also stops being visible.
void FScenePasses::ResetActorRecord(FDynamicActor& R)
{
	R.Lights.Empty();
	if (!appDrawsMeshInstance(R.Actor)) R.Visible = 0;
}

// The shadow lists are handed over as pointers into the record, so R.Lights must not change until
// Render returns. Depth pre-pass draws stay out of the Actors count, so an actor laid down there
// and then coloured is not counted for both.
void FScenePasses::DrawDynamicActor(FDynamicActor& R, INT Flag)
{
	FShadowLightLists Shadowing;
	Shadowing.Spot = &R.Lights.SpotLights;
	Shadowing.Point = &R.Lights.PointLights;
	Shadowing.SpotNear = &R.Lights.SpotNear;
	Shadowing.SpotFar = &R.Lights.SpotFar;
	Shadowing.PointNear = &R.Lights.PointNear;
	Shadowing.PointFar = &R.Lights.PointFar;
	R.Render(Visit.Node, &R.Lights.VertexLights, Shadowing, &R.Lights.HaloLights, RI, Flag, nullptr, HitTesting);
	// The record's matrix stays on the render interface: the next draw starts from the world again.
	RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
	if (RI->PassMode != PASSMODE_DepthPrePass) ++Actors;
}

void FScenePasses::DrawSectionGroup(const FSectionGroup& Group)
{
	const INT S = Group.Section;
	// A section index outside SectionLights still draws its group, but with null lights.
	const FSectionLights* Section = S >= 0 && S < static_cast<INT>(Visit.SectionLights.size()) ? &Visit.SectionLights[S] : nullptr;
	// The spot lights whose volumes reach the section throw their pictures on it in its lit pass.
	FPrimitiveLightInfo LitLights;
	const UBOOL Lit = Section && (!Section->SpotNear.empty() || !Section->SpotFar.empty());
	if (Lit)
	{
		FShadowLightLists Lists;
		Lists.SpotNear = &Section->SpotNear;
		Lists.SpotFar = &Section->SpotFar;
		Lists.FillLightSets(LitLights);
	}
	Drawer.DrawSection(Visit.Node, S, Group.Zone, Group.Nodes, RI, Section ? &Section->Lights : nullptr, Lit ? &LitLights : nullptr);
}

// The search compares addresses, so Light must be the very object the lists hold and not a copy.
// Kind 2 is looked up among the point lights, all other kinds among the spot lights.
UBOOL FScenePasses::LitBy(const FDynamicActor& R, const FSceneLight& Light) const
{
	const std::vector<FSceneLight*>& List = Light.Params.Kind == 2 ? R.Lights.PointLights : R.Lights.SpotLights;
	return std::find(List.begin(), List.end(), &Light) != List.end();
}

// Being listed is not enough for a group: the light's zone exclusion and the surface mask can
// still rule it out. A bad section index or a missing model counts as not lit, so such a group
// passes a filter that asks for unlit receivers.
UBOOL FScenePasses::LitBy(const FSectionGroup& Group, const FSceneLight& Light) const
{
	const INT S = Group.Section;
	if (S < 0 || S >= static_cast<INT>(Visit.SectionLights.size()) || !Visit.Model || S >= Visit.Model->Surfaces.Num()) return 0;
	const FSectionLights& Lists = Visit.SectionLights[S];
	const std::vector<FSceneLight*>& List = Light.Params.Kind == 2 ? Lists.PointLights : Lists.SpotLights;
	if (std::find(List.begin(), List.end(), &Light) == List.end()) return 0;
	const UBOOL Excluded = Light.Actor && Light.Actor->ExcludesZone(Visit.ZoneInfoOf(Group.Zone));
	return appKeptSectionCasts(Light.Params.AffectsAllZones, Excluded, Visit.Model->Surfaces(S).SurfaceMask);
}

UBOOL FScenePasses::HasOpaqueUnlitBy(const FSceneLight& Light) const
{
	for (const FDynamicActor* R : Visit.OpaqueActors)
		if (R && !LitBy(*R, Light)) return 1;
	// DrawOpaquePass draws no sections while hit testing, so they must not count as receivers here
	// either.
	if (HitTesting) return 0;
	for (const FSectionGroup* Group = Visit.SectionGroupList; Group; Group = Group->NextInList)
		if (!LitBy(*Group, Light)) return 1;
	return 0;
}

void FScenePasses::DrawSections(UBOOL WithPassRules, const FReceiverFilter* Filter)
{
	const INT K = RI->PassMode;
	for (FSectionGroup* Group = Visit.SectionGroupList; Group; Group = Group->NextInList)
	{
		if (Filter && Filter->Light && LitBy(*Group, *Filter->Light) != Filter->Lit) continue;
		const INT S = Group->Section;
		const UBOOL HasHalo = S >= 0 && S < static_cast<INT>(Visit.SectionLights.size()) && !Visit.SectionLights[S].HaloLights.empty();
		// The depth pre-pass lays each group down once however often the pass runs; the halo pass only lit groups.
		if (WithPassRules && K != PASSMODE_Thermal && !(K == PASSMODE_Halo && HasHalo) && (K == PASSMODE_Halo || (K == PASSMODE_DepthPrePass && Group->Drawn)))
			continue;
		// A mirror is not drawn in the colour pass: it is drawn with its reflection, after it.
		const INT Mirror = appReflectiveSectionRule(Visit, RI, *Group);
		// A registered mirror leaves before the Drawn marks below are set. A mirror of the current
		// reflection is not drawn here, yet it still gets them.
		if (Mirror == MIRROR_Registered) continue;
		if (Mirror != MIRROR_OfCurrentReflection)
		{
			DrawSectionGroup(*Group);
			if (K != PASSMODE_DepthPrePass) ++Sections;
		}
		if (RI->RenderMode == 2)
		{
			Group->Drawn = 1;
			Group->Counters[0] = 1;
		}
		if (K == PASSMODE_DepthPrePass) Group->Drawn = 1;
	}
}

void FScenePasses::DrawOpaquePass(const FReceiverFilter* Filter)
{
	RI->PushState();
	const INT K = RI->PassMode;
	auto PassTest = [&](FDynamicActor& R) {
		if (Filter && Filter->Light)
		{
			const UBOOL Lit = LitBy(R, *Filter->Light);
			if (Lit != Filter->Lit) return false;
			if (Lit) R.ActorFlags |= DAF_LitByFilterLight;
		}
		if (K == PASSMODE_Halo) return !R.Lights.HaloLights.empty();
		return K == PASSMODE_Thermal || K != PASSMODE_DepthPrePass || !(R.ActorFlags & DAF_SkipDepthPrePass);
	};
	const std::vector<FDynamicActor*> Opaque = Visit.OpaqueActors.Ordered();
	// The marker splits the ordered list. Records before it are drawn ahead of the sections, and
	// just in the depth pre-pass and the thermal pass; the marker and what follows come after the
	// sections in whichever mode runs. With A, B, M, C and marker M, a colour pass considers only
	// M and C. If the marker is not in the list, the second loop has nothing to do.
	size_t Marker = 0;
	while (Marker < Opaque.size() && Opaque[Marker] != Visit.OpaqueMarker) ++Marker;
	if (K == PASSMODE_DepthPrePass || K == PASSMODE_Thermal)
		for (size_t i = 0; i < Marker; ++i)
			if (PassTest(*Opaque[i])) DrawDynamicActor(*Opaque[i], 1);
	RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
	if (!HitTesting) DrawSections(1, Filter);
	// Inserting at the front reverses the order: records met as X, Y are drawn as Y, X.
	std::vector<FDynamicActor*> Last;
	for (size_t i = Marker; i < Opaque.size(); ++i)
	{
		FDynamicActor& R = *Opaque[i];
		if (!PassTest(R)) continue;
		if (R.Actor && R.Actor->HasFlag2(PASS_DrawnLastOfOpaque))
			Last.insert(Last.begin(), &R);
		else
			DrawDynamicActor(R, 1);
	}
	for (FDynamicActor* R : Last) DrawDynamicActor(*R, 0);
	RI->PopState();
}

void FScenePasses::DrawTranslucents(UBOOL Defer)
{
	for (FDynamicActor* R : Visit.TranslucentActors)
	{
		// A deferred record keeps its lights, because DrawDeferredActors still needs them and
		// resets the record after its own draw.
		if (Defer && R->Actor && R->Actor->GetRenderPhase() == 1)
		{
			Visit.DeferredActors.PushBack(R);
			continue;
		}
		DrawDynamicActor(*R, 0);
		ResetActorRecord(*R);
	}
}

// The fog is read first and only its on switch is changed, so the last SetFogState can put the
// same values back. The early return comes before any state is touched.
void FScenePasses::DrawAlways(const FRecordList& List, UBOOL CallerByte)
{
	if (List.IsEmpty() || HitTesting || (Visit.Node && Visit.Node->IsMirrored())) return;
	if (CallerByte) RI->SetCallerByteD(1);
	UBOOL FogOn;
	FLOAT Start, End;
	BYTE Amount, Extra;
	FColor Colour;
	RI->GetFogState(FogOn, Start, End, Amount, Colour, Extra);
	RI->SetFogState(0, Start, End, Amount, Colour, Extra);
	RI->SetStencilMode(2);
	for (FDynamicActor* R : List) DrawDynamicActor(*R, 1);
	RI->SetStencilMode(0);
	RI->SetFogState(FogOn, Start, End, Amount, Colour, Extra);
	if (CallerByte) RI->SetCallerByteD(0);
}

void FScenePasses::DrawAlwaysActors() { DrawAlways(Visit.AlwaysActors, 1); }

void FScenePasses::DrawAlwaysTranslucents() { DrawAlways(Visit.AlwaysSortedActors, 0); }

// The light lists are emptied first, so late actors draw without listed lights. Translucent ones
// wait in Held, in reverse order, until the others are down; Held has its own pointers, which is
// why LateActors can be emptied before the second loop.
void FScenePasses::DrawLateActors(UBOOL Defer)
{
	std::vector<FDynamicActor*> Held;
	for (FDynamicActor* R : Visit.LateActors)
	{
		R->Lights.Empty();
		if (R->Actor && R->Actor->HasFlag1(AF1_HasTranslucentMaterial))
			Held.insert(Held.begin(), R);
		else
			DrawDynamicActor(*R, 0);
	}
	Visit.LateActors.Empty();
	RI->DrawPass = 2;
	for (FDynamicActor* R : Held)
	{
		if (Defer && R->Actor && R->Actor->IsRainVolume())
			Visit.DeferredActors.PushBack(R);
		else
			DrawDynamicActor(*R, 0);
	}
	RI->DrawPass = 1;
}

void FScenePasses::DrawLateActorsOverClearedDepth(UBOOL Defer)
{
	// With no late actors the clear is skipped too, so what later passes test against stays
	// intact.
	if (Visit.LateActors.IsEmpty()) return;
	if (!HitTesting) RI->Clear(0, FColor(0, 0, 0, 255), 1, 1.f, 0, 0);
	DrawLateActors(Defer);
}

// The order counts: both translucent lists must be drawn before the late actors, whose step clears
// the depth.
void FScenePasses::DrawTranslucentPhase()
{
	RI->DrawPass = 2;
	DrawTranslucents(0);
	DrawAlwaysTranslucents();
	RI->DrawPass = 1;
	DrawLateActorsOverClearedDepth(0);
}

void FScenePasses::DrawAndReset(const FRecordList& List)
{
	for (FDynamicActor* R : List)
	{
		DrawDynamicActor(*R, 0);
		ResetActorRecord(*R);
	}
}

void FScenePasses::DrawTranslucentList(const FRecordList& List)
{
	RI->DrawPass = 2;
	DrawAndReset(List);
	RI->DrawPass = 1;
}

void FScenePasses::DrawDeferredActors()
{
	DrawTranslucentList(Visit.DeferredActors);
}

void FScenePasses::DrawGlowPass()
{
	for (FDynamicActor* R : Visit.GlowActors) DrawDynamicActor(*R, 0);
	RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
}

// FadeGlow replaces the glow level for this list alone. The saved level returns even when hit
// testing or a mirrored view skips the drawing.
void FScenePasses::DrawAlwaysGlow(const INT* FadeGlow)
{
	if (Visit.AlwaysGlowActors.IsEmpty()) return;
	const INT SavedGlow = RI->GlowLevel;
	if (FadeGlow) RI->GlowLevel = *FadeGlow;
	if (!HitTesting && !(Visit.Node && Visit.Node->IsMirrored()))
	{
		RI->SetStencilMode(2);
		for (FDynamicActor* R : Visit.AlwaysGlowActors) DrawDynamicActor(*R, 1);
		RI->SetStencilMode(0);
	}
	RI->GlowLevel = SavedGlow;
}

// Sections are drawn without the pass rules, so neither a Drawn mark nor missing halo lights holds
// a group back. The opaque records lose their lights here, so a pass that needs those has to run
// earlier.
void FScenePasses::DrawRvdPass()
{
	RI->DrawPass = 1;
	RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
	if (!HitTesting) DrawSections(0);
	DrawAndReset(Visit.OpaqueActors);
}

void FScenePasses::DrawRvdTranslucents()
{
	DrawTranslucentList(Visit.RvdActors);
}

void FScenePasses::DrawThermalTranslucents()
{
	DrawAndReset(Visit.ThermalSorted);
}
