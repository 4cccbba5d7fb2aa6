// How the bytes of each format are laid out: texel or 4x4 block size.
#pragma once

#include "platform/d3d9/D3D9Enums.h"

#include <cstdint>

namespace d3d9
{
	struct FormatLayout
	{
		bool Known = false;
		uint32_t BytesPerBlock = 0;
		// 1 for plain formats, 4 for the block-compressed ones.
		uint32_t BlockSize = 1;
		bool Depth = false;
		bool Stencil = false;
	};

	FormatLayout LayoutOf(D3DFORMAT Format);
	// Bytes per row: for compressed formats one row of 4x4 blocks.
	uint32_t RowPitch(D3DFORMAT Format, uint32_t Width);
	uint32_t RowCount(D3DFORMAT Format, uint32_t Height);
}
