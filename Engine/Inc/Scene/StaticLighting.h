// The static lighting of a level's BSP model: a light map laid over every lit
// surface and, for every light that reaches the surface, a bit mask of the
// light-map texels the light sees. The masks are drawn: the scene is drawn
// from the light through the light map's rectangle into a white target, and
// the texels that stay white are lit.
#pragma once

#include "engine/World/BspRecords.h"
#include "core/Math/Matrix.h"

#include <vector>

class AActor;
class ULevel;
class UModel;
class UViewport;

// Where one surface's light map lies: the two matrices between world and
// light-map texel space and the sizes (the rest is kept in the model's record).
struct FStaticLightMapLayout
{
	FMatrix WorldToLightmap;
	FMatrix LightmapToWorld;
	FVector Origin, AxisX, AxisY;
	INT SizeX = 0, SizeY = 0;
	BYTE SizeLogX = 0, SizeLogY = 0;

	INT PaddedSizeX() const { return 1 << SizeLogX; }
	INT PaddedSizeY() const { return 1 << SizeLogY; }
	// The model's record of this layout (its light-bit run left as the record had it).
	void Store(FBspLightMap& Record) const;
};

namespace StaticLighting
{
	// Surface flags of the pass.
	enum : DWORD
	{
		// Neither receives nor blocks light while the pass runs.
		SLF_Unlit = 0x1,
		SLF_TwoSided = 0x100,
		// A surface with any of these takes no light map.
		SLF_NoLightMap = 0x400091,
		SLF_Masked = 0x80,
		SLF_Fine = 0x800000,
		SLF_Coarse = 0x8000,
	};
	// Sides of a light map, in texels.
	constexpr INT MAX_SIDE = 256;
	constexpr BYTE MIN_SIZE_LOG = 3;

	// The texel size of a surface of these flags (world units a texel, before any doubling).
	INT TexelSize(DWORD PolyFlags);
	// Texels along a side of extent Range for texel size TexelSize (doubled until it fits 256);
	// Step is the side's texel step.
	INT SideTexels(FLOAT Range, INT TexelSize, FLOAT& Step);
	// The light map of Surface over its nodes' points; false for a surface
	// with no points, texture axes without a cross product or points at no finite place.
	UBOOL Layout(const UModel& Model, INT Surface, FStaticLightMapLayout& Out);

	// Gives every lit surface reached from the root a zeroed light map (in the walk's
	// order: node, front, back, coplanar chain), surfaces with LightMap -1 only.
	void AssignLightMaps(UModel& Model);
	// Every surface's lights: those of the leaves on the surface's side that
	// reach a node of the surface (both sides for two-sided surfaces), each once.
	std::vector<std::vector<AActor*>> GatherLights(const UModel& Model);

	// Moves a point (IsPoint) or a direction along Along onto Plane (a direction: parallel to it);
	// false when Along runs parallel to the plane.
	UBOOL OntoPlane(FVector& V, const FPlane& Plane, const FVector& Along, UBOOL IsPoint);
	// Sets bit x of row y (of SizeX x SizeY texels, rows of Stride bytes) where the
	// read image's pixel is white; the image's rows run bottom up. True when any bit was set.
	UBOOL MaskFromPixels(const DWORD* Pixels, INT SizeX, INT SizeY, TArray<BYTE>& Bits);
}

// The pass over one model, drawing through a viewport that is open already.
class FStaticLightingPass
{
public:
	FStaticLightingPass(ULevel* InLevel, UModel* InModel, UViewport* InViewport);
	// Empties the model's light maps and bits (no surface keeps naming one), then lays out and lights every lit surface.
	void Run();
	// One surface's light bits: a record for every listed light that sees a texel of it.
	void LightSurface(INT Surface, const std::vector<AActor*>& Lights);

private:
	ULevel* Level;
	UModel* Model;
	UViewport* Viewport;
};

// Bakes the light maps of Level's model in place of those it had, through a
// viewport "LightingViewport" of the engine's client; nothing happens to a
// model without nodes, and without a client no light sees any texel.
void appIlluminateModel(ULevel* Level, UModel* Model);
