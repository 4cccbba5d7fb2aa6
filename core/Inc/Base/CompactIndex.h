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
inline FArchive& appSerializeCompactIndex(FArchive& Ar, INT& Value)
{
	// One byte of 0 to 63 (most names and references of a package) taken
	// straight from a loading archive's read window, without a call.
	if (Ar.ArWindow != Ar.ArWindowEnd && !(Ar.ArWindow[0] & 0xC0) && Ar.ArIsLoading && !Ar.ArIsSaving && !Ar.ArIsError)
	{
		Value = *Ar.ArWindow++;
		return Ar;
	}
	return appSerializeCompactIndexGeneral(Ar, Value);
}

// Encodes Value into Out (room for 5 bytes); returns the number of bytes.
INT appEncodeCompactIndex(INT Value, BYTE Out[5]);
// Decodes one compact index from at most Size bytes of Data. Returns the
// number of bytes used, or 0 when Data ends before the index does (never
// with 5 bytes or more: an index takes at most 5).
inline INT appDecodeCompactIndex(const BYTE* Data, INT Size, INT& Value)
{
	if (!Data || Size < 1)
		return 0;
	// The bits are gathered as the bytes come (every reference of a large
	// package passes here); shifts stay below 32 and a fifth byte's bits past
	// the 32 drop out, as the archive's byte-by-byte read drops them.
	const BYTE First = Data[0];
	DWORD M = First & 0x3Fu;
	INT Count = 1;
	if (First & 0x40)
	{
		for (INT Shift = 6;; Shift += 7)
		{
			if (Count >= Size)
				return 0;
			const BYTE B = Data[Count++];
			if (Count == 5)
			{
				M |= static_cast<DWORD>(B) << 27;
				break;
			}
			M |= static_cast<DWORD>(B & 0x7Fu) << Shift;
			if (!(B & 0x80))
				break;
		}
	}
	Value = static_cast<INT>((First & 0x80) ? 0u - M : M);
	return Count;
}

// Serializes an INT lvalue as a compact index: Ar << AR_INDEX(Count).
#define AR_INDEX(intref) (*reinterpret_cast<FCompactIndex*>(&(intref)))
