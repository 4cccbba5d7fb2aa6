// The wizard on the window model: a scripted user clicks the buttons from a
// table and each step's state is checked (current page, stack, button
// captions, which page shows); the ways the wizard ends (finish, cancel, the
// close box in and outside the editor, nobody to answer it); and the
// safe-options page's restart.
#include "windows/ConfigPageSafeOptions.h"
#include "windows/ConfigWizard.h"
#include "windows/WindowClasses.h"
#include "windows/WizardDialog.h"

#include "EngineTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/Folders.h"
#include "core/System/IniSeeding.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace plat;

namespace wizardtest
{
	// Copies character by character with a plain cast, so text outside ASCII would be mangled; the
	// names, captions and paths compared here are ASCII. A null pointer gives an empty string.
	std::string Narrow(const TCHAR* Text)
	{
		std::string Out;
		for (; Text && *Text; ++Text) Out += static_cast<char>(*Text);
		return Out;
	}

	constexpr INT ProbeTemplateId = 4300;
	const DialogItem GProbeItems[] = {
		{ u"STATIC", u"", 10, WS_VISIBLE, 0, 0, 50, 10 },
	};
	const DialogTemplate GProbeTemplate = { WS_CHILD, 0, 0, 0, 200, 100, u"", u"MS Shell Dlg", 8, GProbeItems, 1 };

	// What a probe page answers; a null text hides its button. Next names the page Next makes ("" for none).
	struct FProbeSpec
	{
		// The texts are kept as bare pointers, so they have to outlive the pages; the tests pass
		// string literals or constants made from them.
		const char* Name;
		const TCHAR* Back;
		const TCHAR* Next;
		const TCHAR* Finish;
		UBOOL Visible;
		const char* NextPage;
	};

	class WProbePage;
	// The script the probe pages are made from and the log they write to. Pages hold a reference
	// to the book and count themselves in Alive, so the book has to outlast its pages.
	struct FProbeBook
	{
		std::vector<FProbeSpec> Specs;
		std::vector<std::string> Events;
		INT Alive = 0;
		// Made instead of a probe for this name.
		std::function<WWizardPage*(WWizardDialog*)> Special;
		const char* SpecialName = "";
		WWizardPage* Make(const char* Name, WWizardDialog* Wizard);
	};

	class WProbePage : public WWizardPage
	{
	public:
		// UseTemplate registers the probe template under ProbeTemplateId whatever Template says.
		// Passing another id therefore gives a page whose own template was not registered here.
		WProbePage(FProbeBook& InBook, const FProbeSpec& InSpec, WWizardDialog* InOwner, INT Template = ProbeTemplateId)
			: WWizardPage(TEXT("ProbePage"), Template, InOwner), Book(InBook), Spec(InSpec)
		{
			UseTemplate(ProbeTemplateId, GProbeTemplate);
			++Book.Alive;
		}
		~WProbePage() override { --Book.Alive; }
		// Logged before any visibility test, so a hidden page that the wizard passes over leaves
		// an entry too.
		void OnCurrent() override { Book.Events.push_back(std::string("current ") + Spec.Name); }
		// Makes a new page at each call, so going back and forward again yields fresh pages. Where
		// NextPage is "" no spec matches and the wizard gets null.
		WWizardPage* GetNext() override { return Book.Make(Spec.NextPage, Owner); }
		const TCHAR* GetBackText() override { return Spec.Back; }
		const TCHAR* GetNextText() override { return Spec.Next; }
		const TCHAR* GetFinishText() override { return Spec.Finish; }
		UBOOL IsPageVisible() override { return Spec.Visible; }
		// Logs first and then hands on to the base handler, so the page's ordinary cancel still
		// runs and the log shows which page was asked.
		void OnCancel() override
		{
			Book.Events.push_back(std::string("cancel ") + Spec.Name);
			WWizardPage::OnCancel();
		}

		FProbeBook& Book;
		// A copy, so a page does not depend on the book's vector staying unchanged.
		FProbeSpec Spec;
	};

