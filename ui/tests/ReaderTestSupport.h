#pragma once
// The host a package reader test reads through: files in memory, the default
// readers and a package manager; the pools must be empty when it ends.
#include "UiTestSupport.h"

#include "../fuzz/MemoryFiles.h"
#include "ui/BinaryReader.h"
#include "ui/ElementPool.h"

namespace tarsk::test {

class ReaderFixture : public ::testing::Test {
protected:
	void SetUp() override
	{
		Factory::Create(new TestInstanceFactory, new DefaultReaderFactory, new DefaultActionFactory, nullptr);
		manager = new PackageManager;
		files = new MemoryFiles;
		SetFileSystem(files);
	}
	void TearDown() override
	{
		delete manager;
		DestroyFileSystem();
		DestroyFactory();
		for (int k = 0; k < kPoolClassCount; ++k)
			EXPECT_EQ(GetPool(static_cast<PoolClass>(k)).BlockCount(), 0u) << "pool " << k;
	}
	PackageManager* manager = nullptr;
	MemoryFiles* files = nullptr;
};

} // namespace tarsk::test
