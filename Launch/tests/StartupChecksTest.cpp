// The start-up checks with fake services: the first-run stamp table, the
// wizard page choice, a refused second instance, the console-command and
// render-device-test modes, and the switch matching of each switch.
#include "launch/StartupChecks.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Exec.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"
#include "core/System/FileManagerLinux.h"
#include "LaunchTestSupport.h"

#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

using launchtest::Wide;

namespace
{
	// Keeps the low byte of each character, which is enough for the plain ASCII these tests use. A
	// null pointer gives an empty string.
	std::string Narrow(const TCHAR* S)
	{
		std::string Out;
		for (; S && *S; ++S) Out += static_cast<char>(*S);
		return Out;
	}

	// Logs the services called, in order, so a test can compare the whole sequence and see what
	// was left out. LockFree and WizardAnswer choose the answers that can turn a start away.
	struct FFakeServices : FStartupServices
	{
		std::vector<std::string> Calls;
		UBOOL LockFree = 1;
		UBOOL WizardAnswer = 1;
		EWizardPage Page = WIZARD_None;
		UBOOL AcquireSingleInstance() override { Calls.push_back("lock"); return LockFree; }
		void ReportOtherInstance() override { Calls.push_back("other"); }
		// Knows a single device, whatever the case of its name. The question is not logged, so it
		// never shows up in an expected sequence.
		UBOOL IsRenderDeviceClass(const TCHAR* Path) override { return appStricmp(Path, TEXT("D3DDrv.D3DRenderDevice")) == 0; }
		void TestRenderDevice(const TCHAR* Path) override { Calls.push_back("test " + Narrow(Path)); }
		UBOOL RunWizard(EWizardPage InPage) override { Page = InPage; Calls.push_back("wizard"); return WizardAnswer; }
		UBOOL WriteRunningMarker() override { Calls.push_back("marker"); return 1; }
		void InitEngine() override { Calls.push_back("init"); }
	};

	struct FRecordingHook : FExec
	{
		std::vector<std::string> Commands;
		UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override { Commands.push_back(Narrow(Cmd)); return 1; }
	};

	// Runs the checks on real ini files in a temporary folder. Start may be called several times
	// in a test, and each call replaces the files, the config cache and the command line together.
	class StartupChecksTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Root = Folders.Root;
			std::filesystem::create_directories(Root + "/System");
			std::filesystem::create_directories(Root + "/Save");
			SavedCwd = std::filesystem::current_path();
			// The tests look for Detected.ini in this System folder, so the checks must run with
			// it as the working directory.
			std::filesystem::current_path(Root + "/System");
			SavedFiles = GFileManager;
			SavedConfig = GConfig;
			SavedClient = GIsClient;
			GFileManager = &Files;
			GIsClient = 1;
			GExitRequested = 0;
		}
		void TearDown() override
		{
			// Deleted while the test's file manager and folder are still in place, since the cache
			// writes its files as it goes. GConfig still points at it and is put back right after.
			delete Cache;
			GConfig = SavedConfig;
			GFileManager = SavedFiles;
			GIsClient = SavedClient;
			GExitRequested = 0;
			// StartupChecks sets this global, so it is cleared here and does not reach the next
			// test.
			GExecHook = nullptr;
			appStrncpy(GCmdLine, TEXT(""), CMDLINE_SIZE);
			std::filesystem::current_path(SavedCwd);
		}
		void Start(const std::string& SystemIni, const std::string& CmdLine, const std::string& UserIni = "")
		{
			// The old cache writes its files back when it goes: it goes first.
			delete Cache;
			Cache = nullptr;
			// Takes GConfig off the deleted cache before the new one is built.
			GConfig = SavedConfig;
			// Both files must be complete before Init reads them. Each stream is a temporary that
			// closes at the end of its statement.
			std::ofstream(Root + "/System/System.ini", std::ios::binary) << SystemIni;
			std::ofstream(Root + "/System/User.ini", std::ios::binary) << UserIni;
			Cache = new FConfigCacheIni;
			const std::u16string S = Wide(Root + "/System/System.ini"), U = Wide(Root + "/System/User.ini");
			Cache->Init(S.c_str(), U.c_str(), 1);
			GConfig = Cache;
			appStrncpy(GCmdLine, Wide(CmdLine).c_str(), CMDLINE_SIZE);
		}
		// Without File the value comes from the system ini; the tests pass "user" to read
		// User.ini.
		std::string Get(const TCHAR* Section, const TCHAR* Key, const TCHAR* File = nullptr)
		{
			return Narrow(GConfig->GetStr(Section, Key, File));
		}

		launchtest::ScopedDataFolders Folders;
		std::string Root;
		std::filesystem::path SavedCwd;
		FFileManagerWindows Files;
		FConfigCacheIni* Cache = nullptr;
		FFileManager* SavedFiles = nullptr;
		FConfigCache* SavedConfig = nullptr;
		UBOOL SavedClient = 0;
		FFakeServices Services;
	};
}

