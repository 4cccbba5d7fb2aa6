// The game-flow object's construction, resets and viewport fallback; the
// launcher's window class names and the safe-mode page's buttons.
#include "launch/GameFlow.h"
#include "launch/LaunchInterfaces.h"
#include "launch/LaunchWindowClass.h"
#include "launch/SafeModePage.h"
#include "launch/Splash.h"

#include "core/Base/CoreGlobals.h"
#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	struct FInput : FLaunchInput
	{
		UBOOL IsTimeDemoActive() override { return 0; }
		void SerializeFrameDelta(FLOAT&) override {}
		void TimeDemoEvents() override {}
		void TimeDemoStep(DOUBLE) override {}
	};
	struct FViewport : FLaunchViewport
	{
		// Held by value, so each viewport has an input with its own address, and the test can tell
		// whose input it was given.
		FInput Input;
		FLaunchInput* GetInput() override { return &Input; }
	};
	struct FEngine : FLaunchEngine
	{
		// Not owned. The test swaps it while the flow holds the engine, to drive the choice
		// between the current and the kept viewport.
		FLaunchViewport* Viewport = nullptr;
		DOUBLE GetCurrentTime() override { return 0.0; }
		void Tick(FLOAT) override {}
		FLOAT GetMaxFrameRate() override { return 0.0f; }
		void SetSyncSession(UBOOL) override {}
		UBOOL IsSyncSessionActive() override { return 0; }
		UBOOL IsLockStepInput() override { return 0; }
		FLaunchViewport* GetFirstViewport() override { return Viewport; }
		void SetFramesPerSecond(FLOAT) override {}
		FExec* GetCommandInterface() override { return nullptr; }
		UBOOL IsCapturingVideo() override { return 0; }
		UBOOL HasFixedFrameTime() override { return 0; }
		FLOAT GetFixedFrameTime() override { return 0.0f; }
		void CaptureVideoFrame() override {}
		UBOOL IsSyncSimHeld() override { return 0; }
	};
}

TEST(GameFlow, StartsResetAndFallsBackToTheKeptViewport)
{
	FGameFlow* Flow = new FGameFlow();
	EXPECT_EQ(Flow->GetEngine(), nullptr);
	EXPECT_EQ(Flow->GetState(), 0);
	EXPECT_EQ(Flow->GetViewport(), nullptr);
	EXPECT_EQ(Flow->GetInput(), nullptr);
	EXPECT_EQ(Flow->FlowHookG(), 1);
	// Both checks compare with GFileManager itself, so they hold whether or not a file manager has
	// been set up.
	EXPECT_EQ(Flow->Init(), GFileManager);
	EXPECT_EQ(Flow->HasFileManager(), GFileManager != nullptr);

	FViewport First, Second;
	FEngine Engine;
	Engine.Viewport = &First;
	// The engine must already show First here, since SetEngine keeps the viewport it finds at this
	// moment for later use.
	Flow->SetEngine(&Engine);
	EXPECT_EQ(Flow->GetViewport(), &First);
	EXPECT_EQ(Flow->GetInput(), &First.Input);
	// SetEngine is not called again, so the flow has to ask the engine anew on each GetViewport.
	Engine.Viewport = &Second;
	EXPECT_EQ(Flow->GetViewport(), &Second) << "the client's first viewport comes first";
	Engine.Viewport = nullptr;
	EXPECT_EQ(Flow->GetViewport(), &First) << "then the one kept by SetEngine";

	Flow->OnEvent(3, TEXT("open Map"));
	// State 0 with null text changes neither part: the state stays 3 and the text stays "open
	// Map".
	Flow->OnEvent(0, nullptr);
	EXPECT_EQ(Flow->GetState(), 3) << "state 0 keeps the current one";
	EXPECT_EQ(Flow->GetCommandText(), u"open Map");
	Flow->Reset(0);
	EXPECT_EQ(Flow->GetState(), 3) << "a partial reset keeps the state and the engine";
	EXPECT_EQ(Flow->GetEngine(), &Engine);
	// A full reset drops the kept viewport too. Otherwise GetViewport would still fall back to
	// First.
	Flow->Reset(1);
	EXPECT_EQ(Flow->GetState(), 0);
	EXPECT_EQ(Flow->GetEngine(), nullptr);
	EXPECT_EQ(Flow->GetViewport(), nullptr);
	delete Flow;
}

TEST(LaunchWindowClass, NamesFollowTheApplication)
{
	TCHAR Name[64];
	EXPECT_EQ(std::u16string(appWindowClassName(Name, TEXT("WLog"))), std::u16string(appGetAppName()) + u"VortanWLog");
	EXPECT_EQ(std::u16string(appWindowClassName(Name, TEXT("WWizardPage"))), u"Glasshollow3VortanWWizardPage");
	// Room for seven characters and the terminator, so "Glasshollow3VortanWLog" becomes "Glassho".
	TCHAR Small[8];
	appWindowClassName(Small, TEXT("WLog"));
	EXPECT_EQ(std::u16string(Small), u"Glassho") << "cut to fit, always terminated";
}

namespace
{
	std::u16string GOpened;
	bool RecordOpen(const char16_t* Target)
	{
		GOpened = Target;
		return true;
	}
	// Chooses the button for the next dialog: 0 for OK, any other value for the web page. The
	// dialog procedure is a plain function, so the choice reaches it through a global.
	INT GButton = 0;
	// Presses the button while the dialog is being initialised, so the modal call returns without
	// a user. Other messages get 0, which leaves them to the default handling.
	plat::INT_PTR SafeModeProc(plat::HWND Dialog, plat::UINT Message, plat::WPARAM, plat::LPARAM)
	{
		if (Message != plat::WM_INITDIALOG) return 0;
		if (GButton == 0) OnSafeModeOk(Dialog);
		else OnSafeModeWebPage(Dialog);
		return 1;
	}
	const plat::DialogTemplate GPage = {plat::WS_POPUP, 0, 0, 0, 100, 50, u"Safe mode", u"MS Sans Serif", 8, nullptr, 0};
}

TEST(SafeModePage, ButtonsCloseThePageWithTheirResults)
{
	// DialogBoxParam finds the page by module and number, so the template has to be registered
	// under the same pair first.
	ASSERT_TRUE(plat::RegisterDialogResource(GLaunchInstance, 9001, &GPage));
	// The opener is replaced before a button is pressed, so that the test cannot start a browser.
	GSafeModeOpener = RecordOpen;
	GButton = 0;
	EXPECT_EQ(plat::DialogBoxParam(GLaunchInstance, 9001, nullptr, SafeModeProc, 0), plat::IDOK);
	GButton = 1;
	// Emptied first, so that an empty string afterwards speaks for the web page button alone.
	GOpened.clear();
	EXPECT_EQ(plat::DialogBoxParam(GLaunchInstance, 9001, nullptr, SafeModeProc, 0), 0);
	// Before start-up completes the text is its key, which is no web address: nothing is opened.
	EXPECT_TRUE(GOpened.empty());
	// The opener is global and outlives the test, so it is set to the shell's again.
	GSafeModeOpener = plat::OpenWithShell;
}
