// Device-independent bitmaps of the in-process window model: pixels kept in
// memory behind a handle, shown by picture controls and freed by DeleteObject.
#pragma once

#include <cstdint>

namespace plat
{
	struct HBITMAP__;
	typedef HBITMAP__* HBITMAP;

	// Width x Height pixels, 32-bit BGRA, top row first; Pixels may be null for a black bitmap.
	// None for an empty or oversized (more than 2^28 pixels) request.
	HBITMAP CreateDIBitmap(int Width, int Height, const uint32_t* Pixels);
	bool DeleteObject(HBITMAP Bitmap);
	bool GetBitmapSize(HBITMAP Bitmap, int* Width, int* Height);
	// The pixel at (X, Y); false outside the bitmap or for a stale handle.
	bool GetBitmapPixel(HBITMAP Bitmap, int X, int Y, uint32_t* Pixel);
	// The model's device context for owner drawing is a bitmap: what a control
	// draws lands in its pixels. Both calls clip to the bitmaps and answer
	// false only for a stale handle.
	bool FillBitmapRect(HBITMAP Dest, int Left, int Top, int Right, int Bottom, uint32_t Pixel);
	// Width x Height pixels of Source at (SourceX, SourceY) to Dest at (X, Y).
	bool BitBlt(HBITMAP Dest, int X, int Y, int Width, int Height, HBITMAP Source, int SourceX, int SourceY);
	// Bitmaps alive now (for leak checks in tests).
	int LiveBitmapCount();
}
