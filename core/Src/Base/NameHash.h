// The name hash's step tables and its inline form, for appStrihash; the
// case folding of eight bytes at once, which the name table's own hash
// shares.
#pragma once

#include "core/Base/CoreTypes.h"

#include <bit>
#include <cstring>
#include <utility>

namespace NameHashSteps
{
// The name hash steps over GCRCTable's entries a byte at a time; Step[n]
// is one byte's share after n more bytes, so that eight bytes take one
// step of eight look-ups. The tables are built with the program (the
// values GCRCTable gets at start-up), so that a name hashed before
// start-up hashes the same after it.
struct FNameHashTables
{
	DWORD Step[8][256];
	constexpr FNameHashTables() : Step()
	{
		for (DWORD i = 0; i < 256; ++i)
		{
			DWORD C = i << 24;
			for (INT j = 0; j < 8; ++j)
				C = (C & 0x80000000u) ? (C << 1) ^ 0x04C11DB7u : (C << 1);
			Step[0][i] = C;
		}
		for (INT n = 1; n < 8; ++n)
			for (DWORD i = 0; i < 256; ++i)
				Step[n][i] = Step[0][Step[n - 1][i] & 255] ^ (Step[n - 1][i] >> 8);
	}
};
inline constexpr FNameHashTables GNameHashTables;

// Count bytes (up to eight), the first lowest, with a-z folded to A-Z and
// nothing else changed: per byte, a letter has its top bit clear and lies
// in 0x61-0x7A.
template <INT Count>
FORCEINLINE QWORD LoadFolded(const BYTE* P)
{
	QWORD W = 0;
	if constexpr (std::endian::native == std::endian::little)
		std::memcpy(&W, P, Count);
	else
		for (INT i = Count - 1; i >= 0; --i) W = (W << 8) | P[i];
	const QWORD Low7 = W & 0x7F7F7F7F7F7F7F7Full;
	const QWORD FromA = Low7 + 0x1F1F1F1F1F1F1F1Full; // top bit set from 'a' on
	const QWORD PastZ = Low7 + 0x0505050505050505ull; // top bit set past 'z'
	const QWORD Letters = FromA & ~PastZ & ~W & 0x8080808080808080ull;
	return W ^ (Letters >> 2);
}

// The hash after Count more bytes (up to eight) at P, in one step: byte j
// of the bytes meets the hash's byte j (the hash's bytes past Count only
// shift down) and takes Count - 1 - j more steps.
// The look-ups are written out whole (a fold over the byte positions): a
// loop over them is left rolled at -O2, with a shift by a register per byte.
template <INT Count, SIZE_T... J>
FORCEINLINE DWORD StepNameHashBytes(DWORD Out, QWORD W, std::index_sequence<J...>)
{
	const DWORD (&T)[8][256] = GNameHashTables.Step;
	return (Out ^ ... ^ T[Count - 1 - static_cast<INT>(J)][(W >> (8 * J)) & 255]);
}

template <INT Count>
FORCEINLINE DWORD StepNameHash(DWORD Hash, const BYTE* P)
{
	const QWORD W = LoadFolded<Count>(P) ^ Hash;
	const DWORD Out = Count < 4 ? Hash >> (8 * (Count < 4 ? Count : 0)) : 0;
	return StepNameHashBytes<Count>(Out, W, std::make_index_sequence<static_cast<SIZE_T>(Count)>());
}

}

// appStrihash(Text, Len), inline.
FORCEINLINE DWORD appNameHash(const ANSICHAR* Text, SIZE_T Len)
{
	using namespace NameHashSteps;
	const BYTE* P = reinterpret_cast<const BYTE*>(Text);
	DWORD Hash = 0;
	for (; Len >= 8; P += 8, Len -= 8)
		Hash = StepNameHash<8>(Hash, P);
	switch (Len)
	{
	case 7: return StepNameHash<7>(Hash, P);
	case 6: return StepNameHash<6>(Hash, P);
	case 5: return StepNameHash<5>(Hash, P);
	case 4: return StepNameHash<4>(Hash, P);
	case 3: return StepNameHash<3>(Hash, P);
	case 2: return StepNameHash<2>(Hash, P);
	case 1: return StepNameHash<1>(Hash, P);
	default: return Hash;
	}
}
