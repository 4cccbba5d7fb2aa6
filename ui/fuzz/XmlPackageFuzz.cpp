// UI packages in their text form from outside: any text either reads into a
// package or is refused, and closing what was read leaves nothing behind.
#include "FuzzHost.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	tarsk::test::FuzzFiles().files["m\\p.mgm"] = std::string(reinterpret_cast<const char*>(data), size);
	tarsk::test::OpenAndClose("m", "p.mgm");
	return 0;
}
