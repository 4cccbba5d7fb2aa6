// The glow, thermal-view and remote-view material passes: their programs and
// the vertex rows each vertex format draws with.
#pragma once

#include "d3d/D3DPrograms.h"

// The source of entry Index of a set when it is one of these passes' programs, else none.
const char* appD3DEffectMaterialProgramSource(ED3DProgramSet Set, INT Index);

enum EThermalRowTable { THERMALROWS_Warm, THERMALROWS_Cold, THERMALROWS_HeatSpots, THERMALROWS_Rvd };
// The vertex row of a table for a vertex format: row 0, which holds no program, for the formats the
// table has no row for.
INT appD3DThermalVertexRow(EThermalRowTable Table, INT VertexFormat);
