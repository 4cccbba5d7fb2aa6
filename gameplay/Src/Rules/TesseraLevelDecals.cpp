/*
 * Keeps decal records in one fixed buffer that wraps round and overwrites the oldest. Push puts a
 * record in front of a list whose head the caller holds, and returns a handle that Find later
 * checks against the ring's position. A list thus ends by itself at the first record that is
 * overwritten or past its end time.
 */
#include "gameplay/Rules/TesseraLevelDecals.h"

#include <cstring>

namespace
{
	constexpr DWORD OffsetMask = 0xFFFFu;
	constexpr DWORD GenerationOf(DWORD Handle) { return Handle >> 16; }
}

DWORD FDecalRing::Push(DWORD Head, BYTE EntryIndex, BYTE ClassByte, const FMatrix& Matrix, DOUBLE Now)
{
	if (Offset + RecordBytes > Bytes)
	{
		++Generation;
		Offset = 0;
	}
	FDecalRecord Record{};
	Record.Next = Head;
	Record.EntryIndex = EntryIndex;
	Record.ClassByte = ClassByte;
	std::memcpy(Record.Matrix, Matrix.M, sizeof(Record.Matrix));
	Record.EndTime = Now + DECAL_LifeSeconds;
	Record.FadeStartTime = Now + DECAL_FadeSeconds;
	std::memcpy(Buffer + Offset, &Record, RecordBytes);
	// The upper 16 bits hold the generation and the lower 16 the byte offset: generation 3 at
	// offset 0 gives 0x00030000.
	const DWORD Handle = ((Generation & OffsetMask) << 16) | Offset;
	Offset += RecordBytes;
	return Handle;
}

const FDecalRecord* FDecalRing::Find(DWORD Handle) const
{
	const DWORD At = Handle & OffsetMask;
	// Handles are made only at record boundaries; anything else is not ours.
	if (At % RecordBytes != 0 || At + RecordBytes > Bytes) return nullptr;
	const DWORD Current = Generation & OffsetMask;
	const DWORD Previous = (Generation - 1) & OffsetMask;
	// In the current round the records below Offset are live; of the round before, only those from
	// Offset on are not yet overwritten.
	const UBOOL bLive = GenerationOf(Handle) == Current ? At < Offset
		: (Generation != 0 && GenerationOf(Handle) == Previous && At >= Offset);
	return bLive ? reinterpret_cast<const FDecalRecord*>(Buffer + At) : nullptr;
}

const FDecalRecord* FDecalRing::FindShowing(DWORD Handle, DOUBLE Now) const
{
	const FDecalRecord* R = Find(Handle);
	return R && Now < R->EndTime ? R : nullptr;
}

INT FDecalRing::CountShowing(DWORD Head, DOUBLE Now) const
{
	INT Count = 0;
	// Each step goes to an older record, and a list never holds more than the ring.
	for (const FDecalRecord* R = FindShowing(Head, Now); R && Count < static_cast<INT>(Bytes / RecordBytes); R = FindShowing(R->Next, Now))
		++Count;
	return Count;
}

// The bytes stay, but at generation 0 and offset 0 Find accepts no handle until the next Push.
void FDecalRing::Reset()
{
	Offset = 0;
	Generation = 0;
}

FDecalRing& appDecalRing()
{
	static FDecalRing Ring;
	return Ring;
}