TEST_F(StartupChecksTest, FirstRunStampTable)
{
	// Two limits show in the rows. A stamp below 220 rebuilds the save slots: 219 does, 220 does
	// not. A stamp below 829 is raised to 829 and normally forces the device: 828 does, 829 does
	// not. A higher stamp such as 900 is kept, unless -FirstRun makes the run count as one without
	// a stamp. With 100 and /SAFE the slots are rebuilt but no device is forced, since the
	// safe-mode page opens.
	const struct
	{
		const char* Stamp;   // null: no key
		const char* CmdLine;
		UBOOL SlotsRebuilt;
		UBOOL DeviceForced;
		EWizardPage Page;
		const char* Stored;
	} Cases[] = {
		{nullptr, "", 1, 1, WIZARD_None, "829"},
		{"219", "", 1, 1, WIZARD_None, "829"},
		{"220", "", 0, 1, WIZARD_None, "829"},
		{"828", "", 0, 1, WIZARD_None, "829"},
		{"829", "", 0, 0, WIZARD_None, "829"},
		{"900", "", 0, 0, WIZARD_None, "900"},
		{"900", "-FirstRun", 1, 1, WIZARD_None, "829"},
		{"900", "-safe", 0, 0, WIZARD_SafeMode, "900"},
		{"100", "/SAFE", 1, 0, WIZARD_SafeMode, "829"},
		{"900", "readini", 0, 0, WIZARD_SafeMode, "900"},
		{"900", "-changevideo", 0, 0, WIZARD_Renderer, "900"},
		// With a stamp below the upgrade, changevideo opens no page.
		{"500", "-changevideo", 0, 1, WIZARD_None, "829"},
		// "safe" wins over changevideo; "changevideo" without its dash does not count.
		{"900", "-safe -changevideo", 0, 0, WIZARD_SafeMode, "900"},
		{"900", "changevideo", 0, 0, WIZARD_None, "900"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(std::string(C.Stamp ? C.Stamp : "none") + " " + C.CmdLine);
		// Saves exist for slots 3 and 5, but only slot 5 has a name in User.ini. A rebuild
		// therefore has to fill slot 3 with "Saved game" and leave "Mine" alone.
		std::ofstream(Root + "/Save/Save3.usa") << "x";
		std::ofstream(Root + "/Save/Save5.usa") << "x";
		const std::string Ini = C.Stamp ? std::string("[FirstRun]\r\nFirstRun=") + C.Stamp + "\r\n" : std::string();
		Start(Ini, C.CmdLine, "[VortanShare.VortanSlotMenu]\r\nSlotNames[5]=Mine\r\n");
		// A fresh object empties the log and sets Page back to WIZARD_None, so a page from the
		// previous row cannot pass for this one's.
		Services = FFakeServices();
		EXPECT_EQ(StartupChecks(Services), STARTUP_Run);
		EXPECT_EQ(Services.Page, C.Page);
		EXPECT_EQ(Get(TEXT("VortanShare.VortanSlotMenu"), TEXT("SlotNames[3]"), TEXT("user")), C.SlotsRebuilt ? "Saved game" : "");
		// A slot that has a name keeps it.
		EXPECT_EQ(Get(TEXT("VortanShare.VortanSlotMenu"), TEXT("SlotNames[5]"), TEXT("user")), "Mine");
		EXPECT_EQ(Get(TEXT("Engine.Engine"), TEXT("GameRenderDevice")), C.DeviceForced ? "D3DDrv.D3DRenderDevice" : "");
		EXPECT_EQ(Get(TEXT("FirstRun"), TEXT("FirstRun")), C.Stored);
		EXPECT_EQ(Services.Calls.back(), "init");
		EXPECT_NE(GExecHook, nullptr);
	}
}

TEST_F(StartupChecksTest, TheChecksRunInTheirOrder)
{
	Start("", "-safe");
	EXPECT_EQ(StartupChecks(Services), STARTUP_Run);
	// The marker comes after the wizard, so a cancelled wizard leaves none behind, and before the
	// engine, so a crash while the engine starts is noticed by the next run.
	EXPECT_EQ(Services.Calls, (std::vector<std::string>{"lock", "wizard", "marker", "init"}));
}

TEST_F(StartupChecksTest, ASecondInstanceIsRefusedBeforeAnythingElse)
{
	// An old stamp and a console command both give the checks something to do. Neither may happen
	// once the lock is refused.
	Start("[FirstRun]\r\nFirstRun=100\r\n", "consolecommand=quit");
	Services.LockFree = 0;
	EXPECT_EQ(StartupChecks(Services), STARTUP_OtherInstance);
	EXPECT_EQ(Services.Calls, (std::vector<std::string>{"lock", "other"}));
	EXPECT_TRUE(GExitRequested);
	// Still 100, so the refused instance did not touch the settings of the running one.
	EXPECT_EQ(Get(TEXT("FirstRun"), TEXT("FirstRun")), "100");
}

TEST_F(StartupChecksTest, ACancelledWizardRefusesTheStartWithoutMarkerOrStamp)
{
	// A stamp of 900 is needed here: below 829 -changevideo opens no page, and there would be no
	// wizard to cancel.
	Start("[FirstRun]\r\nFirstRun=900\r\n", "-changevideo");
	Services.WizardAnswer = 0;
	EXPECT_EQ(StartupChecks(Services), STARTUP_WizardCancelled);
	EXPECT_EQ(Services.Calls, (std::vector<std::string>{"lock", "wizard"}));
}

TEST_F(StartupChecksTest, AServerOpensNoPageAndForcesNoDevice)
{
	// Set before the checks run; TearDown puts the old value back. The stamp is still raised to
	// 829 on a server, although the page and the forced device are left out.
	GIsClient = 0;
	Start("", "-safe");
	EXPECT_EQ(StartupChecks(Services), STARTUP_Run);
	EXPECT_EQ(Services.Page, WIZARD_None);
	EXPECT_EQ(Get(TEXT("Engine.Engine"), TEXT("GameRenderDevice")), "");
	EXPECT_EQ(Get(TEXT("FirstRun"), TEXT("FirstRun")), "829");
}

TEST_F(StartupChecksTest, ConsoleCommandRunsAloneAndBeatsTheDeviceTest)
{
	Start("", "consolecommand=\"open Level1\" testrendev=D3DDrv.D3DRenderDevice");
	FRecordingHook Hook;
	// The checks point the hook at the launcher's own; the command goes through it.
	EXPECT_EQ(StartupChecks(Services), STARTUP_ConsoleCommand);
	EXPECT_EQ(GExecHook, appLauncherCommandHook());
	// The log is empty because testrendev is on the command line too, and that skips the lock. A
	// console command alone still asks for it, as the refused second instance shows.
	EXPECT_EQ(Services.Calls, (std::vector<std::string>{}));
	EXPECT_EQ(Get(TEXT("FirstRun"), TEXT("FirstRun")), "");
	// The device test leaves this file whenever it runs, so its absence shows that the console
	// command won.
	EXPECT_FALSE(std::filesystem::exists(Root + "/System/Detected.ini"));
	// An over-long command is refused, not cut.
	Start("", "consolecommand=" + std::string(2000, 'x'));
	// The result names the mode, not the success of the command, so a refused command ends the
	// start in the same way.
	EXPECT_EQ(StartupChecks(Services), STARTUP_ConsoleCommand);
}

TEST_F(StartupChecksTest, RenderDeviceTestMarksTheDeviceAndLeavesTheDoneFile)
{
	// Just the first row is a plain Package.Class path that the services also know as a device.
	// The third would bring a line break and a new section into the ini, the fourth is a file
	// path, and the fifth has no dot. All rows still end in this mode and leave Detected.ini, so a
	// process waiting for the file is not left hanging by a bad name.
	const struct { const char* Value; UBOOL Tested; } Cases[] = {
		{"D3DDrv.D3DRenderDevice", 1},
		{"SoftDrv.SoftwareRenderDevice", 0},  // not a registered device here
		{"D3DDrv.D3DRenderDevice]\r\n[Evil", 0},
		{"..\\Detected", 0},
		{"NoPackage", 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Value);
		// Removed first, or the file from the previous row would satisfy the check below.
		std::filesystem::remove(Root + "/System/Detected.ini");
		Start("", std::string("testrendev=") + C.Value);
		Services = FFakeServices();
		EXPECT_EQ(StartupChecks(Services), STARTUP_RenderDeviceTest);
		// The detection process skips the single-instance lock.
		EXPECT_EQ(Services.Calls, C.Tested ? std::vector<std::string>{std::string("test ") + C.Value} : std::vector<std::string>{});
		EXPECT_TRUE(std::filesystem::exists(Root + "/System/Detected.ini"));
		if (C.Tested)
		{
			EXPECT_EQ(Get(Wide(C.Value).c_str(), TEXT("DescFlags")), "2");
			// Flushed to disk before the test runs.
			std::ifstream In(Root + "/System/System.ini");
			const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
			// Searches the file on disk, because the cache would answer 2 even if nothing had been
			// written yet.
			EXPECT_NE(Text.find("DescFlags=2"), std::string::npos);
		}
	}
}

TEST(StartupSwitches, SomeSwitchesMatchAnywhereOthersNeedADashOrSlash)
{
	// "readini" counts with or without a dash, but only as a word of its own, so "xreadini" does
	// not. "safe" and "changevideo" need the dash or slash. The stamp passed below is 900 so that
	// no upgrade keeps -changevideo from opening its page.
	const struct { const char* CmdLine; EWizardPage Page; } Cases[] = {
		{"-safe", WIZARD_SafeMode}, {"/Safe", WIZARD_SafeMode}, {"safe", WIZARD_None},
		{"readini", WIZARD_SafeMode}, {"-ReadIni", WIZARD_SafeMode}, {"xreadini", WIZARD_None},
		{"-changevideo", WIZARD_Renderer}, {"changevideo", WIZARD_None},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(appChooseWizardPage(Wide(C.CmdLine).c_str(), 900), C.Page) << C.CmdLine;
	EXPECT_TRUE(appIsPlainClassPath(TEXT("D3DDrv.D3DRenderDevice")));
	EXPECT_TRUE(appIsPlainClassPath(TEXT("My_Pkg.Dev2")));
	// A plain path is two non-empty names with exactly one dot between them. Underscores and
	// digits are accepted, as in My_Pkg.Dev2, while a space or a slash is not.
	for (const TCHAR* Bad : {TEXT(""), TEXT("Pkg."), TEXT(".Cls"), TEXT("A.B.C"), TEXT("A B.C"), TEXT("A/B.C"), TEXT("NoDot")})
		EXPECT_FALSE(appIsPlainClassPath(Bad));
}
