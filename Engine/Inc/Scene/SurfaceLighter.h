// The surface lighter: a BSP surface's light map worked out on the processor.
// Texels hold 7-bit colour (0..127) so that a light map drawn as "modulate
// twice" can brighten a surface up to twice its texture; lights add a colour
// term shaped by a smooth radial falloff, the cosine to the surface and, for
// spot kinds, the cone. The tables are built once, on first use.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Plane.h"

#include <vector>

// Where a light map lies on its surface: texel (x, y) is centred on
// Origin + AxisU * (x + 0.5) + AxisV * (y + 0.5) (the axes carry the texel size).
struct FLightMapFrame
{
	enum { MAX_SIZE = 1024 };
	FVector Origin = FVector(0.f, 0.f, 0.f);
	FVector AxisU = FVector(1.f, 0.f, 0.f);
	FVector AxisV = FVector(0.f, 1.f, 0.f);
	FPlane Plane = FPlane(0.f, 0.f, 1.f, 0.f);
	INT Width = 0, Height = 0;

	// Sizes outside 1..MAX_SIZE, or axes without length, light nothing.
	UBOOL IsValid() const;
	FVector TexelCentre(INT X, INT Y) const;
};

// One light as the lighter sees it.
struct FLighterLight
{
	FVector Location = FVector(0.f, 0.f, 0.f);
	// Unit forward axis, read by spot kinds.
	FVector Direction = FVector(1.f, 0.f, 0.f);
	FLOAT Radius = 0.f;
	// Red, green and blue, 1 for full.
	FPlane Colour = FPlane(1.f, 1.f, 1.f, 1.f);
	BYTE Kind = 0;
	BYTE Cone = 0;

	UBOOL IsSpot() const { return Kind == 1 || Kind == 3 || Kind == 4; }
};

// The lit rectangle of a light: texels [Left, Right) x [Top, Bottom).
struct FLightRect
{
	INT Left = 0, Top = 0, Right = 0, Bottom = 0;
	UBOOL IsEmpty() const { return Left >= Right || Top >= Bottom; }
};

// x^p from two tables: one over the sign and exponent bits of a float, one
// over the upper ten bits of its mantissa.
class FPowerTable
{
public:
	explicit FPowerTable(DOUBLE Exponent);
	FLOAT operator()(FLOAT X) const;

private:
	FLOAT ExponentPart[512];
	FLOAT MantissaPart[1024];
};

class FSurfaceLighter
{
public:
	enum { FALLOFF_ENTRIES = 4096, FILTER_WINDOWS = 128, FILTER_ROWS = 4 };

	static const FSurfaceLighter& Get();

	// (2a^3 - 3a^2 + 1) / a with a = sqrt((i + 1) / 4096).
	FLOAT Falloff(INT Index) const { return FalloffTable[Index]; }
	// The four filtered bytes of a seven-texel window under one kernel row.
	DWORD Filter(INT Window, INT Row) const { return FilterTable[Window & 127][Row & 3]; }
	const FPowerTable& ReciprocalSqrt() const { return RsqrtTable; }
	const FPowerTable& Reciprocal() const { return RecipTable; }

	// The texels a light may reach on the frame, clamped to it.
	static FLightRect LightRect(const FLightMapFrame& Frame, const FLighterLight& Light);
	// A light's one-bit visibility rows (Stride bytes a row, bit 0 first)
	// blurred into a byte a texel of the whole map; rows or bytes the data
	// does not hold count as unseen. Without bits every texel is 255.
	void FilterShadowBits(const FLightMapFrame& Frame, const BYTE* Bits, INT BitCount, INT Rows, INT Stride, std::vector<BYTE>& Out) const;
	// Intensity bytes (0..255) of the rectangle, row by row; Shadow (one byte a
	// texel of the whole map) may be none. A light behind the surface lights
	// only a two-sided one.
	void ApplyLight(const FLightMapFrame& Frame, const FLighterLight& Light, const FLightRect& Rect, const BYTE* Shadow, std::vector<BYTE>& Out,
		UBOOL TwoSided = 0) const;
	// Mask bytes of the rectangle: 128 outside the light's reach, else the shadow value up to 127.
	void ApplyLightMask(const FLightMapFrame& Frame, const FLighterLight& Light, const FLightRect& Rect, const BYTE* Shadow, std::vector<BYTE>& Out) const;
	// Adds the light's colour ramp over the intensity bytes into 7-bit BGRA
	// texels and gathers the mask bytes in alpha (either may be none).
	static void AddLight(DWORD* Texels, INT Width, const FLightRect& Rect, const BYTE* Intensity, const BYTE* Mask, const FPlane& Colour);

private:
	FSurfaceLighter();
	// Whether the texel's offset from the light lies inside a spot's cone, and
	// the cone's term there; a cone byte of 0 has no inside.
	UBOOL ConeTerm(const FLighterLight& Light, const FVector& Delta, FLOAT D2, FLOAT& Out) const;

	FLOAT FalloffTable[FALLOFF_ENTRIES];
	DWORD FilterTable[FILTER_WINDOWS][FILTER_ROWS];
	FPowerTable RsqrtTable, RecipTable;
};
