// Fuzz entry of the save-game trailer reader: any bytes give no trailer, a
// damaged one, or an archive that lies wholly inside the file before the trailer.
#include "engine/Session/SaveGameTrailer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 0x7FFFFFFF) return 0;
	FSaveTrailerView View;
	const INT Length = static_cast<INT>(Size);
	if (appFindSaveTrailer(Data, Length, View) == SAVETRAILER_Found)
	{
		if (View.Offset < 0 || View.Size < 0 || View.Offset + View.Size + SAVE_TRAILER_BYTES != Length) __builtin_trap();
		INT Sum = 0;
		for (INT i = 0; i < View.Size; ++i) Sum ^= Data[View.Offset + i];
		(void)Sum;
	}
	return 0;
}
