// The compact index: the variable-length signed 32-bit integer (1 to 5 bytes)
// that archives use for counts, table indices and references.
//   byte 1: bit 7 sign, bit 6 "more follows", bits 0-5 = bits 0-5 of |V|
//   bytes 2-4: bit 7 "more follows", bits 0-6 = the next 7 bits of |V|
//   byte 5: |V| >> 27
#pragma once

#include "core/Base/Archive.h"
#include "core/Base/CoreTypes.h"

// Wraps an INT so that `Ar << FCompactIndex(Value)`-style code reads as what it stores.
struct FCompactIndex
{
	INT Value;
};

// Reads or writes Value in place as one compact index. An archive that is
// neither loading nor saving (a counting or reference-collecting pass) sees
// the value as 4 raw bytes.
FArchive& operator<<(FArchive& Ar, FCompactIndex& I);
FArchive& appSerializeCompactIndexGeneral(FArchive& Ar, INT& Value);

// Encodes Value into Out (room for 5 bytes); returns the number of bytes.
INT appEncodeCompactIndex(INT Value, BYTE Out[5]);
// Decodes one compact index from at most Size bytes of Data. Returns the
// number of bytes used, or 0 when Data ends before the index does (never
// with 5 bytes or more: an index takes at most 5).
inline INT appDecodeCompactIndex(const BYTE* Data, INT Size, INT& Value)
{
	if (!Data || Size < 1)
		return 0;
	// Every reference of a large package passes here: the loop is unrolled
	// (a caller that knows five bytes are there has the size checks fold
	// away). A fifth byte's bits past the 32 drop out, as the archive's
	// byte-by-byte read drops them.
	const BYTE First = Data[0];
	DWORD M = First & 0x3Fu;
	INT Count = 1;
	if (First & 0x40)
	{
#pragma GCC unroll 4
		for (INT i = 1; i < 5; ++i)
		{
			if (Size <= i) return 0;
			const BYTE B = Data[i];
			Count = i + 1;
			if (i == 4)
			{
				M |= static_cast<DWORD>(B) << 27;
				break;
			}
			M |= static_cast<DWORD>(B & 0x7Fu) << (7 * i - 1);
			if (!(B & 0x80)) break;
		}
	}
	Value = static_cast<INT>((First & 0x80) ? 0u - M : M);
	return Count;
}

// A positive compact index of one to three bytes (below 2^20: the names and
// references of packages of up to a million of them) of the Avail bytes at
// Data, decoded in a few steps: the bytes it takes, or 0 for any other
// (which appDecodeCompactIndex reads).
inline INT appDecodeShortCompactIndex(const BYTE* Data, SQWORD Avail, INT& Value)
{
	if (Avail < 1 || (Data[0] & 0x80))
		return 0;
	if (!(Data[0] & 0x40))
	{
		Value = Data[0];
		return 1;
	}
	if (Avail < 2)
		return 0;
	if (!(Data[1] & 0x80))
	{
		Value = (Data[0] & 0x3F) | (Data[1] << 6);
		return 2;
	}
	if (Avail < 3 || (Data[2] & 0x80))
		return 0;
	Value = (Data[0] & 0x3F) | ((Data[1] & 0x7F) << 6) | (Data[2] << 13);
	return 3;
}

inline FArchive& appSerializeCompactIndex(FArchive& Ar, INT& Value)
{
	// Taken straight from a loading archive's read window, without a call:
	// one byte of 0 to 63 (most counts and names) at once, a longer index
	// where the window holds the longest (the references of a package, most
	// of them of one to three bytes).
	if (Ar.ArWindow != Ar.ArWindowEnd && Ar.ArIsLoading && !Ar.ArIsSaving && !Ar.ArIsError)
	{
		if (!(Ar.ArWindow[0] & 0xC0))
		{
			Value = *Ar.ArWindow++;
			return Ar;
		}
		if (Ar.ArWindowEnd - Ar.ArWindow >= 5)
		{
			Ar.ArWindow += appDecodeCompactIndex(Ar.ArWindow, 5, Value);
			return Ar;
		}
	}
	return appSerializeCompactIndexGeneral(Ar, Value);
}

// Serializes an INT lvalue as a compact index: Ar << AR_INDEX(Count).
#define AR_INDEX(intref) (*reinterpret_cast<FCompactIndex*>(&(intref)))
