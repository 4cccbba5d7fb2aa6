// Set while a save game is written or read: objects then carry their
// run-time state (node states, frame counter, bookkeeping words) as well.
#pragma once

#include "core/Base/CoreTypes.h"

extern UBOOL GSaveGameSerialize;
