// The programs of the particle material pass.
#pragma once

#include "d3d/D3DPrograms.h"

// The source of entry Index of a set when it is one of the particle programs, else none.
const char* appD3DParticleProgramSource(ED3DProgramSet Set, INT Index);
