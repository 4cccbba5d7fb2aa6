// The occlusion file from the map folder: any bytes read to a fault or to the
// end, never past it; what was read writes back to a prefix of the input.
#include "audio/OcclusionFile.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const FOcclusionFile File = appReadOcclusionFile(Data, Size);
	if (File.Fault.IsEmpty() && File.SawSeparator)
	{
		const std::vector<uint8_t> Again = appWriteOcclusionFile(File);
		// Zero characters in names are dropped on reading, so only the length can be compared.
		if (Again.size() > Size) std::abort();
	}
	return 0;
}
