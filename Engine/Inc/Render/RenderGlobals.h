// Process-wide switches and device questions the render resources read while
// loading and saving.
#pragma once

#include "core/Base/CoreTypes.h"

// Set while a save game is written or read: raw buffers then carry their cache
// ids and texture saves are not counted.
extern UBOOL GIsSaveGame;

// The client's level-of-detail bias of a texture group; 0 without a client table.
INT appTextureLODBias(INT Group);
// Whether the render device can draw high-end-only textures. Without a device
// (tools, tests) the answer is yes, so that loading never drops stored levels.
UBOOL appDeviceDrawsHighEndTextures();
