/*
 * Answers format questions for the texture code: which family a format belongs to, how many bytes
 * a level takes, and how many bits cover a side.
 */
#include "engine/Render/Texture.h"

UBOOL appIsDXTFormat(INT Format)
{
	return Format == TEXFMT_DXT1 || Format == TEXFMT_DXT3 || Format == TEXFMT_DXT5;
}

UBOOL appIsPaletteFormat(INT Format)
{
	return Format == TEXFMT_P8 || Format == TEXFMT_P4 || Format == TEXFMT_P4Aligned || Format == TEXFMT_P8Aligned;
}

// Gives -1 for a negative side or a size past INT, and 0 for a format not listed. DXT sides rise
// to one 4x4 block: DXT1 at 2x1 takes 8 bytes.
INT appTextureLevelBytes(INT Format, INT USize, INT VSize)
{
	if (USize < 0 || VSize < 0) return -1;
	if (appIsDXTFormat(Format))
	{
		if (USize < 4) USize = 4;
		if (VSize < 4) VSize = 4;
	}
	const SQWORD N = static_cast<SQWORD>(USize) * VSize;
	SQWORD Bytes = 0;
	switch (Format)
	{
	case TEXFMT_P8: case TEXFMT_DXT3: case TEXFMT_DXT5: case TEXFMT_A8: case TEXFMT_P8Aligned: Bytes = N; break;
	case TEXFMT_RGBA32Legacy: case TEXFMT_RGBA8: Bytes = 4 * N; break;
	case TEXFMT_R5G6B5: case TEXFMT_G16: case TEXFMT_V8U8: Bytes = 2 * N; break;
	case TEXFMT_DXT1: case TEXFMT_P4: case TEXFMT_P4Aligned: Bytes = N / 2; break;
	case TEXFMT_RGB24: Bytes = 3 * N; break;
	default: Bytes = 0; break;
	}
	return Bytes > 0x7FFFFFFF ? -1 : static_cast<INT>(Bytes);
}

// Rounds up: 5 gives 3, and 1 or less gives 0.
BYTE appCeilLogTwo(INT Size)
{
	BYTE Bits = 0;
	for (DWORD V = Size > 1 ? static_cast<DWORD>(Size - 1) : 0u; V; V >>= 1) ++Bits;
	return Bits;
}
