// The two progress bars of loads and saves, laid out on a 640 x 480 screen
// and scaled to the viewport, drawn as a solid rectangle in the bar colour.
#pragma once

#include "core/Base/CoreTypes.h"

struct FProgressBarLayout
{
	FLOAT Left, Top, FullWidth, Height;
};

// The map-load bar and the save bar.
constexpr FProgressBarLayout MAP_LOAD_BAR = {56.0f, 355.0f, 259.0f, 4.0f};
constexpr FProgressBarLayout SAVE_LOAD_BAR = {215.25f, 224.25f, 211.0f, 4.0f};
// The bar colour: red 208, green 226, blue 175.
constexpr BYTE PROGRESS_BAR_RED = 208, PROGRESS_BAR_GREEN = 226, PROGRESS_BAR_BLUE = 175;

struct FProgressBarRect
{
	INT X = 0, Y = 0, Width = 0, Height = 0;
};

// The bar's pixels in a viewport of ViewX x ViewY; the fraction is held to 0..1.
FProgressBarRect appProgressBarRect(const FProgressBarLayout& Bar, FLOAT Fraction, INT ViewX, INT ViewY);
