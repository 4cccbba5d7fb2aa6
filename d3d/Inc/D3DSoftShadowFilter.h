// The screen-space softening of the shadow term: the level's seven settings
// as the filter reads them, the quad's mapping onto the view and the
// programs the filter draws with.
#pragma once

#include "d3d/D3DPrograms.h"

#include "core/Base/CoreTypes.h"

// A level's settings: depth scale, blur radius (in 256ths of the 256 target) and five shaping values.
enum { SOFTSHADOW_Values = 7 };
struct FSoftShadowSettings
{
	FLOAT Depth = 1.0f;
	FLOAT Radius = 0.0f;
	FLOAT Shape[5] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
};
// The settings from a level's seven values (none: the defaults). A depth scale that is not a number
// above zero becomes 1, other values that are no number 0.
void appSoftShadowSettings(const FLOAT Level[SOFTSHADOW_Values], FSoftShadowSettings& Out);
// The quad row that maps the screen quad onto the view (X, Y, Width, Height) of a ScreenWidth x
// ScreenHeight back buffer; a back buffer without size counts as one pixel.
void appSoftShadowScreenMapping(FLOAT Out[4], INT X, INT Y, INT Width, INT Height, INT ScreenWidth, INT ScreenHeight);

enum ED3DSoftShadowProgram
{
	// Pixel table A: the fallback's combine of a sharper level and the previous smaller result,
	// and the two-region filter's programs inside and outside the marked region.
	PSA_BlurCombine = 13,
	PSA_SoftShadowInside = 14,
	PSA_SoftShadowOutside = 23,
	// Pixel table C: the eight-tap filter through the level's lookup, and through the blurred level
	// on filterable float targets and on fixed-point ones.
	PSC_SoftShadowBasic = 8,
	PSC_SoftShadowExtendedFloat = 9,
	PSC_SoftShadowExtendedFixed = 10,
};

// The source of entry Index of a set when it is one of these programs, else none.
const char* appD3DSoftShadowProgramSource(ED3DProgramSet Set, INT Index);
