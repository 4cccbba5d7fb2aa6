#pragma once
// The host every package fuzz target reads through: files in memory, the
// default factories and a package manager, made once for the whole run.
#include "MemoryFiles.h"
#include "ui/BinaryReader.h"
#include "ui/DefaultFactories.h"
#include "ui/ElementPool.h"
#include "ui/Factory.h"
#include "ui/PackageManager.h"

#include <cstdlib>

namespace tarsk::test {

inline MemoryFiles& FuzzFiles()
{
	static MemoryFiles* files = [] {
		auto* f = new MemoryFiles;
		SetFileSystem(f);
		Factory::Create(new DefaultInstanceFactory, new DefaultReaderFactory, new DefaultActionFactory, nullptr);
		SetPackageManager(new PackageManager);
		return f;
	}();
	return *files;
}

// Opens and closes the package; a pool left holding blocks is a leak the run must stop at.
inline void OpenAndClose(const char* folder, const char* name)
{
	PackageManager& manager = *GetPackageManager();
	if (Package* package = manager.OpenPackage(folder, name))
		manager.ClosePackage(package);
	for (int k = 0; k < kPoolClassCount; ++k)
		if (GetPool(static_cast<PoolClass>(k)).BlockCount() != 0)
			std::abort();
}

} // namespace tarsk::test
