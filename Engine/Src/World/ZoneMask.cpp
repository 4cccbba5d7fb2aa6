/*
 * Stores a zone mask in one of two layouts chosen by the archive's licensee version: one 64-bit
 * value below 51, otherwise a count and that many bytes. Loading clears the mask first because the
 * byte path only ORs bits in.
 */
#include "engine/World/ZoneMask.h"

#include "core/Base/Archive.h"

namespace
{
	// From this licensee version on, masks are stored as a byte count and bytes.
	const INT VER_MASK_BYTES = 51;
	const INT MASK_BYTES = 16;
}

FArchive& operator<<(FArchive& Ar, FZoneMask& Mask)
{
	if (Ar.IsLoading()) Mask.Clear();
	if (Ar.LicenseeVer() < VER_MASK_BYTES)
	{
		QWORD Bits = static_cast<QWORD>(Mask.Words[0]) | (static_cast<QWORD>(Mask.Words[1]) << 32);
		Ar << Bits;
		if (Ar.IsLoading())
		{
			Mask.Words[0] = static_cast<DWORD>(Bits);
			Mask.Words[1] = static_cast<DWORD>(Bits >> 32);
		}
		return Ar;
	}
	INT Count = MASK_BYTES;
	Ar << Count;
	if (Ar.IsLoading() && !Ar.CheckLoadCount(Count, 1)) return Ar;
	for (INT k = 0; k < Count && !Ar.IsError(); ++k)
	{
		// Byte 5 is bits 8 to 15 of word 1; bytes past 16 are read and dropped.
		BYTE Byte = k < MASK_BYTES ? static_cast<BYTE>(Mask.Words[k >> 2] >> ((k & 3) * 8)) : 0;
		Ar << Byte;
		if (Ar.IsLoading() && k < MASK_BYTES) Mask.Words[k >> 2] |= static_cast<DWORD>(Byte) << ((k & 3) * 8);
	}
	return Ar;
}
