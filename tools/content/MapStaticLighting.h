// The maps' static lighting: the engine's own pass lays a light map over every
// lit surface and records, for each light that reaches it, the texels the
// light sees. Its light views are drawn by the game's render device on OpenGL,
// off screen, through the level scene render; without OpenGL no map is lit.
#pragma once

#include "core/Base/Strings.h"

class ULevel;

// Replaces the model's light maps and light bits with the engine pass's, then
// its prebuilt section geometry with light-map coordinates over them; fails
// when the OpenGL device cannot be opened or the result would not fit the
// model's records.
bool appIlluminateMap(ULevel* Level, FString& Error);
