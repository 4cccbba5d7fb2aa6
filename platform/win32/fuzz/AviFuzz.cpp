// Fuzz entry over the AVI reader: each input is a capture file's bytes. A file
// that is read holds only frames of the size its format gives.
#include "platform/win32/Win32AviFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 20)) return 0;
	plat::AviMovie Movie;
	std::string Error;
	if (!plat::ReadAvi(Data, Size, Movie, Error))
	{
		if (Error.empty()) std::abort();
		return 0;
	}
	const size_t FrameBytes = static_cast<size_t>(Movie.Format.Width) * static_cast<size_t>(Movie.Format.Height) * 4u;
	for (const auto& Frame : Movie.Frames)
		if (Frame.size() != FrameBytes) std::abort();
	return 0;
}
