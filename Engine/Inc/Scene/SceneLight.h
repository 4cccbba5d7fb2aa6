// The scene's per-frame light record: the level's light record (colour,
// place, direction, radius) completed with what the renderer needs: the
// second colour, the spot cone, the record flags, the light's influence
// volumes and, for spot lights, its view and texture matrices. Also the light
// channels, the per-actor light lists with their vertex-light weights, and the
// light set a primitive gathers for its draw calls.
#pragma once

#include "engine/Level/Light.h"
#include "engine/Scene/Frustum.h"
#include "core/Base/Hashes.h"

#include <vector>

struct FDeviceBaseTexture;

// The render settings of a light actor as the scene reads them.
struct FLightParams
{
	// 1, 3 and 4 are spot kinds; 2 and up have shadow volumes; 3 and up spot volumes.
	BYTE Kind = 0;
	BYTE State = 1;
	FLOAT Fade = 0.f;
	BYTE FlickerAmount = 0;
	BYTE Cone = 0;
	BYTE Brightness = 255;
	BYTE Hue = 0, Saturation = 255;
	BYTE SecondBrightness = 0, SecondHue = 0, SecondSaturation = 255;
	// Bit 0: the second colour is the light's own.
	BYTE Options = 0;
	BYTE PassBits = 0;
	FLOAT Radius = 0.f;
	FLOAT HaloRadius = 0.f, HaloStrength = 0.f;
	FLOAT NearRadius = 0.f, FarRadius = 0.f;
	FLOAT CullDistance = 0.f, FadeStartFraction = 0.f;
	FLOAT ShadowFadeTime = 0.f;
	FLOAT SpotNear = 0.f, SpotWidth = 0.f, SpotHeight = 0.f;
	BYTE Channel = 0;
	UBOOL AffectsAllZones = 0;
	UBOOL FarShadows = 0;

	// What the light actor holds of these: its kind, audience (the channel),
	// brightness, radii, switch, halo, cull distance and fade, spot projection
	// and zone flags; the rest keep their defaults.
	static FLightParams From(const ALight& Light);
	UBOOL IsSpotKind() const { return Kind == 1 || Kind == 3 || Kind == 4; }
	UBOOL IsOn() const { return State != 0 || HaloStrength > 1.1920929e-07f; }
};

// Bits of FSceneLight::RecordFlags.
enum ESceneLightFlags : DWORD
{
	SLF_Dynamic = 0x0001,
	SLF_Moving = 0x0002,
	SLF_SphereVolumes = 0x0008,
	SLF_ShadowFading = 0x0010,
	SLF_SpotVolumes = 0x0020,
	SLF_VisibilityDone = 0x0040,
	SLF_NearFarDone = 0x0080,
	SLF_Visible = 0x0100,
	SLF_NearInView = 0x0200,
	SLF_FarInView = 0x0400,
	SLF_Kept = 0x1000,
	SLF_DistanceCulled = 0x2000,
};

struct FSceneLight : FDynamicLight
{
	FPlane SecondColour;
	// The settings the record was made from (the walk and the actor lighting read them).
	FLightParams Params;
	BYTE Kind = 0;
	BYTE PassBits = 0;
	FLOAT ShadowFadeTime = 0.f;
	FLOAT InverseRadius4 = 0.f;
	FLOAT ConeAngle = 0.f;
	FLOAT SpotScale = 1.f;
	FLOAT ShadowFade = 0.f;
	// The light's slot among the frame's shadow lights (-1 chosen, -2 not seen) and its share of the shadow map.
	INT ShadowSlot = -1;
	FLOAT ShadowMapScale = 1.f;
	FLOAT FadeScale = 1.f;
	DWORD RecordFlags = 0;
	FLOAT ShadowRadius = 0.f;
	FFrustum InfluenceFrustum, NearFrustum, FarFrustum;
	FSphere NearSphere, FarSphere;
	FMatrix LightMatrix, ProjectionMatrix, TextureMatrix;
	// The shadow pass's view of the light.
	FMatrix LightViewMatrix, LightProjection, ShadowMatrix;
	FPlane ShadowFrustumPlanes[5];
	INT SortPriority = 0;
	FMatrix CombinedLightMatrix;
	// How much of the light the view sees (1: all); an alpha-shadowed light seen in part is shadowed.
	FLOAT Visibility = 1.f;

	// Random gives the flicker's draw in 0..1.
	FSceneLight(ALight* Light, const FLightParams& Params, FLOAT LightMultiplier, FLOAT (*Random)() = appFrand);

	// The shadow matrix, after M unless M is the identity object itself; kept transposed.
	const FMatrix& GetLightMatrix(const FMatrix& M);
	// The light's volumes for this frame. A light without a radius, or a spot
	// whose projection has no size, gets none (both volume bits clear) and false.
	UBOOL UpdateVolumes(const FLightParams& Params);
	// The visible bit and the distance fade of the colours.
	void SetLightFade(const FLightParams& Params, UBOOL Visible, FLOAT Distance, UBOOL VisionView);
	// Visibility from the view frustum and the cull distance alone, once per
	// frame; the near and far bits and the fade follow. A cube-map sample
	// (Sampler) that lists the light among its excluded ones does not see it.
	UBOOL IsVisibleSimple(const FLightParams& Params, const FVector& ViewOrigin, const FFrustum& ViewFrustum, UBOOL VisionView,
		const AActor* Sampler = nullptr);
	// Seen no more this frame: both colours lose their intensity.
	void MarkInvisible();
	// The near and far volumes against the view frustum, computed once per frame.
	void UpdateNearFar(const FFrustum& ViewFrustum);
	UBOOL HasVolumes() const { return (RecordFlags & (SLF_SphereVolumes | SLF_SpotVolumes)) != 0; }
};

