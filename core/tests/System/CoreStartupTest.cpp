/*
 * Checks the core's start-up and shutdown: cutting the command line, installed random functions,
 * lookup tables, clocks, data folders, and the naming and seeding of ini files. Much of this is
 * process-wide state, so the command line and the time function are put back after use, and
 * shutdown runs in a child process. The ini tests follow the order the code needs: names are
 * resolved from the command line first, then seeding copies the program folder's defaults to those
 * names where a file is missing.
 */
#include "core/Core.h"
#include "CoreTestSupport.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <gtest/gtest.h>
#include <cstdlib>

using coretest::Narrow;

TEST(CoreStartup, ProgramNameIsCutFromTheCommandLine)
{
	struct Case { const TCHAR* In; const char* Out; };
	const Case Cases[] = {
		{ TEXT("\"C:\\Game\\Glasshollow3.exe\""), "" },
		{ TEXT("\"C:\\Program Files\\G.exe\" -log"), " -log" }, // the character after the closing quote is skipped
		{ TEXT("Glasshollow3.exe  -x"), " -x" },       // only one blank is skipped
		{ TEXT("Glasshollow3.exe INI=a.ini"), "INI=a.ini" },
		{ TEXT("Glasshollow3.exe"), "" },
		{ TEXT(""), "" },
		{ TEXT("\"unterminated"), "" },
	};
	for (const Case& C : Cases)
	{
		TCHAR Out[64];
		appCutProgramName(C.In, Out, ARRAY_COUNT(Out));
		EXPECT_EQ(Narrow(Out), C.Out) << Narrow(C.In);
	}
	// A command line longer than the buffer is cut to fit, never overrun.
	std::u16string Long = u"g.exe ";
	Long.append(10000, u'x');
	TCHAR Small[16];
	appCutProgramName(Long.c_str(), Small, ARRAY_COUNT(Small));
	// The size counts the terminator, so 16 leaves room for 15 characters.
	EXPECT_EQ(appStrlen(Small), 15);
}

namespace
{
	// Fixed values make it plain whose function answered: 7 and 0.25 come from here while the pair
	// is installed.
	INT SharedRand() { return 7; }
	FLOAT SharedFrand() { return 0.25f; }
}

