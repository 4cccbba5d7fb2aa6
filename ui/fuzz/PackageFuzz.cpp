// Binary UI packages from outside: any bytes after a good header either read
// into a package or are refused, leaving nothing in the pools.
#include "FuzzHost.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The header is the reader's first gate; fuzz the body behind a good one as well.
	std::string bytes(reinterpret_cast<const char*>(data), size);
	if (size > 0 && (data[0] & 1))
		bytes = std::string("TARSK\x00\x00\x00\xAB\x09\x00\x00\x00\x00", 14) + bytes.substr(1);
	tarsk::test::FuzzFiles().files["m\\p"] = bytes;
	tarsk::test::OpenAndClose("m", "p");
	return 0;
}
