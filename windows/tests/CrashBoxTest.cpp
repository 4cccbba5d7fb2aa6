// The crash box: the report address built from the error text, and the box on
// the window model driven by a scripted user (presses, answers, the shell).
#include "windows/CrashBox.h"

#include "EngineTestSupport.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"

#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
	// Button ids taken front to back by Press. Once the script runs out, Press answers OkId, so a
	// box that stays open longer than expected still closes instead of looping.
	std::deque<INT> GPresses;
	std::vector<std::u16string> GPresented;
	std::vector<std::u16string> GBoxes;
	std::vector<std::u16string> GOpened;
	plat::BoxAnswer GAnswer = plat::BoxAnswer::Yes;

	// The text is recorded before the script is read, so the size of GPresented is the number of
	// times the box was shown, including a showing answered by the OkId fallback.
	INT Press(const TCHAR* Caption, const TCHAR* Message)
	{
		GPresented.push_back(std::u16string(Caption) + u"|" + Message);
		if (GPresses.empty()) return WCrashBoxDialog::OkId;
		const INT Next = GPresses.front();
		GPresses.pop_front();
		return Next;
	}
	// Keeps only the text, since no test looks at the caption or type. GAnswer is returned for
	// every box, so one case cannot give two different answers.
	plat::BoxAnswer Answer(const char16_t*, const char16_t* Text, plat::BoxType)
	{
		GBoxes.push_back(Text);
		return GAnswer;
	}
	// Records the address without starting a browser, and reports success so that the caller
	// follows its normal path.
	bool Open(const TCHAR* Address)
	{
		GOpened.push_back(Address);
		return true;
	}

	// The characters are copied inside the return expression, while the string that
	// MakeCrashReportAddress returned is still alive.
	std::u16string Address(const char16_t* Base, const std::u16string& Message)
	{
		return std::u16string(*MakeCrashReportAddress(Base, Message.c_str()));
	}

	TEST(CrashReportAddress, EncodesTheWholeMessageAndRefusesAnythingButAWebAddress)
	{
		// Letters, digits and "-_.~" stay as they are, a space becomes "+", and carriage return
		// and line feed become one "+" each, hence the "++" in the first case. Other characters
		// are written as the percent codes of their UTF-8 bytes: U+00E9 gives %C3%A9, and the
		// surrogate pair after it gives one four-byte sequence. An empty message still yields an
		// address, while a refused base yields an empty string.
		struct { const char16_t* Base; std::u16string Message; std::u16string Expected; } Cases[] = {
			{ u"https://report.example/bug", u"Line one\r\nLine two and three", u"https://report.example/bug?version=829&error=Line+one++Line+two+and+three" },
			{ u"http://r.example", u"a&b=c#d%e?f/g", u"http://r.example?version=829&error=a%26b%3Dc%23d%25e%3Ff%2Fg" },
			{ u"HTTPS://r.example", u"Safe-_.~09", u"HTTPS://r.example?version=829&error=Safe-_.~09" },
			{ u"https://r.example", u"\u00e9\U0001F600", u"https://r.example?version=829&error=%C3%A9%F0%9F%98%80" },
			{ u"https://r.example", u"", u"https://r.example?version=829&error=" },
			// The missing-text placeholder, local files and other schemes open nothing.
			{ u"<?int?Window.IDDIALOG_CrashBox.BugReportURL?>", u"x", u"" },
			{ u"file:///etc/passwd", u"x", u"" },
			{ u"javascript:alert(1)", u"x", u"" },
			{ u"https://", u"x", u"" },
			{ u"https://r.example/a b", u"x", u"" },
			{ u"", u"x", u"" },
		};
		for (const auto& C : Cases)
			EXPECT_EQ(Address(C.Base, C.Message), C.Expected) << plat::ToUtf8(C.Base);
	}

	TEST(CrashReportAddress, CutsALongHistoryWithoutSplittingACharacter)
	{
		const std::u16string Prefix = u"https://r.example?version=829&error=";
		// The limit counts characters of the message. The address itself is longer by the prefix,
		// and by any percent codes.
		EXPECT_EQ(Address(u"https://r.example", std::u16string(5000, u'x')), Prefix + std::u16string(MaxReportedErrorLength, u'x'));
		// A character pair across the cut is dropped whole.
		const std::u16string Pair = u"\U0001F600";
		// The y characters leave one unit of room, but the pair needs two UTF-16 units. Keeping
		// its first half would leave a lone surrogate, so the expected text is one unit shorter
		// than the limit.
		const std::u16string Long = std::u16string(MaxReportedErrorLength - 1, u'y') + Pair + u"zz";
		EXPECT_EQ(Address(u"https://r.example", Long), Prefix + std::u16string(MaxReportedErrorLength - 1, u'y'));
	}

	class CrashBoxTest : public ::testing::Test
	{
	protected:
		// The recorders are globals shared by all tests in this file, so each test has to start
		// with them empty and with GAnswer back at Yes.
		void SetUp() override
		{
			GPresses.clear();
			GPresented.clear();
			GBoxes.clear();
			GOpened.clear();
			GAnswer = plat::BoxAnswer::Yes;
			// SetPresenter and SetDialogHook hand back what was installed before, which TearDown
			// needs. The opener is a plain global, so it is saved by hand before being replaced.
			PreviousPresenter = WCrashBoxDialog::SetPresenter(Press);
			PreviousHook = plat::SetDialogHook(Answer);
			PreviousOpener = GCrashReportOpener;
			GCrashReportOpener = Open;
			std::filesystem::create_directories(Env.Dir / "System");
			std::filesystem::create_directories(Env.Dir / "Data/System");
			Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir / "System").c_str());
			SavedStarted = GIsStarted;
			GIsStarted = 1;
			// An empty clipboard means that text found there later was put there by the test
			// itself.
			plat::ClipboardSet(u"");
		}
		void TearDown() override
		{
			GIsStarted = SavedStarted;
			GCrashReportOpener = PreviousOpener;
			plat::SetDialogHook(PreviousHook);
			WCrashBoxDialog::SetPresenter(PreviousPresenter);
		}
		// Section and key are the ones named in the missing-text placeholder, IDDIALOG_CrashBox
		// and BugReportURL. A test that does not call this has no report page.
		void SetReportPage(const char* Base)
		{
			enginetest::WriteFile(Env.Dir / "Data/System/Window.int", std::string("[IDDIALOG_CrashBox]\r\nBugReportURL=") + Base + "\r\n");
		}
		enginetest::FEngineEnvironment Env{ "" };
		WCrashBoxDialog::FPresenter PreviousPresenter = nullptr;
		plat::DialogHook PreviousHook = nullptr;
		FCrashReportOpener PreviousOpener = nullptr;
		UBOOL SavedStarted = 0;
	};

	TEST_F(CrashBoxTest, TheButtonsEndOrKeepTheBoxAndTheReportGoesOnlyWithTheUsersYes)
	{
		SetReportPage("https://report.example/bug");
		struct FCase
		{
			std::vector<INT> Presses;
			plat::BoxAnswer Answer;
			// Copy keeps the box open, so each Copy adds a showing: Copy, Copy, OK gives three. OK
			// and Report both end it, even when the user then answers No.
			size_t TimesShown;
			const char16_t* Clipboard;
			std::vector<std::u16string> Opened;
		};
		const FCase Cases[] = {
			{ { WCrashBoxDialog::OkId }, plat::BoxAnswer::Yes, 1, u"", {} },
			{ { WCrashBoxDialog::CopyId, WCrashBoxDialog::CopyId, WCrashBoxDialog::OkId }, plat::BoxAnswer::Yes, 3, u"Bad thing\tat A", {} },
			{ { WCrashBoxDialog::ReportId }, plat::BoxAnswer::Yes, 1, u"", { u"https://report.example/bug?version=829&error=Bad+thing%09at+A" } },
			{ { WCrashBoxDialog::ReportId }, plat::BoxAnswer::No, 1, u"", {} },
			{ { WCrashBoxDialog::CopyId, WCrashBoxDialog::ReportId }, plat::BoxAnswer::Yes, 2, u"Bad thing\tat A", { u"https://report.example/bug?version=829&error=Bad+thing%09at+A" } },
		};
		for (const FCase& C : Cases)
		{
			GPresses.assign(C.Presses.begin(), C.Presses.end());
			GPresented.clear();
			GOpened.clear();
			GAnswer = C.Answer;
			plat::ClipboardSet(u"");
			WCrashBoxDialog Box(TEXT("Critical Error"), TEXT("Bad thing\tat A"));
			// The result is 1 for OK, for a sent report and for a declined one, so it does not
			// tell how the box was closed.
			EXPECT_EQ(Box.DoModal(), 1);
			ASSERT_EQ(GPresented.size(), C.TimesShown);
			for (const std::u16string& Shown : GPresented)
				EXPECT_EQ(Shown, u"Critical Error|Bad thing\tat A");
			EXPECT_EQ(plat::ClipboardGet(), std::u16string(C.Clipboard));
			EXPECT_EQ(GOpened, C.Opened);
			// A press left over would mean that the box closed before the script was finished.
			EXPECT_TRUE(GPresses.empty());
		}
	}

	TEST_F(CrashBoxTest, WithoutAReportPageNothingIsOpenedAndTheUserIsTold)
	{
		// No Window.int in the data folder: the lookup gives the missing-text placeholder.
		GPresses = { WCrashBoxDialog::ReportId };
		WCrashBoxDialog Box(TEXT("Critical Error"), TEXT("Oops"));
		EXPECT_EQ(Box.DoModal(), 1);
		EXPECT_TRUE(GOpened.empty());
		// One message box here is the notice itself. With no usable address there is nothing to
		// ask the user's consent for.
		ASSERT_EQ(GBoxes.size(), 1u);
		EXPECT_NE(GBoxes[0].find(u"No error report page"), std::u16string::npos);

		// This time a page is set, but its scheme is refused, so the user gets one notice just as
		// with no page at all.
		SetReportPage("file:///home");
		GBoxes.clear();
		GPresses = { WCrashBoxDialog::ReportId };
		// The same box object is run a second time, so DoModal has to work again after it has
		// returned.
		EXPECT_EQ(Box.DoModal(), 1);
		EXPECT_TRUE(GOpened.empty());
		EXPECT_EQ(GBoxes.size(), 1u);
	}

	TEST_F(CrashBoxTest, TheErrorDevicesHookShowsTheErrorHistoryInOneBox)
	{
		appStrncpy(GErrorHist, TEXT("Assertion failed: Count >= 0 [Box.cpp] <- UObject::Tick"), ERROR_HIST_SIZE);
		EXPECT_TRUE(ShowCrashBox(TEXT("Critical Error"), GErrorHist));
		ASSERT_EQ(GPresented.size(), 1u);
		EXPECT_EQ(GPresented[0], u"Critical Error|Assertion failed: Count >= 0 [Box.cpp] <- UObject::Tick");
		EXPECT_TRUE(GBoxes.empty()) << "no second box beside the crash box";
	}
}

namespace
{
	TEST_F(CrashBoxTest, AQuitAlreadyWaitingDoesNotSwallowTheBoxAndIsKeptForTheMainLoop)
	{
		// The quit is posted before the box exists, so a modal loop that simply obeyed it would
		// end before showing anything.
		plat::PostQuitMessage(3);
		EXPECT_TRUE(ShowCrashBox(TEXT("Critical Error"), TEXT("Late")));
		ASSERT_EQ(GPresented.size(), 1u);
		// What the closed box left behind comes first; the quit is after it.
		plat::MSG Msg{};
		bool Quit = false;
		// PeekMessage returns false on an empty queue, so a lost quit ends the loop and fails the
		// check below instead of hanging the test.
		while (!Quit && plat::PeekMessage(&Msg, nullptr, 0, 0, plat::PM_REMOVE))
			Quit = Msg.message == plat::WM_QUIT;
		ASSERT_TRUE(Quit);
		// The exit code travels in wParam, so it must still be the 3 that was posted, not just
		// some quit message.
		EXPECT_EQ(Msg.wParam, 3u);
	}
}
