// What the level's moves share with its checks.
#pragma once

#include "core/Base/CoreTypes.h"

class UModel;

// Whether the surface of a model node lets water and channel-7 traces (and
// the fake-backdrop probe of a move) through: polygon flag 0x80 or surface flag 0x8.
UBOOL appModelSurfaceIsPassable(const UModel* Model, INT NodeIndex);
