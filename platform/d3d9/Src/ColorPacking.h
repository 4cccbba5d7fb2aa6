// Writing one colour, depth or stencil value in a surface format, as clears
// and colour fills do.
#pragma once

#include "platform/d3d9/D3D9Structs.h"

#include <cstdint>

namespace d3d9
{
	// Bytes written to Out (at most 16); 0 when the format cannot be filled.
	uint32_t PackColor(D3DFORMAT Format, D3DCOLOR Color, uint8_t* Out);
	// Depth and stencil into one depth-format texel; Keep* leaves that part.
	void PackDepthStencil(D3DFORMAT Format, float Z, uint32_t Stencil, bool WriteDepth, bool WriteStencil, uint8_t* Texel);
	uint16_t FloatToHalf(float Value);
	float HalfToFloat(uint16_t Value);
}
