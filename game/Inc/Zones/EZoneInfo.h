// AEZoneInfo: the game's zone information. Its script side owns the zone's
// switchable looks; natives reach it through its events.
#pragma once

#include "engine/Level/ZoneInfo.h"

// The block of the zone's "SetDistanceFog" event: the four fog values, in order.
struct FSetDistanceFogParms
{
	FLOAT Values[4] = {0.f, 0.f, 0.f, 0.f};
};

class AEZoneInfo : public AZoneInfo
{
	DECLARE_CLASS(AEZoneInfo, AZoneInfo, 0, Tessera)

	// Hands the four fog values to the zone's script.
	void eventSetDistanceFog(const FSetDistanceFogParms& Parms);
};
