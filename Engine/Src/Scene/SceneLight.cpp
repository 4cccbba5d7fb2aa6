/*
 * Turns light settings into scene records and sorts the lights that reach an actor into lists for
 * drawing. A record takes its colour and flags when constructed, and UpdateVolumes must then give
 * shadowing lights their volumes before appLightActor will accept them. Visibility and near/far
 * results are cached in the record's flags, so one view's tests are shared by its actors.
 * FPrimitiveLightInfo finally copies gathered sets and derives the lighting modes from them.
 */
#include "engine/Scene/SceneLight.h"

#include "core/Base/SafeArith.h"
#include "core/Math/Color.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

// Turns on both the fade with distance and the cut at the cull distance.
BYTE GLightFadeOut = 1;

namespace
{
	// Indexed by the light's channel; bit n admits actor channel n. Light channel 1 reaches only
	// actor channel 1, and light channel 2 reaches all but that one.
	constexpr DWORD LightChannelMasks[] = {0xFFFFFFFFu, 0x00000002u, 0xFFFFFFFDu, 0x00000004u, 0x00000002u};
	constexpr FLOAT Pi = 3.14159265f;

	// The light looks along its rotation's forward vector as a camera does:
	// forward becomes the projection's depth, right its X and up its Y.
	const FMatrix LightAxes(0.f, 0.f, 1.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f);

	// The eye sits N behind the light, so the picture is W by H at the light itself. Depth is 0
	// there and 1 at R: with N = 10 and R = 90, a point at 90 gives 100 / 100. N, W, H and R must
	// be above zero.
	FMatrix SpotProjection(FLOAT N, FLOAT W, FLOAT H, FLOAT R)
	{
		return FMatrix(2.f * N / W, 0.f, 0.f, 0.f, 0.f, 2.f * N / H, 0.f, 0.f, 0.f, 0.f, (N + R) / R, 1.f, 0.f, 0.f, 0.f, N);
	}

	BYTE ClampByte(FLOAT V) { return static_cast<BYTE>(std::clamp(V, 0.f, 255.f)); }

	bool Listed(const std::vector<FSceneLight*>& List, const FSceneLight* Light)
	{
		return std::find(List.begin(), List.end(), Light) != List.end();
	}
	void AddOnce(std::vector<FSceneLight*>& List, FSceneLight* Light)
	{
		if (!Listed(List, Light)) List.push_back(Light);
	}
}

// Colour, cone, flicker, fade and pass settings are not copied here and stay as a fresh
// FLightParams has them.
FLightParams FLightParams::From(const ALight& Light)
{
	FLightParams P;
	P.Kind = Light.LightKind;
	P.State = Light.bLightOn;
	P.Brightness = ClampByte(Light.LightBrightness);
	P.Channel = Light.LightSubKind;
	P.Radius = Light.LightRadius;
	P.NearRadius = Light.NearRadius;
	P.FarRadius = Light.FarRadius;
	P.HaloRadius = Light.HaloRadius;
	P.HaloStrength = Light.HaloStrength;
	P.CullDistance = Light.CullDistance;
	P.FadeStartFraction = Light.FadeStartFraction;
	P.SpotNear = Light.SpotNear;
	P.SpotWidth = Light.SpotWidth;
	P.SpotHeight = Light.SpotHeight;
	P.AffectsAllZones = Light.bAffectsAllZones;
	P.FarShadows = Light.bFarShadows;
	return P;
}

DWORD appLightChannelMask(BYTE Channel)
{
	// An unknown channel gives an empty mask, which admits no actor.
	return Channel < ARRAY_COUNT(LightChannelMasks) ? LightChannelMasks[Channel] : 0u;
}

UBOOL appIsInLightChannel(DWORD Mask, INT ActorChannel)
{
	// The range test comes first because shifting a 32-bit value by 32 or more is undefined.
	return ActorChannel >= 0 && ActorChannel < 32 && ((Mask >> ActorChannel) & 1u);
}

INT appVertexLightWeight(FLOAT DistanceSquared, FLOAT Radius, BYTE Brightness)
{
	if (!(Radius > 0.f)) return 0;
	// Falls with the squared distance from brightness times 1024 at the centre to 0 at the radius,
	// and goes negative beyond it. Squared distance 2500, radius 100 and brightness 200 give 0.75
	// * 200 * 1024 = 153600.
	return appRoundToInt((1.0 - DistanceSquared / (static_cast<DOUBLE>(Radius) * Radius)) * Brightness * 1024.0);
}

