// The base archive's behaviour: bit transfers, byte order and the checks that
// loaders of outside data use before they allocate.
#include "core/Base/Archive.h"

#include <bit>
#include <cstring>

// Whole bytes are moved, so 12 bits take (12 + 7) / 8 = 2 bytes. The sum is 64-bit because a
// length near the INT limit would overflow.
void FArchive::SerializeBits(void* V, INT LengthBits)
{
	if (LengthBits <= 0)
		return;
	const INT Bytes = static_cast<INT>((static_cast<SQWORD>(LengthBits) + 7) / 8);
	Serialize(V, Bytes);
	// Clears the unused high bits after a load: for 12 bits the last byte is masked with 0x0F.
	// Saving writes them as they are.
	if (IsLoading() && (LengthBits & 7))
		static_cast<BYTE*>(V)[Bytes - 1] &= static_cast<BYTE>((1u << (LengthBits & 7)) - 1);
}

// Max is ignored here: four bytes are always transferred and a loaded value is not range-checked.
void FArchive::SerializeInt(DWORD& Value, DWORD Max)
{
	(void)Max;
	ByteOrderSerialize(&Value, 4);
}

UBOOL FArchive::AtEnd()
{
	const INT Pos = Tell();
	return Pos != INDEX_NONE && Pos >= TotalSize();
}

UBOOL FArchive::AtStopper()
{
	const INT Pos = Tell();
	return Pos != INDEX_NONE && Stopper != INDEX_NONE && Pos >= Stopper;
}

// Walks memory from the last byte to the first, which reverses the order in both directions
// without altering V on a save.
void FArchive::ByteOrderSerializeSwapped(void* V, INT Length)
{
	BYTE* P = static_cast<BYTE*>(V);
	for (INT i = Length - 1; i >= 0; --i)
		SerializeFast(P + i, 1);
}

// Serialize takes an INT length, so larger blocks go in 1 GB pieces. An error ends the loop and
// leaves the rest of V untouched.
void FArchive::SerializeLarge(void* V, QWORD Length)
{
	const QWORD Piece = 1u << 30;
	BYTE* P = static_cast<BYTE*>(V);
	while (Length && !ArIsError)
	{
		const QWORD N = Length < Piece ? Length : Piece;
		Serialize(P, static_cast<INT>(N));
		P += N;
		Length -= N;
	}
}

SQWORD FArchive::RemainingBytes()
{
	const INT Pos = Tell();
	const INT Size = TotalSize();
	if (Pos == INDEX_NONE || Size == INDEX_NONE)
		return -1;
	return Size > Pos ? static_cast<SQWORD>(Size) - Pos : 0;
}

// Call before allocating for a loaded count. With a known size, 1000 items of 4 bytes fail when
// 3000 remain; with an unknown one (-1), the memory needed is capped instead.
UBOOL FArchive::CheckLoadCount(INT Count, SIZE_T MinBytesEach, SIZE_T MemoryBytesEach)
{
	if (Count < 0 || ArIsError)
	{
		SetError();
		return 0;
	}
	const SQWORD Left = RemainingBytes();
	const QWORD Stored = static_cast<QWORD>(Count) * static_cast<QWORD>(MinBytesEach);
	const QWORD Memory = static_cast<QWORD>(Count) * static_cast<QWORD>(MemoryBytesEach > MinBytesEach ? MemoryBytesEach : MinBytesEach);
	const UBOOL TooBig = Left >= 0 ? Stored > static_cast<QWORD>(Left) : Memory > static_cast<QWORD>(MAX_UNSIZED_LOAD_BYTES);
	if (TooBig)
	{
		SetError();
		return 0;
	}
	return 1;
}
