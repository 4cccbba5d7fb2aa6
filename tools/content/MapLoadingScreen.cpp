/*
 * Paints the loading picture from pixel coordinates alone and saves it as a TGA file. The bytes
 * are built in memory, header first and then the rows, and are written once the folder exists.
 */
#include "MapLoadingScreen.h"

#include "ContentTool.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"

namespace
{
	struct FRgb
	{
		INT R, G, B;
	};

	// Top to bottom from a slate blue into near black.
	FRgb Background(INT Y)
	{
		const FRgb Top{ 28, 34, 48 }, Bottom{ 8, 10, 14 };
		const INT Span = LoadingScreen::Height - 1;
		// Multiplying before dividing keeps the integer blend smooth. Row 0 gives Top and row 479
		// gives Bottom exactly; red at row 239 is 28 - 9 = 19.
		return { Top.R + (Bottom.R - Top.R) * Y / Span, Top.G + (Bottom.G - Top.G) * Y / Span, Top.B + (Bottom.B - Top.B) * Y / Span };
	}

	FRgb PixelAt(INT X, INT Y)
	{
		// The diamond mark: an outline and a filled core, centred above the bar.
		const INT DX = X - LoadingScreen::Width / 2, DY = Y - 200;
		// The sum of both distances is constant along a diamond's edge: pixel (350, 228) has 30 +
		// 28 = 58 and falls on the outline.
		const INT Reach = (DX < 0 ? -DX : DX) + (DY < 0 ? -DY : DY);
		if (Reach >= 54 && Reach <= 60) return { 170, 190, 205 };
		if (Reach <= 24) return { 90, 120, 150 };
		// The loading bar's empty track.
		if (Y >= 330 && Y < 338 && X >= 200 && X < 440) return { 120, 132, 146 };
		return Background(Y);
	}

	void PutWord(TArray<BYTE>& Out, INT Offset, INT Value)
	{
		// TGA words are stored low byte first: 640 becomes 0x80, 0x02.
		Out(Offset) = static_cast<BYTE>(Value & 0xFF);
		Out(Offset + 1) = static_cast<BYTE>((Value >> 8) & 0xFF);
	}
}

TArray<BYTE> appBuildLoadingScreen()
{
	enum { HeaderSize = 18 };
	const INT W = LoadingScreen::Width, H = LoadingScreen::Height;
	TArray<BYTE> Out;
	// Header bytes not set below stay zero, which means no image ID and no colour map, so the
	// pixels start right at byte 18.
	Out.AddZeroed(HeaderSize + W * H * 4);
	// Uncompressed true colour, 32 bits with 8 of alpha, top row first.
	Out(2) = 2;
	PutWord(Out, 12, W);
	PutWord(Out, 14, H);
	Out(16) = 32;
	Out(17) = 0x28;
	INT At = HeaderSize;
	for (INT Y = 0; Y < H; ++Y)
		for (INT X = 0; X < W; ++X)
		{
			const FRgb P = PixelAt(X, Y);
			// TGA stores blue before green and red.
			Out(At++) = static_cast<BYTE>(P.B);
			Out(At++) = static_cast<BYTE>(P.G);
			Out(At++) = static_cast<BYTE>(P.R);
			Out(At++) = 255;
		}
	return Out;
}

bool WriteLoadingScreen(const FString& GameDir, FString& Error)
{
	const FString Folder = GameDir + TEXT("/Data/Screens");
	if (!GFileManager->MakeDirectory(*Folder, 1))
	{
		Error = FString::Printf(TEXT("%s could not be made"), *Folder);
		return false;
	}
	const FString Path = Folder + TEXT("/") + LoadingScreen::FileName;
	if (appSaveArrayToFile(appBuildLoadingScreen(), *Path)) return true;
	Error = FString::Printf(TEXT("%s could not be written"), *Path);
	return false;
}
