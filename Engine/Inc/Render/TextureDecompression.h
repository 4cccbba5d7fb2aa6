// The block decoder that turns DXT1, DXT3 and DXT5 levels back into 32-bit
// colour for tools that need pixels the CPU can read.
#pragma once

#include "core/Base/DynamicArray.h"

class FDXTDecoder
{
public:
	// Source holds SourceBytes bytes of blocks of a level of Width x Height.
	FDXTDecoder(const BYTE* InSource, INT InSourceBytes, INT InFormat, INT Width, INT Height);
	virtual ~FDXTDecoder() = default;

	// A zero-filled output of OutWidth x OutHeight pixels; false (with a
	// warning) when the size is negative or too large to hold.
	UBOOL Allocate();
	// Writes every whole 4 x 4 block into the output: red, green, blue, alpha
	// a pixel, rows top to bottom. False, writing nothing, when the source is
	// shorter than its blocks, the format is not a block format or nothing
	// was allocated.
	UBOOL Decode();

	const BYTE* Source;
	INT SourceBytes;
	INT SourceFormat;
	INT OutWidth;
	INT OutHeight;
	TArray<BYTE> Output;
};
