// FZoneMask: a set of up to 128 zones, bit n standing for zone n, kept as
// four 32-bit words.
#pragma once

#include "core/Base/CoreTypes.h"

class FArchive;

enum { MAX_ZONES = 128 };

struct FZoneMask
{
	DWORD Words[4] = {0, 0, 0, 0};

	UBOOL Contains(INT Zone) const { return Zone >= 0 && Zone < MAX_ZONES && (Words[Zone >> 5] >> (Zone & 31)) & 1; }
	void Add(INT Zone) { if (Zone >= 0 && Zone < MAX_ZONES) Words[Zone >> 5] |= 1u << (Zone & 31); }
	void Clear() { Words[0] = Words[1] = Words[2] = Words[3] = 0; }
	FZoneMask& operator|=(const FZoneMask& M)
	{
		for (INT w = 0; w < 4; ++w) Words[w] |= M.Words[w];
		return *this;
	}
	bool operator==(const FZoneMask& M) const
	{
		return Words[0] == M.Words[0] && Words[1] == M.Words[1] && Words[2] == M.Words[2] && Words[3] == M.Words[3];
	}

	// Old data (licensee version 50 and before) keeps 64 bits in 8 bytes;
	// newer data a byte count (16 when saving) and that many bytes, byte k
	// carrying bits 8k to 8k+7. Bytes beyond the sixteenth are read and dropped.
	friend FArchive& operator<<(FArchive& Ar, FZoneMask& Mask);
};
