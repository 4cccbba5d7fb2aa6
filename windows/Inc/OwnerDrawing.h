// The pixels of owner drawing. A draw request's device context is, in the
// window model, a bitmap, so what an owner-drawn control paints can be read
// back; captions are left out, as the model has no font rasteriser.
#pragma once

#include "core/Base/CoreTypes.h"

#include "platform/win32/Win32Bitmaps.h"
#include "platform/win32/Win32Windows.h"

// An opaque pixel of the model's bitmaps (BGRA in memory).
constexpr DWORD MakeDrawPixel(BYTE R, BYTE G, BYTE B)
{
	return 0xFF000000u | (static_cast<DWORD>(R) << 16) | (static_cast<DWORD>(G) << 8) | B;
}

// The background of the owner-drawn buttons and custom labels.
constexpr DWORD MidGreyPixel = MakeDrawPixel(128, 128, 128);
// The frame a framework button shows while pressed.
constexpr DWORD PressedFramePixel = MakeDrawPixel(145, 210, 198);
// The system's window, window-text and highlight colours.
constexpr DWORD WindowPixel = MakeDrawPixel(255, 255, 255);
constexpr DWORD WindowTextPixel = MakeDrawPixel(0, 0, 0);
constexpr DWORD HighlightPixel = MakeDrawPixel(0, 0, 128);
constexpr DWORD BevelLightPixel = MakeDrawPixel(159, 159, 159);
constexpr DWORD BevelDarkPixel = MakeDrawPixel(106, 106, 106);

// The bitmap a draw request paints into.
inline plat::HBITMAP DrawTarget(void* DC) { return static_cast<plat::HBITMAP>(DC); }

void FillDrawRect(void* DC, const plat::RECT& Rect, DWORD Pixel);
// A one-pixel frame just inside Rect.
void DrawFrameRect(void* DC, const plat::RECT& Rect, DWORD Pixel);
// A one-pixel two-tone frame: top and left light when raised, dark otherwise;
// bottom and right in the other tone.
void DrawBevel(void* DC, const plat::RECT& Rect, UBOOL Raised);
// Source (the whole bitmap when null) centred in Rect, moved Offset pixels right and down.
// Only what lies inside the bitmap is read, whatever Source says.
void DrawBitmapCentred(void* DC, const plat::RECT& Rect, plat::HBITMAP Bitmap, const plat::RECT* Source, INT Offset);
// The framework buttons' pressed mark: a frame inset by one pixel.
void DrawPressedFrame(void* DC, const plat::RECT& Rect);
