/*
 * Checks which names appFindPackageFile accepts when the default directory is a temporary System
 * folder. The fixture writes the files and swaps in its own file manager, and a table of names
 * then runs through the search one by one. Plain package names must be found, while paths, drive
 * prefixes, dot names and the empty name must not.
 */
#include "core/Core.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/PackageFiles.h"
#include "core/System/FileManagerLinux.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

using coretest::Narrow;
using coretest::Wide;

namespace
{
	// A program folder with one package, and a package outside it that a
	// crafted name could try to reach.
	struct PackageSearchFixture : ::testing::Test
	{
		coretest::TempDir Dir;
		FFileManagerWindows Files;
		FFileManager* OldFiles = nullptr;
		FFileManagerArchive* OldArchive = nullptr;
		void SetUp() override
		{
			std::filesystem::create_directories(Dir / "System");
			std::filesystem::create_directories(Dir / "Outside");
			coretest::WriteFile(Dir / "System/Pkg.u", "package");
			coretest::WriteFile(Dir / "Outside/Evil.u", "evil");
			coretest::WriteFile(Dir / "System/Native.dll", "dll");
			OldFiles = GFileManager;
			OldArchive = GArchiveFileManager;
			// With no archive manager set, a hit can't come from an archive left over from earlier
			// tests.
			GArchiveFileManager = nullptr;
			Files.Init(1);
			Files.SetDefaultDirectory(Wide(Dir / "System/").c_str());
			GFileManager = &Files;
		}
		void TearDown() override
		{
			GFileManager = OldFiles;
			GArchiveFileManager = OldArchive;
		}
	};
}

TEST_F(PackageSearchFixture, FindsPlainNamesAndRefusesPaths)
{
	struct Case { std::string Name; bool Found; };
	const Case Cases[] = {
		{ "Pkg.u", true },
		{ "pkg.U", true },                     // letter case does not matter
		{ "Missing.u", false },
		{ "Native.dll", false },               // code modules are never packages
		{ "..\\Outside\\Evil.u", false },
		{ "../Outside/Evil.u", false },
		{ Dir / "Outside/Evil.u", false },     // a leading "/" names another root
		{ "C:Evil.u", false },
		{ "..", false },
		{ "", false },
	};
	for (const Case& C : Cases)
	{
		TCHAR Out[1024] = {};
		EXPECT_EQ(appFindPackageFile(Wide(C.Name).c_str(), nullptr, Out, ARRAY_COUNT(Out)) != 0, C.Found) << C.Name;
		// The result keeps the caller's spelling: "pkg.U" comes back as "pkg.U", although the file
		// on disk is Pkg.u.
		if (C.Found) { EXPECT_EQ(Narrow(Out), C.Name); }
	}
}
