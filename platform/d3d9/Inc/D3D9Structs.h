// Plain records passed through the Direct3D-shaped layer.
#pragma once

#include "platform/d3d9/D3D9Enums.h"

#include <cstdint>

namespace d3d9
{
	typedef uint32_t D3DCOLOR;

	// Masks each channel to its low eight bits, so 256 turns into 0 instead of spilling into the
	// channel above. (255, 16, 32, 48) gives 0xFF102030.
	constexpr D3DCOLOR D3DCOLOR_ARGB(uint32_t A, uint32_t R, uint32_t G, uint32_t B)
	{
		return ((A & 0xFF) << 24) | ((R & 0xFF) << 16) | ((G & 0xFF) << 8) | (B & 0xFF);
	}

	struct RECT
	{
		int32_t left, top, right, bottom;
	};

	struct D3DRECT
	{
		int32_t x1, y1, x2, y2;
	};

	struct D3DBOX
	{
		uint32_t Left, Top, Right, Bottom, Front, Back;
	};

	struct D3DVIEWPORT9
	{
		uint32_t X, Y, Width, Height;
		float MinZ, MaxZ;
	};

	struct D3DLOCKED_RECT
	{
		// Bytes from the start of one row to the next. It can exceed the bytes a row uses, so step
		// through pBits by Pitch and not by width times texel size.
		int32_t Pitch;
		void* pBits;
	};

	struct D3DLOCKED_BOX
	{
		int32_t RowPitch;
		// Bytes from one depth slice to the next: texel (x, y, z) of an uncompressed format starts
		// at z * SlicePitch + y * RowPitch + x * texel size.
		int32_t SlicePitch;
		void* pBits;
	};

	struct D3DSURFACE_DESC
	{
		D3DFORMAT Format;
		D3DRESOURCETYPE Type;
		uint32_t Usage;
		D3DPOOL Pool;
		D3DMULTISAMPLE_TYPE MultiSampleType;
		uint32_t MultiSampleQuality;
		uint32_t Width, Height;
	};

	struct D3DVOLUME_DESC
	{
		D3DFORMAT Format;
		D3DRESOURCETYPE Type;
		uint32_t Usage;
		D3DPOOL Pool;
		uint32_t Width, Height, Depth;
	};

	struct D3DVERTEXBUFFER_DESC
	{
		D3DFORMAT Format;
		D3DRESOURCETYPE Type;
		uint32_t Usage;
		D3DPOOL Pool;
		uint32_t Size;
		uint32_t FVF;
	};

	struct D3DINDEXBUFFER_DESC
	{
		D3DFORMAT Format;
		D3DRESOURCETYPE Type;
		uint32_t Usage;
		D3DPOOL Pool;
		uint32_t Size;
	};

	struct D3DDISPLAYMODE
	{
		uint32_t Width, Height, RefreshRate;
		D3DFORMAT Format;
	};

	struct D3DPRESENT_PARAMETERS
	{
		uint32_t BackBufferWidth;
		uint32_t BackBufferHeight;
		D3DFORMAT BackBufferFormat;
		uint32_t BackBufferCount;
		D3DMULTISAMPLE_TYPE MultiSampleType;
		uint32_t MultiSampleQuality;
		D3DSWAPEFFECT SwapEffect;
		void* hDeviceWindow;
		int32_t Windowed;
		int32_t EnableAutoDepthStencil;
		D3DFORMAT AutoDepthStencilFormat;
		uint32_t Flags;
		uint32_t FullScreen_RefreshRateInHz;
		uint32_t PresentationInterval;
	};

	struct D3DADAPTER_IDENTIFIER9
	{
		char Driver[512];
		char Description[512];
		char DeviceName[32];
		uint32_t DriverVersionLowPart;
		uint32_t DriverVersionHighPart;
		uint32_t VendorId;
		uint32_t DeviceId;
		uint32_t SubSysId;
		uint32_t Revision;
		uint8_t DeviceIdentifier[16];
		uint32_t WHQLLevel;
	};

	struct D3DPSHADERCAPS2_0
	{
		uint32_t Caps;
		int32_t DynamicFlowControlDepth;
		int32_t NumTemps;
		int32_t StaticFlowControlDepth;
		int32_t NumInstructionSlots;
	};

	// The capability record, reduced to the members the render device reads.
	struct D3DCAPS9
	{
		D3DDEVTYPE DeviceType;
		uint32_t AdapterOrdinal;
		uint32_t Caps;
		uint32_t Caps2;
		uint32_t PrimitiveMiscCaps;
		uint32_t TextureCaps;
		uint32_t TextureFilterCaps;
		uint32_t CubeTextureFilterCaps;
		uint32_t MaxTextureWidth;
		uint32_t MaxTextureHeight;
		uint32_t MaxTextureAspectRatio;
		uint32_t MaxAnisotropy;
		uint32_t MaxPrimitiveCount;
		uint32_t MaxVertexIndex;
		uint32_t MaxStreams;
		// The high word tells the kind, 0xFFFE for vertex and 0xFFFF for pixel, and the low word
		// holds major and minor version, so 0xFFFE0300 is 3.0. Compare versions within one kind,
		// as a pixel version is numerically above a vertex one.
		uint32_t VertexShaderVersion;
		uint32_t MaxVertexShaderConst;
		uint32_t PixelShaderVersion;
		uint32_t NumSimultaneousRTs;
		D3DPSHADERCAPS2_0 PS20Caps;
	};

	struct D3DVERTEXELEMENT9
	{
		uint16_t Stream;
		uint16_t Offset;
		uint8_t Type;
		uint8_t Method;
		uint8_t Usage;
		uint8_t UsageIndex;
	};

	// Closes an element array, which carries no count of its own; a reader stops at this stream
	// number.
	constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return { D3DDECL_END_STREAM, 0, D3DDECLTYPE_UNUSED, 0, 0, 0 }; }

	struct D3DGAMMARAMP
	{
		// Indexed by an 8-bit channel value; a linear ramp over the full range holds i * 257 at
		// entry i.
		uint16_t red[256];
		uint16_t green[256];
		uint16_t blue[256];
	};

	struct D3DCOLORVALUE
	{
		float r, g, b, a;
	};

	struct D3DMATERIAL9
	{
		D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
		float Power;
	};

	// A row-vector matrix: m[row][column], points transform as v * M.
	struct D3DMATRIX
	{
		// With row vectors the translation sits in the last row, m[3][0] to m[3][2].
		float m[4][4];
	};

	enum D3DTRANSFORMSTATETYPE : uint32_t
	{
		D3DTS_VIEW = 2,
		D3DTS_PROJECTION = 3,
		D3DTS_TEXTURE0 = 16,
		// The values are sparse, so they do not serve as indices into an array of four matrices.
		D3DTS_WORLD = 256,
	};
}
