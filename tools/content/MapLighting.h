// What makes the first map's rooms visible: textures for walls, floors and
// ceilings on the model's visible surfaces, the zones' ambient light and a
// light in each room and in the corridor, and the level's default textures
// and fog lookup.
#pragma once

#include "core/Base/Strings.h"

class UObject;

namespace FirstMap
{
	// How bright the lamps' light comes into the lit passes of the meshes they light (out of 255, taken
	// 16/255 at a time).
	inline constexpr unsigned char LampDiffuseBrightness = 90;
}

class ALevelInfo;
class ULevel;
class UTexture;
struct FColor;

// Made in Package under Name: Size x Size texels of 32-bit colour, drawn by Pattern (0 bricks, 1 tiles, 2 panels, 3 white).
UTexture* appMakeMapTexture(UObject* Package, const TCHAR* Name, INT Size, INT Pattern);
// The same with the texels Texel draws (given the texel, the size and Pattern); none for a size outside 8 to 1024.
UTexture* appMakeMapTextureFrom(UObject* Package, const TCHAR* Name, INT Size, FColor (*Texel)(INT X, INT Y, INT Size, INT Pattern), INT Pattern);
// Textures the level's visible surfaces by facing, places the lights and bakes their light maps.
bool appLightFirstMap(UObject* Package, ULevel* Level, FString& Error);
// The shared textures the render device's three vision grids read (entries
// 31, 34 and 37: 64 x 64 texels of 4 bytes), one plain picture made in
// Package, entered into the level information's effect textures; false with
// Error when it could not be made.
bool appGiveLevelGridPictures(UObject* Package, ALevelInfo* Info, FString& Error);
