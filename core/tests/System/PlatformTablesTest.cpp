/*
 * Pins down the exact results of the platform helpers: name tables, path tests, file probes,
 * temporary names, timestamps, scalar math and memory routines. The table tests switch the global
 * GPlatform through a scoped guard, so the functions under test pick up the id without an
 * argument. The file tests work in a temporary folder of their own and check the disk afterwards
 * as well as the return value.
 */
#include "core/Core.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>

using coretest::Narrow;
using coretest::Wide;

namespace
{
	// Restores the platform id after a test changes it.
	struct ScopedPlatform
	{
		// Saved is initialized before the body overwrites GPlatform, so it holds the previous id.
		explicit ScopedPlatform(INT Id) : Saved(GPlatform) { GPlatform = Id; }
		~ScopedPlatform() { GPlatform = Saved; }
		INT Saved;
	};
}

TEST(PlatformTables, NamesByPlatform)
{
	struct Case { INT Id; const char* Folder; const char* Folder8; const char* Upper; const char* Mixed; const char* Ext; };
	// The ids 0 and 99 are not in the tables. For them the wide folder and the upper-case name are
	// empty, while the 8-bit folder, the mixed-case name and the extension fall back to the PC
	// values.
	const Case Cases[] = {
		{ 1, "DataConA\\", "DataConA\\", "CONA", "ConA", ".uca" },
		{ 2, "DataConB\\", "DataConB\\", "CONB", "ConB", ".ucb" },
		{ 3, "DataConC\\", "DataConC\\", "CONC", "ConC", ".ucc" },
		{ 4, "Data\\", "Data\\", "PC", "PC", ".u" },
		{ 0, "", "Data\\", "", "PC", ".u" },
		{ 99, "", "Data\\", "", "PC", ".u" },
	};
	for (const Case& C : Cases)
	{
		ScopedPlatform P(C.Id);
		EXPECT_EQ(Narrow(appGetPlatformDataFolder()), C.Folder) << C.Id;
		EXPECT_STREQ(appGetPlatformDataFolderAnsi(), C.Folder8) << C.Id;
		EXPECT_EQ(Narrow(appGetPlatformName()), C.Upper) << C.Id;
		EXPECT_EQ(Narrow(appGetPlatformName(1)), C.Mixed) << C.Id;
		EXPECT_EQ(Narrow(appGetPackageExtension()), C.Ext) << C.Id;
	}
	// Each pass destroyed its guard, so the id the test started with is back.
	EXPECT_EQ(GPlatform, PLATFORM_PC);
}

