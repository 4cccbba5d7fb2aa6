// ALight: light actors, with what the level reads of their render records.
#pragma once

#include "engine/Level/Actor.h"
#include "core/Math/Matrix.h"
#include "core/Math/Plane.h"
#include "engine/Render/ShadowBuffers.h"

class ALight;
class UMaterial;

// What the renderer keeps of a light between frames. A projected light throws
// the image it holds; the lighting estimate multiplies the light's colour by it.
struct FLightRenderItem
{
	UMaterial* Image = nullptr;
	// The last frame the light stood in the visible zones of.
	UObject* VisibleFrame = nullptr;
	INT VisibleFrameCount = 0;
	void NoteVisibleIn(UObject* Frame) { VisibleFrame = Frame; ++VisibleFrameCount; }
};

// The least of a light's per-frame render record that the lighting estimate
// reads. The level fills what the light actor says; the renderer completes the
// colour and the projection (world point to image coordinates, 0..1 inside).
struct FDynamicLight
{
	ALight* Actor = nullptr;
	// Red, green and blue in 0..1 after brightness; black until completed.
	FPlane Colour = FPlane(0.f, 0.f, 0.f, 0.f);
	FVector Location = FVector(0.f, 0.f, 0.f);
	// Unit vector along the light's rotation.
	FVector Direction = FVector(1.f, 0.f, 0.f);
	FLOAT Radius = 0.f;
	// A point (W = 1) times this, divided by the resulting W, gives (s, t).
	FMatrix Projection;
	// What a skeletal draw last weighed the light at, one slot per light list it ranks.
	FLOAT RankWeightA = 0.f;
	FLOAT RankWeightB = 0.f;

	FDynamicLight() = default;
	explicit FDynamicLight(ALight* Light);
};

class ALight : public AActor
{
	DECLARE_CLASS(ALight, AActor, 0, Engine)
	void StaticConstructor();

	BYTE LightKind = 0;
	BYTE LightSubKind = 0;
	FLOAT LightBrightness = 0.f;
	FLOAT LightRadius = 0.f;
	// The second radius, which lights of kind 2 and above reach when it is the larger.
	FLOAT LightRadius2 = 0.f;
	// The reach of a shadowing light's near and far volumes (kinds 2 and up):
	// the larger is its shadow radius, how far it lights actors and volumes.
	FLOAT NearRadius = 0.f;
	FLOAT FarRadius = 0.f;
	DWORD LightFlags = 0;
	// The switch: a light that is off still counts as lit while it is warm.
	BYTE bLightOn = 1;
	// Second flag word: bit 0x1 traces a spot or projected light for visibility.
	DWORD LightFlags2 = 0;
	// Multiplies the running total of a lighting estimate once this light is added.
	FLOAT LightScale = 1.f;
	// The reach the editor last worked out for a light of kind 2 and above.
	FLOAT EffectiveRadius = 0.f;
	// The renderer's item for this light (not owned; none without a renderer).
	FLightRenderItem* LightRenderItem = nullptr;
	// The glow drawn round the light in vision views, and how strong it is.
	FLOAT HaloRadius = 0.f;
	FLOAT HaloStrength = 0.f;
	// Beyond CullDistance from the view the light is culled (0: never); it fades
	// from the fraction FadeStartFraction of that distance on.
	FLOAT CullDistance = 0.f;
	FLOAT FadeStartFraction = 0.f;
	// A spot's projection: the near plane's distance and its width and height there.
	FLOAT SpotNear = 0.f;
	FLOAT SpotWidth = 0.f;
	FLOAT SpotHeight = 0.f;
	// Lights every zone and channel alike; throws far shadows as well as near ones.
	BYTE bAffectsAllZones = 0;
	BYTE bFarShadows = 0;
	// What the light's shadow view saw once it was cached: the zones it reaches
	// (a shadow light is visible only while the view reaches one of them).
	TArray<INT> ShadowCachedZones;
	BYTE bShadowCacheValid = 0;
	// The rest of that view: the leaves it saw, its section groups ({section, zone, nodes} runs of
	// ShadowCachedSectionNodes), and what it was taken for: a level other than that one, or the light
	// moved or turned since, takes the view again.
	TArray<INT> ShadowCachedLeaves;
	struct FCachedSection
	{
		INT Section = 0, Zone = 0, FirstNode = 0, NodeCount = 0;
	};
	TArray<FCachedSection> ShadowCachedSections;
	TArray<INT> ShadowCachedSectionNodes;
	FShadowCacheKey ShadowCacheKey;
	// Spot lights that cast shadows; their shadows fade out between the two distances from the
	// viewer (no end: no fade) and take less of the shadow map with distance by the exponent.
	BYTE bCastsShadows = 0;
	FLOAT ShadowFadeStart = 0.f;
	FLOAT ShadowFadeEnd = 0.f;
	BYTE ShadowScaleExponent = 0;
	// Bit 0: the light shines on mirrors, added at its full value over the reflection.
	BYTE ReflectionFlags = 0;
	enum { LRF_LightsMirrors = 0x1 };
	// How far the light's highlights reach (0: none), and what its light does
	// beside lighting: bit LTF_Specular gives surfaces a highlight, LTF_Rain wets them.
	FLOAT SpecularRadius = 0.f;
	BYTE LightTermFlags = 0;
	// The picture a projected light throws (none: plain light), and how its alpha shadowing counts:
	// at 0 an alpha-shadowed light is shadowed however much of it the view sees.
	UMaterial* ProjectedTexture = nullptr;
	FLOAT ShadowValue = 0.f;
	// How bright the light's diffuse and specular colours come into the lit passes, which scale them by
	// 16/255 for point lights and 8/255 for projected lights. At the default, 64, a point light lights a
	// level texture (whose diffuse is 64/255) at the light's own colour.
	enum { DefaultBrightnessByte = 64 };
	BYTE DiffuseBrightness = DefaultBrightnessByte;
	BYTE SpecularBrightness = DefaultBrightnessByte;
	// The zones the light is bound to (none: its own zone); bHasLightZones
	// says whether any is set, worked out on load and after edits.
	enum { NumLightZones = 4 };
	AActor* LightZoneActors[NumLightZones] = {};
	BYTE bHasLightZones = 0;
	// The smallest radius a light keeps, and the larger of its two radii.
	static constexpr FLOAT MinLightRadius = 100.f;
	FLOAT LightMaxRadius = 0.f;

