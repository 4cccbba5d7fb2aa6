// Keyless scrambler: each byte is XORed with a value derived from its
// position, then the bytes are transposed along the diagonals of a square
// grid. Keeps the length; Decode undoes Encode exactly.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class CKVXor : public clExtalloc_Override_Baseclass
{
public:
	// Shared by both ends of a link.
	static const uint8_t XorOffset = 0x5A;

	bool Encode(uint8_t* Buffer, uint32_t Length) const;
	bool Decode(uint8_t* Buffer, uint32_t Length) const;

	// Side of the grid: the smallest s with s * s >= Length.
	static uint32_t GridSide(uint32_t Length);
};
