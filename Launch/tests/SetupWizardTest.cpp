// The setup wizard as the start-up checks run it: its title and first page by
// the check's choice, the safe-mode page's buttons (start, the renderer page
// and on to the end, the safe options, the web page), and a run with nobody
// to answer it, which ends unfinished instead of waiting.
#include "launch/ConfigPages.h"
#include "launch/SafeModePage.h"
#include "launch/SetupWizard.h"

#include "windows/WizardDialog.h"

#include "EngineTestSupport.h"

#include "core/Base/CoreGlobals.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

using namespace plat;

namespace setupwizardtest
{
	// The detection finds its file at once.
	class FAtOnceDetection : public FDetectionServices
	{
	public:
		// Counts the launches, which the run table compares with its Detections column.
		UBOOL StartProgram(const std::vector<std::string>&) override { ++Starts; return 1; }
		// A yes to the first question means the detection has nothing to wait for, so Wait can be
		// empty and the tests take no real time.
		UBOOL FileExists(const TCHAR*) override { return 1; }
		void DeleteFile(const TCHAR*) override {}
		void Wait(DWORD) override {}
		INT Starts = 0;
	};

	// A click on a button of the wizard (Page false) or of its current page.
	struct FClick
	{
		bool OnPage;
		INT Id;
		// Only null or not null matters here: a value asks for the page name to be recorded after
		// the click, and the names expected stand in the case's Seen list. Clicks that end the
		// wizard pass null.
		const char* CurrentAfter;
	};

	// Plays a fixed list of clicks, one for each time the wizard asks. When the list is used up it
	// answers 0, which is how the tests stand for a user who is not there.
	class FClickingUser : public FWizardUser
	{
	public:
		explicit FClickingUser(std::vector<FClick> InClicks) : Clicks(std::move(InClicks)) {}
		UBOOL Answer(WWizardDialog& Wizard) override
		{
			// Read before the first click is sent, so it is the title the wizard opened with and
			// not one set by a later page.
			if (Title.empty()) Title = enginetest::Narrow(Wizard.GetText());
			if (Next >= Clicks.size()) return 0;
			const FClick& C = Clicks[Next++];
			// A button's command goes to the window that owns it: Back, Next and Cancel belong to
			// the wizard frame, the choices to the page inside it.
			HWND Owner = C.OnPage ? Wizard.GetCurrentPage()->hWnd : Wizard.hWnd;
			// The zero in the high word is the notification code of a plain button click.
			// SendMessage returns only after the click has been handled, so the current page can
			// be read straight afterwards.
			SendMessage(Owner, WM_COMMAND, MakeWParam(static_cast<uint32_t>(C.Id), 0), reinterpret_cast<LPARAM>(GetDlgItem(Owner, C.Id)));
			if (C.CurrentAfter) Seen.push_back(Wizard.GetCurrentPage() ? enginetest::Narrow(Wizard.GetCurrentPage()->GetPageName()) : "<none>");
			return 1;
		}
		std::vector<FClick> Clicks;
		size_t Next = 0;
		std::string Title;
		std::vector<std::string> Seen;
	};

	// Shared at namespace level because the opener is a plain function pointer and has no object
	// to keep its record in. SetUp empties it for each test.
	std::vector<std::string> Opened;
	bool RecordOpen(const char16_t* Target)
	{
		Opened.push_back(enginetest::Narrow(Target));
		return true;
	}

