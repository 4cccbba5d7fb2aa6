// The backends a device can draw with.
#pragma once

#include "Backend.h"

#include <memory>
#include <string>

namespace d3d9
{
	// WindowId: the game window the device presents to (an id of the SDL
	// window layer), or none for a device that draws only offscreen. A window
	// that cannot take a context gives a headless backend and WindowRefused.
	std::unique_ptr<RenderBackend> MakeOpenGLBackend(void* WindowId, std::string* Why, std::string* WindowRefused);
}
