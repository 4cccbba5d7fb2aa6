/*
 * Maps each known format to its bytes per texel or block and its depth and stencil flags, then
 * derives row sizes and row counts from that table. RowPitch and RowCount both go through
 * LayoutOf, so a format added to the switch works in them too.
 */
#include "FormatLayout.h"

namespace d3d9
{
	FormatLayout LayoutOf(D3DFORMAT Format)
	{
		auto Plain = [](uint32_t Bytes) { FormatLayout L; L.Known = true; L.BytesPerBlock = Bytes; return L; };
		auto Block = [](uint32_t Bytes) { FormatLayout L; L.Known = true; L.BytesPerBlock = Bytes; L.BlockSize = 4; return L; };
		auto DepthOf = [](uint32_t Bytes, bool Stencil) { FormatLayout L; L.Known = true; L.BytesPerBlock = Bytes; L.Depth = true; L.Stencil = Stencil; return L; };
		switch (Format)
		{
		case D3DFMT_R8G8B8: return Plain(3);
		case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
		case D3DFMT_A2B10G10R10: case D3DFMT_A2R10G10B10: case D3DFMT_G16R16: case D3DFMT_X8L8V8U8:
		case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16: case D3DFMT_A2W10V10U10: case D3DFMT_G16R16F:
		case D3DFMT_R32F: case D3DFMT_INDEX32:
			return Plain(4);
		case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
		case D3DFMT_A8R3G3B2: case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8:
		case D3DFMT_L6V5U5: case D3DFMT_L16: case D3DFMT_R16F: case D3DFMT_INDEX16:
			return Plain(2);
		case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4:
			return Plain(1);
		case D3DFMT_A16B16G16R16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F: case D3DFMT_Q16W16V16U16:
			return Plain(8);
		case D3DFMT_A32B32G32R32F: return Plain(16);
		case D3DFMT_DXT1: return Block(8);
		case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return Block(16);
		case D3DFMT_D16: case D3DFMT_D16_LOCKABLE: case D3DFMT_DF16: return DepthOf(2, false);
		case D3DFMT_D15S1: return DepthOf(2, true);
		case D3DFMT_D24S8: case D3DFMT_D24X4S4: case D3DFMT_D24FS8: return DepthOf(4, true);
		case D3DFMT_D24X8: case D3DFMT_D32: case D3DFMT_D32F_LOCKABLE: return DepthOf(4, false);
		// An unlisted format has Known false and 0 bytes per block; its BlockSize of 1 keeps the
		// divisions below valid, and its RowPitch is 0.
		default: return FormatLayout{};
		}
	}

	uint32_t RowPitch(D3DFORMAT Format, uint32_t Width)
	{
		FormatLayout L = LayoutOf(Format);
		// Rounds up to whole blocks: a DXT1 row 5 texels wide is (5 + 3) / 4 = 2 blocks, 16 bytes.
		uint32_t Blocks = (Width + L.BlockSize - 1) / L.BlockSize;
		// Width 0 still counts as one block. Rows get no padding: 5 texels of R8G8B8 take 15
		// bytes.
		return (Blocks ? Blocks : 1) * L.BytesPerBlock;
	}

	uint32_t RowCount(D3DFORMAT Format, uint32_t Height)
	{
		FormatLayout L = LayoutOf(Format);
		// A DXT image 2 texels high still takes (2 + 3) / 4 = 1 row of blocks.
		uint32_t Rows = (Height + L.BlockSize - 1) / L.BlockSize;
		return Rows ? Rows : 1;
	}
}
