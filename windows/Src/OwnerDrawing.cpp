#include "windows/OwnerDrawing.h"

using namespace plat;

void FillDrawRect(void* DC, const RECT& Rect, DWORD Pixel)
{
	FillBitmapRect(DrawTarget(DC), Rect.left, Rect.top, Rect.right, Rect.bottom, Pixel);
}

void DrawFrameRect(void* DC, const RECT& Rect, DWORD Pixel)
{
	FillDrawRect(DC, { Rect.left, Rect.top, Rect.right, Rect.top + 1 }, Pixel);
	FillDrawRect(DC, { Rect.left, Rect.bottom - 1, Rect.right, Rect.bottom }, Pixel);
	FillDrawRect(DC, { Rect.left, Rect.top, Rect.left + 1, Rect.bottom }, Pixel);
	FillDrawRect(DC, { Rect.right - 1, Rect.top, Rect.right, Rect.bottom }, Pixel);
}

void DrawBevel(void* DC, const RECT& Rect, UBOOL Raised)
{
	const DWORD TopLeft = Raised ? BevelLightPixel : BevelDarkPixel;
	const DWORD BottomRight = Raised ? BevelDarkPixel : BevelLightPixel;
	// Drawn as two pen strokes from opposite corners, each leaving out its end
	// point, so the top-right and bottom-left corners stay unpainted.
	FillDrawRect(DC, { Rect.left, Rect.top, Rect.right - 1, Rect.top + 1 }, TopLeft);
	FillDrawRect(DC, { Rect.left, Rect.top, Rect.left + 1, Rect.bottom - 1 }, TopLeft);
	FillDrawRect(DC, { Rect.left + 1, Rect.bottom - 1, Rect.right, Rect.bottom }, BottomRight);
	FillDrawRect(DC, { Rect.right - 1, Rect.top + 1, Rect.right, Rect.bottom }, BottomRight);
}

void DrawBitmapCentred(void* DC, const RECT& Rect, HBITMAP Bitmap, const RECT* Source, INT Offset)
{
	int Width = 0, Height = 0;
	if (!GetBitmapSize(Bitmap, &Width, &Height)) return;
	const RECT From = Source ? *Source : RECT{ 0, 0, Width, Height };
	// 64-bit: a source rectangle from outside data may span more than an int.
	const int64_t W = int64_t(From.right) - From.left, H = int64_t(From.bottom) - From.top;
	if (W <= 0 || H <= 0 || W > Width || H > Height) return;
	const int64_t X = int64_t(Rect.left) + (int64_t(Rect.right) - Rect.left - W) / 2 + Offset;
	const int64_t Y = int64_t(Rect.top) + (int64_t(Rect.bottom) - Rect.top - H) / 2 + Offset;
	BitBlt(DrawTarget(DC), static_cast<int>(X), static_cast<int>(Y), static_cast<int>(W), static_cast<int>(H), Bitmap, From.left, From.top);
}

void DrawPressedFrame(void* DC, const RECT& Rect)
{
	DrawFrameRect(DC, { Rect.left + 1, Rect.top + 1, Rect.right - 1, Rect.bottom - 1 }, PressedFramePixel);
}
