// The first map's prebuilt section geometry: each surface the level draws
// gets a vertex pool of its polygons' corners, with their texture and
// light-map coordinates, and one triangle strip over it, so that the game
// hands the device stored buffers instead of building triangles each frame.
#pragma once

#include "core/Base/Strings.h"

class ULevel;

// Replaces the model's vertex pools and index buffers; run after the light
// maps are baked and the surfaces have their materials.
bool appBuildMapSectionPools(ULevel* Level, FString& Error);
