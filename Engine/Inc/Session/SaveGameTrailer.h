// The trailer at the end of a save game (or a map file) that carries the
// physics world's archive: the archive's N bytes, then N, then 1, then the
// magic word, each of the three a little-endian 32-bit word. A reader finds it
// from the end of the file and trusts none of its numbers.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

constexpr DWORD SAVE_TRAILER_MAGIC = 0xDEADF00Fu;
constexpr INT SAVE_TRAILER_BYTES = 12;

enum ESaveTrailer
{
	SAVETRAILER_None,    // no magic at the end: the file carries no physics archive
	SAVETRAILER_Found,   // Offset and Size give the archive
	SAVETRAILER_Damaged, // the magic is there, but the flag word is zero or the length runs past the file
};

struct FSaveTrailerView
{
	INT Offset = 0;
	INT Size = 0;
};

// Appends Archive and its trailer to File.
void appAppendSaveTrailer(TArray<BYTE>& File, const TArray<BYTE>& Archive);
// Looks for the trailer at the end of Data; the magic is checked before anything else.
ESaveTrailer appFindSaveTrailer(const BYTE* Data, INT Size, FSaveTrailerView& Out);