FSceneLight::FSceneLight(ALight* Light, const FLightParams& P, FLOAT LightMultiplier, FLOAT (*Random)())
{
	Actor = Light;
	Params = P;
	Kind = P.Kind;
	PassBits = P.PassBits;
	ShadowFadeTime = P.ShadowFadeTime;
	const FPlane C = appHSVToPlane(P.Hue, P.Saturation, 255);
	FLOAT I = 0.f;
	// State 2 is handled below. State 0 still counts as fully lit while Fade is above the tiny
	// threshold; Fade itself does not scale the intensity here.
	if (P.State != 2 && (P.State != 0 || P.Fade > 1.1920929e-07f))
		I = 1.f;
	else if ((P.Kind == 2 || P.Kind == 3) && P.State == 2)
	{
		// A random value of 1 gives full intensity and 0 the lowest, about 0.5 for an amount of
		// 128. Without a generator the light holds that lowest value.
		const FLOAT R = Random ? Random() : 0.f;
		I = 1.f - P.FlickerAmount * 0.00392f + R * P.FlickerAmount * 0.00392f;
	}
	// Clamped before the multiplier is applied, so the multiplier can still take the colour above
	// 1.
	I = std::clamp(I * P.Brightness * 0.003921569f, 0.f, 1.f);
	const FLOAT K = I * LightMultiplier;
	Colour = FPlane(C.X * K, C.Y * K, C.Z * K, C.W * K);
	// A separate second colour carries its own brightness and takes neither the flicker nor the
	// multiplier.
	SecondColour = (P.Options & 1) ? appHSVToPlane(P.SecondHue, P.SecondSaturation, P.SecondBrightness) : Colour;
	if (Light)
	{
		Location = Light->Location;
		if (P.IsSpotKind()) Direction = Light->Rotation.Vector();
	}
	Radius = P.Radius;
	// Cone is a fraction of 256 of half a turn: 128 gives a right angle.
	if (P.IsSpotKind()) ConeAngle = P.Cone * 0.00390625f * Pi;
	// A light without a radius reaches nothing: its inverse stays 0, not infinite.
	InverseRadius4 = Radius > 0.f ? 4.f / Radius : 0.f;

	RecordFlags = (RecordFlags & ~static_cast<DWORD>(SLF_Dynamic | SLF_Moving)) | appLightRecordFlags(Light, P);
}

DWORD appLightRecordFlags(const ALight* Light, const FLightParams& P)
{
	// A flickering light changes every frame.
	DWORD Flags = (P.Kind == 2 || P.Kind == 3) && P.State == 2 ? static_cast<DWORD>(SLF_Moving) : 0u;
	// Without an actor all three words read as zero, which ends in the dynamic branch below.
	const DWORD A = Light ? Light->ActorFlags1 : 0, B = Light ? Light->ActorFlags2 : 0, Cw = Light ? Light->ActorFlags3 : 0;
	if (B & 0x4000)
		Flags &= ~static_cast<DWORD>(SLF_Dynamic | SLF_Moving);
	else if (!(A & 0x40) && ((A & 0x1) || (Cw & 0x100)))
		Flags &= ~static_cast<DWORD>(SLF_Dynamic);
	else
		Flags |= SLF_Dynamic;
	// Comes last so that it sets the moving flag even where the branch above cleared it.
	if (Cw & 0x4) Flags |= SLF_Moving;
	return Flags;
}

const FMatrix& FSceneLight::GetLightMatrix(const FMatrix& M)
{
	// The identity shortcut compares addresses, so an equal matrix stored elsewhere is still
	// multiplied. The result is kept in the light and overwritten by the next call, so it must be
	// used before another primitive asks.
	const FMatrix L = &M == &FMatrix::Identity ? ShadowMatrix : M * ShadowMatrix;
	CombinedLightMatrix = L.Transpose();
	return CombinedLightMatrix;
}

