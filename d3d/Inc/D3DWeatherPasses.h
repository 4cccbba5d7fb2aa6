// The programs of the rain, water and volumetric passes. The rain's vertex program serves
// the rain sheets' vertices (world positions, a colour, texture coordinates
// x 2048) in the canvas vertices' column of its row; the water's move the
// ocean patches' grid vertices to their place and lift them by four waves.
#pragma once

#include "d3d/D3DPrograms.h"

// The rain, water and volumetric passes' programs, or none for any other entry.
const char* appD3DWeatherProgramSource(ED3DProgramSet Set, INT Index);
// The ocean patches' vertex declaration.
d3d9::IDirect3DVertexDeclaration9* appD3DCreateOceanPatchDeclaration(d3d9::IDirect3DDevice9* Device);

// The constants the rain pass uploads: c20 and c21 the two tints (a quarter
// of their colour) with the opacity, c22 the screen mapping of the projected
// texture, c26 the fog ramp (a constant 1 without fog) and c27 the
// camera-depth row, each four floats.
struct FRainPassConstants
{
	FLOAT Rows[8][4] = {};
};
class UGHX_rain_material;
struct FD3DRenderState;
void appD3DRainPassConstants(const UGHX_rain_material& Material, const FD3DRenderState& State, FRainPassConstants& Out);

// The water pass's wave constants c24-c32 (four waves in x, y, z, w each):
// phases, the directions over the wavelengths, and the height factors that
// the water programs' wave polynomial is written against.
class AEOceanWaterInfo;
struct FWaterWaveConstants
{
	FLOAT Rows[9][4] = {};
};
void appD3DWaterWaveConstants(const AEOceanWaterInfo& Ocean, FLOAT LevelTime, FWaterWaveConstants& Out);
// c20 and c21 of one patch: its turn and scale, and its centre about the grid origin.
void appD3DWaterPatchPlacement(INT X, INT Y, INT PatchesX, INT PatchesY, INT Lod, INT Rotation, FLOAT C20[4], FLOAT C21[4]);

// The constants the volumetric pass uploads at c20-c26: the object's place in
// the light's projected texture (four rows), the light's way in object space,
// the object's depth along the light's view, and the scattered light's tint.
struct FVolumetricPassConstants
{
	FLOAT Rows[7][4] = {};
};
class UGHX_volumetric_material;
struct FShadowSettings;
struct FMatrix;
void appD3DVolumetricPassConstants(const UGHX_volumetric_material& Material, const FShadowSettings& Light, const FMatrix& LocalToWorld,
	const FMatrix& WorldToLocal, const FMatrix& ShadowViewProjection, const FMatrix& ShadowTextureProjection, FVolumetricPassConstants& Out);
