// Zone information actors.
#pragma once

#include "engine/Level/Info.h"

class AZoneInfo : public AInfo
{
	DECLARE_CLASS(AZoneInfo, AInfo, 0, Engine)

	TArray<INT> ZoneLists[8];
	// The zone's ambient light as hue, saturation and brightness.
	BYTE AmbientHue = 0;
	BYTE AmbientSaturation = 0;
	BYTE AmbientBrightness = 0;
	// Ocean surfaces of the zone, met by water traces.
	TArray<AActor*> Oceans;

	virtual INT ZoneHook() { return 0; }
};

class ASkyZoneInfo : public AZoneInfo
{
	DECLARE_CLASS(ASkyZoneInfo, AZoneInfo, 0, Engine)
};
