// The programs of the projector pass: a receiver's geometry drawn again with
// a projection's picture laid over it through the projection's matrix.
#pragma once

#include "d3d/D3DPrograms.h"

// The source of entry Index of a set when it is one of the projector programs, else none.
const char* appD3DProjectorProgramSource(ED3DProgramSet Set, INT Index);
