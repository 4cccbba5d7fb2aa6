/*
 * Looks up localized text in small language files written to a temporary folder. The fixture makes
 * that folder's System directory the current one and installs a real file manager, while each test
 * sets GIsStarted and GConfig itself, because a lookup needs both before it returns text from a
 * file. TearDown resets these globals and the language, so no test sees another's state.
 */
#include "core/System/Localization.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "core/Base/CoreGlobals.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace
{
	namespace fs = std::filesystem;
	using coretest::Narrow;

	class LocalizeTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Taken before the default directory changes below; TearDown returns to it while Dir
			// still exists.
			Was = Real.GetDefaultDirectory();
			fs::create_directories(Dir / "System");
			fs::create_directories(Dir / "Data/System/Localization");
			coretest::WriteFile(Dir / "System/Core.int", "[Errors]\r\nOpenFailed=Failed to open\r\nOnlyInt=International\r\n");
			// OnlyInt is left out here, so asking for it in frt has to fall back to Core.int.
			coretest::WriteFile(Dir / "System/Core.frt", "[Errors]\r\nOpenFailed=Ouverture impossible\r\n");
			coretest::WriteFile(Dir / "Data/System/Localization/HUD.int", "[General]\r\nAmmo=Ammunition\r\n");
			ASSERT_TRUE(Real.SetDefaultDirectory(*FString(coretest::Wide(Dir / "System").c_str())));
			SavedFM = GFileManager;
			GFileManager = &Real;
			SavedStarted = GIsStarted;
			Cache.Init(TEXT("Sys.ini"), TEXT("Usr.ini"), 1);
		}
		void TearDown() override
		{
			// Cache is a member of the fixture, so the global must not go on pointing at it.
			GConfig = nullptr;
			GIsStarted = SavedStarted;
			GFileManager = SavedFM;
			appSetLanguage(TEXT("int"));
			Real.SetDefaultDirectory(*Was);
		}
		coretest::TempDir Dir;
		FFileManagerWindows Real;
		FFileManager* SavedFM = nullptr;
		UBOOL SavedStarted = 0;
		FString Was;
		FConfigCacheIni Cache;
	};
}

TEST_F(LocalizeTest, BeforeStartUpTheKeyItselfComesBack)
{
	// Either condition alone is enough to get the key back: first a cache without start-up, then
	// start-up without a cache.
	GIsStarted = 0;
	GConfig = &Cache;
	EXPECT_EQ(Narrow(LocalizeError(TEXT("OpenFailed"), TEXT("Core"))), "OpenFailed");
	GIsStarted = 1;
	GConfig = nullptr;
	FString S;
	LocalizeToString(TEXT("Errors"), TEXT("OpenFailed"), S, TEXT("Core"));
	EXPECT_EQ(Narrow(*S), "OpenFailed");
}

TEST_F(LocalizeTest, FallsBackToIntAndThenToThePlaceholder)
{
	GIsStarted = 1;
	GConfig = &Cache;
	// The language xyz has no file at all, and an optional miss gives an empty string instead of
	// the placeholder.
	struct Case { const char* Lang; const TCHAR* Key; UBOOL Optional; const char* Expected; } Cases[] = {
		{ "int", TEXT("OpenFailed"), 0, "Failed to open" },
		{ "frt", TEXT("OpenFailed"), 0, "Ouverture impossible" },
		{ "frt", TEXT("OnlyInt"), 0, "International" },
		// The placeholder names the fallback language, not the current one.
		{ "frt", TEXT("Key"), 0, "<?int?Core.Errors.Key?>" },
		{ "int", TEXT("Key"), 0, "<?int?Core.Errors.Key?>" },
		{ "frt", TEXT("Key"), 1, "" },
		{ "xyz", TEXT("OnlyInt"), 0, "International" },
	};
	for (const Case& C : Cases)
	{
		appSetLanguage(coretest::Wide(C.Lang).c_str());
		EXPECT_EQ(Narrow(Localize(TEXT("Errors"), C.Key, TEXT("Core"), nullptr, C.Optional)), C.Expected) << C.Lang << " " << Narrow(C.Key);
		FString S;
		LocalizeToString(TEXT("Errors"), C.Key, S, TEXT("Core"), nullptr, C.Optional);
		EXPECT_EQ(Narrow(*S), C.Expected);
	}
	appSetLanguage(TEXT("int"));
	// A language passed in the call wins over the current one, which is int here.
	EXPECT_EQ(Narrow(Localize(TEXT("Errors"), TEXT("OpenFailed"), TEXT("Core"), TEXT("frt"))), "Ouverture impossible");
	EXPECT_EQ(Narrow(LocalizeError("OpenFailed", TEXT("Core"))), "Failed to open");
	EXPECT_EQ(Narrow(LocalizeAnsi("Errors", "OnlyInt")), "International");
	EXPECT_EQ(Narrow(LocalizeGeneral(TEXT("Missing"), TEXT("Window"))), "<?int?Window.General.Missing?>");
}

TEST_F(LocalizeTest, DataFolderLookupsReadBesideTheProgramFolder)
{
	GIsStarted = 1;
	GConfig = &Cache;
	// Only the last argument differs between the two calls: with 1 the file under Data/System is
	// found, without it the same name ends in the placeholder.
	EXPECT_EQ(Narrow(Localize(TEXT("General"), TEXT("Ammo"), TEXT("Localization\\HUD"), nullptr, 0, 1)), "Ammunition");
	EXPECT_EQ(Narrow(Localize(TEXT("General"), TEXT("Ammo"), TEXT("Localization\\HUD"))), "<?int?Localization\\HUD.General.Ammo?>");
}
