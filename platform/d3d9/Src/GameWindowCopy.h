// Showing a picture in the game's own window: the window is named by its id
// in the SDL window layer, and the picture (32-bit BGRA rows, top first) is
// scaled into the window's surface. Nothing happens without a video system or
// for an unknown window.
#pragma once

#include <cstdint>

namespace d3d9
{
	void CopyToGameWindow(void* WindowId, const uint8_t* Pixels, uint32_t Width, uint32_t Height, uint32_t Pitch);
}
