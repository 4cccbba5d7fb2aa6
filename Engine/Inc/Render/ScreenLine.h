// Two points of four floats each, the record the render interface draws
// screen-space quads and procedural tiles from: a tile's top-left and
// bottom-right corners, each X, Y, U, V.
#pragma once

#include "core/Base/CoreTypes.h"

struct FScreenLine
{
	FLOAT A[4];
	FLOAT B[4];
};
