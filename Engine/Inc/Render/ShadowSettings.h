// The shadow-casting light a shadow pass draws for, as the render interface
// reads it: the scene hands one to the interface before it draws the light's
// depth view, and the passes take their shadow-buffer biases from it.
#pragma once

#include "core/Base/CoreTypes.h"

struct FShadowSettings
{
	// The light's depth offset and depth scale for the colour-encoded shadow buffer.
	FLOAT DepthOffset = 0.0f;
	FLOAT DepthScale = 0.0f;
	// How far the light's shadows reach; the depth scale is taken per unit of it.
	FLOAT ShadowDistance = 0.0f;
};