UBOOL FSceneLight::UpdateVolumes(const FLightParams& P)
{
	// Old volume flags go first, so an early return cannot leave the light claiming volumes from
	// earlier settings.
	RecordFlags &= ~(SLF_SphereVolumes | SLF_ShadowFading | SLF_SpotVolumes | 0x7E0u);
	// The influence volume must enclose both the near and the far one, hence the larger radius.
	ShadowRadius = std::max(P.NearRadius, P.FarRadius);
	const FLOAT R = ShadowRadius;
	if (!(R > 0.f)) return 0;
	const FVector& Pos = Location;
	if (P.Kind < 3)
	{
		const FVector Near(P.NearRadius, P.NearRadius, P.NearRadius), Far(P.FarRadius, P.FarRadius, P.FarRadius);
		InfluenceFrustum = FFrustum::FromBox(FBox(Pos - FVector(R, R, R), Pos + FVector(R, R, R)));
		NearFrustum = FFrustum::FromBox(FBox(Pos - Near, Pos + Near));
		FarFrustum = FFrustum::FromBox(FBox(Pos - Far, Pos + Far));
		NearSphere = FSphere(Pos, P.NearRadius);
		FarSphere = FSphere(Pos, P.FarRadius);
		RecordFlags |= SLF_SphereVolumes;
		return 1;
	}
	const FLOAT N = P.SpotNear, W = P.SpotWidth, H = P.SpotHeight;
	// A projection without a size would divide by zero: such a spot has no volume.
	if (!(N > 0.f) || !(W > 0.f) || !(H > 0.f)) return 0;
	const FRotator Rot = Actor ? Actor->Rotation : FRotator(0, 0, 0);
	// The inverse takes world space to the light's own space, and LightAxes then reorders the axes
	// for projection.
	LightMatrix = (FMatrix::MakeRotation(Rot) * FMatrix::MakeTranslation(Pos.X, Pos.Y, Pos.Z)).Inverse() * LightAxes;
	ProjectionMatrix = SpotProjection(N, W, H, R);
	InfluenceFrustum = FFrustum(LightMatrix * ProjectionMatrix);
	// Maps projected X and Y from -1..1 to the 0..1 of texture coordinates and leaves depth alone.
	const FMatrix Bias(0.5f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.5f, 0.5f, 0.f, 1.f);
	TextureMatrix = LightMatrix * ProjectionMatrix * Bias;
	// The picture of a projected light is thrown through the same projection.
	ShadowMatrix = TextureMatrix;
	auto Limited = [&](FLOAT Reach) {
		// A missing reach, or one equal to the full radius, uses the influence frustum. Otherwise
		// only the depth scale changes, which moves the far plane to Reach and keeps the cone's
		// shape.
		if (!(Reach > 0.f) || Reach == R) return InfluenceFrustum;
		FMatrix Q = ProjectionMatrix;
		Q.M[2][2] = (Reach + N) / Reach;
		return FFrustum(LightMatrix * Q);
	};
	NearFrustum = Limited(P.NearRadius);
	FarFrustum = Limited(P.FarRadius);
	RecordFlags |= SLF_SpotVolumes;
	return 1;
}

// Scales the colours in place, so a second call on the same record would darken it again;
// IsVisibleSimple prevents that by returning early once SLF_VisibilityDone is set.
void FSceneLight::SetLightFade(const FLightParams& P, UBOOL Visible, FLOAT D, UBOOL VisionView)
{
	RecordFlags = Visible ? (RecordFlags | SLF_Visible) : (RecordFlags & ~SLF_Visible);
	RecordFlags |= SLF_VisibilityDone;
	const FLOAT C = P.CullDistance;
	if (!VisionView && GLightFadeOut && Visible && C != 0.f)
	{
		// With a cull distance of 1000 and a fraction of 0.8 the fade starts at 800, and a light
		// at 900 is scaled by 0.5.
		const FLOAT S = C * P.FadeStartFraction;
		if (D > S)
		{
			// A fade that starts at the cull distance itself has no span to fade over.
			const FLOAT X = C - S > 0.f ? std::clamp(1.f - (D - S) / (C - S), 0.f, 1.f) : 0.f;
			Colour = FPlane(Colour.X * X, Colour.Y * X, Colour.Z * X, X);
			SecondColour = FPlane(SecondColour.X * X, SecondColour.Y * X, SecondColour.Z * X, X);
			return;
		}
	}
	Colour.W = SecondColour.W = Visible ? 1.f : 0.f;
}

void FSceneLight::UpdateNearFar(const FFrustum& ViewFrustum)
{
	// The result is only ever added to the flags, so it is worked out once and kept until the flag
	// is cleared.
	if (RecordFlags & SLF_NearFarDone) return;
	UBOOL Near, Far;
	if (Kind == 2)
	{
		Near = ViewFrustum.IntersectsSphere(NearSphere.Center, NearSphere.W);
		Far = ViewFrustum.IntersectsSphere(FarSphere.Center, FarSphere.W);
	}
	else
	{
		Near = FFrustum::IntersectsFrustum(ViewFrustum, NearFrustum);
		Far = FFrustum::IntersectsFrustum(ViewFrustum, FarFrustum);
	}
	RecordFlags |= SLF_NearFarDone | (Near ? SLF_NearInView : 0u) | (Far ? SLF_FarInView : 0u);
}

void FSceneLight::MarkInvisible()
{
	RecordFlags = (RecordFlags & ~SLF_Visible) | SLF_VisibilityDone;
	Colour.W = SecondColour.W = 0.f;
}

