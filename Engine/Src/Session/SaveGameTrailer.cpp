/*
 * Stores an archive at the end of a save file's bytes and finds it again by reading backwards from
 * the end. The archive comes first, then three little-endian words: its length, a 1 and
 * SAVE_TRAILER_MAGIC. A reader therefore needs only the file's bytes and size.
 */
#include "engine/Session/SaveGameTrailer.h"

namespace
{
	void TrailerPutWord(TArray<BYTE>& File, DWORD V)
	{
		for (INT i = 0; i < 4; ++i) File.AddItem(static_cast<BYTE>((V >> (8 * i)) & 0xFF));
	}

	DWORD TrailerGetWord(const BYTE* P)
	{
		return static_cast<DWORD>(P[0]) | (static_cast<DWORD>(P[1]) << 8) | (static_cast<DWORD>(P[2]) << 16) | (static_cast<DWORD>(P[3]) << 24);
	}
}

void appAppendSaveTrailer(TArray<BYTE>& File, const TArray<BYTE>& Archive)
{
	for (INT i = 0; i < Archive.Num(); ++i) File.AddItem(Archive(i));
	TrailerPutWord(File, static_cast<DWORD>(Archive.Num()));
	TrailerPutWord(File, 1);
	TrailerPutWord(File, SAVE_TRAILER_MAGIC);
}

ESaveTrailer appFindSaveTrailer(const BYTE* Data, INT Size, FSaveTrailerView& Out)
{
	Out = FSaveTrailerView();
	if (!Data || Size < SAVE_TRAILER_BYTES) return SAVETRAILER_None;
	const BYTE* End = Data + Size;
	if (TrailerGetWord(End - 4) != SAVE_TRAILER_MAGIC) return SAVETRAILER_None;
	if (TrailerGetWord(End - 8) == 0) return SAVETRAILER_Damaged;
	const DWORD Length = TrailerGetWord(End - 12);
	// The size check above keeps the subtraction from going negative, and the unsigned compare
	// also rejects any length that would be negative as an INT.
	if (Length > static_cast<DWORD>(Size - SAVE_TRAILER_BYTES)) return SAVETRAILER_Damaged;
	Out.Size = static_cast<INT>(Length);
	Out.Offset = Size - SAVE_TRAILER_BYTES - Out.Size;
	return SAVETRAILER_Found;
}
