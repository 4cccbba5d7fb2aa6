// The setup wizard's pages and the driver list: ranking and choice of the
// render devices, the detection's child process (a stand-in that the test
// pumps), the detail decisions from the machine, the page order, and the
// game-service launcher's programs.
#include "launch/ConfigPages.h"
#include "launch/DriverList.h"
#include "launch/GameServiceLauncher.h"
#include "launch/SetupWizard.h"
#include "engine/Client/RenderDevice.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerLinux.h"
#include "core/System/Folders.h"
#include "core/System/StartUp.h"
#include "core/Object/UnClass.h"
#include "core/Package/UnFactory.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"
#include "LaunchTestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>

using launchtest::Wide;

namespace
{
	// Keeps the low byte of each character, so it suits ASCII text only; a null pointer gives an
	// empty string.
	std::string NarrowText(const TCHAR* S)
	{
		std::string Out;
		for (; S && *S; ++S) Out += static_cast<char>(*S);
		return Out;
	}
	std::string NarrowText(const FString& S) { return NarrowText(*S); }

	// Gives each test its own ini files, file manager and working folder. The code under test
	// works through the globals GConfig, GFileManager and GCmdLine, so SetUp saves the two
	// pointers before replacing them, and TearDown puts them back and empties the command line.
	class ConfigPagesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Root = Folders.Root;
			std::filesystem::create_directories(Root + "/System");
			SavedCwd = std::filesystem::current_path();
			std::filesystem::current_path(Root + "/System");
			SavedFiles = GFileManager;
			SavedConfig = GConfig;
			GFileManager = &Files;
			Start("");
		}
		void TearDown() override
		{
			delete Cache;
			GConfig = SavedConfig;
			GFileManager = SavedFiles;
			appStrncpy(GCmdLine, TEXT(""), CMDLINE_SIZE);
			std::filesystem::current_path(SavedCwd);
		}
		// Replaces the whole configuration, and may be called again within a test. Both ini files
		// are written anew, so no key of an earlier call survives in them, and a call without
		// CmdLine also empties the command line.
		void Start(const std::string& SystemIni, const std::string& CmdLine = "")
		{
			delete Cache;
			Cache = nullptr;
			// GConfig goes back to the saved cache while the new one is built, and is switched
			// over only once Init has run.
			GConfig = SavedConfig;
			std::ofstream(Root + "/System/System.ini", std::ios::binary) << SystemIni;
			std::ofstream(Root + "/System/User.ini", std::ios::binary) << "";
			Cache = new FConfigCacheIni;
			const std::u16string S = Wide(Root + "/System/System.ini"), U = Wide(Root + "/System/User.ini");
			Cache->Init(S.c_str(), U.c_str(), 1);
			GConfig = Cache;
			appStrncpy(GCmdLine, Wide(CmdLine).c_str(), CMDLINE_SIZE);
		}
		// Returns a marker for an absent key, so that a test can tell it from a key with an empty
		// value.
		std::string Get(const TCHAR* Section, const TCHAR* Key)
		{
			FString V;
			return GConfig->GetFString(Section, Key, V) ? NarrowText(V) : "<missing>";
		}
		static FRenderDeviceEntry Entry(const char* Name, const char* Detection = "")
		{
			FRenderDeviceEntry E;
			E.ObjectName = Wide(Name).c_str();
			E.DetectionFile = Wide(Detection).c_str();
			return E;
		}

		launchtest::ScopedDataFolders Folders;
		std::string Root;
		std::filesystem::path SavedCwd;
		FFileManagerWindows Files;
		FFileManager* SavedFiles = nullptr;
		FConfigCache* SavedConfig = nullptr;
		// Owned by the fixture: Start replaces it and TearDown deletes it.
		FConfigCacheIni* Cache = nullptr;
	};

	// The child process stands in for the game's test mode: it writes the
	// done file after as many waits as it is told, or never.
	class FStandInDetection : public FDetectionServices
	{
	public:
		// With 3 the done file appears during the third Wait; -1 never matches, because Waits only
		// counts upwards from zero.
		explicit FStandInDetection(INT InWaitsBeforeDone) : WaitsBeforeDone(InWaitsBeforeDone) {}
		UBOOL StartProgram(const std::vector<std::string>& Argv) override
		{
			Started.push_back(Argv);
			// The child sees what the wizard's process wrote before starting it.
			FString Device;
			// Records whether the device setting can be found through GConfig at the moment the
			// child is started.
			SawFlushedIni = GConfig->GetFString(TEXT("Engine.Engine"), TEXT("GameRenderDevice"), Device);
			return StartWorks;
		}
		void Wait(DWORD Milliseconds) override
		{
			// Only adds up the time asked for and does not sleep, so a thirty-second limit is
			// tested at once.
			Waited += Milliseconds;
			// Waits is counted even when the start failed, but the device is then never marked and
			// no done file is written. The equality makes this happen a single time.
			if (++Waits == WaitsBeforeDone && StartWorks)
			{
				// What the test mode does: marks the device it tested and says it is done.
				GConfig->SetInt(TEXT("D3DDrv.D3DRenderDevice"), TEXT("DescFlags"), 3);
				std::ofstream("Detected.ini") << "";
			}
		}
		std::string ExecutablePath() override { return "/opt/game/System/Glasshollow3"; }

		INT WaitsBeforeDone;
		INT Waits = 0;
		DWORD Waited = 0;
		UBOOL StartWorks = 1;
		UBOOL SawFlushedIni = 0;
		std::vector<std::vector<std::string>> Started;
	};

	TEST_F(ConfigPagesTest, TheDriverListRanksDevicesAndPrefersTheLaterOnATie)
	{
		// Detection files are looked for in the program folder.
		const std::string Probe = NarrowText(appBaseDir()) + "Probe.dat";
		std::ofstream(Probe) << "x";
		Start("[Fast.FastDevice]\r\nDescFlags=1\r\n[Other.OtherDevice]\r\nDescFlags=1\r\n");
		TArray<FRenderDeviceEntry> Entries;
		Entries.AddItem(Entry("Fast.FastDevice"));
		Entries.AddItem(Entry("Probe.ProbedDevice", "Probe.dat"));
		Entries.AddItem(Entry("Other.OtherDevice"));
		// A name without a dot is no class path; the entry after it has neither a detection file
		// nor DescFlags, so its rank is 0.
		Entries.AddItem(Entry("NoDot"));
		Entries.AddItem(Entry("Plain.PlainDevice"));
		TArray<FDriverListItem> Items;
		INT Choice = appFillDriverList(Entries, 0, Items);
		// Removed before the first ASSERT, which would leave the test on failure and keep the file
		// in the program folder.
		std::filesystem::remove(Probe);
		ASSERT_EQ(Items.Num(), 3) << "no dot and rank 0 are left out";
		EXPECT_EQ(NarrowText(Items(Choice).ClassPath), "Probe.ProbedDevice") << "a detection file ranks above DescFlags";
		EXPECT_EQ(Items(Choice).Rank, 3);

		// Entry 1 is the probed device; without it the two devices with DescFlags=1 tie.
		Entries.Remove(1);
		Choice = appFillDriverList(Entries, 0, Items);
		EXPECT_EQ(NarrowText(Items(Choice).ClassPath), "Other.OtherDevice") << "the later of two equal ranks";

		TArray<FRenderDeviceEntry> Soft;
		Soft.AddItem(Entry("SoftDrv.SoftwareRenderDevice"));
		// Neither device has an ini section or a detection file here, yet the software device is
		// listed without the show-all box and stays the choice with it.
		Soft.AddItem(Entry("Plain.PlainDevice"));
		Choice = appFillDriverList(Soft, 0, Items);
		ASSERT_EQ(Items.Num(), 1);
		EXPECT_EQ(NarrowText(Items(Choice).ClassPath), "SoftDrv.SoftwareRenderDevice");
		Choice = appFillDriverList(Soft, 1, Items);
		EXPECT_EQ(Items.Num(), 2) << "the show-all box lists the rest";
		EXPECT_EQ(NarrowText(Items(Choice).ClassPath), "SoftDrv.SoftwareRenderDevice");
		// An empty list has no choice, so callers must check for -1 before indexing Items.
		EXPECT_EQ(appFillDriverList(TArray<FRenderDeviceEntry>(), 1, Items), -1);
	}

	TEST_F(ConfigPagesTest, TheShippedMetadataListTheRendererAndPreferencesWhoseClassesLoad)
	{
		enginetest::StartObjectSystem();
		// As the game does at start: every native class can then be loaded by name.
		appRegisterStaticClasses();
		// canonical throws if the folder is missing, and returns no trailing slash; the slash is
		// added because file names are appended directly.
		const std::string Shipped = std::filesystem::canonical(GH_TEST_DATA_DIR "/../../../content/System").string() + "/";
		std::ifstream DefaultIni(Shipped + "Default.ini", std::ios::binary);
		// The shipped defaults become this test's System.ini, so the DescFlags checked below are
		// the ones players start with.
		Start(std::string(std::istreambuf_iterator<char>(DefaultIni), {}));
		TArray<FString> Paths;
		Paths.AddItem(FString(TEXT("*.u")));
		const std::u16string Base = Wide(Shipped);
		appCacheMetadataFrom(Base.c_str(), Paths, 1);
		// The destructor drops the metadata even when a failed ASSERT leaves the test early, so
		// later tests do not see it.
		struct FForget { ~FForget() { appExitMetadata(); } } Forget;

		TArray<FDriverListItem> Items;
		const TArray<FRenderDeviceEntry> Devices = appRenderDeviceEntries();
		ASSERT_EQ(Devices.Num(), 1);
		INT Flags = 0;
		EXPECT_TRUE(GConfig->GetInt(TEXT("D3DDrv.D3DRenderDevice"), TEXT("DescFlags"), Flags));
		const INT Choice = appFillDriverList(Devices, 0, Items);
		ASSERT_GE(Choice, 0) << "the renderer is listed without the show-all box";
		EXPECT_EQ(NarrowText(Items(Choice).ClassPath), "D3DDrv.D3DRenderDevice");
		EXPECT_EQ(Items(Choice).Rank, 2) << "its DescFlags prefer it";
		FString Caption;
		EXPECT_TRUE(GConfig->GetFString(TEXT("D3DRenderDevice"), TEXT("ClassCaption"), Caption, *(FString(Base.c_str()) + TEXT("D3DDrv.int"))));
		EXPECT_EQ(NarrowText(Caption), "OpenGL hardware renderer") << "the caption the list shows";

		// The top entries name the preferences window's title as their parent.
		std::ifstream WindowInt(Shipped + "Window.int", std::ios::binary);
		const std::string WindowTexts(std::istreambuf_iterator<char>(WindowInt), {});
		// The walk below starts from this title as a literal. The closing line break pins the end
		// of the value, so a longer title fails here.
		EXPECT_NE(WindowTexts.find("AdvancedOptionsTitle=Advanced Options\n"), std::string::npos);
		std::vector<std::string> Captions;
		std::vector<FString> Parents{FString(TEXT("Advanced Options"))};
		// Walks the preferences tree level by level. Parents grows during the loop, so it is
		// indexed and its size read again each round; an iterator could be left dangling by
		// push_back. A group that led back to itself would keep the loop from ending.
		for (size_t p = 0; p < Parents.size(); ++p)
		{
			TArray<FPreferencesInfo> Found;
			appGetPreferences(Found, *Parents[p], 0);
			for (INT i = 0; i < Found.Num(); ++i)
			{
				Captions.push_back(NarrowText(Found(i).Caption));
				// An entry without a class is a group, and its caption is the parent name its
				// children are looked up by. An entry with a class must name one that loads.
				if (Found(i).Class.IsEmpty()) Parents.push_back(Found(i).Caption);
				else EXPECT_NE(appLoadClass(UObject::StaticClass(), nullptr, *Found(i).Class, nullptr, LOAD_QuietMissing), nullptr) << Captions.back();
			}
		}
		// The order counts too: the entries directly under the title come before those of the
		// groups below them.
		EXPECT_EQ(Captions, (std::vector<std::string>{"Game", "Game Engine", "Input", "Display", "Player Input"}));
	}

	TEST_F(ConfigPagesTest, DetectionRunsTheGamesTestModeAsAChildWithItsOwnArguments)
	{
		// The quoted INI value has a space in it: the child must get it as one argument with the
		// quotes gone. The -log switch is not handed on; the child gets a log file of its own.
		Start("[Engine.Engine]\r\nGameRenderDevice=D3DDrv.D3DRenderDevice\r\n", "Glasshollow3 INI=\"My Settings.ini\" -log");
		std::ofstream("Detected.ini") << "old";
		FStandInDetection Child(3);
		EXPECT_TRUE(appRunRenderDeviceDetection(Child, appCmdLine()));
		ASSERT_EQ(Child.Started.size(), 1u);
		// StartupChecks reads the same testrendev= key, and takes only a path of letters, digits
		// and underscores with exactly one dot, as this one is.
		EXPECT_EQ(Child.Started[0], (std::vector<std::string>{"/opt/game/System/Glasshollow3", "testrendev=D3DDrv.D3DRenderDevice",
			"log=Detected.log", "INI=My Settings.ini"}));
		EXPECT_EQ(Child.Waits, 3) << "the old done file was deleted first";
		EXPECT_EQ(Child.Waited, 300u);
		EXPECT_TRUE(Child.SawFlushedIni);
	}

	TEST_F(ConfigPagesTest, ADetectionThatNeverFinishesGivesUpAfterThirtySecondsAndNodetectSkipsIt)
	{
		// A start that fails does not cut the wait short: all 300 looks of 100 milliseconds are
		// still made before the detection gives up.
		FStandInDetection Never(-1);
		Never.StartWorks = 0;
		EXPECT_FALSE(appRunRenderDeviceDetection(Never, TEXT("")));
		EXPECT_EQ(Never.Waited, 30000u);
		EXPECT_EQ(Never.Waits, 300) << "a look every 100 milliseconds";

		// This child would finish at its first wait, so the failure comes from the switch, and the
		// empty Started shows that no child was run.
		FStandInDetection Skipped(1);
		EXPECT_FALSE(appRunRenderDeviceDetection(Skipped, TEXT("Glasshollow3 -nodetect")));
		EXPECT_TRUE(Skipped.Started.empty());
	}

	TEST_F(ConfigPagesTest, TheRendererPageFindsTheDetectedDeviceAndTheWizardGoesOnByDevice)
	{
		// The second wait writes DescFlags for the Direct3D device, which has no ini section
		// before that; the detection itself is what makes it the preferred one.
		FStandInDetection Child(2);
		TArray<FRenderDeviceEntry> Entries;
		Entries.AddItem(Entry("SoftDrv.SoftwareRenderDevice"));
		Entries.AddItem(Entry("D3DDrv.D3DRenderDevice"));
		WConfigPageRenderer Renderer(Child, Entries);
		Renderer.OnOpen();
		Renderer.OnCurrent();
		Renderer.OnCurrent();
		EXPECT_EQ(Child.Started.size(), 1u) << "the detection runs once";
		// Selected must be valid before it is used as an index on the next line.
		ASSERT_GE(Renderer.Selected, 0);
		EXPECT_EQ(NarrowText(Renderer.Items(Renderer.Selected).ClassPath), "D3DDrv.D3DRenderDevice") << "the tested device is preferred";

		// Direct3D: renderer, driver, detail, first time.
		std::unique_ptr<WWizardPage> Page(Renderer.GetNext());
		// GetNext stores the selected device, and the pages that follow are chosen by it.
		EXPECT_EQ(Get(TEXT("Engine.Engine"), TEXT("GameRenderDevice")), "D3DDrv.D3DRenderDevice");
		std::vector<std::string> Order;
		while (Page)
		{
			Order.push_back(NarrowText(Page->GetPageName()));
			// Casting to a reference throws if a page is of another type, so a wrong page fails
			// the test instead of being skipped.
			dynamic_cast<WConfigPage&>(*Page).OnOpen();
			// The next page is made before reset deletes the current one, whose GetNext is still
			// running until then. The last page returns null, which ends the loop.
			Page.reset(Page->GetNext());
		}
		EXPECT_EQ(Order, (std::vector<std::string>{"ConfigPageDriver", "ConfigPageDetail", "ConfigPageFirstTime"}));

		// Any other device skips the driver page.
		Renderer.Selected = 0;
		Page.reset(Renderer.GetNext());
		ASSERT_TRUE(Page);
		EXPECT_EQ(NarrowText(Page->GetPageName()), "ConfigPageDetail");
		EXPECT_EQ(Page->GetTemplate(), 2018);
		EXPECT_EQ(NarrowText(Page->GetPackageName()), "Startup");
	}

	// One machine and what must come of it. Memory is in bytes, and a WindowedX of "<missing>"
	// means that the key must not be written at all.
	struct FDetailCase
	{
		const char* What;
		const char* Device;
		int DescFlags;
		QWORD Memory;
		double MHz;
		bool Mmx, CMov;
		std::vector<std::string> Decisions;
		const char* FrameRate;
		const char* WindowedX;
	};

	TEST_F(ConfigPagesTest, TheDetailPageDecidesFromTheMachine)
	{
		// 0x2000000, 0x4000000 and 0x10000000 bytes are 32, 64 and 256 MB. The 800 MHz rows expect
		// a frame rate of 28 and the 200 MHz rows 20, whatever the device.
		const FDetailCase Cases[] = {
			{"32 MB is low sound", "D3DDrv.D3DRenderDevice", 0, 0x2000000, 800, true, true, {"SoundLow", "SkinsLow", "WorldLow", "ResHigh"}, "28", "<missing>"},
			{"64 MB: world high, skins low", "D3DDrv.D3DRenderDevice", 0, 0x4000000, 800, true, true, {"SoundHigh", "SkinsLow", "WorldHigh", "ResHigh"}, "28", "<missing>"},
			{"plenty", "D3DDrv.D3DRenderDevice", 0, 0x10000000, 800, true, true, {"SoundHigh", "SkinsHigh", "WorldHigh", "ResHigh"}, "28", "<missing>"},
			{"the device's flags", "D3DDrv.D3DRenderDevice", 12, 0x10000000, 800, true, true, {"SoundHigh", "SkinsLow", "WorldLow", "ResLow"}, "28", "512"},
			{"software without MMX", "SoftDrv.SoftwareRenderDevice", 0, 0x10000000, 200, false, true, {"SoundLow", "SkinsHigh", "WorldHigh", "ResLow"}, "20", "320"},
			{"slow processor", "Other.OtherDevice", 0, 0x10000000, 200, true, true, {"SoundHigh", "SkinsHigh", "WorldHigh", "ResHigh"}, "20", "<missing>"},
		};
		for (const FDetailCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			// A new configuration for each case keeps a written WindowedViewportX from showing up
			// in the next one. The device name serves both as the setting's value and as the
			// section of its DescFlags.
			Start(std::string("[Engine.Engine]\r\nGameRenderDevice=") + C.Device + "\r\n[" + C.Device + "]\r\nDescFlags=" + std::to_string(C.DescFlags) + "\r\n");
			FMachineInfo M;
			M.MemoryBytes = C.Memory;
			M.ProcessorMHz = C.MHz;
			M.HasMMX = C.Mmx;
			M.HasCMov = C.CMov;
			TArray<FString> Decisions;
			// Works in two ways, both checked below: it lists the decisions, and it writes the
			// client settings into GConfig.
			appDeriveDetailSettings(M, Decisions);
			std::vector<std::string> Got;
			for (INT i = 0; i < Decisions.Num(); ++i) Got.push_back(NarrowText(Decisions(i)));
			// Compared as whole lists, so the order sound, skins, world, resolution is part of the
			// check.
			EXPECT_EQ(Got, C.Decisions);
			EXPECT_EQ(Get(TEXT("WinDrv.WindowsClient"), TEXT("MinDesiredFrameRate")), C.FrameRate);
			EXPECT_EQ(Get(TEXT("WinDrv.WindowsClient"), TEXT("WindowedViewportX")), C.WindowedX);
		}
		// The page runs on the configuration of the last case. Its 32 MB must put SoundLow first:
		// eight letters and a line break of two characters make the ten compared.
		WConfigPageDetail Page(FMachineInfo{0x2000000, 800, 1, 1});
		Page.OnOpen();
		EXPECT_EQ(NarrowText(Page.Text).substr(0, 10), "SoundLow\r\n") << "one line per decision";
	}

	TEST_F(ConfigPagesTest, TheGameServiceClientIsStartedByAbsolutePathWithArguments)
	{
		// Static, so that the lambda can reach it without a capture; only a lambda without
		// captures converts to a plain function pointer.
		static std::vector<std::vector<std::string>> Started;
		auto Record = [](const char* const* Argv) -> UBOOL {
			std::vector<std::string> A;
			// The argument list ends with a null pointer. The strings are copied, since the
			// pointers need not outlive the call.
			for (; *Argv; ++Argv) A.push_back(*Argv);
			Started.push_back(A);
			return 1;
		};
		Started.clear();
		EXPECT_FALSE(appStartGameServiceClient(Record)) << "no registry value and no play-now program beside the game";
		EXPECT_TRUE(Started.empty());

		const std::string Install = Root + "/svc";
		std::filesystem::create_directories(Install + "/programs");
		// One byte is enough: the launcher only has to be there and not be empty.
		std::ofstream(Install + "/programs/svclaunch.exe") << "x";
		std::filesystem::create_directories(Root + "/data");
		// The registry key is the section name in this file, and its value leads to the launcher
		// in the programs folder.
		std::ofstream(Root + "/data/Registry.ini") << "[HKEY_LOCAL_MACHINE\\software\\gamesvc\\client\\main]\r\nroot directory=" << Install << "\r\n";
		EXPECT_TRUE(appStartGameServiceClient(Record));
		ASSERT_EQ(Started.size(), 1u);
		EXPECT_EQ(Started[0], (std::vector<std::string>{Install + "/programs/svclaunch.exe", "svput.dat"}));

		// An empty launcher, or a relative installation folder, falls back to the play-now program.
		std::ofstream(Install + "/programs/svclaunch.exe", std::ios::trunc);
		const std::string PlayNow = NarrowText(appBaseDir()) + "svcplaynow.exe";
		std::ofstream(PlayNow) << "x";
		Started.clear();
		EXPECT_TRUE(appStartGameServiceClient(Record));
		// Deleted before the ASSERTs, so a failure cannot leave it beside the game, where the
		// first check of this test expects none.
		std::filesystem::remove(PlayNow);
		ASSERT_EQ(Started.size(), 1u);
		// The play-now program is started without arguments, unlike the launcher with its data
		// file.
		ASSERT_EQ(Started[0].size(), 1u);
		// "svcplaynow.exe" is 14 characters long, so this compares the end of the path; the next
		// line checks that the path is absolute.
		EXPECT_EQ(Started[0][0].substr(Started[0][0].size() - 14), "svcplaynow.exe");
		EXPECT_EQ(Started[0][0][0], '/');
	}
}
