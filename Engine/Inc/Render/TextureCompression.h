// Block compression of 32-bit and palette textures into DXT1, DXT3 or DXT5,
// through a block-encoding kit that makes its own mip chain and hands the
// levels back one at a time.
#pragma once

#include "core/Base/CoreTypes.h"

enum { DXT_OPTIONS_BYTES = 40, DXT_OPTION_WORDS = 9 };

// The kit's output format codes.
enum EDxtKitFormat : _WORD
{
	DXTKIT_DXT1 = 10,
	DXTKIT_DXT1Alpha = 11,
	DXTKIT_DXT3 = 12,
	DXTKIT_DXT5 = 13,
};

// The options record for compressing to Target (a texture format), with the
// mip chain or level 0 only; OptionWords, when given, holds nine words the
// record takes as they are. False, the record left alone, for a target that
// is not a block format.
UBOOL appBuildDxtOptions(INT Target, UBOOL MakeMips, const INT* OptionWords, BYTE Out[DXT_OPTIONS_BYTES]);

// Receives each compressed level in order, level 0 first.
typedef INT (*FDxtLevelCallback)(const BYTE* Bytes, INT Level, INT ByteCount);

// The kit: compresses Width x Height pixels of Depth bytes (blue, green, red,
// alpha; Pitch bytes a row) as the options record asks, with a box-filtered
// chain down to 1 x 1 when it asks for one; levels smaller than a block are
// one padded block. False, delivering nothing, for a record or buffer it
// cannot take.
UBOOL appDxtCompressLevels(const BYTE* Pixels, INT Width, INT Height, INT Pitch, const BYTE Options[DXT_OPTIONS_BYTES],
	INT Depth, FDxtLevelCallback Callback);