	// Gives each test a System folder with the wizard's texts and replaces the global web page
	// opener, so that no browser is started. The globals changed here are put back in TearDown.
	class SetupWizardTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			std::filesystem::create_directories(Env.Dir / "System");
			// The titles in the run table come from these keys: SafeMode gives "Safe mode" and
			// Video gives "Video settings".
			enginetest::WriteFile(Env.Dir / "System/Startup.int",
				"[General]\r\nSafeMode=Safe mode\r\nVideo=Video settings\r\nRun=Run\r\nWebPage=https://help.invalid/safe\r\n");
			enginetest::WriteFile(Env.Dir / "System/Window.int", "[General]\r\nBackButton=Back\r\nNextButton=Next\r\nCancelButton=Cancel\r\n");
			Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir / "System").c_str());
			SavedStarted = GIsStarted;
			GIsStarted = 1;
			// Cleared because a wizard left unanswered sets it, and a flag left over from another
			// test would falsify the next result.
			GExitRequested = 0;
			SavedOpener = GSafeModeOpener;
			GSafeModeOpener = &RecordOpen;
			Opened.clear();
		}
		void TearDown() override
		{
			GSafeModeOpener = SavedOpener;
			GIsStarted = SavedStarted;
			GExitRequested = 0;
		}
		enginetest::FEngineEnvironment Env{ "" };
		UBOOL SavedStarted = 0;
		FSafeModeOpener SavedOpener = nullptr;
	};

	// One run of the wizard: the page it opens on and the clicks, then everything that must be
	// true once it has returned.
	struct FRunCase
	{
		const char* What;
		EWizardPage Page;
		std::vector<FClick> Clicks;
		UBOOL Finished;
		// Not simply the opposite of Finished: the web page choice ends the wizard unfinished and
		// still requests no exit.
		UBOOL ExitRequested;
		const char* Title;
		std::vector<std::string> Seen;
		INT Detections;
		INT WebPagesOpened;
	};

	TEST_F(SetupWizardTest, TheWizardRunsFromItsFirstPageToItsEnd)
	{
		// The last row goes the whole way. RendererId leads to ConfigPageRenderer, the first Next
		// to ConfigPageDetail, the second to ConfigPageFirstTime, and the third finishes, so four
		// clicks give three recorded names. Detections is 1 in just the two rows that reach the
		// renderer page.
		const FRunCase Cases[] = {
			{ "safe mode with nobody to answer", WIZARD_SafeMode, {}, 0, 1, "Safe mode", {}, 0, 0 },
			{ "the video settings with nobody to answer", WIZARD_Renderer, {}, 0, 1, "Video settings", {}, 1, 0 },
			{ "safe mode started as it is", WIZARD_SafeMode, { { true, WConfigPageSafeMode::RunId, nullptr } }, 1, 0, "Safe mode", {}, 0, 0 },
			{ "the web page instead", WIZARD_SafeMode, { { true, WConfigPageSafeMode::WebPageId, nullptr } }, 0, 0, "Safe mode", {}, 0, 1 },
			{ "the safe options, left unanswered", WIZARD_SafeMode, { { true, WConfigPageSafeMode::SafeOptionsId, "" } }, 0, 1, "Safe mode",
				{ "ConfigPageSafeOptions" }, 0, 0 },
			{ "on through the renderer to the first-time page", WIZARD_SafeMode, {
				{ true, WConfigPageSafeMode::RendererId, "" },
				{ false, WWizardDialog::NextId, "" },
				{ false, WWizardDialog::NextId, "" },
				{ false, WWizardDialog::NextId, nullptr } }, 1, 0, "Safe mode",
				{ "ConfigPageRenderer", "ConfigPageDetail", "ConfigPageFirstTime" }, 1, 0 },
		};
		for (const FRunCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			// The exit flag and the opener's record are shared by all rows, so each row starts
			// them afresh.
			GExitRequested = 0;
			Opened.clear();
			// A selected device that is not Direct3D goes straight on to the detail page.
			GConfig->SetInt(TEXT("SoftDrv.SoftwareRenderDevice"), TEXT("DescFlags"), 1);
			TArray<FRenderDeviceEntry> Entries;
			FRenderDeviceEntry Soft;
			Soft.ObjectName = TEXT("SoftDrv.SoftwareRenderDevice");
			Entries.AddItem(Soft);
			FAtOnceDetection Detection;
			FClickingUser User(C.Clicks);
			EXPECT_EQ(appRunSetupWizard(C.Page, Detection, Entries, &User, nullptr), C.Finished);
			// Shows that the wizard took every scripted click and did not end early.
			EXPECT_EQ(User.Next, C.Clicks.size());
			EXPECT_EQ(GExitRequested, C.ExitRequested);
			EXPECT_EQ(User.Title, C.Title);
			EXPECT_EQ(User.Seen, C.Seen);
			EXPECT_EQ(Detection.Starts, C.Detections);
			EXPECT_EQ(static_cast<INT>(Opened.size()), C.WebPagesOpened);
		}
	}

	// Clicks the renderer page's first device, then double-clicks it; then records where the wizard went.
	class FDeviceChoosingUser : public FWizardUser
	{
	public:
		// Does all its work in the first call and reports in the second, where it answers 0 and so
		// leaves the wizard unfinished.
		UBOOL Answer(WWizardDialog& Wizard) override
		{
			WWizardPage* Page = Wizard.GetCurrentPage();
			if (Calls++ > 0)
			{
				PageAfter = Page ? enginetest::Narrow(Page->GetPageName()) : "<none>";
				return 0;
			}
			const HWND List = GetDlgItem(Page->hWnd, 1103);
			for (INT i = 0; i < static_cast<INT>(SendMessage(List, LB_GETCOUNT, 0, 0)); ++i)
			{
				char16_t Text[64] = {};
				// A text of up to 63 characters fits in Text with its terminator. A longer one is
				// not fetched and is listed as an empty string.
				if (SendMessage(List, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 64) SendMessage(List, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(Text));
				Listed.push_back(enginetest::Narrow(FString(Text)));
			}
			// Must be read before the click below, which changes the selection.
			Preselected = static_cast<INT>(SendMessage(List, LB_GETCURSEL, 0, 0));
			// The position holds x in the low word and y in the high word, so 3 << 16 is the point
			// (0, 3), inside the first row of the list.
			SendMessage(List, WM_LBUTTONDOWN, 0, 3 << 16);
			char16_t Label[128] = {};
			// Read between the click and the double-click, so the text is the one a single click
			// brought up.
			GetWindowText(GetDlgItem(Page->hWnd, 1104), Label, 128);
			Described = enginetest::Narrow(FString(Label));
			SendMessage(List, WM_LBUTTONDBLCLK, 0, 3 << 16);
			return 1;
		}
		INT Calls = 0, Preselected = -1;
		std::vector<std::string> Listed;
		std::string Described, PageAfter;
	};

	TEST_F(SetupWizardTest, TheDeviceClickedInTheListIsDescribedAndADoubleClickGoesOnWithIt)
	{
		enginetest::WriteFile(Env.Dir / "System/D3DDrv.int", "[D3DRenderDevice]\r\nClassCaption=Hardware 3D\r\n");
		enginetest::WriteFile(Env.Dir / "System/SoftDrv.int", "[SoftwareRenderDevice]\r\nClassCaption=Software\r\n");
		// Replaces the Startup.int from SetUp. A description is keyed by the full device path,
		// while a caption sits in the package's own file under the class name.
		enginetest::WriteFile(Env.Dir / "System/Startup.int",
			"[General]\r\nVideo=Video settings\r\n[Descriptions]\r\nSoftDrv.SoftwareRenderDevice=Drawn without the hardware.\r\n");
		// Equal flags give both devices the same rank. The tie preselects index 1, the Direct3D
		// device, while the user clicks index 0, so the two choices can be told apart in what
		// follows.
		GConfig->SetInt(TEXT("SoftDrv.SoftwareRenderDevice"), TEXT("DescFlags"), 1);
		GConfig->SetInt(TEXT("D3DDrv.D3DRenderDevice"), TEXT("DescFlags"), 1);
		TArray<FRenderDeviceEntry> Entries;
		for (const TCHAR* Name : { TEXT("SoftDrv.SoftwareRenderDevice"), TEXT("D3DDrv.D3DRenderDevice") })
		{
			FRenderDeviceEntry E;
			E.ObjectName = Name;
			Entries.AddItem(E);
		}
		FAtOnceDetection Detection;
		FDeviceChoosingUser User;
		// False because the user stops at the detail page. The chosen device is in the config by
		// then all the same, as the last lines check.
		EXPECT_FALSE(appRunSetupWizard(WIZARD_Renderer, Detection, Entries, &User, nullptr));
		EXPECT_EQ(User.Listed, (std::vector<std::string>{"Software", "Hardware 3D"}));
		EXPECT_EQ(User.Preselected, 1) << "the later of two equal ranks";
		EXPECT_EQ(User.Described, "Drawn without the hardware.");
		EXPECT_EQ(User.PageAfter, "ConfigPageDetail") << "the device clicked, not the one preselected, decides the next page";
		FString Device;
		ASSERT_TRUE(GConfig->GetFString(TEXT("Engine.Engine"), TEXT("GameRenderDevice"), Device));
		EXPECT_EQ(enginetest::Narrow(Device), "SoftDrv.SoftwareRenderDevice");
	}

	TEST_F(SetupWizardTest, TheDeviceDescribedIsTheOneWhoseCaptionTheListShows)
	{
		enginetest::WriteFile(Env.Dir / "System/D3DDrv.int", "[D3DRenderDevice]\r\nClassCaption=Hardware 3D\r\n");
		enginetest::WriteFile(Env.Dir / "System/SoftDrv.int", "[SoftwareRenderDevice]\r\nClassCaption=Software\r\n");
		enginetest::WriteFile(Env.Dir / "System/OtherDrv.int", "[OtherDevice]\r\nClassCaption=Software\r\n");
		TArray<FRenderDeviceEntry> Entries;
		// NoDot cannot be split into package and class and so has no caption to find. It stands
		// first, where a careless match on an empty caption would pick it.
		for (const TCHAR* Name : { TEXT("NoDot"), TEXT("SoftDrv.SoftwareRenderDevice"), TEXT("OtherDrv.OtherDevice"), TEXT("D3DDrv.D3DRenderDevice") })
		{
			FRenderDeviceEntry E;
			E.ObjectName = Name;
			Entries.AddItem(E);
		}
		// Captions match without regard to case, and a caption that is unknown, empty or null
		// gives an empty device name.
		const struct { const TCHAR* Caption; const char* Device; } Cases[] = {
			{ TEXT("Hardware 3D"), "D3DDrv.D3DRenderDevice" },
			{ TEXT("hardware 3d"), "D3DDrv.D3DRenderDevice" },
			// Two devices of one caption: the first declared is taken.
			{ TEXT("Software"), "SoftDrv.SoftwareRenderDevice" },
			{ TEXT("Unknown"), "" },
			{ TEXT(""), "" },
			{ nullptr, "" },
		};
		for (const auto& C : Cases)
			EXPECT_EQ(enginetest::Narrow(appRenderDeviceOfCaption(Entries, C.Caption)), C.Device) << (C.Caption ? enginetest::Narrow(C.Caption) : "null");
	}
}
