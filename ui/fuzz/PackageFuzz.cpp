// Binary UI packages from outside: any bytes after a good header either read
// into a package or are refused, leaving nothing in the pools.
#include "MemoryFiles.h"
#include "ui/BinaryReader.h"
#include "ui/DefaultFactories.h"
#include "ui/ElementPool.h"
#include "ui/Factory.h"
#include "ui/Package.h"
#include "ui/PackageManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static tarsk::test::MemoryFiles* files = [] {
		auto* f = new tarsk::test::MemoryFiles;
		tarsk::SetFileSystem(f);
		tarsk::Factory::Create(new tarsk::DefaultInstanceFactory, new tarsk::DefaultReaderFactory,
		                       new tarsk::DefaultActionFactory, nullptr);
		tarsk::SetPackageManager(new tarsk::PackageManager);
		return f;
	}();
	// The header is the reader's first gate; fuzz the body behind a good one as well.
	std::string bytes(reinterpret_cast<const char*>(data), size);
	if (size > 0 && (data[0] & 1))
		bytes = std::string("TARSK\x00\x00\x00\xAB\x09\x00\x00\x00\x00", 14) + bytes.substr(1);
	files->files["m\\p"] = bytes;
	tarsk::PackageManager& manager = *tarsk::GetPackageManager();
	if (tarsk::Package* package = manager.OpenPackage("m", "p"))
		manager.ClosePackage(package);
	for (int k = 0; k < tarsk::kPoolClassCount; ++k)
		if (tarsk::GetPool(static_cast<tarsk::PoolClass>(k)).BlockCount() != 0)
			std::abort();
	return 0;
}
