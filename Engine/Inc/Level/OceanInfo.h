// Water surfaces. An ocean is a flat water rectangle at the actor's height
// that water traces meet; ocean water is the large drawn water surface, which
// the level registers with each zone it lies in.
#pragma once

#include "engine/Level/Info.h"
#include "core/Math/Box.h"
#include "core/Math/Color.h"

class UMaterial;
class AZoneInfo;
class UOceanPatchSet;
class FRenderInterface;
class UEOceanPrimitive;
struct FFrustum;

class AEOceanInfo : public AInfo
{
	DECLARE_CLASS(AEOceanInfo, AInfo, 0, Engine)
	void StaticConstructor();

	// The surface spans Location.X ± HalfSizeX and Location.Y ± HalfSizeY.
	FLOAT HalfSizeX = 0.f;
	FLOAT HalfSizeY = 0.f;
	UMaterial* Material = nullptr;
	// The drawn grid: SizeX by SizeY around the actor, its first texture set
	// repeating TileU and TileV times; OceanTime runs with the actor's ticks.
	FLOAT SizeX = 0.f;
	FLOAT SizeY = 0.f;
	FLOAT TileU = 0.f;
	FLOAT TileV = 0.f;
	UEOceanPrimitive* Primitive = nullptr;
	FLOAT OceanTime = 0.f;

	void Destroy() override;
	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;
	void OnPropertiesChanged() override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostLoad() override;
	void Serialize(FArchive& Ar) override;

private:
	void RebuildPrimitive();
};

// One wave of the ocean water's surface.
struct FOceanWave
{
	FLOAT Amplitude = 0.f;
	FLOAT Wavelength = 0.f;
	FLOAT Direction = 0.f;
	FLOAT Speed = 0.f;
};

// Where a frame draws the ocean water's patch grid: the grid origin (snapped
// to the coarsest quad and kept inside the rectangle) and the window of
// patches that cover the rectangle from there.
struct FOceanPlacement
{
	FLOAT OriginX = 0.f, OriginY = 0.f, OriginZ = 0.f;
	INT X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
	// The rectangle relative to the grid origin.
	FLOAT BoundsMin[2] = {0.f, 0.f};
	FLOAT BoundsMax[2] = {0.f, 0.f};
};

class AEOceanWaterInfo : public AInfo
{
	DECLARE_CLASS(AEOceanWaterInfo, AInfo, 0, Engine)
	void StaticConstructor();

	// The zones the water lies in; after a load the level adds the actor to
	// each of those zones' actor lists.
	TArray<AZoneInfo*> WaterZones;
	UOceanPatchSet* PatchSet = nullptr;
	// The rectangle spans Location.X ± HalfSizeX and Location.Y ± HalfSizeY;
	// a size that is not a positive number means no water.
	FLOAT HalfSizeX = 1000.f;
	FLOAT HalfSizeY = 1000.f;
	FLOAT BoundsHeight = 0.f;
	UMaterial* WaterMaterial = nullptr;
	// The waves the water pass animates the surface with.
	FLOAT WaveHeight = 0.f;
	FLOAT WaveDirection = 0.f;
	FLOAT WaveTimeScale = 0.f;
	FOceanWave Waves[4];
	DWORD WaterFlags = 0;
	FLOAT WaterFogStart = 0.f;
	FLOAT WaterFogEnd = 0.f;
	FColor WaterFogColor;

	void Destroy() override;
	UBOOL HasWater() const;
	FBox GetOceanBoundingBox() const;
	FSphere GetOceanBoundingSphere() const;
	// Makes the shared template and (re)builds the patch set when the
	// rectangle's size or the template changed; false when there is no water.
	UBOOL UpdatePatchSet();
	// The frame's grid placement for a viewer at ViewOrigin, with the strips
	// of the patches the frustum keeps selected; false when there is no water.
	UBOOL PlacePatches(const FVector& ViewOrigin, const FFrustum& Frustum, FOceanPlacement& Out);
	// The frame's drawing for a view from ViewOrigin with that world-to-screen
	// matrix and player view mode: the patches placed and handed to the water
	// material (the shared default one without a material of its own).
	void RenderOceanWater(FRenderInterface* RI, const FVector& ViewOrigin, const FMatrix& WorldToScreen, INT ViewMode);

	// Drops the water's running state after a save game was read, so its
	// surface is built afresh. The drawn water keeps no such state yet.
	virtual void ResetWaterState() {}
};
