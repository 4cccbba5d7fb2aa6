// The light actor's zone rules for the scene's lighting of actors, its radii
// kept in their rules on load and after edits, its editor sprite, and its
// brightness in a session without lock-step.
#include "engine/Level/Light.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Render/Texture.h"
#include "engine/Session/UnEngine.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"

#include <algorithm>

namespace
{
	// Lights of this sub-kind keep a second radius of their own.
	constexpr BYTE SubKindOwnOuterRadius = 4;
	// Bit 0x1 of LightFlags: the light is in every zone.
	constexpr DWORD LightInEveryZone = 0x1;
	constexpr FLOAT UnsyncedBrightnessScale = 0.9f;

	UBOOL AnyZoneSet(const ALight& Light)
	{
		for (const AActor* Zone : Light.LightZoneActors)
			if (Zone) return 1;
		return 0;
	}
}

void ALight::ApplyRadiusRules()
{
	LightRadius = std::max(LightRadius, MinLightRadius);
	LightRadius2 = LightSubKind == SubKindOwnOuterRadius ? std::max(LightRadius2, MinLightRadius) : LightRadius;
	LightMaxRadius = std::max(LightRadius, LightRadius2);
}

void ALight::OnPropertiesChanged()
{
	ApplyRadiusRules();
	if (GIsEditor && LightKind > 1)
	{
		EffectiveRadius = GetEffectiveRadius();
		ActorFlags2 &= ~AF2_LightRadiusStale;
	}
	AActor::OnPropertiesChanged();
	UpdateEditorSprite();
	bHasLightZones = AnyZoneSet(*this);
}

void ALight::PostLoad()
{
	AActor::PostLoad();
	UpdateEditorSprite();
	bHasLightZones = AnyZoneSet(*this);
	ApplyRadiusRules();
}

void ALight::PostBeginPlay()
{
	AActor::PostBeginPlay();
	if (GTheEngine && GTheEngine->IsLocalCoop()) LightBrightness *= UnsyncedBrightnessScale;
}

const TCHAR* ALight::EditorSpriteName(BYTE Kind, BYTE SubKind)
{
	static const TCHAR* const Omni[] = {TEXT("Engine.S_LightOmni_ALL"), TEXT("Engine.S_LightOmni_CHR"), TEXT("Engine.S_LightOmni_NCHR"),
		TEXT("Engine.S_LightOmni_PRT"), TEXT("Engine.S_LightOmni_SS")};
	static const TCHAR* const Spot[] = {TEXT("Engine.S_LightSpot_ALL"), TEXT("Engine.S_LightSpot_CHR"), TEXT("Engine.S_LightSpot_NCHR"),
		TEXT("Engine.S_LightSpot_PRT"), TEXT("Engine.S_LightSpot_SS")};
	switch (Kind)
	{
	case 0: return TEXT("Engine.S_Light");
	case 1:
	case 4: return TEXT("Engine.S_LightSpot");
	case 2: return SubKind < 5 ? Omni[SubKind] : TEXT("Engine.S_LightOmniP");
	case 3: return SubKind < 5 ? Spot[SubKind] : TEXT("Engine.S_LightSpotP");
	default: return nullptr;
	}
}

void ALight::UpdateEditorSprite()
{
	if (!GIsEditor) return;
	const TCHAR* Name = EditorSpriteName(LightKind, LightSubKind);
	if (!Name) return;
	// Looked for by name each time: a kept pointer would outlive a sprite the editor let go.
	const TCHAR* Dot = appStrchr(Name, '.');
	Texture = ::FindObject<UTexture>(ANY_PACKAGE, Dot ? Dot + 1 : Name);
}

UBOOL ALight::IsForeignToZone(INT ZoneNumber, ALight* const* Lights) const
{
	if (LightFlags & LightInEveryZone) return 0;
	if (Lights)
	{
		for (INT i = 0; i < NumLightZones; ++i)
			if (Lights[i] == this) return 0;
		return 1;
	}
	if (!bHasLightZones) return ZoneNumber != Region.ZoneNumber;
	for (const AActor* Zone : LightZoneActors)
		if (Zone && Zone->Region.ZoneNumber == ZoneNumber) return 0;
	return 1;
}

UBOOL ALight::ExcludesZone(const AActor* ZoneActor, AActor* const* PersonalLights, INT Count) const
{
	const AZoneInfo* Zone = Cast<AZoneInfo>(const_cast<AActor*>(ZoneActor));
	if (!Zone || !Zone->ExcludedLights.ContainsItem(const_cast<ALight*>(this))) return 0;
	// An actor's own lights reach it wherever it stands.
	for (INT i = 0; PersonalLights && i < Count; ++i)
		if (PersonalLights[i] == this) return 0;
	return 1;
}

UBOOL ALight::IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask)
{
	const UBOOL bVisible = AActor::IsInVisibleZones(Frame, ZoneMask);
	if (bVisible && LightRenderItem) LightRenderItem->NoteVisibleIn(Frame);
	return bVisible;
}