// Lights fade out and are culled by their cull distance (console "ToggleLightFadeOut").
extern BYTE GLightFadeOut;

// The dynamic and moving bits a light's record takes from its actor's flags and settings.
DWORD appLightRecordFlags(const ALight* Light, const FLightParams& Params);

// The channel table: who a light of a channel shines on. Channels the table
// does not hold shine on nobody.
DWORD appLightChannelMask(BYTE Channel);
// A shift of 32 or more is outside every mask.
UBOOL appIsInLightChannel(DWORD Mask, INT ActorChannel);
// round((1 - h / R^2) x brightness x 1024) for a squared distance h; 0 for a light without a radius.
INT appVertexLightWeight(FLOAT DistanceSquared, FLOAT Radius, BYTE Brightness);

// The lights of one actor record for one frame, by kind.
struct FActorLightLists
{
	std::vector<FSceneLight*> VertexLights, SpotLights, PointLights, SpotNear, SpotFar, PointNear, PointFar, HaloLights;
	std::vector<INT> VertexWeights;

	void Empty();
	// Kept in decreasing weight; a light of equal weight goes before the ones already there.
	void AddVertexLight(FSceneLight* Light, INT Weight);
};

// What an actor offers the lighting of one light.
struct FLitActor
{
	FSphere Sphere;
	BYTE Channel = 0;
	// Lit by this light's near volume only.
	UBOOL NearOnly = 0;
	UBOOL AlwaysShadow = 0;
	// The zone actor of the actor's zone, whose excluded lights do not reach it.
	const AActor* ZoneActor = nullptr;
	// The actor itself, which may turn lights away; none takes every light.
	const AActor* Actor = nullptr;
	// The lights the actor carries: they reach it past its zone's exclusions and their channels.
	AActor* CarriedLights[4] = {};
	INT CarriedCount = 0;
};

// What a shadowing light must pass to be seen by the view that lights an actor: its simple
// visibility from the view's origin, a cube-map sample's exclusions first.
struct FLightViewTest
{
	FVector ViewOrigin;
	const AActor* Sampler = nullptr;
};

// One light on one actor: vertex lights by weight, shadow lights by their
// volumes with the near and far lists (the near/far view bits come from the
// light's record, computed once per frame against the view frustum). With a
// view test a shadowing light lights the actor only when the view sees it,
// unless the actor always takes its shadows.
void appLightActor(FActorLightLists& Lists, FSceneLight& Light, const FLightParams& Params, const FLitActor& Actor,
	const FFrustum& ViewFrustum, UBOOL VisionView, const FLightViewTest* ViewTest = nullptr);

// A warm actor near a primitive, which the thermal view marks with a round heat spot of its radius.
struct FHeatSource
{
	const AActor* Actor = nullptr;
	FLOAT Radius = 0.f;
	FLOAT Intensity = 0.f;
};

// The lights a primitive receives through its draw calls.
struct FPrimitiveLightInfo
{
	std::vector<FHeatSource> HeatSources;
	// The point lights whose near volumes reach the primitive; their count picks the lighting mode.
	std::vector<FSceneLight*> ListC;
	// The point lights whose far volumes reach it: the specular passes walk only these.
	std::vector<FSceneLight*> SecondPointLights;
	// The projected lights, and the second list the specular passes walk; the gathering prepares
	// their matrices, and a primitive with projected lights has no lighting mode.
	std::vector<FSceneLight*> ProjectedLights, SecondProjectedLights;
	INT ListCCount = 0;
	DWORD ExtraWord = 0;
	FLOAT ScaleA = 1.f, ScaleB = 1.f;
	BYTE Flag52 = 1;
	BYTE HasFadingB = 0, HasSteadyB = 0;
	BYTE Flag55 = 1, Flag56 = 1;
	// A shadow pass of the frame drew the primitive as a receiver: the destination alpha carries its
	// shadow term, which the lighting passes leave in place.
	BYTE ShadowInAlpha = 0;
	BYTE Gathered = 0;
	// The primitive lies wholly past the end of a full fog.
	BYTE BeyondFog = 0;
	// The shadow-receiver draw of the depth material blends over what is there.
	BYTE ReceiverBlend = 0;
	// Particles with tangents are lit by the first point light.
	BYTE LitParticles = 0;
	// The fade of the zone the primitive stands in and the zone's opacity; both 0 while the zone is not fading.
	FLOAT Fade = 0.f, Opacity = 0.f;
	INT LightingMode = 0;
	// How many point lights the first lighting pass of shader level 1's multi-pass form takes with it:
	// 0 none, 1 one, 2 two (the list's further lights get passes of their own).
	INT MultiPassLightingMode = 0;
	// The zone's ambient the primitive is filled with.
	FPlane Ambient = FPlane(0.f, 0.f, 0.f, 0.f);
	// Level geometry's light map, which the first pass lights the surface with; none for other primitives.
	FDeviceBaseTexture* LightMap = nullptr;
	// Highlights may be drawn; set by the gathering when a light gives the primitive one.
	BYTE SpecularAllowed = 1;
	// The second projected list holds an alpha-shadowed light; the second lists hold any other light.
	BYTE ShadowedSpecularLights = 0;
	BYTE UnshadowedSpecularLights = 0;
	// No rain decals are drawn over the primitive.
	BYTE SkipRainDecals = 0;

	// Takes the sets' lists, prepares the projected lights' matrices and picks the lighting mode.
	void Gather(const FPrimitiveLightInfo& Sets, const FMatrix& M);
};

// An alpha-shadowed light (record flag 0x10) whose actor's shadow value is 0 or that the view sees in part.
UBOOL appIsAlphaShadowed(const FSceneLight& Light);
