// The first map's static lighting: a light-map record for every surface the
// level draws, laid over the surface's extent, listing each light that
// reaches it with one bit a texel of where the light is seen past the
// model's walls.
#pragma once

#include "core/Base/Strings.h"

class ULevel;

// Replaces the model's light maps and light bits; fails when a light map
// would not fit the model's records.
bool appBakeMapLightMaps(ULevel* Level, FString& Error);