TEST(CoreStartupDeathTest, ExitRemovesTheInstalledRandomFunctions)
{
	// Shutdown frees the name table, so it runs in a child process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The child reports through its exit code, 0 only if the functions were in use before appExit
	// and gone after it. _Exit ends the process without running static destructors, which would
	// otherwise run after the shutdown.
	EXPECT_EXIT(
		{
			appSetRandomFunctions(FRandomFunctions{ &SharedFrand, &SharedRand });
			const bool Installed = appGetRandomFunctions() && appRand() == 7;
			appExit();
			// No C-library draw is a quarter: 32767 * 0.25 is no integer.
			std::_Exit(Installed && !appGetRandomFunctions() && appFrand() != 0.25f ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}

TEST(CoreStartup, BitCountAndCrcTables)
{
	appInitBitCountTable();
	// An entry is the number of binary digits its index needs, not the number of set bits: 4 is
	// 100 and gives 3, 255 gives 8, 256 gives 9.
	const std::pair<INT, BYTE> Bits[] = { {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {255, 8}, {256, 9} };
	for (const auto& B : Bits)
		EXPECT_EQ(GBitCountTable[B.first], B.second) << B.first;
	appInitCRCTable();
	// Most significant bit first over the polynomial 0x04C11DB7.
	EXPECT_EQ(GCRCTable[0], 0u);
	// Entry 1 is the polynomial itself. Entry 2 is that value shifted left once, as no bit has
	// left the top yet.
	EXPECT_EQ(GCRCTable[1], 0x04C11DB7u);
	EXPECT_EQ(GCRCTable[2], 0x09823B6Eu);
	EXPECT_EQ(GCRCTable[128], 0x690CE0EEu);
	EXPECT_EQ(GCRCTable[255], 0xB1F740B4u);
}

TEST(CoreStartup, NameHashUsesTheCrcTableWithoutCase)
{
	// The hash reads the CRC table, so the table has to be filled first. The hash starts at 0, and
	// an empty name therefore stays 0.
	appInitCRCTable();
	EXPECT_EQ(appStrihash("none"), appStrihash("NONE"));
	EXPECT_NE(appStrihash("none"), appStrihash("nonf"));
	EXPECT_EQ(appStrihash(""), 0u);
	// One step by hand: h = table[(b ^ 0) & 255] ^ (0 >> 8).
	EXPECT_EQ(appStrihash("A"), GCRCTable[static_cast<BYTE>('A')]);
}

TEST(CoreStartup, CpuSpeedOverridesTheMeasuredCycleLength)
{
	// The speed is in megahertz: 1 / (500 * 1000000) is 2 nanoseconds per cycle.
	EXPECT_DOUBLE_EQ(appSecondsPerCycleForSpeed(500.0), 0.000000002);
	// appPlatformInit takes the override from GCmdLine, so the text must be in place before the
	// call. It is cleared below so that the second call measures instead.
	appStrncpy(GCmdLine, TEXT("-nok6 CPUSPEED=500"), CMDLINE_SIZE);
	appPlatformInit();
	EXPECT_DOUBLE_EQ(GSecondsPerCycle, 0.000000002);
	EXPECT_FALSE(GIs3DNow);
	appStrncpy(GCmdLine, TEXT(""), CMDLINE_SIZE);
	appPlatformInit();
	// Measured against the millisecond clock: the monotonic clock counts nanoseconds.
	EXPECT_GT(GSecondsPerCycle, 0.5e-9);
	EXPECT_LT(GSecondsPerCycle, 2e-9);
	EXPECT_GT(GPageSize, 0);
	EXPECT_GT(GPhysicalMemory, 0u);
}

TEST(CoreStartup, GameSecondsSurviveAWrapOfTheMillisecondClock)
{
	// Static, so that the lambda can read it without a capture and still convert to a plain
	// function pointer.
	static DWORD Now = 0xFFFFFF00u;
	appSetTimeFunction([]() -> DWORD { return Now; });
	const DOUBLE Start = appGameSeconds();
	// 0xFFFFFF00 + 0x200 wraps to 0x100. The unsigned difference is still 0x200, or 512
	// milliseconds, hence 0.512 seconds below.
	Now += 0x200; // wraps past zero
	EXPECT_NEAR(appGameSeconds() - Start, 0.512, 1e-9);
	Now += 1000;
	EXPECT_NEAR(appGameSeconds() - Start, 1.512, 1e-9);
	appRestoreTimeFunction();
	const DOUBLE Restored = appGameSeconds();
	EXPECT_NEAR(Restored - Start, 1.512, 0.05); // no jump when the real clock takes over
}

TEST(CoreStartup, GameDataFoldersLiveUnderTheXdgFolders)
{
	coretest::ScopedXdgHome Home;
	TCHAR Path[1024];
	ASSERT_TRUE(appGetCommonDataFolder(Path, ARRAY_COUNT(Path)));
	EXPECT_EQ(Narrow(Path), Home.Dir.Path + "/data/Velmora/Glasshollow Ironlattice");
	EXPECT_TRUE(plat::FsDirectoryExists(Path));
	ASSERT_TRUE(appGetLocalDataFolder(Path, ARRAY_COUNT(Path)));
	EXPECT_EQ(Narrow(Path), Home.Dir.Path + "/state/Velmora/Glasshollow Ironlattice");
	// The documents variant lies under a Games folder, unlike the other two, which use the
	// publisher's.
	ASSERT_TRUE(appGetGameDataFolder(Path, ARRAY_COUNT(Path), FOLDER_Documents));
	EXPECT_EQ(Narrow(Path), Home.Dir.Path + "/docs/Games/Glasshollow Ironlattice");
	// A buffer too small for the path fails instead of cutting it.
	TCHAR Tiny[8];
	EXPECT_FALSE(appGetCommonDataFolder(Tiny, ARRAY_COUNT(Tiny)));
}

namespace
{
	struct IniFixture : ::testing::Test
	{
		coretest::ScopedXdgHome Home;
		std::string Program;
		std::u16string ProgramFolder;
		void SetUp() override
		{
			Program = Home.Dir / "System";
			std::filesystem::create_directories(Program);
			ProgramFolder = coretest::Wide(Program + "/");
			// The three defaults differ in content, so comparing a seeded file with its source
			// shows which one was copied.
			coretest::WriteFile(Program + "/Default.ini", "[Core.System]\r\nPaths=..\\System\\*.u\r\n");
			coretest::WriteFile(Program + "/Glasshollow3DefaultUser.ini", "[Engine.Input]\r\nW=MoveForward\r\n");
			coretest::WriteFile(Program + "/Glasshollow3DefaultUser_azerty.ini", "[Engine.Input]\r\nZ=MoveForward\r\n");
		}
		std::string IniFolder() const { return Home.Dir / "data/Velmora/Glasshollow Ironlattice"; }
	};
}

TEST_F(IniFixture, SeedsMissingFilesInTheCommonDataFolder)
{
	appResolveIniNames(TEXT("-log"));
	// Resolved names join folder and file with a backslash, while the checks on disk use the same
	// place with a slash.
	EXPECT_EQ(Narrow(appGetSystemIniName()), IniFolder() + "\\Glasshollow3.ini");
	EXPECT_EQ(Narrow(appGetUserIniName()), IniFolder() + "\\Glasshollow3User.ini");
	appSeedIniFilesIn(ProgramFolder.c_str());
	EXPECT_EQ(coretest::ReadFile(IniFolder() + "/Glasshollow3.ini"), coretest::ReadFile(Program + "/Default.ini"));
	EXPECT_EQ(coretest::ReadFile(IniFolder() + "/Glasshollow3User.ini"), coretest::ReadFile(Program + "/Glasshollow3DefaultUser.ini"));
	// An existing file is left alone.
	coretest::WriteFile(IniFolder() + "/Glasshollow3.ini", "[Mine]\r\n");
	// Seeding may run again at any time: it fills in only what is missing, so a player's settings
	// survive.
	appSeedIniFilesIn(ProgramFolder.c_str());
	EXPECT_EQ(coretest::ReadFile(IniFolder() + "/Glasshollow3.ini"), "[Mine]\r\n");
}

TEST_F(IniFixture, IniAndUserIniOnTheCommandLineAreUsedAsGiven)
{
	const std::string Sys = Home.Dir / "mysys.ini", User = Home.Dir / "myuser.ini";
	// Full paths replace the common data folder entirely. Seeding then fills the given files, and
	// nothing appears under the usual names.
	appResolveIniNames(coretest::Wide("INI=" + Sys + " USERINI=" + User).c_str());
	EXPECT_EQ(Narrow(appGetSystemIniName()), Sys);
	EXPECT_EQ(Narrow(appGetUserIniName()), User);
	appSeedIniFilesIn(ProgramFolder.c_str());
	EXPECT_EQ(coretest::ReadFile(Sys), coretest::ReadFile(Program + "/Default.ini"));
	EXPECT_EQ(coretest::ReadFile(User), coretest::ReadFile(Program + "/Glasshollow3DefaultUser.ini"));
	EXPECT_FALSE(std::filesystem::exists(IniFolder() + "/Glasshollow3.ini"));
	EXPECT_FALSE(std::filesystem::exists(IniFolder() + "/Glasshollow3User.ini"));
}

TEST_F(IniFixture, KeyboardLayoutPicksTheDefaultUserIni)
{
	struct Case { const char* Settings; const char* Expected; };
	// The value matches without case but counts only in [Localization]. Another layout, another
	// section or no settings file gives the plain default.
	const Case Cases[] = {
		{ "[Localization]\r\nKeyboard=Azerty\r\n", "Glasshollow3DefaultUser_azerty.ini" },
		{ "[Localization]\r\nKeyboard=aZERTY\r\n", "Glasshollow3DefaultUser_azerty.ini" },
		{ "[Localization]\r\nKeyboard=Qwerty\r\n", "Glasshollow3DefaultUser.ini" },
		{ "[Other]\r\nKeyboard=Azerty\r\n", "Glasshollow3DefaultUser.ini" },
		{ nullptr, "Glasshollow3DefaultUser.ini" },
	};
	for (const Case& C : Cases)
	{
		// Removed before each case, so the last one, which has no settings, does not see the file
		// of the case before.
		std::filesystem::remove(Program + "/Settings.ini");
		if (C.Settings) coretest::WriteFile(Program + "/Settings.ini", C.Settings);
		EXPECT_EQ(Narrow(appGetDefaultUserIniNameIn(ProgramFolder.c_str())), C.Expected) << (C.Settings ? C.Settings : "no file");
	}
	// Now through the whole path: the layout also decides which default seeding copies into the
	// user ini.
	coretest::WriteFile(Program + "/Settings.ini", Cases[0].Settings);
	appResolveIniNames(TEXT(""));
	appSeedIniFilesIn(ProgramFolder.c_str());
	EXPECT_EQ(coretest::ReadFile(IniFolder() + "/Glasshollow3User.ini"), coretest::ReadFile(Program + "/Glasshollow3DefaultUser_azerty.ini"));
}

TEST_F(IniFixture, MissingOrEmptyDefaultWritesNothing)
{
	// Covers both ways a default can be unusable, one file absent and the other of zero length.
	// Neither may leave an empty ini behind, since a later seeding would take it for an existing
	// file.
	std::filesystem::remove(Program + "/Default.ini");
	coretest::WriteFile(Program + "/Glasshollow3DefaultUser.ini", "");
	appResolveIniNames(TEXT(""));
	appSeedIniFilesIn(ProgramFolder.c_str());
	EXPECT_FALSE(std::filesystem::exists(IniFolder() + "/Glasshollow3.ini"));
	EXPECT_FALSE(std::filesystem::exists(IniFolder() + "/Glasshollow3User.ini"));
}
