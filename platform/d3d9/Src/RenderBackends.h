// The backends a device can draw with.
#pragma once

#include "Backend.h"

#include <memory>
#include <string>

namespace d3d9
{
	std::unique_ptr<RenderBackend> MakeOpenGLBackend(bool ShowWindow, std::string* Why);
}