	// The special name is tried before the specs, and only once Special is set. The page comes
	// back as a raw pointer for the wizard's stack; an unknown name gives null.
	WWizardPage* FProbeBook::Make(const char* Name, WWizardDialog* Wizard)
	{
		if (Special && std::string(Name) == SpecialName) return Special(Wizard);
		for (const FProbeSpec& S : Specs)
			if (std::string(S.Name) == Name) return new WProbePage(*this, S, Wizard);
		return nullptr;
	}

	enum EAction { Click, Close, SetCheck, ClearCheck };
	// One step of the user: what is done, then the state expected after it.
	struct FStep
	{
		EAction Action;
		INT Id;
		const char* Current;          // the current page's name
		INT Stack;                    // pages on the stack
		const char* Buttons;          // Back, Next, Finish, Cancel: "-" hidden, else the caption
	};

	// Joins the four buttons in fixed order, reading the live windows rather than what the pages
	// answered. With Back reading "Again", Next hidden, and Finish and Cancel shown, the result is
	// "Again|-|Done|Cancel".
	std::string ButtonState(WWizardDialog& Wizard)
	{
		std::string Out;
		for (WCoolButton* B : { &Wizard.BackButton, &Wizard.NextButton, &Wizard.FinishButton, &Wizard.CancelButton })
		{
			if (!Out.empty()) Out += "|";
			Out += IsWindowVisible(B->hWnd) ? Narrow(*B->GetText()) : std::string("-");
		}
		return Out;
	}

	// A probe answers with the name from its spec, since all probes share one page name; any other
	// page answers with its own, which is how "ConfigPageSafeOptions" gets into a step.
	std::string CurrentName(WWizardDialog& Wizard)
	{
		WWizardPage* Page = Wizard.GetCurrentPage();
		if (!Page) return "<none>";
		if (WProbePage* Probe = dynamic_cast<WProbePage*>(Page)) return Probe->Spec.Name;
		return Narrow(Page->GetPageName());
	}

	// Acts out the steps, one per wait of the wizard, then has nothing more to give.
	class FScriptedUser : public FWizardUser
	{
	public:
		FScriptedUser(std::vector<FStep> InSteps, INT InInitialStack, const char* InInitialCurrent, const char* InInitialButtons)
			: Steps(std::move(InSteps)), InitialStack(InInitialStack), InitialCurrent(InInitialCurrent), InitialButtons(InInitialButtons) {}

		// Returns 1 after acting out one step and 0 once the script is used up. The wizard then
		// has nobody to wait for and its modal run ends.
		UBOOL Answer(WWizardDialog& Wizard) override
		{
			// The flag is needed besides the index: with an empty script Next stays 0, and a
			// second call would check the start again.
			if (Next == 0 && !CheckedInitial)
			{
				CheckedInitial = 1;
				Expect(Wizard, "at the start", InitialCurrent, InitialStack, InitialButtons);
			}
			if (Next >= Steps.size()) return 0;
			// The index moves on before the message is sent, so step names count from 1 and Next
			// equals the script's length once the last step has been taken.
			const FStep& S = Steps[Next++];
			const std::string What = "step " + std::to_string(Next);
			WWizardPage* Page = Wizard.GetCurrentPage();
			switch (S.Action)
			{
			case Click:
				// Has the shape of a real button click: the control id in the low word,
				// notification code 0 in the high word, the button's window in the last parameter.
				// It goes straight to the wizard, so a script can also click a button that is
				// hidden.
				SendMessage(Wizard.hWnd, WM_COMMAND, MakeWParam(static_cast<uint32_t>(S.Id), 0),
					reinterpret_cast<LPARAM>(GetDlgItem(Wizard.hWnd, S.Id)));
				break;
			case Close: SendMessage(Wizard.hWnd, WM_CLOSE, 0, 0); break;
			case SetCheck:
			case ClearCheck:
				// The box is a child of the current page, not of the wizard, so it is looked up
				// there; the page must already have its window.
				SendMessage(GetDlgItem(Page->hWnd, S.Id), BM_SETCHECK, S.Action == SetCheck ? 1 : 0, 0);
				break;
			}
			if (S.Current) Expect(Wizard, What, S.Current, S.Stack, S.Buttons);
			return 1;
		}

