// The programs of the shadow receivers and the projected-texture pass.
#pragma once

#include "d3d/D3DPrograms.h"

// The source of entry Index of a set when it is one of these programs, else none.
const char* appD3DShadowProgramSource(ED3DProgramSet Set, INT Index);
