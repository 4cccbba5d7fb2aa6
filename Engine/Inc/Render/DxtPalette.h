// The four colours of a DXT1 compressed block from its two 5:6:5 end colours.
#pragma once

#include "core/Math/Color.h"

// Out receives the two expansions (no bit replication: red and blue times 8,
// green times 4) and the two colours between them; when C1 is not below C0
// the block has three colours and transparent black.
void appDXT1BlockPalette(_WORD C0, _WORD C1, FColor Out[4]);
