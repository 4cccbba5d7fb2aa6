// The programs of the interface pass: the device's quad buffer placed quad by
// quad from the quad list uploaded as vertex constants.
#pragma once

#include "d3d/D3DPrograms.h"

// The registers one interface quad takes from c24 on: its centre in clip space and its size in
// reference pixels, its texture edges (u start, v end, u end, v start) and its colour.
inline constexpr INT GUIQUAD_Registers = 3;
// How many quads one draw places: the quad buffer holds 32, the constants 24.
inline constexpr INT GUIQUAD_Batch = 24;

// The source of entry Index of a set when it is one of the interface programs, else none.
const char* appD3DGuiProgramSource(ED3DProgramSet Set, INT Index);
