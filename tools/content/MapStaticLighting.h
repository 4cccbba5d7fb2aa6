// The maps' static lighting: the engine's own pass lays a light map over every
// lit surface and records, for each light that reaches it, the texels the
// light sees. The tool opens no window, so its off-screen viewport is drawn by
// a device of its own that answers each of the pass's light views with the
// picture the game's device would draw there: white where nothing solid
// stands between the light and the surface's point, dark elsewhere.
#pragma once

#include "core/Base/Strings.h"

class ULevel;

// Replaces the model's light maps and light bits with the engine pass's, then
// its prebuilt section geometry with light-map coordinates over them; fails
// when the result would not fit the model's records.
bool appIlluminateMap(ULevel* Level, FString& Error);