UBOOL FSceneLight::IsVisibleSimple(const FLightParams& P, const FVector& ViewOrigin, const FFrustum& ViewFrustum, UBOOL VisionView,
	const AActor* Sampler)
{
	// Tested before the cached answer, because the exclusion depends on the sampler and must
	// override an earlier visible result.
	if (Sampler && Actor && Sampler->ExcludedLights.ContainsItem(Actor))
	{
		MarkInvisible();
		return 0;
	}
	if (RecordFlags & SLF_VisibilityDone) return (RecordFlags & SLF_Visible) != 0;
	const FLOAT D = (Location - ViewOrigin).Size();
	const UBOOL Culled = GLightFadeOut && !VisionView && P.CullDistance != 0.f && D > P.CullDistance;
	if (!HasVolumes() || Culled || !FFrustum::IntersectsFrustum(ViewFrustum, InfluenceFrustum))
	{
		MarkInvisible();
		return 0;
	}
	UpdateNearFar(ViewFrustum);
	SetLightFade(P, 1, D, VisionView);
	return 1;
}

void FActorLightLists::Empty()
{
	for (auto* L : {&VertexLights, &SpotLights, &PointLights, &SpotNear, &SpotFar, &PointNear, &PointFar, &HaloLights}) L->clear();
	// The weights run parallel to VertexLights and must be cleared with them.
	VertexWeights.clear();
}

// Keeps the heaviest light first. A new light goes before those of equal weight: adding 200 to
// 300, 200, 100 puts it at index 1.
void FActorLightLists::AddVertexLight(FSceneLight* Light, INT Weight)
{
	size_t At = 0;
	while (At < VertexWeights.size() && VertexWeights[At] > Weight) ++At;
	VertexLights.insert(VertexLights.begin() + static_cast<std::ptrdiff_t>(At), Light);
	VertexWeights.insert(VertexWeights.begin() + static_cast<std::ptrdiff_t>(At), Weight);
}

// Lights of kind below 2 go to the weighted vertex list; the others need volumes and go to the
// point or spot lists, with near and far sublists. The cheap refusals by state, zone and channel
// come before the volume tests.
void appLightActor(FActorLightLists& Lists, FSceneLight& E, const FLightParams& P, const FLitActor& A, const FFrustum& ViewFrustum, UBOOL VisionView,
	const FLightViewTest* ViewTest)
{
	if (!P.IsOn()) return;
	// An actor that turns zone-bound lights' shadows away takes no shadowing light but those of every zone.
	if (!VisionView && P.Kind >= 2 && !P.AffectsAllZones && A.Actor && !A.Actor->AcceptsDynamicShadows()) return;
	// Outside the vision views a shadowing light the actor carries is its own.
	const INT Carried = !VisionView && P.Kind >= 2 ? std::clamp(A.CarriedCount, 0, static_cast<INT>(std::size(A.CarriedLights))) : 0;
	if (!P.AffectsAllZones && E.Actor && E.Actor->ExcludesZone(A.ZoneActor, A.CarriedLights, Carried)) return;
	const FVector& Centre = A.Sphere.Center;
	const FLOAT r = A.Sphere.W;
	const FLOAT H = (E.Location - Centre).SizeSquared();
	const UBOOL Own = E.Actor && std::find(A.CarriedLights, A.CarriedLights + Carried, E.Actor) != A.CarriedLights + Carried;
	// A light the actor carries skips the channel test, as do all-zone lights and the vision
	// views.
	if (!P.AffectsAllZones && !VisionView && !Own && !appIsInLightChannel(appLightChannelMask(P.Channel), A.Channel)) return;
	if (VisionView && P.HaloRadius > 0.f && P.HaloStrength > 0.f)
	{
		const FLOAT Reach = P.HaloRadius + r;
		// In a vision view a light with a halo is dropped entirely when the halo misses the actor;
		// otherwise it goes on to the ordinary lists too.
		if (!(H <= Reach * Reach)) return;
		AddOnce(Lists.HaloLights, &E);
	}
	if (P.Kind < 2)
	{
		if (A.Actor && E.Actor
			&& (A.Actor->ExcludedLights.ContainsItem(E.Actor) || A.Actor->HasFlag4(AF4_VertexLightGroup) != E.Actor->HasFlag4(AF4_VertexLightGroup)))
			return;
		const FLOAT Reach = r + E.Radius;
		if (!(E.Radius > 0.f) || H > Reach * Reach || Listed(Lists.VertexLights, &E)) return;
		Lists.AddVertexLight(&E, appVertexLightWeight(H, E.Radius, P.Brightness));
		return;
	}
	if (!E.HasVolumes() || (A.Actor && !A.Actor->AcceptsLight(E.Actor))) return;
	// This call also fades the light's colour and caches the answer. An always-shadowed actor
	// skips it and takes lights outside the view too.
	if (ViewTest && !A.AlwaysShadow && !E.IsVisibleSimple(P, ViewTest->ViewOrigin, ViewFrustum, VisionView, ViewTest->Sampler)) return;
	const FFrustum& Volume = A.NearOnly ? E.NearFrustum : E.InfluenceFrustum;
	const FLOAT VolumeRadius = A.NearOnly ? P.NearRadius : E.ShadowRadius;
	if (P.Kind == 2)
	{
		const FLOAT Reach = VolumeRadius + r;
		if (H > Reach * Reach || Listed(Lists.PointLights, &E)) return;
	}
	else if (!Volume.IntersectsSphere(Centre, r) || Listed(Lists.SpotLights, &E))
		return;
	E.RecordFlags |= SLF_Kept;
	// Needed where the visibility test was skipped; after that test it returns at once.
	E.UpdateNearFar(ViewFrustum);
	const UBOOL Near = A.AlwaysShadow || (E.RecordFlags & SLF_NearInView);
	const UBOOL Far = (A.AlwaysShadow || (E.RecordFlags & SLF_FarInView)) && P.FarShadows && !A.NearOnly;
	if (P.Kind == 2)
	{
		Lists.PointLights.push_back(&E);
		const FLOAT NearReach = P.NearRadius + r, FarReach = P.FarRadius + r;
		// An actor centred exactly on the light stays out of the near list but remains in
		// PointLights.
		if (H != 0.f && Near && H <= NearReach * NearReach) AddOnce(Lists.PointNear, &E);
		if (Far && H <= FarReach * FarReach) AddOnce(Lists.PointFar, &E);
		return;
	}
	Lists.SpotLights.push_back(&E);
	if (Near && E.NearFrustum.IntersectsSphere(Centre, r)) AddOnce(Lists.SpotNear, &E);
	if (Far && E.FarFrustum.IntersectsSphere(Centre, r)) AddOnce(Lists.SpotFar, &E);
}

