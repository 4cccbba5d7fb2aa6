// The signed 16-bit angle the camera's rotation and placement compare.
#pragma once

#include "core/Base/CoreTypes.h"

namespace CameraSteps
{
	inline INT Short(INT Value) { return static_cast<SWORD>(Value & 0xFFFF); }
}
