// A rectangle in screen pixels with a texture rectangle, drawn with the
// device's quad buffers outside the render interface's state stack.
#pragma once

#include "core/Base/CoreTypes.h"

class UD3DRenderDevice;

struct FD3DScreenQuad
{
	UD3DRenderDevice* Device;
	// The six vertex-constant registers (c67-c72) that place the quad.
	FLOAT Registers[6][4];

	FD3DScreenQuad(UD3DRenderDevice* InDevice, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT S1, FLOAT T1, FLOAT S2, FLOAT T2);
	// With pixel shader PixelShaderIndex of table A and c0 = (R, G, B, Alpha).
	void Draw(INT PixelShaderIndex, FLOAT Alpha, FLOAT R, FLOAT G, FLOAT B);
	// The states, streams, vertex program and constants of the quad, for a
	// pixel program the caller binds; Finish draws and restores the states.
	void Place();
	void Finish();
};