void FPrimitiveLightInfo::Gather(const FPrimitiveLightInfo& Sets, const FMatrix& M)
{
	HeatSources = Sets.HeatSources;
	ListC = Sets.ListC;
	SecondPointLights = Sets.SecondPointLights;
	ProjectedLights = Sets.ProjectedLights;
	SecondProjectedLights = Sets.SecondProjectedLights;
	UnshadowedSpecularLights = !SecondPointLights.empty();
	ShadowedSpecularLights = 0;
	for (FSceneLight* L : SecondProjectedLights)
		if (L) (appIsAlphaShadowed(*L) ? ShadowedSpecularLights : UnshadowedSpecularLights) = 1;
	ExtraWord = Sets.ExtraWord;
	Gathered = 1;
	ListCCount = static_cast<INT>(ListC.size());
	INT CountA = 0;
	for (FSceneLight* L : ProjectedLights)
		if (L)
		{
			// The matrix is stored in the light itself, so it fits this primitive only until the
			// light is gathered for another.
			L->GetLightMatrix(M);
			++CountA;
		}
	HasSteadyB = ExtraWord != 0;
	HasFadingB = 0;
	for (FSceneLight* L : SecondProjectedLights)
	{
		if (!L) continue;
		// A light counts as fading if it has pass bit 1 and either no fade time or an unfinished
		// fade; the rest are steady.
		if ((L->PassBits & 1) && (L->ShadowFadeTime == 0.f || L->ShadowFade < 1.f))
			HasFadingB = 1;
		else
			HasSteadyB = 1;
		L->GetLightMatrix(M);
	}
	LightingMode = 0;
	// Mode 0 means projected lights are present. Otherwise ListC counts of 0, 2 and 5 give modes
	// 1, 3 and 4.
	if (CountA == 0) LightingMode = std::min(ListCCount, 3) + 1;
	// The projected lights draw in passes of their own, so they leave this mode alone.
	MultiPassLightingMode = std::min(ListCCount, 2);
}

UBOOL appIsAlphaShadowed(const FSceneLight& Light)
{
	// The fading flag is required but not enough: an actor with a nonzero ShadowValue and full
	// visibility still gives 0.
	return (Light.RecordFlags & SLF_ShadowFading) && (!Light.Actor || Light.Actor->ShadowValue == 0.f || Light.Visibility < 1.f);
}
