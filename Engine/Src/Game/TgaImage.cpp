#include "engine/Game/TgaImage.h"

#include "core/Base/DynamicArray.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"

namespace
{
	constexpr size_t HeaderSize = 18;
	// Larger pictures are refused before anything is allocated.
	constexpr INT MaxSide = 8192;

	DWORD ColourKeyed(BYTE B, BYTE G, BYTE R)
	{
		const DWORD Alpha = (R == 255 && G == 0 && B == 255) ? 0u : 0xFF000000u;
		return Alpha | (DWORD(R) << 16) | (DWORD(G) << 8) | B;
	}
}

UBOOL appDecodeTga(const BYTE* Data, size_t Size, FTgaImage& Out, FString& Error)
{
	Out = FTgaImage();
	if (!Data || Size < HeaderSize)
	{
		Error = TEXT("the file is shorter than a TGA header");
		return 0;
	}
	const BYTE IdLength = Data[0];
	const BYTE MapType = Data[1];
	const BYTE ImageType = Data[2];
	const INT MapFirst = Data[3] | (Data[4] << 8);
	const INT MapLength = Data[5] | (Data[6] << 8);
	const BYTE MapBits = Data[7];
	const INT Width = Data[12] | (Data[13] << 8);
	const INT Height = Data[14] | (Data[15] << 8);
	const BYTE Bits = Data[16];
	const BYTE Descriptor = Data[17];
	if (ImageType != 1 && ImageType != 2)
	{
		Error = FString::Printf(TEXT("image type %i is not an uncompressed colour-mapped or true-colour picture"), ImageType);
		return 0;
	}
	if (Width <= 0 || Height <= 0 || Width > MaxSide || Height > MaxSide)
	{
		Error = FString::Printf(TEXT("size %ix%i is out of range"), Width, Height);
		return 0;
	}
	if ((ImageType == 1 && Bits != 8) || (ImageType == 2 && Bits != 24 && Bits != 32))
	{
		Error = FString::Printf(TEXT("%i bits per pixel are not supported for image type %i"), Bits, ImageType);
		return 0;
	}
	size_t At = HeaderSize + IdLength;
	const BYTE* Palette = nullptr;
	INT PaletteEntries = 0;
	if (ImageType == 1)
	{
		if (MapType != 1 || MapBits != 24 || MapFirst != 0 || MapLength <= 0)
		{
			Error = TEXT("the colour map is not a 24-bit palette starting at entry 0");
			return 0;
		}
		PaletteEntries = MapLength;
		if (Size < At || Size - At < size_t(PaletteEntries) * 3)
		{
			Error = TEXT("the palette runs past the end of the file");
			return 0;
		}
		Palette = Data + At;
		At += size_t(PaletteEntries) * 3;
	}
	else if (MapType != 0)
	{
		// A true-colour file may still carry a colour map: it is skipped.
		const size_t MapBytes = size_t(MapLength) * ((MapBits + 7) / 8);
		if (Size < At || Size - At < MapBytes)
		{
			Error = TEXT("the colour map runs past the end of the file");
			return 0;
		}
		At += MapBytes;
	}
	const size_t PixelBytes = Bits / 8;
	const size_t Needed = size_t(Width) * size_t(Height) * PixelBytes;
	if (Size < At || Size - At < Needed)
	{
		Error = TEXT("the pixels run past the end of the file");
		return 0;
	}
	Out.Width = Width;
	Out.Height = Height;
	Out.Pixels.resize(size_t(Width) * size_t(Height));
	// Bit 5 of the descriptor marks a file stored top row first; others are bottom-up.
	const UBOOL TopDown = (Descriptor & 0x20) != 0;
	for (INT y = 0; y < Height; ++y)
	{
		const BYTE* Row = Data + At + size_t(TopDown ? y : Height - 1 - y) * size_t(Width) * PixelBytes;
		DWORD* Dest = Out.Pixels.data() + size_t(y) * size_t(Width);
		for (INT x = 0; x < Width; ++x)
		{
			const BYTE* P = Row + size_t(x) * PixelBytes;
			if (Bits == 8)
			{
				if (P[0] >= PaletteEntries)
				{
					Out = FTgaImage();
					Error = FString::Printf(TEXT("pixel index %i is beyond the %i palette entries"), P[0], PaletteEntries);
					return 0;
				}
				const BYTE* E = Palette + size_t(P[0]) * 3;
				Dest[x] = ColourKeyed(E[0], E[1], E[2]);
			}
			else if (Bits == 24)
				Dest[x] = ColourKeyed(P[0], P[1], P[2]);
			else
				Dest[x] = DWORD(P[0]) | (DWORD(P[1]) << 8) | (DWORD(P[2]) << 16) | (DWORD(P[3]) << 24);
		}
	}
	return 1;
}

UBOOL appLoadTgaFile(const TCHAR* Path, FTgaImage& Out, FString& Error)
{
	TArray<BYTE> Bytes;
	if (!GFileManager || !appLoadFileToArray(Bytes, Path, GFileManager))
	{
		Error = FString::Printf(TEXT("%s could not be read"), Path ? Path : TEXT(""));
		return 0;
	}
	return appDecodeTga(Bytes.Num() ? &Bytes(0) : nullptr, size_t(Bytes.Num()), Out, Error);
}

void appCopyTgaToScreenTexture(const FTgaImage& Image, std::vector<DWORD>& Texture)
{
	Texture.assign(size_t(TGA_ScreenTextureWidth) * TGA_ScreenTextureHeight, 0u);
	const INT Columns = Image.Width < TGA_ScreenAreaWidth ? Image.Width : TGA_ScreenAreaWidth;
	const INT Rows = Image.Height < TGA_ScreenAreaHeight ? Image.Height : TGA_ScreenAreaHeight;
	for (INT y = 0; y < Rows; ++y)
		for (INT x = 0; x < Columns; ++x)
			Texture[size_t(y) * TGA_ScreenTextureWidth + x] = Image.Pixels[size_t(y) * size_t(Image.Width) + x];
}
