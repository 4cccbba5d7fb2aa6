// The programs of the rain pass: its vertex program serves the rain sheets'
// vertices (world positions, a colour, texture coordinates x 2048) in the
// canvas vertices' column of its row.
#pragma once

#include "d3d/D3DPrograms.h"

// The rain pass's programs, or none for any other entry.
const char* appD3DWeatherProgramSource(ED3DProgramSet Set, INT Index);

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
