// The launcher's window class names and the safe-mode page's buttons.
#include "launch/LaunchWindowClass.h"
#include "launch/SafeModePage.h"
#include "launch/Splash.h"

#include "core/Base/CoreGlobals.h"
#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <string>

TEST(LaunchWindowClass, NamesFollowTheApplication)
{
	TCHAR Name[64];
	EXPECT_EQ(std::u16string(appWindowClassName(Name, TEXT("WLog"))), std::u16string(appGetAppName()) + u"VortanWLog");
	EXPECT_EQ(std::u16string(appWindowClassName(Name, TEXT("WWizardPage"))), u"Glasshollow3VortanWWizardPage");
	// Eight units hold seven characters and the terminator, so the name is cut after "Glassho".
	TCHAR Small[8];
	appWindowClassName(Small, TEXT("WLog"));
	EXPECT_EQ(std::u16string(Small), u"Glassho") << "cut to fit, always terminated";
}

namespace
{
	std::u16string GOpened;
	// Takes the opener's place, keeps the target and reports success without opening anything.
	bool RecordOpen(const char16_t* Target)
	{
		GOpened = Target;
		return true;
	}
	// Read by SafeModeProc when the dialog starts, so it must be set before each DialogBoxParam
	// call.
	INT GButton = 0;
	// Calls the button's handler from the initialisation message, which closes the page at once
	// and lets the modal call return the handler's result.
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
	ASSERT_TRUE(plat::RegisterDialogResource(GLaunchInstance, 9001, &GPage));
	// Set before the dialogs run and undone at the end, because the opener is a global shared with
	// other tests.
	GSafeModeOpener = RecordOpen;
	GButton = 0;
	EXPECT_EQ(plat::DialogBoxParam(GLaunchInstance, 9001, nullptr, SafeModeProc, 0), plat::IDOK);
	GButton = 1;
	// Cleared so that the check below sees only what the second dialog opened.
	GOpened.clear();
	EXPECT_EQ(plat::DialogBoxParam(GLaunchInstance, 9001, nullptr, SafeModeProc, 0), 0);
	// Before start-up completes the text is its key, which is no web address: nothing is opened.
	EXPECT_TRUE(GOpened.empty());
	GSafeModeOpener = plat::OpenWithShell;
}
