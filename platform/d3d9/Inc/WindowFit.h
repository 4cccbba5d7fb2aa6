// Where a presented picture lands in its window: as large as the window
// allows at the picture's own aspect, centred, with bars along the sides
// that are left over.
#pragma once

#include <cstdint>

namespace d3d9
{
	struct PresentRect
	{
		// Offset from the window's top-left corner, and size, in pixels.
		uint32_t X = 0, Y = 0, Width = 0, Height = 0;
	};

	PresentRect FitPicture(uint32_t PictureWidth, uint32_t PictureHeight, uint32_t WindowWidth, uint32_t WindowHeight);
}
