// The programs of the callback draws without a material and of the
// screen-space tiles.
#pragma once

#include "d3d/D3DPrograms.h"

// The registers a screen tile takes from c67 on, and how many tiles one draw places.
inline constexpr INT SCREENLINE_Registers = 2;
inline constexpr INT SCREENLINE_Batch = 14;

// The source of entry Index of a set when it is one of these programs, else none.
const char* appD3DCallbackProgramSource(ED3DProgramSet Set, INT Index);