		// Compares the page name, the stack depth and the buttons, then walks the stack: only the
		// top entry may be visible. A page without a window is skipped, which lets a page with a
		// missing template be checked as well.
		void Expect(WWizardDialog& Wizard, const std::string& What, const char* Current, INT Stack, const char* Buttons)
		{
			EXPECT_EQ(CurrentName(Wizard), Current) << What;
			EXPECT_EQ(Wizard.Pages.Num(), Stack) << What;
			EXPECT_EQ(ButtonState(Wizard), Buttons) << What;
			// Only the current page shows.
			for (INT i = 0; i < Wizard.Pages.Num(); ++i)
				if (Wizard.Pages(i)->hWnd)
					EXPECT_EQ(IsWindowVisible(Wizard.Pages(i)->hWnd), i == Wizard.Pages.Num() - 1) << What << " page " << i;
		}

		std::vector<FStep> Steps;
		// Index of the step to take next. Tests compare it with the script's length after the run,
		// so a wizard that ends too early is noticed.
		size_t Next = 0;
		UBOOL CheckedInitial = 0;
		INT InitialStack;
		const char* InitialCurrent;
		const char* InitialButtons;
	};

	class WizardTest : public ::testing::Test
	{
	protected:
		// The language files are written before the default directory is pointed at System, so the
		// captions are there when a wizard looks them up. The globals are saved before they are
		// overwritten.
		void SetUp() override
		{
			RegisterWindowClasses(nullptr);
			std::filesystem::create_directories(Env.Dir / "System");
			enginetest::WriteFile(Env.Dir / "System/Window.int",
				"[General]\r\nBackButton=< Back\r\nNextButton=Next >\r\nCancelButton=Cancel\r\n");
			// Supplies the "Run" caption expected in place of "Next >" on the safe-options page.
			enginetest::WriteFile(Env.Dir / "System/Startup.int", "[General]\r\nRun=Run\r\n");
			Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir / "System").c_str());
			SavedStarted = GIsStarted;
			SavedEditor = GIsEditor;
			GIsStarted = 1;
			GIsEditor = 0;
			GExitRequested = 0;
		}
		void TearDown() override
		{
			GIsStarted = SavedStarted;
			GIsEditor = SavedEditor;
			// Some cases leave an exit request behind; clearing it keeps it from reaching later
			// tests.
			GExitRequested = 0;
		}
		enginetest::FEngineEnvironment Env{ "" };
		UBOOL SavedStarted = 0, SavedEditor = 0;
	};

	// The same wording as in the Window.int written by SetUp, so probe pages and pages with
	// default captions look alike in the expected button strings.
	const TCHAR* const Back = TEXT("< Back");
	const TCHAR* const Next = TEXT("Next >");

	TEST_F(WizardTest, TheButtonsFollowThePagesAndHiddenPagesArePassedOverBothWays)
	{
		FProbeBook Book;
		Book.Specs = {
			{ "first", Back, Next, nullptr, 1, "hidden" },
			{ "hidden", Back, Next, nullptr, 0, "last" },
			{ "last", TEXT("Again"), nullptr, TEXT("Done"), 1, "" },
		};
		{
			// The inner scope lets the page count be checked twice: after the modal run and again
			// once the wizard object itself is gone.
			WWizardDialog Wizard;
			FScriptedUser User({
				// Next passes over the hidden page; its own Back text shows from the second page on.
				{ Click, WWizardDialog::NextId, "last", 3, "Again|-|Done|Cancel" },
				// Back passes over it too, back to the first page, whose Back stays hidden.
				{ Click, WWizardDialog::BackId, "first", 1, "-|Next >|-|Cancel" },
				// Back on the first page does nothing.
				{ Click, WWizardDialog::BackId, "first", 1, "-|Next >|-|Cancel" },
				{ Click, WWizardDialog::NextId, "last", 3, "Again|-|Done|Cancel" },
				// Next is hidden on the last page: a click on it makes no page.
				{ Click, WWizardDialog::NextId, "last", 3, "Again|-|Done|Cancel" },
				{ Click, WWizardDialog::FinishId, nullptr, 0, nullptr },
			}, 1, "first", "-|Next >|-|Cancel");
			Wizard.User = &User;
			// The first page has to be on the stack before DoModal, because the user's first check
			// expects a depth of 1.
			Wizard.Advance(Book.Make("first", &Wizard));
			EXPECT_EQ(Wizard.DoModal(), 1);
			EXPECT_EQ(User.Next, User.Steps.size());
			EXPECT_FALSE(GExitRequested);
			// Seven entries: first; hidden and last for Next; hidden and first for Back; hidden
			// and last for the second Next. The Back on the first page and the Next on the last
			// add none.
			EXPECT_EQ(Book.Events, (std::vector<std::string>{ "current first", "current hidden", "current last",
				"current hidden", "current first", "current hidden", "current last" }));
			// Back deleted what it left; the wizard's window took the rest.
			EXPECT_EQ(Book.Alive, 0);
		}
		EXPECT_EQ(Book.Alive, 0);
	}

	// Result is what DoModal returns, 1 for finished and 0 for any other ending, so ExitRequested
	// and Events are what tell the unfinished endings apart.
	struct FEndCase
	{
		const char* What;
		UBOOL Editor;
		std::vector<FStep> Steps;
		plat::INT_PTR Result;
		UBOOL ExitRequested;
		std::vector<std::string> Events;
	};

	TEST_F(WizardTest, TheWizardEndsByCancelByTheCloseBoxOrWithNobodyToAnswer)
	{
		const FEndCase Cases[] = {
			{ "cancel asks the current page", 0, { { Click, WWizardDialog::NextId, "second", 2, "< Back|-|-|Cancel" },
				{ Click, WWizardDialog::CancelId, nullptr, 0, nullptr } }, 0, 0, { "current first", "current second", "cancel second" } },
			// Outside the editor the close box asks the program to exit and the wizard
			// stays; with nothing more from the user it then ends unfinished.
			{ "the close box outside the editor", 0, { { Close, 0, "first", 1, "-|Next >|-|Cancel" } }, 0, 1, { "current first" } },
			{ "the close box in the editor", 1, { { Close, 0, nullptr, 0, nullptr } }, 0, 0, { "current first", "cancel first" } },
			// The window model pumps no user: the wizard cannot wait for one.
			{ "nobody to answer", 0, {}, 0, 1, { "current first" } },
		};
		for (const FEndCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			GIsEditor = C.Editor;
			// Reset for each case, since the close box outside the editor and the unanswered
			// wizard both leave it set.
			GExitRequested = 0;
			FProbeBook Book;
			Book.Specs = { { "first", Back, Next, nullptr, 1, "second" }, { "second", Back, nullptr, nullptr, 1, "" } };
			WWizardDialog Wizard;
			FScriptedUser User(C.Steps, 1, "first", "-|Next >|-|Cancel");
			Wizard.User = &User;
			Wizard.Advance(Book.Make("first", &Wizard));
			EXPECT_EQ(Wizard.DoModal(), C.Result);
			// Shows that the wizard took the whole script and did not end before it.
			EXPECT_EQ(User.Next, C.Steps.size());
			EXPECT_EQ(GExitRequested, C.ExitRequested);
			EXPECT_EQ(Book.Events, C.Events);
		}
	}

	TEST_F(WizardTest, APageWithoutItsTemplateLeavesThePageAreaEmptyButSetsTheButtons)
	{
		FProbeBook Book;
		const FProbeSpec Spec{ "missing", Back, nullptr, TEXT("Done"), 1, "" };
		WWizardDialog Wizard;
		FScriptedUser User({ { Click, WWizardDialog::FinishId, nullptr, 0, nullptr } }, 1, "missing", "-|-|Done|Cancel");
		Wizard.User = &User;
		// No template is registered here under 31998, while the constructor still registers the
		// usual one under its own id. The page goes on the stack and becomes current all the same.
		WProbePage* Page = new WProbePage(Book, Spec, &Wizard, 31998);
		Wizard.Advance(Page);
		EXPECT_EQ(Wizard.DoModal(), 1);
		EXPECT_EQ(Book.Events, (std::vector<std::string>{ "current missing" }));
	}

	// The restart recorded instead of made; what the settings file looked like at that moment.
	class WRecordingSafeOptions : public WConfigPageSafeOptions
	{
	public:
		using WConfigPageSafeOptions::WConfigPageSafeOptions;
		// Returns 1 as if the start had worked, so the page carries on as after a real restart.
		UBOOL StartProgram(const FString& Program, const FString& Parameters, const TCHAR* WorkingFolder) override
		{
			++Starts;
			StartedProgram = Narrow(*Program);
			StartedParameters = Narrow(*Parameters);
			StartedIn = Narrow(WorkingFolder);
			// Looked up during the call, because a check after the run could not tell whether the
			// file was deleted before or after the start.
			IniThereAtStart = std::filesystem::exists(SettingsFile);
			return 1;
		}
		// Static because the page belongs to the wizard and may be gone when DoModal returns; the
		// record has to outlive it.
		static inline INT Starts = 0;
		static inline std::string StartedProgram, StartedParameters, StartedIn;
		static inline std::filesystem::path SettingsFile;
		static inline bool IniThereAtStart = false;
	};

	struct FSafeCase
	{
		const char* What;
		std::vector<FStep> Boxes;
		// The exact command line, with a space before each switch, and empty when no switch is
		// left.
		const char* Parameters;
		bool SettingsKept;
	};

	TEST_F(WizardTest, TheSafeOptionsPageStartsTheProgramAgainWithTheCheckedSwitches)
	{
		// The settings the program reads live apart from the current folder, which holds a file of the same name.
		const std::filesystem::path Settings = Env.Dir / "data/Glasshollow3.ini";
		// Kept so that the names can be put back at the end; the user settings name is passed
		// through unchanged, as only the main one moves.
		const std::string SavedIni = Narrow(appGetSystemIniName()), SavedUserIni = Narrow(appGetUserIniName());
		std::filesystem::create_directories(Settings.parent_path());
		appResolveIniNames(enginetest::Wide("INI=" + Settings.string() + " USERINI=" + SavedUserIni).c_str());
		WRecordingSafeOptions::SettingsFile = Settings;

		std::vector<FStep> ClearAll;
		for (const FSafeOption& O : GSafeOptions) ClearAll.push_back({ ClearCheck, O.ControlId, nullptr, 0, nullptr });
		// The third case follows from the first: clearing 1108 and 1115 together drops -nosound
		// and -nojoy and leaves the rest in order. The doubled -nohard is expected as it stands,
		// so repeated switches must not be merged.
		const FSafeCase Cases[] = {
			{ "every box as it opens", {}, " -nosound -no3dsound -nohard -nohard -noddraw -defaultres -nommx -nokni -nok6 -nojoy", true },
			{ "every box cleared", ClearAll, "", true },
			{ "the settings reset", { { SetCheck, WConfigPageSafeOptions::ResetSettingsId, nullptr, 0, nullptr },
				{ ClearCheck, 1108, nullptr, 0, nullptr }, { ClearCheck, 1115, nullptr, 0, nullptr } },
				" -no3dsound -nohard -nohard -noddraw -defaultres -nommx -nokni -nok6", false },
		};
		for (const FSafeCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			// Both files are written again for each case, because the reset case deletes the
			// settings. The second is a decoy of the same name in the current folder and has to
			// survive.
			enginetest::WriteFile(Settings, "[Engine.Engine]\r\nGameRenderDevice=Broken.Device\r\n");
			enginetest::WriteFile(Env.Dir / "System/Glasshollow3.ini", "[Other]\r\nKept=1\r\n");
			// Zeroing the count guards the recorded strings: they keep their values from the
			// previous case, and the later demand for exactly one start stops the test before
			// stale ones could be compared.
			WRecordingSafeOptions::Starts = 0;
			FProbeBook Book;
			Book.Specs = { { "first", Back, Next, nullptr, 1, "options" } };
			Book.SpecialName = "options";
			// The cast holds only because this test runs the page in a WConfigWizard; a book with
			// this maker must not serve a plain WWizardDialog.
			Book.Special = [](WWizardDialog* W) -> WWizardPage* { return new WRecordingSafeOptions(static_cast<WConfigWizard*>(W)); };

			WConfigWizard Wizard;
			Wizard.ExecutableFile = TEXT("/opt/game/System/Glasshollow3");
			// The boxes exist only once the options page is open, so the script goes there first,
			// then changes the boxes, then presses Next again, which by now reads "Run" and starts
			// the program.
			std::vector<FStep> Steps = { { Click, WWizardDialog::NextId, "ConfigPageSafeOptions", 2, "< Back|Run|-|Cancel" } };
			Steps.insert(Steps.end(), C.Boxes.begin(), C.Boxes.end());
			Steps.push_back({ Click, WWizardDialog::NextId, nullptr, 0, nullptr });
			FScriptedUser User(Steps, 1, "first", "-|Next >|-|Cancel");
			Wizard.User = &User;
			Wizard.Advance(Book.Make("first", &Wizard));
			// The restart ends this run's wizard unfinished, so this instance stops.
			EXPECT_EQ(Wizard.DoModal(), 0);
			EXPECT_EQ(User.Next, Steps.size());
			EXPECT_FALSE(GExitRequested);
			ASSERT_EQ(WRecordingSafeOptions::Starts, 1);
			EXPECT_EQ(WRecordingSafeOptions::StartedProgram, "/opt/game/System/Glasshollow3");
			EXPECT_EQ(WRecordingSafeOptions::StartedParameters, C.Parameters);
			EXPECT_EQ(WRecordingSafeOptions::StartedIn, Narrow(appBaseDir()));
			// In the reset case the file must already be gone when the new program starts, or that
			// program could still read the old settings.
			EXPECT_EQ(WRecordingSafeOptions::IniThereAtStart, C.SettingsKept) << "deleted before the new start";
			EXPECT_EQ(std::filesystem::exists(Settings), C.SettingsKept);
			EXPECT_TRUE(std::filesystem::exists(Env.Dir / "System/Glasshollow3.ini")) << "a file of the name in the current folder is not the settings";
		}
		// Puts the earlier names back, since they are global and would otherwise point later code
		// at this test's folder.
		appResolveIniNames(enginetest::Wide("INI=" + SavedIni + " USERINI=" + SavedUserIni).c_str());
	}

	TEST_F(WizardTest, TheConfigWizardShowsItsTitleAndLogo)
	{
		// The loader lambda captures nothing, so what it sees is passed out through statics.
		static INT Loads = 0;
		static std::string Asked;
		WConfigWizard Wizard;
		Wizard.Title = TEXT("Safe mode");
		Wizard.BitmapLoader = [](const TCHAR* File, INT& W, INT& H) -> HBITMAP {
			++Loads;
			Asked = Narrow(File);
			static const uint32_t Pixels[4] = {};
			// The loader reports the size through its reference parameters; the width of 2 is what
			// the wizard's LogoWidth is later compared with.
			W = 2, H = 2;
			return CreateDIBitmap(2, 2, Pixels);
		};
		struct FLook : FWizardUser
		{
			// Reads the title and logo while the wizard is waiting and its windows exist, then
			// returns 0. Having no answer ends the run, so DoModal gives 0.
			UBOOL Answer(WWizardDialog& W) override
			{
				WConfigWizard& C = static_cast<WConfigWizard&>(W);
				Title = Narrow(*C.GetText());
				// Asks the label which bitmap it shows, so the test proves that the logo reached
				// the window and was not merely loaded.
				Shown = reinterpret_cast<HBITMAP>(SendMessage(C.LogoLabel.hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
				Width = C.LogoWidth;
				return 0;
			}
			std::string Title;
			HBITMAP Shown = nullptr;
			INT Width = 0;
		} Look;
		Wizard.User = &Look;
		FProbeBook Book;
		Book.Specs = { { "first", Back, Next, nullptr, 1, "" } };
		Wizard.Advance(Book.Make("first", &Wizard));
		EXPECT_EQ(Wizard.DoModal(), 0);
		EXPECT_EQ(Look.Title, "Safe mode");
		EXPECT_EQ(Loads, 1);
		EXPECT_EQ(Asked, "..\\Help\\Logo.bmp");
		EXPECT_NE(Look.Shown, nullptr);
		EXPECT_EQ(Look.Shown, Wizard.LogoBitmap);
		EXPECT_EQ(Look.Width, 2);
	}
}
