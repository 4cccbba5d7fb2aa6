// The window base on the window model: which handler each message reaches and
// what it returns, the remembered positions in the system ini, the way back
// onto the screen, control ids, adoption of dialog items and their texts.
#include "windows/Window.h"
#include "windows/WindowClasses.h"

#include "EngineTestSupport.h"

#include "core/Base/CoreGlobals.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace plat;

namespace
{
	// Keeps the low byte of each character, which is enough for the ASCII texts compared here. A
	// null pointer gives an empty string.
	std::string Narrow(const TCHAR* Text)
	{
		std::string Out;
		for (; Text && *Text; ++Text) Out += static_cast<char>(*Text);
		return Out;
	}

	// Handlers append their name and arguments to Calls, so a test compares the order of calls
	// along with their values. Most overrides stop there; OnClose and CallDefaultProc go on to the
	// base, because their real effect is needed too.
	class WProbeWindow : public WWindow
	{
	public:
		using WWindow::WWindow;
		// Creating a window sends messages of its own, so tests clear this after Create and before
		// the message they examine.
		std::vector<std::string> Calls;
		// Read when the window is created, so it has to be changed before Create. An unregistered
		// name makes the creation fail.
		const TCHAR* ClassName = TEXT("WLog");
		UBOOL HandleCursor = 0;
		UBOOL GiveUpChar = 0;

		void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(ClassName); }
		LRESULT CallDefaultProc(UINT Message, WPARAM wParam, LPARAM lParam) override
		{
			Calls.push_back("Default");
			return WWindow::CallDefaultProc(Message, wParam, lParam);
		}
		void OnChar(TCHAR C) override
		{
			// Thrown before anything is recorded, so a WM_CHAR given up here leaves no "Char"
			// entry.
			if (GiveUpChar) throw TEXT("NoRoute");
			// The character is promoted to an integer, so 'a' is logged as "Char 97".
			Calls.push_back("Char " + std::to_string(C));
		}
		void OnKeyDown(TCHAR K) override { Calls.push_back("KeyDown " + std::to_string(K)); }
		void OnSize(WPARAM Flags, INT W, INT H) override
		{
			Calls.push_back("Size " + std::to_string(Flags) + " " + std::to_string(W) + " " + std::to_string(H));
		}
		void OnMove(INT X, INT Y) override { Calls.push_back("Move " + std::to_string(X) + " " + std::to_string(Y)); }
		void OnCommand(INT Command) override { Calls.push_back("Command " + std::to_string(Command)); }
		void OnMouseMove(WPARAM Flags, INT X, INT Y) override
		{
			Calls.push_back("MouseMove " + std::to_string(Flags) + " " + std::to_string(X) + " " + std::to_string(Y));
		}
		void OnLeftButtonDown() override { Calls.push_back("LeftDown"); }
		void OnRightButtonUp() override { Calls.push_back("RightUp"); }
		void OnMdiActivate(UBOOL Active) override { Calls.push_back("MdiActivate " + std::to_string(Active)); }
		UBOOL OnSetCursor() override
		{
			Calls.push_back("SetCursor");
			return HandleCursor;
		}
		UBOOL OnSysCommand(INT Command) override
		{
			Calls.push_back("SysCommand " + std::to_string(Command));
			// Zero means not handled, so the message goes on to the default procedure and
			// "Default" follows in the log.
			return 0;
		}
		void OnClose() override
		{
			Calls.push_back("Close");
			// The base ends the native window, so the entry is made first.
			WWindow::OnClose();
		}
		void OnWindowPosChanging(INT& X, INT& Y, INT& W, INT& H) override
		{
			Calls.push_back("PosChanging");
			// Four different steps, so that swapped fields would show: 10, 20, 30, 40 become 11,
			// 22, 33, 44.
			X += 1, Y += 2, W += 3, H += 4;
		}

