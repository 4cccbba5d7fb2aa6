// Fuzz entry over the bitmap file reader: each input is a ".bmp" file's bytes.
// A bitmap that is read must have the size it reports.
#include "launch/BitmapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 20)) return 0;
	INT Width = -1, Height = -1;
	plat::HBITMAP Bitmap = LoadBitmapBytes(Data, Size, Width, Height);
	if (!Bitmap)
	{
		if (Width != 0 || Height != 0) std::abort();
		return 0;
	}
	int W = 0, H = 0;
	if (!plat::GetBitmapSize(Bitmap, &W, &H) || W != Width || H != Height) std::abort();
	plat::DeleteObject(Bitmap);
	return 0;
}
