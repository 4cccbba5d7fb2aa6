// The picture the render device shows full screen while the game starts and
// loads its first map: a dark screen with the game's diamond mark and the
// track of a loading bar, written as a true-colour TGA under Data/Screens/.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

namespace LoadingScreen
{
	// Under the game tree's Data/Screens; the device opens it as "..\Data\Screens\loadmenuPC.tga".
	inline constexpr const TCHAR* FileName = TEXT("loadmenuPC.tga");
	inline constexpr INT Width = 640;
	inline constexpr INT Height = 480;
}

// The picture's file bytes: an uncompressed 32-bit TGA, top row first (the same on every run).
TArray<BYTE> appBuildLoadingScreen();
