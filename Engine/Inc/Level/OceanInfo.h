// Water surfaces. An ocean is a flat water rectangle at the actor's height
// that water traces meet; ocean water is the large drawn water surface, which
// the level registers with each zone it lies in.
#pragma once

#include "engine/Level/Info.h"

class UMaterial;
class AZoneInfo;

class AEOceanInfo : public AInfo
{
	DECLARE_CLASS(AEOceanInfo, AInfo, 0, Engine)
	void StaticConstructor();

	// The surface spans Location.X ± HalfSizeX and Location.Y ± HalfSizeY.
	FLOAT HalfSizeX = 0.f;
	FLOAT HalfSizeY = 0.f;
	UMaterial* Material = nullptr;

	void Destroy() override;
};

class AEOceanWaterInfo : public AInfo
{
	DECLARE_CLASS(AEOceanWaterInfo, AInfo, 0, Engine)
	void StaticConstructor();

	// The zones the water lies in; after a load the level adds the actor to
	// each of those zones' actor lists.
	TArray<AZoneInfo*> WaterZones;

	void Destroy() override;

	// Drops the water's running state after a save game was read, so its
	// surface is built afresh. The drawn water keeps no such state yet.
	virtual void ResetWaterState() {}
};
