// The first map streams its textures and static meshes: a streamer holder in
// its level information and the two stream files beside the map, whose
// indexes the map package carries.
#pragma once

#include "core/Base/Strings.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// Kilobytes of streamed texture data: room A's or room B's textures fit,
	// both rooms' together need the pack's slack as well.
	inline constexpr int TextureStreamBudget = 256;
	// The crates' vertices are a few kilobytes.
	inline constexpr int StaticMeshStreamBudget = 64;
}

// Marks the map's own textures streamable, gives the level its holder and
// writes MapPath's texture and static-mesh stream files (MapPath: the map's path without its
// extension, in the maps folder). Call once every actor is placed, before the
// package is saved; false with Error when a file cannot be written.
bool appWriteFirstMapStreamFiles(UObject* Package, ULevel* Level, const FString& MapPath, FString& Error);