	enum { LF2_TraceVisibility = 0x1 };
	enum { LTF_Specular = 0x2, LTF_Rain = 0x4 };
	UBOOL HasSpecularTerm() const { return (LightTermFlags & LTF_Specular) != 0; }
	// A light's brightness bytes; the defaults for a light without an actor.
	static BYTE DiffuseByteOf(const ALight* Light) { return Light ? Light->DiffuseBrightness : static_cast<BYTE>(DefaultBrightnessByte); }
	static BYTE SpecularByteOf(const ALight* Light) { return Light ? Light->SpecularBrightness : static_cast<BYTE>(DefaultBrightnessByte); }

	virtual UBOOL IsLit(const FVector& Point) { (void)Point; return bLightOn != 0 || ThermalHeat > 1.1920929e-7f; }
	virtual void UpdateLightRadius() {}
	// Edits and loads keep the radii in their rules (in the editor a light of
	// kind 2 and above also works out its reach again).
	void OnPropertiesChanged() override;
	void PostLoad() override;
	// In a co-operative session on one machine the lights burn a little lower.
	void PostBeginPlay() override;
	// The light's radii: LightRadius at least MinLightRadius, the second
	// radius its own (at least the minimum) only for sub-kind 4, else the first.
	void ApplyRadiusRules();
	// The editor shows a light by the sprite of its kind and audience.
	virtual void UpdateEditorSprite();
	// The sprite of a kind and sub-kind ("Engine.S_Light" ...); none for another kind.
	static const TCHAR* EditorSpriteName(BYTE Kind, BYTE SubKind);
	// Whether the light stays out of zone ZoneNumber: never with bit 0x1 of
	// LightFlags; with a list of four lights, unless it is in the list; else
	// unless the zone is its own or, when it is bound, one of its zones.
	UBOOL IsForeignToZone(INT ZoneNumber, ALight* const* Lights = nullptr) const;
	// The actor's answer; a visible light also tells its render item of the frame.
	UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask) override;
	// How far the light reaches: its radius, or for kinds 2 and above the larger of its two.
	FLOAT GetEffectiveRadius() const { return LightKind < 2 || LightRadius >= LightRadius2 ? LightRadius : LightRadius2; }
	virtual void LightHook() {}
	// Whether the light counts toward its zone's lights (each frame's scene counts them).
	virtual UBOOL CountsTowardZone() { return 1; }
	// Whether Zone's zone actor keeps this light out, unless it is one of the
	// PersonalLights of the lit actor (none or a list of Count entries).
	UBOOL ExcludesZone(const AActor* ZoneActor, AActor* const* PersonalLights = nullptr, INT Count = 0) const;
};

inline FDynamicLight::FDynamicLight(ALight* Light) : Actor(Light)
{
	if (!Light) return;
	Location = Light->Location;
	Direction = Light->Rotation.Vector();
	Radius = Light->LightRadius;
}