		// The default rectangle runs from 10,20 to 650,500, which is what the cascade test expects
		// of a window without a name.
		UBOOL Create(DWORD Style = WS_OVERLAPPED, INT X = 10, INT Y = 20, INT W = 640, INT H = 480)
		{
			return PerformCreateWindowEx(0, TEXT("Probe"), Style, X, Y, W, H, nullptr, 0);
		}
	};

	// Counts the commands it is offered and answers with Intercept, so a test can tell a control
	// that was passed over from one that was asked and declined.
	class WProbeControl : public WControl
	{
	public:
		using WControl::WControl;
		UBOOL Intercept = 0;
		INT Offered = 0;
		void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(TEXT("WButton")); }
		UBOOL InterceptControlCommand(UINT, WPARAM, LPARAM) override
		{
			++Offered;
			return Intercept;
		}
		UBOOL Create()
		{
			// The parent is the owner's native window, so the owner must have been created first.
			return PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 0, 0, 50, 20, OwnerWindow->hWnd, ControlId);
		}
	};

	class WindowTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			RegisterWindowClasses(nullptr);
			std::filesystem::create_directories(Env.Dir / "System");
			std::filesystem::create_directories(Env.Dir / "Data/System");
			// Makes the temporary System folder the default directory. The dialog test later
			// writes one of its text files there and the other under Data/System, so both folders
			// have to exist.
			Env.Files.SetDefaultDirectory(enginetest::Wide(Env.Dir / "System").c_str());
			SavedStarted = GIsStarted;
			SavedEditor = GIsEditor;
			GIsStarted = 1;
			// Outside the editor a close request sets GExitRequested instead of closing the
			// window, so the tests start from this state with the request cleared.
			GIsEditor = 0;
			GExitRequested = 0;
			// A fixed screen keeps the position checks independent of the machine. One test
			// shrinks it to 800 by 600, and the next SetUp undoes that.
			SetScreenSize(1024, 768);
		}
		void TearDown() override
		{
			GIsStarted = SavedStarted;
			GIsEditor = SavedEditor;
			GExitRequested = 0;
			// The framework is shared by all the tests, and a set AppActive changes how
			// WM_NCACTIVATE is answered.
			GetWindowFramework().AppActive = 0;
		}
		std::string Stored(const TCHAR* Key)
		{
			// Zeroed, so a key for which nothing is written reads as an empty string.
			TCHAR Value[256] = { 0 };
			GConfig->GetString(TEXT("WindowPositions"), Key, Value, 256);
			return Narrow(Value);
		}
		// XL and YL are sizes, not corners: this entry describes the rectangle 100,50 to 400,250.
		enginetest::FEngineEnvironment Env{ "[WindowPositions]\r\nProbe=(X=100,Y=50,XL=300,YL=200)\r\n" };
		UBOOL SavedStarted = 0, SavedEditor = 0;
	};

	TEST_F(WindowTest, EachMessageReachesItsHandlerWithItsArgumentsAndResult)
	{
		struct Case
		{
			UINT Message;
			WPARAM wParam;
			LPARAM lParam;
			std::vector<std::string> Calls;
		};
		// The low half of lParam is the first coordinate and the high half the second: (480 << 16)
		// | 640 arrives as 640 480, and 0xFFFE0005 as 5 and -2. The command 0xF020 is logged in
		// decimal as 61472.
		const Case Cases[] = {
			{ WM_CHAR, 'a', 0, { "Char 97", "Default" } },
			{ WM_KEYDOWN, 0x26, 0, { "KeyDown 38", "Default" } },
			{ WM_SIZE, 2, (480 << 16) | 640, { "Size 2 640 480", "Default" } },
			// Positions are signed 16-bit halves.
			{ WM_MOVE, 0, static_cast<LPARAM>(0xFFFE0005), { "Move 5 -2", "Default" } },
			{ WM_MOUSEMOVE, 1, (7 << 16) | 3, { "MouseMove 1 3 7", "Default" } },
			{ WM_LBUTTONDOWN, 0, 0, { "LeftDown", "Default" } },
			{ WM_RBUTTONUP, 0, 0, { "RightUp", "Default" } },
			{ WM_COMMAND, 1234, 0, { "Command 1234", "Default" } },
			{ WM_SETCURSOR, 0, 0, { "SetCursor", "Default" } },
			{ WM_SYSCOMMAND, 0xF020, 0, { "SysCommand 61472", "Default" } },
			// Drawing and measuring requests nobody answers end without the default.
			{ WM_DRAWITEM, 0, 0, {} },
			{ WM_MEASUREITEM, 0, 0, {} },
		};
		for (const Case& C : Cases)
		{
			// A new window per row, so neither the log nor LastwParam carries over from the
			// previous message.
			WProbeWindow Window;
			ASSERT_TRUE(Window.Create());
			Window.Calls.clear();
			DRAWITEMSTRUCT Draw{};
			MEASUREITEMSTRUCT Measure{};
			// The window has no controls, so no control can own this id and the request stays
			// unanswered.
			Measure.CtlID = 77;
			LPARAM lParam = C.lParam;
			// These two messages carry a pointer to a structure, which the table cannot hold. The
			// structures may live on the stack because SendMessage returns after the message has
			// been handled.
			if (C.Message == WM_DRAWITEM) lParam = reinterpret_cast<LPARAM>(&Draw);
			if (C.Message == WM_MEASUREITEM) lParam = reinterpret_cast<LPARAM>(&Measure);
			const LRESULT Result = SendMessage(Window.hWnd, C.Message, C.wParam, lParam);
			EXPECT_EQ(Window.Calls, C.Calls) << "message " << C.Message;
			if (C.Message == WM_DRAWITEM || C.Message == WM_MEASUREITEM)
			{
				// The answer is 1 although neither a handler nor the default procedure ran.
				EXPECT_EQ(Result, 1);
			}
			EXPECT_EQ(Window.LastwParam, C.wParam);
		}
	}

	TEST_F(WindowTest, AHandlerThatGivesUpEndsTheMessageWithoutTheDefault)
	{
		WProbeWindow Window;
		ASSERT_TRUE(Window.Create());
		Window.GiveUpChar = 1;
		Window.HandleCursor = 1;
		Window.Calls.clear();
		// The throw is caught inside the window's message handling and the sender gets 0. Because
		// the default is skipped as well, this message adds nothing to the log.
		EXPECT_EQ(SendMessage(Window.hWnd, WM_CHAR, 'x', 0), 0);
		// A cursor handler that returns nonzero ends the message with 1 and without the default.
		EXPECT_EQ(SendMessage(Window.hWnd, WM_SETCURSOR, 0, 0), 1);
		EXPECT_EQ(Window.Calls, std::vector<std::string>{ "SetCursor" });
	}

	TEST_F(WindowTest, APositionChangeMayBeAlteredByTheHandler)
	{
		WProbeWindow Window;
		ASSERT_TRUE(Window.Create());
		// The handler takes the four values by reference, and its changes must end up in this
		// structure, which the sender reads after the call.
		WINDOWPOS Pos{ Window.hWnd, nullptr, 10, 20, 30, 40, 0 };
		SendMessage(Window.hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&Pos));
		EXPECT_EQ(Pos.x, 11);
		EXPECT_EQ(Pos.y, 22);
		EXPECT_EQ(Pos.cx, 33);
		EXPECT_EQ(Pos.cy, 44);
	}

	TEST_F(WindowTest, AfterACriticalErrorEveryMessageGoesStraightToTheDefault)
	{
		WProbeWindow Window;
		ASSERT_TRUE(Window.Create());
		Window.Calls.clear();
		// Set around one message only, since the flag is global and later windows need the normal
		// handling.
		GIsCriticalError = 1;
		SendMessage(Window.hWnd, WM_CHAR, 'a', 0);
		GIsCriticalError = 0;
		// Not even "Default" is logged: the message bypasses the overridable CallDefaultProc as
		// well as the handlers.
		EXPECT_TRUE(Window.Calls.empty());
	}

	TEST_F(WindowTest, ClosingOutsideTheEditorAsksTheProgramToExitInstead)
	{
		WProbeWindow Window;
		ASSERT_TRUE(Window.Create());
		// The system close command is answered here and goes no further.
		Window.Calls.clear();
		// Answered before OnSysCommand is asked, which is why the log stays empty although the
		// probe records system commands.
		EXPECT_EQ(SendMessage(Window.hWnd, WM_SYSCOMMAND, 0xF060, 0), 1);
		EXPECT_TRUE(GExitRequested);
		EXPECT_TRUE(Window.Calls.empty());
		GExitRequested = 0;
		SendMessage(Window.hWnd, WM_CLOSE, 0, 0);
		EXPECT_TRUE(GExitRequested);
		// Counts "Close" rather than comparing the whole log, so other entries made by the same
		// message do not matter.
		EXPECT_EQ(std::count(Window.Calls.begin(), Window.Calls.end(), "Close"), 0);

		GExitRequested = 0;
		GIsEditor = 1;
		WProbeWindow EditorWindow;
		ASSERT_TRUE(EditorWindow.Create());
		// Copied because closing sets hWnd to null, and the test still has to ask whether the
		// native window is gone.
		const HWND Handle = EditorWindow.hWnd;
		SendMessage(Handle, WM_CLOSE, 0, 0);
		EXPECT_FALSE(GExitRequested);
		EXPECT_EQ(std::count(EditorWindow.Calls.begin(), EditorWindow.Calls.end(), "Close"), 1);
		EXPECT_FALSE(IsWindow(Handle));
		EXPECT_EQ(EditorWindow.hWnd, nullptr);
		EXPECT_EQ(GetWindowFramework().Windows.FindItemIndex(&EditorWindow), INDEX_NONE);
	}

	TEST_F(WindowTest, TheCaptionStaysActiveWhileTheApplicationIsOutsideModalLoops)
	{
		WProbeWindow Window;
		ASSERT_TRUE(Window.Create());
		SendMessage(Window.hWnd, WM_ACTIVATEAPP, 1, 0);
		EXPECT_TRUE(GetWindowFramework().AppActive);
		Window.Calls.clear();
		// wParam 0 asks for an inactive caption. With the application active and no modal loop
		// running, the window answers 1 itself and the default never gets to redraw it.
		EXPECT_EQ(SendMessage(Window.hWnd, WM_NCACTIVATE, 0, 0), 1);
		EXPECT_TRUE(Window.Calls.empty());
		// Imitates a running modal loop. The count is shared by the whole framework, so it has to
		// be lowered again.
		++GetWindowFramework().ModalCount;
		SendMessage(Window.hWnd, WM_NCACTIVATE, 0, 0);
		--GetWindowFramework().ModalCount;
		EXPECT_EQ(Window.Calls, std::vector<std::string>{ "Default" });
		SendMessage(Window.hWnd, WM_ACTIVATEAPP, 0, 0);
		EXPECT_FALSE(GetWindowFramework().AppActive);
	}

	TEST_F(WindowTest, APositionIsReadCascadedAndSizedOnlyForSizableWindows)
	{
		struct Case
		{
			const TCHAR* Name;
			DWORD Style;
			RECT First, Second, Third;
		};
		// A sizable window takes the stored size, so its right edge is 100 + 300 = 400. A plain
		// one takes just the position and keeps 640 by 480, ending at 100 + 640 = 740. A further
		// window of the same name moves 16 to the right and 16 down.
		const Case Cases[] = {
			{ TEXT("Probe"), WS_THICKFRAME, { 100, 50, 400, 250 }, { 116, 66, 416, 266 }, { 132, 82, 432, 282 } },
			{ TEXT("Probe"), WS_OVERLAPPED, { 100, 50, 740, 530 }, { 116, 66, 756, 546 }, { 132, 82, 772, 562 } },
			// Without a persistent name nothing is read and nothing cascades.
			{ nullptr, WS_THICKFRAME, { 10, 20, 650, 500 }, { 10, 20, 650, 500 }, { 10, 20, 650, 500 } },
		};
		for (const Case& C : Cases)
		{
			// Each window saves its place when it goes; start every case from the same stored one.
			GConfig->SetString(TEXT("WindowPositions"), TEXT("Probe"), TEXT("(X=100,Y=50,XL=300,YL=200)"));
			const FName Name = C.Name ? FName(C.Name) : FName(NAME_None);
			// The three live side by side because the cascade depends on earlier windows of the
			// same name still being open.
			WProbeWindow A(Name), B(Name), D(Name);
			ASSERT_TRUE(A.Create(C.Style));
			ASSERT_TRUE(B.Create(C.Style));
			ASSERT_TRUE(D.Create(C.Style));
			const RECT Got[] = { A.GetRect(), B.GetRect(), D.GetRect() };
			const RECT Want[] = { C.First, C.Second, C.Third };
			for (int i = 0; i < 3; ++i)
			{
				EXPECT_EQ(Got[i].left, Want[i].left) << i;
				EXPECT_EQ(Got[i].top, Want[i].top) << i;
				EXPECT_EQ(Got[i].right, Want[i].right) << i;
				EXPECT_EQ(Got[i].bottom, Want[i].bottom) << i;
			}
		}
	}

	TEST_F(WindowTest, DestroyingSavesThePositionUnlessMaximisedOrUnnamed)
	{
		{
			// The inner block matters: the destructor at its end does the saving, so the ini can
			// be checked right after it.
			WProbeWindow Window(FName(TEXT("Saved")));
			ASSERT_TRUE(Window.Create(WS_THICKFRAME, 30, 40, 200, 100));
		}
		EXPECT_EQ(Stored(TEXT("Saved")), "(X=30,Y=40,XL=200,YL=100)");
		{
			WProbeWindow Window(FName(TEXT("Probe")));
			// A maximised window covers the screen, and saving that would lose the place to return
			// to, so the stored entry has to stay as it was.
			ASSERT_TRUE(Window.Create(WS_THICKFRAME | WS_MAXIMIZE, 0, 0, 1024, 768));
		}
		EXPECT_EQ(Stored(TEXT("Probe")), "(X=100,Y=50,XL=300,YL=200)");
		{
			WProbeWindow Window;
			ASSERT_TRUE(Window.Create(WS_THICKFRAME, 1, 2, 3, 4));
		}
		// A window without a persistent name must not write an entry under the text form of the
		// empty name.
		EXPECT_EQ(Stored(TEXT("None")), "");
	}

	TEST_F(WindowTest, ActivationPullsAWindowFarOffTheScreenBackToTheEdge)
	{
		SetScreenSize(800, 600);
		struct Case { INT X, Y, WantX, WantY; };
		// The limit is four pixels past an edge of the 800 by 600 screen: -4 and 803 stay, -5 and
		// 804 go to 0. Each axis is judged alone, so -5,10 becomes 0,10. Leaving on the right or
		// at the bottom also leads to 0, not to the far edge.
		const Case Cases[] = {
			{ -5, 10, 0, 10 }, { -4, -4, -4, -4 }, { 803, 603, 803, 603 }, { 804, 604, 0, 0 }, { 3000, -300, 0, 0 },
		};
		for (const Case& C : Cases)
		{
			WProbeWindow Window;
			ASSERT_TRUE(Window.Create(WS_OVERLAPPED, C.X, C.Y, 100, 50));
			SendMessage(Window.hWnd, WM_ACTIVATE, 1, 0);
			const RECT R = Window.GetRect();
			EXPECT_EQ(R.left, C.WantX) << C.X;
			EXPECT_EQ(R.top, C.WantY) << C.Y;
			// The window is moved, not resized.
			EXPECT_EQ(R.right - R.left, 100);
		}
	}

	TEST_F(WindowTest, AWindowTheModelRefusesIsNotLeftListed)
	{
		WProbeWindow Window;
		Window.ClassName = TEXT("WNeverRegistered");
		EXPECT_FALSE(Window.Create());
		EXPECT_EQ(Window.hWnd, nullptr);
		EXPECT_EQ(GetWindowFramework().Windows.FindItemIndex(&Window), INDEX_NONE);

		// Dialogs from a template the module does not have.
		struct WMissing : WDialog
		{
			// No template is registered under this number, so opening the dialog fails both ways.
			WMissing() : WDialog(FName(NAME_None), 31999) {}
			void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(TEXT("WWizardPage")); }
		};
		WMissing Modal, Modeless;
		// The failure is reported as -1. The modal count checked below has to be back at 0 even
		// though no dialog ever ran.
		EXPECT_EQ(Modal.DoModal(), -1);
		Modeless.OpenChildWindow(0, 1);
		EXPECT_EQ(Modeless.hWnd, nullptr);
		EXPECT_EQ(GetWindowFramework().Windows.FindItemIndex(&Modal), INDEX_NONE);
		EXPECT_EQ(GetWindowFramework().Windows.FindItemIndex(&Modeless), INDEX_NONE);
		EXPECT_EQ(GetWindowFramework().ModalCount, 0);
	}

	TEST_F(WindowTest, ControlsGetAutomaticIdsPerOwnerAndAreOfferedTheirCommands)
	{
		WProbeWindow Owner, Other;
		ASSERT_TRUE(Owner.Create());
		// Automatic ids start at 8192 for each owner, and an explicit id uses none up, so the
		// third control gets 8193. Other has no native window yet, which shows that ids are given
		// out on construction.
		WProbeControl First(&Owner), Explicit(&Owner, 5), Second(&Owner), Elsewhere(&Other);
		EXPECT_EQ(First.ControlId, 8192);
		EXPECT_EQ(Explicit.ControlId, 5);
		EXPECT_EQ(Second.ControlId, 8193);
		EXPECT_EQ(Elsewhere.ControlId, 8192);
		ASSERT_TRUE(First.Create());
		ASSERT_TRUE(Second.Create());

		Owner.Calls.clear();
		Second.Intercept = 1;
		// The control is found by the handle in lParam, not by the 99 in wParam. It takes the
		// command, so the owner's own handler never hears of it.
		EXPECT_EQ(SendMessage(Owner.hWnd, WM_COMMAND, 99, reinterpret_cast<LPARAM>(Second.hWnd)), 1);
		EXPECT_EQ(Second.Offered, 1);
		EXPECT_EQ(First.Offered, 0);
		EXPECT_TRUE(Owner.Calls.empty());
		// First is asked too but declines, so the command falls through to the owner and then to
		// the default.
		SendMessage(Owner.hWnd, WM_COMMAND, 98, reinterpret_cast<LPARAM>(First.hWnd));
		EXPECT_EQ(First.Offered, 1);
		EXPECT_EQ(Owner.Calls, (std::vector<std::string>{ "Command 98", "Default" }));
		// Notifications find their control by id; a scroll is offered as a command after its handler.
		EXPECT_EQ(SendMessage(Owner.hWnd, WM_NOTIFY, 8193, 0), 1);
		EXPECT_EQ(Second.Offered, 2);
		EXPECT_EQ(SendMessage(Owner.hWnd, WM_HSCROLL, 5, reinterpret_cast<LPARAM>(Second.hWnd)), 1);
		EXPECT_EQ(Second.Offered, 3);

		// A control that goes leaves its owner's list.
		{
			WProbeControl Passing(&Owner);
			// First, Explicit, Second and Passing; Elsewhere belongs to the other owner.
			EXPECT_EQ(Owner.Controls.Num(), 4);
		}
		EXPECT_EQ(Owner.Controls.Num(), 3);
	}

	// A dialog with one adopted label, localised from the data folder.
	class WProbeDialog : public WDialog
	{
	public:
		// The label's id equals that of an item in the template, which is how the wrapper and the
		// dialog's native item are matched.
		WProbeDialog() : WDialog(FName(TEXT("Probe")), TemplateId), Label(this, LabelId) {}
		enum : int { TemplateId = 4242, LabelId = 10 };
		WProbeControl Label;
		// -1 means the dialog was never initialised, which differs from the 0 of a modeless one.
		INT ModalCountSeen = -1;
		void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(TEXT("WWizardPage")); }
		void OnInitDialog() override
		{
			WDialog::OnInitDialog();
			ModalCountSeen = GetWindowFramework().ModalCount;
			// A modal dialog ends itself here, since nobody is there to press a button and DoModal
			// would not return. A modeless one sees a count of 0 and stays open for the text
			// checks.
			if (ModalCountSeen) EndDialog(hWnd, 7);
		}
	};

	// The texts double as lookup keys. "idok" is in lower case and still has to find the OK text,
	// while "Plain" has no entry and must stay as it is.
	const DialogItem GProbeItems[] = {
		{ u"STATIC", u"IDC_Title", WProbeDialog::LabelId, WS_VISIBLE, 0, 0, 50, 10 },
		{ u"BUTTON", u"idok", 1, WS_VISIBLE, 0, 20, 50, 10 },
		{ u"BUTTON", u"IDCANCEL", 2, WS_VISIBLE, 60, 20, 50, 10 },
		{ u"BUTTON", u"Plain", 3, WS_VISIBLE, 60, 20, 50, 10 },
	};
	// The last number is the count of entries in GProbeItems and has to change with them.
	const DialogTemplate GProbeTemplate = { WS_POPUP, 0, 0, 0, 120, 40, u"IDC_Caption", u"MS Shell Dlg", 8, GProbeItems, 4 };

	TEST_F(WindowTest, ADialogAdoptsItsItemsAndLocalisesTheirTexts)
	{
		// The section is named after the dialog's persistent name. The file holds a backslash
		// followed by n, which has to come out as a real line break in the label.
		enginetest::WriteFile(Env.Dir / "Data/System/Window.int",
			"[IDDIALOG_Probe]\r\nIDC_Title=Two\\nLines\r\nIDC_Caption=The caption\r\n");
		// The two standard buttons take their texts from the [General] section of this other file,
		// not from the dialog's own section.
		enginetest::WriteFile(Env.Dir / "System/Window.int", "[General]\r\nOkButton=Fine\r\nCancelButton=No thanks\r\n");
		ASSERT_TRUE(RegisterDialogResource(nullptr, WProbeDialog::TemplateId, &GProbeTemplate));

		WProbeDialog Dialog;
		Dialog.OpenChildWindow(0, 1);
		ASSERT_NE(Dialog.hWnd, nullptr);
		EXPECT_EQ(Dialog.ModalCountSeen, 0);
		ASSERT_EQ(Dialog.Label.hWnd, GetDlgItem(Dialog.hWnd, WProbeDialog::LabelId));
		EXPECT_EQ(Narrow(*Dialog.Label.GetText()), "Two\nLines");
		EXPECT_EQ(Narrow(*Dialog.GetText()), "The caption");
		TCHAR Text[64];
		GetWindowText(GetDlgItem(Dialog.hWnd, 1), Text, 64);
		EXPECT_EQ(Narrow(Text), "Fine");
		GetWindowText(GetDlgItem(Dialog.hWnd, 2), Text, 64);
		EXPECT_EQ(Narrow(Text), "No thanks");
		GetWindowText(GetDlgItem(Dialog.hWnd, 3), Text, 64);
		EXPECT_EQ(Narrow(Text), "Plain");
		// The adopted item's messages now reach its wrapper.
		EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(Dialog.Label.hWnd, GWLP_WNDPROC)), &WWindow::StaticWndProc);
		EXPECT_NE(Dialog.Label.WindowDefWndProc, nullptr);

		// Opened while the modeless dialog still exists, so the same name and template are in use
		// twice. The count is 1 during initialisation and back at 0 once the 7 from EndDialog has
		// been returned.
		WProbeDialog Modal;
		EXPECT_EQ(Modal.DoModal(), 7);
		EXPECT_EQ(Modal.ModalCountSeen, 1);
		EXPECT_EQ(GetWindowFramework().ModalCount, 0);
	}
}
