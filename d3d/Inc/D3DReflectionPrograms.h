// The programs of the reflecting surface: its marking, its layers and the
// lights that shine on it.
#pragma once

#include "d3d/D3DPrograms.h"

// The source of entry Index of a set when it is one of the reflecting surface's programs, else none.
const char* appD3DReflectionProgramSource(ED3DProgramSet Set, INT Index);
