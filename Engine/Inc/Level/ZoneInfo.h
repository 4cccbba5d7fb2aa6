// Zone information actors.
#pragma once

#include "engine/Level/Info.h"

#include "core/Math/Color.h"

enum : DWORD
{
	ZF_Sheltered = 0x1,
};

class AZoneInfo : public AInfo
{
	DECLARE_CLASS(AZoneInfo, AInfo, 0, Engine)
	void StaticConstructor();

	// The zones whose numbers make up the two further masks of this zone's
	// record (rebuilt from these lists after every load). The zones that widen
	// its activation mask are the actor's own zone links (VisibilityRelatives).
	TArray<AZoneInfo*> MaskDZones;
	TArray<AZoneInfo*> MaskEZones;
	// Terrain actors lying in the zone, gathered after every load.
	TArray<AActor*> Terrains;
	// Ocean surfaces met by water traces, gathered after every load (the first
	// sky zone of the level holds every ocean).
	TArray<AActor*> Oceans;
	// Further lists of the zone that the level does not read.
	TArray<INT> ZoneLists[4];
	// The zone's ambient light as hue, saturation and brightness.
	BYTE AmbientHue = 0;
	BYTE AmbientSaturation = 0;
	BYTE AmbientBrightness = 0;
	// The zone looks out on the sky: zone sets built with the sky switch take it in.
	UBOOL bSeesSky = 0;
	// Counted by each frame's scene: the zone's lights that count toward it, and
	// of those the ones on and bright when the player's render options ask.
	INT LightCounts[2] = {0, 0};
	// How loud the zone's own background is (dB-like masking units; 0: silent):
	// it hides what is heard in it.
	FLOAT AmbientMaskingLevel = 0.f;
	// What the zone tells the sound engine of itself: bit 1 an open space,
	// else bit 0 an enclosed one.
	DWORD SoundFlags = 0;
	// Bit 0: the zone is sheltered (thunder sounds quieter in it). Bit 2: the zone has distance fog, of this colour from FogStart to FogEnd
	// with the device's two fog bytes.
	DWORD ZoneFlags = 0;
	FColor FogColour = FColor(0, 0, 0, 0);
	FLOAT FogStart = 0.f;
	FLOAT FogEnd = 0.f;
	BYTE FogParamA = 0;
	BYTE FogParamB = 0;
	// Below 255 the zone is fading: what it draws takes this as its opacity (of 255).
	BYTE ZoneFade = 255;
	// Level time at which the zone's sound volume began to fade in over FadeTime.
	FLOAT VolumeFadeStart = 0.f;

	// As the blowing starts, the wind plays its one-shot for every player in the zone.
	void UpdateWind(AWindEmitter* Emitter, FLOAT DeltaSeconds, INT Phase) override;
	// In the editor an edited zone rebuilds its own zone's masks.
	void OnPropertyChanged(UObject* Property) override;

	// The four values a zone of the game switches between its states (0 is never switched to).
	INT SwitchValues[4] = {0, 0, 0, 0};

	// The zone number this zone is heard as: its own in the engine.
	virtual INT GetOcclusionZoneNumber() { return 0; }

	// The volume of the zone's sound line, in decibels, scaled while the fade
	// that began at VolumeFadeStart runs.
	FLOAT GetZoneVolume() const;
};

class ASkyZoneInfo : public AZoneInfo
{
	DECLARE_CLASS(ASkyZoneInfo, AZoneInfo, 0, Engine)
};
