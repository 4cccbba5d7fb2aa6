// The HUD's texture table in the game's script package: one picture sheet
// with a solid white patch the canvas fills rectangles from, a crosshair and
// a marker, each an entry of the table by name.
#pragma once

#include "core/Base/Strings.h"

class UObject;

#define HUD_TEXTURE_MANAGER TEXT("HudTextures")

namespace HudSheet
{
	inline constexpr int Size = 32;
	// The entries' rectangles in texels: left, top, width, height.
	struct FRect
	{
		const TCHAR* Name;
		float U, V, UL, VL;
	};
	inline constexpr FRect Entries[] = {
		{TEXT("Solid"), 0.f, 0.f, 8.f, 8.f},
		{TEXT("Crosshair"), 16.f, 0.f, 16.f, 16.f},
		{TEXT("Marker"), 0.f, 16.f, 16.f, 16.f},
	};
	inline constexpr int SolidEntry = 0;
}

// Makes the table and its sheet in Package; false with Error when either cannot be made.
bool appMakeHudTextureManager(UObject* Package, FString& Error);
