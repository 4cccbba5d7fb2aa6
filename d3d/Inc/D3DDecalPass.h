// The programs of the decal pass: the volume coordinates laid over the
// primitive and the modulation by two or four decal volumes.
#pragma once

#include "d3d/D3DPrograms.h"

// The source of entry Index of a set when it is one of the decal programs, else none.
const char* appD3DDecalProgramSource(ED3DProgramSet Set, INT Index);
