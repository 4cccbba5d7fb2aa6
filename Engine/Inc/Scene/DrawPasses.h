// The passes a level view draws its lists with: each walks lists of the
// frame's visit and hands every actor record to its draw with the lights the
// scene gave it, and every section group to the section drawer. The render
// interface's pass mode and draw pass tell the materials which pass runs.
#pragma once

#include "engine/Scene/DynamicActor.h"

class FBspSectionDrawer;
class FRecordList;
struct FSceneVisit;
struct FSceneLight;

// The shadow light a receivers' pass is drawn for: the opaque pass draws only what the light lights
// (Lit set) or only what it does not (Lit clear).
struct FReceiverFilter
{
	const FSceneLight* Light = nullptr;
	UBOOL Lit = 1;
};

class FScenePasses
{
public:
	FScenePasses(FSceneVisit& InVisit, FRenderInterface* InRI, FBspSectionDrawer& InDrawer, UBOOL InHitTesting)
		: Visit(InVisit), RI(InRI), Drawer(InDrawer), HitTesting(InHitTesting) {}

	// The record's draw with its own lights and the visit's translucent list.
	void DrawDynamicActor(FDynamicActor& Record, INT Flag);
	// Empties the record's lights; it stays visible only when its actor draws a mesh instance.
	static void ResetActorRecord(FDynamicActor& Record);

	// The near-sorted records (depth and thermal passes), the section groups,
	// then the other opaque records, those of the actors drawn last held back.
	void DrawOpaquePass(const FReceiverFilter* Filter = nullptr);
	// Whether Light lights the record (it is among the record's shadow lights) or the section group
	// (among its section's lights, its zone not shutting the light out, the section taking zone-bound lights).
	UBOOL LitBy(const FDynamicActor& Record, const FSceneLight& Light) const;
	UBOOL LitBy(const struct FSectionGroup& Group, const FSceneLight& Light) const;
	// Whether the opaque pass holds a record or (outside a hit test) a section group Light does not light.
	UBOOL HasOpaqueUnlitBy(const FSceneLight& Light) const;
	// The sorted translucents; with Defer those of render phase 1 wait for DrawDeferredActors.
	void DrawTranslucents(UBOOL Defer);
	// The always-drawn records without fog, on the stencil's own mark.
	void DrawAlwaysActors();
	void DrawAlwaysTranslucents();
	// The late records: opaque ones at once, the translucent ones in the translucent pass.
	void DrawLateActors(UBOOL Defer);
	// The late records over a cleared depth buffer (left as it is when hit testing).
	void DrawLateActorsOverClearedDepth(UBOOL Defer);
	// The translucent pass: the sorted and the always-drawn translucents, then the late records.
	void DrawTranslucentPhase();
	void DrawDeferredActors();
	void DrawGlowPass();
	// The actors that always glow, with the glow level swapped for FadeGlow when one is given
	// (a distance-fade view); nothing while hit testing or in a mirror.
	void DrawAlwaysGlow(const INT* FadeGlow);
	void DrawRvdPass();
	void DrawRvdTranslucents();
	void DrawThermalTranslucents();
	// One section group with the lights the walk left on its section.
	void DrawSectionGroup(const struct FSectionGroup& Group);

	FBspSectionDrawer& SectionDrawer() const { return Drawer; }

	// What the passes drew (the depth pre-pass not counted).
	INT Sections = 0;
	INT Actors = 0;

private:
	void DrawAlways(const FRecordList& List, UBOOL CallerByte);
	// Each record drawn, then its lights let go.
	void DrawAndReset(const FRecordList& List);
	// The same in the translucent draw pass.
	void DrawTranslucentList(const FRecordList& List);
	void DrawSections(UBOOL WithPassRules, const FReceiverFilter* Filter = nullptr);

	FSceneVisit& Visit;
	FRenderInterface* RI;
	FBspSectionDrawer& Drawer;
	UBOOL HitTesting;
};