TEST(PlatformTables, PackageAndAssetPaths)
{
	// The comparison ignores case, and a name that is nothing but the extension counts as well.
	EXPECT_TRUE(appIsPackageFileName(TEXT("..\\System\\Engine.U")));
	EXPECT_TRUE(appIsPackageFileName(TEXT(".u")));
	EXPECT_FALSE(appIsPackageFileName(TEXT("Engine.utx")));
	EXPECT_FALSE(appIsPackageFileName(TEXT("u")));    // shorter than the extension: compared whole
	{
		// The accepted extension follows GPlatform: what passes on the PC is refused here.
		ScopedPlatform P(PLATFORM_ConsoleA);
		EXPECT_TRUE(appIsPackageFileName(TEXT("Engine.uca")));
		EXPECT_FALSE(appIsPackageFileName(TEXT("Engine.u")));
	}
	struct Case { const TCHAR* Path; bool Asset; };
	// An asset path needs a whole ".." folder directly followed by an asset folder, in any case
	// and anywhere in the path. In "a..\\maps\\m" the dots only end a longer name, and "Maps\\m"
	// has no ".." at all.
	const Case Cases[] = {
		{ TEXT("..\\Textures\\x.utx"), true }, { TEXT("c:\\game\\..\\MAPS\\m.unr"), true },
		{ TEXT("..\\staticmeshes\\a"), true }, { TEXT("..\\Sounds\\s"), true }, { TEXT("..\\Animations\\a"), true },
		{ TEXT("a..\\maps\\m"), false }, { TEXT("..\\System\\x"), false }, { TEXT("Maps\\m"), false },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(!!appIsAssetFolderPath(C.Path), C.Asset) << Narrow(C.Path);
}

TEST(PlatformTables, DirectoryProbeNeverTouchesTheUsersFile)
{
	coretest::TempDir Dir;
	EXPECT_TRUE(appIsDirectoryWritable(Wide(Dir.Path).c_str()));
	EXPECT_TRUE(std::filesystem::is_empty(Dir.Path));     // the probe is gone again
	// A user's temp.txt stays as it was.
	coretest::WriteFile(Dir / "temp.txt", "user data");
	EXPECT_TRUE(appIsDirectoryWritable(Wide(Dir.Path).c_str()));
	EXPECT_EQ(coretest::ReadFile(Dir / "temp.txt"), "user data");
	// One entry means that only temp.txt is left and the probe removed its own file.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path), {}), 1);
	EXPECT_FALSE(appIsDirectoryWritable(Wide(Dir / "missing").c_str()));
	// Root may write regardless of the permission bits, so the read-only check would fail for it.
	if (geteuid() != 0)
	{
		std::filesystem::create_directory(Dir / "ro");
		chmod((Dir / "ro").c_str(), 0555);
		EXPECT_FALSE(appIsDirectoryWritable(Wide(Dir / "ro").c_str()));
		chmod((Dir / "ro").c_str(), 0755);
	}
}

TEST(PlatformTables, TempFilesAreNewAndDistinct)
{
	coretest::TempDir Dir;
	const std::u16string Prefix = Wide(Dir.Path + "/t");
	std::set<std::string> Names;
	for (INT i = 0; i < 5; ++i)
	{
		TCHAR Name[512];
		ASSERT_TRUE(appCreateTempFilename(Prefix.c_str(), Name, ARRAY_COUNT(Name)));
		const std::string N = Narrow(Name);
		EXPECT_EQ(N.substr(N.size() - 4), ".tmp");
		// The call creates the file as well as naming it, which keeps the next call from choosing
		// the same name.
		EXPECT_TRUE(std::filesystem::exists(N));
		EXPECT_EQ(std::filesystem::file_size(N), 0u);
		Names.insert(N);
	}
	// A set drops duplicates, so five entries prove five different names.
	EXPECT_EQ(Names.size(), 5u);
	// Existing files (even empty ones) are skipped, never reused or truncated.
	TCHAR Probe[512];
	ASSERT_TRUE(appCreateTempFilename(Prefix.c_str(), Probe, ARRAY_COUNT(Probe)));
	const std::string Taken = Narrow(Probe);
	// The next names are the counter's following values: occupy a few of them.
	const std::string Base = Taken.substr(0, Taken.size() - 8);
	// The name ends in four hex digits and ".tmp", eight characters in all. If it ends in
	// 002A.tmp, Next is 43 and the loop occupies 002B, 002C and 002D.
	const unsigned long Next = std::stoul(Taken.substr(Taken.size() - 8, 4), nullptr, 16) + 1;
	for (unsigned long k = Next; k < Next + 3; ++k)
	{
		char Hex[24];
		snprintf(Hex, sizeof(Hex), "%04lX", k);
		coretest::WriteFile(Base + Hex + ".tmp", "keep");
	}
	// This call has to step over the occupied names; the loop below proves that it did not open
	// them for writing.
	ASSERT_TRUE(appCreateTempFilename(Prefix.c_str(), Probe, ARRAY_COUNT(Probe)));
	EXPECT_EQ(Names.count(Narrow(Probe)), 0u);
	for (unsigned long k = Next; k < Next + 3; ++k)
	{
		char Hex[24];
		snprintf(Hex, sizeof(Hex), "%04lX", k);
		EXPECT_EQ(coretest::ReadFile(Base + Hex + ".tmp"), "keep");
	}
	// No folder, or no room for the name: false.
	EXPECT_FALSE(appCreateTempFilename(Wide(Dir / "missing/t").c_str(), Probe, ARRAY_COUNT(Probe)));
	// Four characters cannot hold even the prefix, so the call must fail rather than cut the name
	// short.
	TCHAR Tiny[4];
	EXPECT_FALSE(appCreateTempFilename(Prefix.c_str(), Tiny, ARRAY_COUNT(Tiny)));
}

TEST(PlatformTables, FileTests)
{
	coretest::TempDir Dir;
	const std::string File = Dir / "a.txt";
	EXPECT_FALSE(appFileExists(Wide(File).c_str()));
	// Asking whether a new file can be written leaves nothing behind.
	EXPECT_TRUE(appCanWriteFile(Wide(File).c_str()));
	EXPECT_FALSE(std::filesystem::exists(File));
	coretest::WriteFile(File, "abc");
	EXPECT_TRUE(appFileExists(Wide(File).c_str()));
	EXPECT_TRUE(appCanWriteFile(Wide(File).c_str()));
	EXPECT_EQ(coretest::ReadFile(File), "abc");   // appending opens do not truncate
	EXPECT_FALSE(appCanWriteFile(Wide(Dir / "missing/a.txt").c_str()));
	EXPECT_FALSE(appFileExists(Wide(Dir.Path).c_str())); // a folder is not a file
}

TEST(PlatformTables, Timestamp)
{
	TCHAR Text[32];
	// The arguments run from year to second, but the text puts the month first and keeps two
	// digits of the year: 2005, 3, 2 becomes 03/02/05.
	appFormatTimestamp(Text, ARRAY_COUNT(Text), 2005, 3, 2, 14, 5, 9);
	EXPECT_EQ(Narrow(Text), "03/02/05 14:05:09");
	appFormatTimestamp(Text, ARRAY_COUNT(Text), 2010, 12, 31, 0, 0, 0);
	EXPECT_EQ(Narrow(Text), "12/31/10 00:00:00");
	const std::string Now = Narrow(appTimestamp());
	// The current time cannot be predicted, so only the layout is checked. A shorter text must
	// stop the test here, before the indexing below.
	ASSERT_EQ(Now.size(), 17u);
	EXPECT_EQ(Now[2], '/');
	EXPECT_EQ(Now[5], '/');
	EXPECT_EQ(Now[8], ' ');
	EXPECT_EQ(Now[11], ':');
}

TEST(PlatformTables, ScalarMath)
{
	EXPECT_EQ(appCeil(-1.5f), -1);
	EXPECT_EQ(appCeil(1.2f), 2);
	// A value beyond the INT range stops at the largest INT instead of wrapping.
	EXPECT_EQ(appCeil(1e20f), INT32_MAX);
	EXPECT_FLOAT_EQ(appCeilFloat(1.2f), 2.0f);
	struct Frac { FLOAT In, Out; };
	// Whole numbers do not all give 0. The results match In minus (In - 0.5) rounded half to even:
	// 3.0 gives 2.5, which rounds to 2 and leaves 1.0, while 2.0 gives 1.5, which also rounds to 2
	// and leaves 0.0.
	const Frac Fracs[] = { { 2.25f, 0.25f }, { 3.0f, 1.0f }, { 2.0f, 0.0f }, { 1.0f, 1.0f }, { -0.75f, 0.25f }, { 0.5f, 0.5f } };
	for (const Frac& F : Fracs)
		EXPECT_FLOAT_EQ(appFrac(F.In), F.Out) << F.In;
	EXPECT_DOUBLE_EQ(appAtan(1.0), std::atan(1.0));
	EXPECT_DOUBLE_EQ(appAtan2(1.0, -1.0), std::atan2(1.0, -1.0));
	EXPECT_TRUE(appIsNotANumber(std::nan("")));
	EXPECT_FALSE(appIsNotANumber(1.0));
}

TEST(PlatformTables, MemoryHelpers)
{
	const BYTE A[] = { 1, 2, 3 }, B[] = { 1, 2, 200 };
	// The result is exactly -1, 0 or 1, and bytes compare unsigned: as a signed byte 200 would be
	// -56 and sort below 3.
	EXPECT_EQ(appMemcmp(A, B, 3), -1);
	EXPECT_EQ(appMemcmp(B, A, 3), 1);
	EXPECT_EQ(appMemcmp(A, B, 2), 0);
	const BYTE Z[5] = {};
	EXPECT_TRUE(appIsZeroBlock(Z, 5));
	EXPECT_FALSE(appIsZeroBlock(A, 1));
	BYTE M[9];
	// Only the low byte of the value is used, so 0x1AB fills with 0xAB.
	appMemset(M, 0x1AB, 9);
	for (BYTE V : M) EXPECT_EQ(V, 0xAB);
	BYTE Over[] = { 1, 2, 3, 4, 5 };
	// The ranges overlap. A plain forward byte copy would spread the first 1 over the whole array
	// and leave 1, not 4, at the end.
	appMemmove(Over + 1, Over, 4);
	EXPECT_EQ(Over[4], 4);
	// Blocks far larger than any fixed temporary swap completely.
	std::vector<BYTE> X(100000), Y(100000);
	for (size_t i = 0; i < X.size(); ++i) { X[i] = BYTE(i); Y[i] = BYTE(i * 7 + 1); }
	const std::vector<BYTE> X0 = X, Y0 = Y;
	appSwapBytes(X.data(), Y.data(), X.size());
	EXPECT_EQ(X, Y0);
	EXPECT_EQ(Y, X0);
	INT Sort[] = { 5, -1, 3, 3, 0 };
	// Subtracting is a valid comparison here because these small values cannot overflow an INT.
	appQsort(Sort, 5, sizeof(INT), [](const void* L, const void* R) -> INT
		{ return *static_cast<const INT*>(L) - *static_cast<const INT*>(R); });
	EXPECT_EQ(std::vector<INT>(Sort, Sort + 5), (std::vector<INT>{ -1, 0, 3, 3, 5 }));
}
