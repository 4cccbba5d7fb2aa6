// TGA pictures of the load and title screens: the uncompressed colour-mapped
// and true-colour forms with 8, 24 or 32 bits per pixel, decoded top row first.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include <vector>

struct FTgaImage
{
	INT Width = 0;
	INT Height = 0;
	// 0xAARRGGBB per pixel, rows from the top.
	std::vector<DWORD> Pixels;
};

// False with Error set for anything but a complete picture of a supported kind;
// nothing outside Data is read.
UBOOL appDecodeTga(const BYTE* Data, size_t Size, FTgaImage& Out, FString& Error);
UBOOL appLoadTgaFile(const TCHAR* Path, FTgaImage& Out, FString& Error);

// The screen texture of ShowImage: 1024 x 512, the picture's top-left 640 x 480
// copied in; where the picture is smaller, the rest stays transparent black.
constexpr INT TGA_ScreenTextureWidth = 1024;
constexpr INT TGA_ScreenTextureHeight = 512;
constexpr INT TGA_ScreenAreaWidth = 640;
constexpr INT TGA_ScreenAreaHeight = 480;
void appCopyTgaToScreenTexture(const FTgaImage& Image, std::vector<DWORD>& Texture);
