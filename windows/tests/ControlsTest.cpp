// The control wrappers on the window model: which delegate each notification
// fires, whether the owner's command handling still hears it, the click
// command, the combo box's drop-down height, the list box's right click and
// the edit field's calculator reading.
#include "windows/Controls.h"
#include "windows/WindowClasses.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace plat;

namespace
{
	// The handlers called on the owner, in order. Shared by the tests here, so SetUp and Notify
	// empty it.
	std::vector<std::string> GHeard;

	class WOwner : public WWindow
	{
	public:
		void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(TEXT("WLog")); }
		// Keeps the command's number, so a test can tell a control's own command from a
		// notification passed on with its code and id.
		void OnCommand(INT Command) override { GHeard.push_back("OnCommand " + std::to_string(Command)); }
		void Click() { GHeard.push_back("Click"); }
		void DoubleClick() { GHeard.push_back("DoubleClick"); }
		void Push() { GHeard.push_back("Push"); }
		void Release() { GHeard.push_back("Release"); }
		void FocusIn() { GHeard.push_back("FocusIn"); }
		void FocusOut() { GHeard.push_back("FocusOut"); }
		void SelChange() { GHeard.push_back("SelChange"); }
		void SelCancel() { GHeard.push_back("SelCancel"); }
		void RightClick() { GHeard.push_back("RightClick"); }
		void Change() { GHeard.push_back("Change"); }
		void EditUpdate() { GHeard.push_back("EditUpdate"); }
		void DropDown() { GHeard.push_back("DropDown"); }
		void CloseUp() { GHeard.push_back("CloseUp"); }
		void SelOk() { GHeard.push_back("SelOk"); }
		void SelAbandon() { GHeard.push_back("SelAbandon"); }
		void Thumb() { GHeard.push_back("Thumb"); }
		void Scroll() { GHeard.push_back("Scroll"); }
	};

	// What the system list controls answer here: a combo box of GItems items
	// 16 pixels high under a 20-pixel field, a list box whose item under the
	// point is the point's y / 10.
	INT GItems = 0;
	std::vector<WPARAM> GSelected;
	// Plays the system list and combo box with fixed sizes, so the expected heights and items can
	// be worked out by hand.
	LRESULT ListProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam)
	{
		switch (Message)
		{
		case 0x146: return GItems;
		// A wParam of -1 asks for the field's height, any other value for an item's.
		case 0x154: return wParam == static_cast<WPARAM>(-1) ? 20 : 16;
		case 0x1A9:
		{
			const INT Y = static_cast<INT>(HiWord(static_cast<uintptr_t>(lParam)));
			// Five items of 10 pixels: y 35 is item 3, while 50 and beyond answer with the high
			// word set, which the wrapper reads as no item.
			return Y < 50 ? Y / 10 : (1 << 16);
		}
		case 0x186: GSelected.push_back(wParam); return 0;
		default: return DefWindowProc(Window, Message, wParam, lParam);
		}
	}

	class ControlsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			RegisterWindowClasses(nullptr);
			GHeard.clear();
			GSelected.clear();
			ASSERT_TRUE(Owner.PerformCreateWindowEx(0, TEXT("Owner"), WS_OVERLAPPED, 0, 0, 400, 300, nullptr, 0));
		}
		// The place, 10,20 and 100 wide, is relied on by tests that check what a resize leaves
		// alone.
		template <class T>
		void Open(T& Control, INT Height = 20)
		{
			ASSERT_TRUE(Control.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 10, 20, 100, Height, Owner.hWnd, Control.ControlId));
		}
		// Sends the owner what a control sends its parent: the id in the low word of wParam, the
		// code in the high word and the control's window in lParam. Old entries go first, so
		// GHeard holds this notification alone.
		LRESULT Notify(WControl& Control, UINT Code, UINT Message = WM_COMMAND)
		{
			GHeard.clear();
			return SendMessage(Owner.hWnd, Message, MakeWParam(Control.ControlId, Code), reinterpret_cast<LPARAM>(Control.hWnd));
		}
		// A member of the fixture, so it outlives the controls that the tests create as locals and
		// that point to it.
		WOwner Owner;
	};

	struct Case
	{
		UINT Code;
		std::vector<std::string> Heard;
	};

	TEST_F(ControlsTest, AButtonsClickReachesTheOwnerTooWhileItsOtherNotificationsStopAtTheButton)
	{
		WButton Button(&Owner, 0, FWindowDelegate(&Owner, &WOwner::Click));
		Button.DoubleClickDelegate = FWindowDelegate(&Owner, &WOwner::DoubleClick);
		Button.PushDelegate = FWindowDelegate(&Owner, &WOwner::Push);
		Button.ReleaseDelegate = FWindowDelegate(&Owner, &WOwner::Release);
		Button.SetFocusDelegate = FWindowDelegate(&Owner, &WOwner::FocusIn);
		Button.KillFocusDelegate = FWindowDelegate(&Owner, &WOwner::FocusOut);
		Open(Button);
		// The first control of an owner gets id 8192. The expected command numbers build on it:
		// code 4 gives 4 * 65536 + 8192 = 270336.
		ASSERT_EQ(Button.ControlId, 8192);
		const std::string Command = "OnCommand " + std::to_string(MakeWParam(8192, 0));
		// A click is heard three times: as the click command, by the delegate, then as the raw
		// command. Code 4 has no delegate and goes to the owner only.
		const Case Cases[] = {
			{ 0, { "OnCommand 32797", "Click", Command } },
			{ 2, { "Push" } },
			{ 3, { "Release" } },
			{ 7, { "Release" } },
			{ 5, { "DoubleClick" } },
			{ 6, { "FocusIn" } },
			{ 4, { "OnCommand " + std::to_string(MakeWParam(8192, 4)) } },
		};
		for (const Case& C : Cases)
		{
			Notify(Button, C.Code);
			EXPECT_EQ(GHeard, C.Heard) << "code " << C.Code;
		}
	}

	TEST_F(ControlsTest, ListComboEditAndTrackBarNotificationsFireTheirDelegates)
	{
		WListBox List(&Owner, 0, &ListProc);
		List.SelectionChangeDelegate = FWindowDelegate(&Owner, &WOwner::SelChange);
		List.DoubleClickDelegate = FWindowDelegate(&Owner, &WOwner::DoubleClick);
		List.SelectionCancelDelegate = FWindowDelegate(&Owner, &WOwner::SelCancel);
		List.SetFocusDelegate = FWindowDelegate(&Owner, &WOwner::FocusIn);
		List.KillFocusDelegate = FWindowDelegate(&Owner, &WOwner::FocusOut);
		WComboBox Combo(&Owner, 0, &ListProc);
		Combo.SelectionChangeDelegate = FWindowDelegate(&Owner, &WOwner::SelChange);
		Combo.DoubleClickDelegate = FWindowDelegate(&Owner, &WOwner::DoubleClick);
		Combo.SetFocusDelegate = FWindowDelegate(&Owner, &WOwner::FocusIn);
		Combo.KillFocusDelegate = FWindowDelegate(&Owner, &WOwner::FocusOut);
		Combo.EditChangeDelegate = FWindowDelegate(&Owner, &WOwner::Change);
		Combo.EditUpdateDelegate = FWindowDelegate(&Owner, &WOwner::EditUpdate);
		Combo.DropDownDelegate = FWindowDelegate(&Owner, &WOwner::DropDown);
		Combo.CloseComboDelegate = FWindowDelegate(&Owner, &WOwner::CloseUp);
		Combo.SelectionEndOkDelegate = FWindowDelegate(&Owner, &WOwner::SelOk);
		Combo.SelectionEndCancelDelegate = FWindowDelegate(&Owner, &WOwner::SelAbandon);
		WEdit Edit(&Owner);
		Edit.ChangeDelegate = FWindowDelegate(&Owner, &WOwner::Change);
		WTrackBar Track(&Owner);
		Track.ThumbTrackDelegate = FWindowDelegate(&Owner, &WOwner::Thumb);
		Track.ThumbPositionDelegate = FWindowDelegate(&Owner, &WOwner::Scroll);
		Open(List);
		Open(Combo);
		Open(Edit);
		Open(Track);

		struct ControlCase
		{
			WControl* Control;
			UINT Message;
			UINT Code;
			std::vector<std::string> Heard;
			// 1 when the wrapper consumed the notification, 0 when it went on to the owner's
			// command handling.
			LRESULT Result;
		};
		// The text the owner records for a notification without a delegate. It uses the control's
		// real id, so the order in which controls are created does not matter.
		const auto Unheard = [](WControl& C, UINT Code) { return "OnCommand " + std::to_string(MakeWParam(C.ControlId, Code)); };
		const ControlCase Cases[] = {
			{ &List, WM_COMMAND, 1, { "SelChange" }, 1 },
			{ &List, WM_COMMAND, 2, { "DoubleClick" }, 1 },
			{ &List, WM_COMMAND, 3, { "SelCancel" }, 1 },
			{ &List, WM_COMMAND, 4, { "FocusIn" }, 1 },
			{ &List, WM_COMMAND, 5, { "FocusOut" }, 1 },
			{ &List, WM_COMMAND, 6, { Unheard(List, 6) }, 0 },
			{ &Combo, WM_COMMAND, 1, { "SelChange" }, 1 },
			{ &Combo, WM_COMMAND, 2, { "DoubleClick" }, 1 },
			{ &Combo, WM_COMMAND, 3, { "FocusIn" }, 1 },
			{ &Combo, WM_COMMAND, 4, { "FocusOut" }, 1 },
			{ &Combo, WM_COMMAND, 5, { "Change" }, 1 },
			{ &Combo, WM_COMMAND, 6, { "EditUpdate" }, 1 },
			{ &Combo, WM_COMMAND, 7, { "DropDown" }, 1 },
			{ &Combo, WM_COMMAND, 8, { "CloseUp" }, 1 },
			{ &Combo, WM_COMMAND, 9, { "SelOk" }, 1 },
			{ &Combo, WM_COMMAND, 10, { "SelAbandon" }, 1 },
			{ &Combo, WM_COMMAND, 11, { Unheard(Combo, 11) }, 0 },
			{ &Edit, WM_COMMAND, 0x300, { "Change" }, 1 },
			{ &Edit, WM_COMMAND, 0x400, { Unheard(Edit, 0x400) }, 0 },
			// The thumb-track code sits in the low word of a scroll's wParam.
			{ &Track, WM_HSCROLL, 0, { "Scroll" }, 1 },
			{ &Track, WM_VSCROLL, 0, { "Scroll" }, 1 },
			{ &Track, WM_COMMAND, 0, { Unheard(Track, 0) }, 0 },
		};
		for (const ControlCase& C : Cases)
		{
			// Notify puts the control's id in the low word, so the two scroll rows carry a low
			// word other than 5 and fire the position delegate.
			EXPECT_EQ(Notify(*C.Control, C.Code, C.Message), C.Result) << C.Code;
			EXPECT_EQ(GHeard, C.Heard) << "code " << C.Code;
		}
		GHeard.clear();
		// Sent directly because Notify has no way to put the 5 of a thumb track in the low word.
		EXPECT_EQ(SendMessage(Owner.hWnd, WM_HSCROLL, 5, reinterpret_cast<LPARAM>(Track.hWnd)), 1);
		EXPECT_EQ(GHeard, std::vector<std::string>{ "Thumb" });
	}

	TEST_F(ControlsTest, AComboBoxsDropDownFitsItsItemsUpToTheCap)
	{
		struct DropCase { INT Items, Height; };
		// The heights follow 36 + 16 per item: 3 items give 84 and 21 give 372. 22 would need 388
		// and stop at the cap of 384, as do 100.
		const DropCase Cases[] = { { 0, 36 }, { 3, 84 }, { 22, 384 }, { 21, 372 }, { 100, 384 } };
		for (const DropCase& C : Cases)
		{
			// A new combo box for each case, since the drop-down notification changes the window's
			// height.
			WComboBox Combo(&Owner, 0, &ListProc);
			Open(Combo);
			// Set after the window is open, so the right height shows that the items are counted
			// when the list drops down.
			GItems = C.Items;
			Notify(Combo, 7);
			const RECT R = Combo.GetRect(1);
			EXPECT_EQ(R.bottom - R.top, C.Height) << C.Items << " items";
			// Only the height may change; position and width stay as Open made them.
			EXPECT_EQ(R.left, 10);
			EXPECT_EQ(R.right - R.left, 100);
		}
	}

	// Keys a combo box hands to its observer.
	class FKeys : public FWindowMessageObserver
	{
	public:
		std::vector<WPARAM> Keys;
		void OnWindowChar(WPARAM) override {}
		void OnWindowKeyDown(WPARAM Key) override { Keys.push_back(Key); }
		void OnWindowLeftButtonDown(INT, INT) override {}
		void OnWindowRightButtonDown(INT, INT) override {}
	};

	TEST_F(ControlsTest, AComboBoxHandsItsArrowKeysToItsObserverAndNoFurther)
	{
		// Catches the keys that get past the observer to the combo box's own handling.
		struct Probe : WComboBox
		{
			using WComboBox::WComboBox;
			std::vector<TCHAR> Keys;
			void OnKeyDown(TCHAR Key) override { Keys.push_back(Key); }
		};
		Probe Combo(&Owner, 0, &ListProc);
		Open(Combo);
		FKeys Observer;
		Combo.MessageObserver = &Observer;
		// 0x26 and 0x28 are the up and down arrows. The observer sees all three keys, but only
		// 0x41, the letter A, may go on to OnKeyDown.
		SendMessage(Combo.hWnd, WM_KEYDOWN, 0x26, 0);
		SendMessage(Combo.hWnd, WM_KEYDOWN, 0x28, 0);
		SendMessage(Combo.hWnd, WM_KEYDOWN, 0x41, 0);
		EXPECT_EQ(Observer.Keys, (std::vector<WPARAM>{ 0x26, 0x28, 0x41 }));
		EXPECT_EQ(Combo.Keys, std::vector<TCHAR>{ 0x41 });
	}

	TEST_F(ControlsTest, ARightClickSelectsTheItemUnderThePointerThenTellsTheOwner)
	{
		WListBox List(&Owner, 0, &ListProc);
		List.RightClickDelegate = FWindowDelegate(&Owner, &WOwner::RightClick);
		Open(List, 100);
		struct Click { INT Y; std::vector<WPARAM> Selected; };
		// At y 80 ListProc reports no item, so nothing is selected, yet the owner is still told of
		// the click.
		const Click Cases[] = { { 35, { 3 } }, { 0, { 0 } }, { 80, {} } };
		for (const Click& C : Cases)
		{
			GSelected.clear();
			GHeard.clear();
			// y goes in the high word and x, here 5, in the low word. The list was opened 100 high
			// so that y 80 is still inside it.
			SendMessage(List.hWnd, WM_RBUTTONDOWN, 0, (C.Y << 16) | 5);
			EXPECT_EQ(GSelected, C.Selected) << C.Y;
			EXPECT_EQ(GHeard, std::vector<std::string>{ "RightClick" });
		}
	}

	TEST_F(ControlsTest, AnEditFieldReadsAnExpressionAsItsValueAndOtherTextAsTyped)
	{
		WEdit Edit(&Owner);
		Open(Edit);
		struct TextCase { const TCHAR* Typed; const char16_t* Read; };
		const TextCase Cases[] = {
			{ TEXT("=1+2*3"), u"7.000000" }, { TEXT("= 2 * (1 + 2)"), u"6.000000" }, { TEXT("12 apples"), u"12 apples" }, { TEXT(""), u"" },
		};
		for (const TextCase& C : Cases)
		{
			Edit.SetText(C.Typed);
			EXPECT_EQ(std::u16string(*Edit.GetText()), C.Read);
			// The length counts what was typed, not what is read: "=1+2*3" is 6 characters, though
			// GetText gives the 8 of "7.000000".
			EXPECT_EQ(Edit.GetLength(), static_cast<INT>(std::u16string(C.Typed).size()));
		}
	}

	TEST_F(ControlsTest, AWrappersClassAndUnhandledMessagesGoToTheSystemControl)
	{
		WLabel Label(&Owner);
		WButton Button(&Owner);
		WEdit Edit(&Owner);
		WListBox List(&Owner);
		WComboBox Combo(&Owner);
		WTrackBar Track(&Owner);
		WCoolButton Cool(&Owner, 0, FWindowDelegate());
		struct Named { WWindow* Window; const char16_t* Suffix; };
		const Named Cases[] = {
			{ &Label, u"WLabel" }, { &Button, u"WButton" }, { &Edit, u"WEdit" }, { &List, u"WListBox" },
			{ &Combo, u"WComboBox" }, { &Track, u"WTrackBar" }, { &Cool, u"WCoolButton" },
		};
		for (const Named& C : Cases)
		{
			FString Name;
			C.Window->GetWindowClassName(Name);
			// The expected name is built with MakeWindowClassName as well, so the check does not
			// fix what that puts in front of the suffix.
			EXPECT_EQ(std::u16string(*Name), std::u16string(*MakeWindowClassName(TEXT(""))) + C.Suffix);
			EXPECT_EQ(std::u16string(C.Window->GetPackageName()), u"Window");
		}
		EXPECT_EQ(Cool.Value, 5);
		Open(Label);
		Label.SetText(TEXT("Shown"));
		// A static control's own procedure keeps the text.
		EXPECT_EQ(std::u16string(*Label.GetText()), u"Shown");
		// The test gave the label no procedure, so the one found here was supplied by the wrapper
		// or its window class.
		EXPECT_NE(Label.WindowDefWndProc, nullptr);
	}

	TEST_F(ControlsTest, ACoolButtonThatGoesClearsTheHoveredRecord)
	{
		WCoolButton Other(&Owner, 0, FWindowDelegate());
		{
			WCoolButton Cool(&Owner, 0, FWindowDelegate());
			Open(Cool);
			// GetHoveredButton returns a reference to one record shared by the cool buttons, which
			// lets the test set it without moving a pointer.
			WCoolButton::GetHoveredButton() = &Cool;
			DestroyWindow(Cool.hWnd);
			EXPECT_EQ(WCoolButton::GetHoveredButton(), nullptr);
		}
		Open(Other);
		WCoolButton::GetHoveredButton() = &Other;
		WCoolButton Third(&Owner, 0, FWindowDelegate());
		Open(Third);
		// Third is not the recorded button, so its going must leave the record on Other.
		DestroyWindow(Third.hWnd);
		EXPECT_EQ(WCoolButton::GetHoveredButton(), &Other);
		// Other is about to go out of scope, and the shared record must not go on pointing at it.
		WCoolButton::GetHoveredButton() = nullptr;
	}
}

namespace
{
	// Every message a list, check box or progress bar sent to its system control.
	std::vector<std::string> GSent;
	// What the system check box answers when asked for its state, set apart from anything SetCheck
	// sends.
	LRESULT GCheckAnswer = 0;
	// The data of each list item by index, standing for its check mark. Its size is the number of
	// items the control admits to.
	std::vector<LPARAM> GItemData;
	// Notes the selection, caret, check and progress messages and answers the queries from the
	// variables above. Other messages pass unnoted, so opening a control adds few entries.
	LRESULT RecordingProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam)
	{
		switch (Message)
		{
		case 0x185: case 0x186: case 0x19E: case 0xF1: case 0x401: case 0x402:
			// Written as message, wParam and lParam in decimal, with wParam signed: 0x185 with 0
			// and -1 reads "389 0 -1".
			GSent.push_back(std::to_string(Message) + " " + std::to_string(static_cast<intptr_t>(wParam)) + " " + std::to_string(lParam));
			return 0;
		case 0xF0: return GCheckAnswer;
		// Ten pixels to an item and no lower end, so y 15 is item 1 and y 25 item 2.
		case 0x1A9: return HiWord(static_cast<uintptr_t>(lParam)) / 10;
		case 0x199: return wParam < GItemData.size() ? GItemData[wParam] : -1;
		case 0x19A:
			if (wParam < GItemData.size()) GItemData[wParam] = lParam;
			return 0;
		default: return DefWindowProc(Window, Message, wParam, lParam);
		}
	}

	TEST_F(ControlsTest, AListOpensWithTheStylesOfItsChoices)
	{
		// The style bits expected in the low word. Multi is two bits, 0x800 and 0x8, which have to
		// come together.
		enum : DWORD { NotifyBit = 0x1, Sort = 0x2, Multi = 0x808, OwnerVariable = 0x20, NoIntegral = 0x100, OwnerFixed = 0x10, Strings = 0x40 };
		struct StyleCase { UBOOL Integral, Selection, OwnerDraw, Sorted, CheckList; DWORD Want; INT MultiSelect; };
		// No case asks for multiple selection by itself: it follows from passing a selection
		// delegate, so MultiSelect is 1 exactly where Selection is.
		const StyleCase Cases[] = {
			{ 1, 0, 0, 0, 0, NotifyBit, 0 },
			{ 0, 0, 0, 0, 0, NotifyBit | NoIntegral, 0 },
			{ 1, 1, 0, 0, 0, NotifyBit | Multi, 1 },
			{ 1, 0, 1, 1, 0, NotifyBit | OwnerVariable | Sort, 0 },
			{ 1, 0, 0, 0, 1, NotifyBit | OwnerFixed | Strings, 0 },
			{ 0, 1, 0, 1, 1, NotifyBit | NoIntegral | Multi | Sort | OwnerFixed | Strings, 1 },
		};
		for (const StyleCase& C : Cases)
		{
			WListBox Plain(&Owner, 0, &RecordingProc);
			WCheckListBox Checks(&Owner, 0, &RecordingProc);
			// Both lists are made but only one is opened; the base reference lets the same checks
			// run on either.
			WListBox& List = C.CheckList ? Checks : Plain;
			const FWindowDelegate Selection = C.Selection ? FWindowDelegate(&Owner, &WOwner::SelChange) : FWindowDelegate();
			// A check list takes no owner-draw choice, and its rows leave OwnerDraw at 0. It draws
			// its items itself, with the fixed-height and strings bits.
			ASSERT_TRUE(C.CheckList ? Checks.OpenWindow(1, C.Integral, Selection, C.Sorted) : Plain.OpenWindow(1, C.Integral, Selection, C.OwnerDraw, C.Sorted));
			const DWORD Style = static_cast<DWORD>(GetWindowLongPtr(List.hWnd, GWL_STYLE));
			// The low word holds the control's own styles and must match exactly; the window
			// styles above it are checked on the next line.
			EXPECT_EQ(Style & 0xFFFF, C.Want);
			EXPECT_EQ(Style & (WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_CLIPCHILDREN), WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_CLIPCHILDREN);
			EXPECT_EQ(GetWindowLongPtr(List.hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
			EXPECT_EQ(List.MultiSelect, C.MultiSelect);
			GHeard.clear();
			Notify(List, 1);
			// Without a delegate the list is empty rather than holding an OnCommand entry: the
			// notification is consumed even when nobody listens.
			EXPECT_EQ(GHeard, C.Selection ? std::vector<std::string>{ "SelChange" } : std::vector<std::string>{});
		}
	}

	TEST_F(ControlsTest, SettingTheCurrentItemLeavesAMultiSelectionListWithThatItemAlone)
	{
		WListBox Multi(&Owner, 0, &RecordingProc), Single(&Owner, 0, &RecordingProc);
		// The delegate is what makes this list multi-selection; the other is opened with an empty
		// one.
		ASSERT_TRUE(Multi.OpenWindow(1, 1, FWindowDelegate(&Owner, &WOwner::SelChange), 0, 0));
		ASSERT_TRUE(Single.OpenWindow(1, 1, FWindowDelegate(), 0, 0));
		GSent.clear();
		Multi.SetCurrent(4);
		// Clear every selection, select the item, put the caret on it.
		EXPECT_EQ(GSent, (std::vector<std::string>{ "389 0 -1", "389 1 4", "414 4 1" }));
		GSent.clear();
		Single.SetCurrent(2);
		// A single-selection list replaces its selection with one message, 390, so no clearing
		// comes first; the caret message follows in both kinds.
		EXPECT_EQ(GSent, (std::vector<std::string>{ "390 2 0", "414 2 1" }));
	}

	TEST_F(ControlsTest, AProgressBarSendsAPercentOnlyWhenItChanges)
	{
		WProgressBar Bar(&Owner, 0, &RecordingProc);
		// Emptied before opening, because the range set while opening is what is checked: 6553600
		// is 100 * 65536, a range of 0 to 100.
		GSent.clear();
		ASSERT_TRUE(Bar.OpenWindow(1));
		EXPECT_EQ(GSent, std::vector<std::string>{ "1025 0 6553600" });
		struct Step { SQWORD Current, Max; const char* Sent; };
		// The steps build on each other, as the bar remembers the last percent. 2 of 4 is again 50
		// and sends nothing. A maximum of 0 or less counts as 1, so 3 of 0 gives 300 and 2 of -5
		// gives 200.
		const Step Steps[] = {
			{ 3, 0, "1026 300 0" }, { 3, 0, nullptr }, { 1, 2, "1026 50 0" }, { 2, 4, nullptr }, { 2, -5, "1026 200 0" },
			{ 99, 100, "1026 99 0" },
			// Sizes past 32 bits (a large file's bytes) stay exact.
			{ 3000000000ll, 6000000000ll, "1026 50 0" },
		};
		for (const Step& S : Steps)
		{
			GSent.clear();
			Bar.SetProgress(S.Current, S.Max);
			EXPECT_EQ(GSent, S.Sent ? std::vector<std::string>{ S.Sent } : std::vector<std::string>{}) << S.Current << " of " << S.Max;
		}
	}

	TEST_F(ControlsTest, ACheckListClickOnTheCheckColumnTogglesTheItemAndEveryClickIsReported)
	{
		WCheckListBox List(&Owner, 0, &RecordingProc);
		ASSERT_TRUE(List.OpenWindow(1, 1, FWindowDelegate(), 0));
		struct Click { INT X, Y; std::vector<LPARAM> Data; };
		// The marks carry over from click to click: the second at x 16 undoes the first. x 16 is
		// the last pixel that toggles and 17 changes nothing. -3 still toggles, so the low word
		// has to be read as signed.
		const Click Cases[] = {
			{ 16, 15, { 0, 1, 0 } }, { 16, 15, { 0, 0, 0 } }, { 17, 15, { 0, 0, 0 } }, { 0, 25, { 0, 0, 1 } }, { -3, 5, { 1, 0, 1 } },
		};
		GItemData = { 0, 0, 0 };
		for (const Click& C : Cases)
		{
			MSG Drain;
			// Empties the owner's queue, so the command found below can only come from this click.
			while (PeekMessage(&Drain, Owner.hWnd, 0, 0, PM_REMOVE)) {}
			SendMessage(List.hWnd, WM_LBUTTONDOWN, 0, static_cast<LPARAM>(MakeWParam(static_cast<uint32_t>(C.X), static_cast<uint32_t>(C.Y))));
			EXPECT_EQ(GItemData, C.Data) << C.X << "," << C.Y;
			MSG Posted{};
			// The report is posted and not sent, so it waits in the owner's queue instead of
			// showing in GHeard. It comes for the click at x 17 too, which toggles nothing.
			ASSERT_TRUE(PeekMessage(&Posted, Owner.hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
			EXPECT_EQ(Posted.wParam, 32801u);
		}
	}

	TEST_F(ControlsTest, AnOwnerDrawnCheckBoxKeepsItsOwnStateAndAnyOtherAsksTheControl)
	{
		WCheckBox Drawn(&Owner, 0, FWindowDelegate(), &RecordingProc), System(&Owner, 0, FWindowDelegate(), &RecordingProc);
		ASSERT_TRUE(Drawn.OpenWindow(1, 0, 0, 20, 20, TEXT("Drawn"), 1, 0, 0xB));
		ASSERT_TRUE(System.OpenWindow(1, 0, 30, 20, 20, TEXT("System"), 0, 1));
		EXPECT_EQ(GetWindowLongPtr(System.hWnd, GWL_STYLE) & 0xFF, 0x82);
		EXPECT_EQ(GetWindowLongPtr(Drawn.hWnd, GWL_STYLE) & 0xF, 0xB);
		// With the control answering 0, a checked Drawn can only be reading its own state.
		GCheckAnswer = 0;
		Drawn.SetCheck(1);
		EXPECT_TRUE(Drawn.IsChecked());
		Drawn.SetCheck(2);
		// Only 1 counts as checked: 2 reads as unchecked here, and likewise when the system
		// control answers it below.
		EXPECT_FALSE(Drawn.IsChecked());
		System.SetCheck(1);
		// SetCheck just sends a message to the system control; what IsChecked says depends on the
		// control's answer, still 0 here.
		EXPECT_FALSE(System.IsChecked());
		GCheckAnswer = 1;
		EXPECT_TRUE(System.IsChecked());
		GCheckAnswer = 2;
		EXPECT_FALSE(System.IsChecked());
	}
}

namespace
{
	// Records the addresses that pass the button's check in place of opening them, so the test
	// starts no browser.
	class WOpeningUrlButton : public WUrlButton
	{
	public:
		using WUrlButton::WUrlButton;
		std::vector<std::u16string> Opened;

	protected:
		UBOOL OpenAddress(const TCHAR* Address) override
		{
			Opened.push_back(Address);
			// Reports success, as if the address had been opened.
			return 1;
		}
	};

	TEST_F(ControlsTest, ALinkButtonOpensOnlyAWebAddressAndStillReportsTheClick)
	{
		struct Link { const TCHAR* Address; bool Opens; };
		// The scheme may be in either case but needs something after it. A space or a line break
		// refuses the whole address, and so does another scheme or a bare path.
		const Link Cases[] = {
			{ TEXT("https://glasshollow3.invalid/help"), true },
			{ TEXT("HTTP://glasshollow3.invalid"), true },
			{ TEXT("file:///etc/passwd"), false },
			{ TEXT("https://"), false },
			{ TEXT("https://a.invalid/ --flag"), false },
			{ TEXT("https://a.invalid/\nx"), false },
			{ TEXT("/usr/bin/xterm"), false },
			{ TEXT(""), false },
		};
		for (const Link& C : Cases)
		{
			WOpeningUrlButton Button(&Owner, C.Address, 0, &RecordingProc);
			Open(Button);
			Notify(Button, 0);
			EXPECT_EQ(Button.Opened.size(), C.Opens ? 1u : 0u) << std::string(C.Address, C.Address + std::u16string(C.Address).size());
			ASSERT_FALSE(GHeard.empty());
			// The click command comes first whether or not the address was opened, so a refused
			// link still reports its click.
			EXPECT_EQ(GHeard.front(), "OnCommand 32797");
			// Other notifications open nothing.
			Notify(Button, 2);
			// Opened is not cleared between the two notifications, so an unchanged count means
			// that the second one opened nothing.
			EXPECT_EQ(Button.Opened.size(), C.Opens ? 1u : 0u);
		}
	}
}

namespace
{
	TEST_F(ControlsTest, EditFieldsAndComboBoxesOpenWithTheStylesOfTheirChoices)
	{
		struct EditCase { UBOOL Visible, Multiline, ReadOnly, HScroll, KeepSelection; DWORD Want; };
		const DWORD Base = WS_CHILD | 0x40 | 0x80;
		// Each row after the first turns on one choice, so a wrong bit points at its cause; the
		// last row turns on all of them. Multiline also brings the vertical scroll bar.
		const EditCase Edits[] = {
			{ 0, 0, 0, 0, 0, Base },
			{ 1, 0, 0, 0, 0, Base | WS_VISIBLE },
			{ 0, 1, 0, 0, 0, Base | 0x4 | WS_VSCROLL },
			{ 0, 0, 1, 0, 0, Base | 0x800 },
			{ 0, 0, 0, 1, 0, Base | WS_HSCROLL },
			{ 0, 0, 0, 0, 1, Base | 0x100 },
			{ 1, 1, 1, 1, 1, Base | WS_VISIBLE | 0x4 | WS_VSCROLL | 0x800 | WS_HSCROLL | 0x100 },
		};
		for (const EditCase& C : Edits)
		{
			WEdit Edit(&Owner, 0, &RecordingProc);
			ASSERT_TRUE(Edit.OpenWindow(C.Visible, C.Multiline, C.ReadOnly, C.HScroll, C.KeepSelection));
			// Compares the whole style, so a bit that nobody asked for fails too.
			EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(Edit.hWnd, GWL_STYLE)), C.Want);
			EXPECT_EQ(GetWindowLongPtr(Edit.hWnd, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
			EXPECT_EQ(Edit.GetReadOnly(), C.ReadOnly);
			EXPECT_EQ(GetParent(Edit.hWnd), Owner.hWnd);
		}
		struct ComboCase { UBOOL Sorted; DWORD Extra, Want; };
		const ComboCase Combos[] = {
			{ 0, 0, WS_CHILD | WS_VSCROLL | WS_VISIBLE }, { 1, 0x3, WS_CHILD | WS_VSCROLL | WS_VISIBLE | 0x100 | 0x3 },
		};
		for (const ComboCase& C : Combos)
		{
			WComboBox Combo(&Owner, 0, &RecordingProc);
			ASSERT_TRUE(Combo.OpenWindow(1, C.Sorted, C.Extra));
			EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(Combo.hWnd, GWL_STYLE)), C.Want);
			const RECT R = Combo.GetRect(1);
			EXPECT_EQ(R.left, 0);
			EXPECT_EQ(R.right - R.left, 64);
			// The opening height equals the cap of the drop-down test, before any notification has
			// fitted it to the items.
			EXPECT_EQ(R.bottom - R.top, 384);
		}
	}

	TEST_F(ControlsTest, LabelsGroupBoxesAndPlacedButtonsOpenWithTheStylesOfTheirChoicesInTheStockFont)
	{
		// Open is a function because the wrappers' OpenWindow calls take different arguments. It
		// runs inside the loop and hands back the window to inspect.
		struct OpenCase { const char* What; std::function<HWND()> Open; DWORD Style, ExStyle; bool Visible; const char16_t* Text; };
		// The lambdas below capture these by reference, and each opens a control of its own, so a
		// window is never created twice on one wrapper.
		WLabel Labels[4] = { WLabel(&Owner), WLabel(&Owner), WLabel(&Owner), WLabel(&Owner) };
		WGroupBox Group(&Owner), HiddenGroup(&Owner);
		WButton Plain(&Owner), Pictured(&Owner);
		const OpenCase Cases[] = {
			{ "label", [&] { Labels[0].OpenWindow(1, 1, 0x2); return Labels[0].hWnd; }, WS_CHILD | WS_VISIBLE | 0x2, WS_EX_CLIENTEDGE, true, u"" },
			{ "bare label", [&] { Labels[1].OpenWindow(0, 0); return Labels[1].hWnd; }, WS_CHILD, 0, false, u"" },
			{ "placed label", [&] { Labels[2].OpenWindow(1, 5, 6, 70, 20, 1); return Labels[2].hWnd; }, WS_CHILD | 0x1, 0, true, u"" },
			{ "hidden placed label", [&] { Labels[3].OpenWindow(0, 5, 6, 70, 20, 0); return Labels[3].hWnd; }, WS_CHILD, 0, false, u"" },
			{ "group box", [&] { Group.OpenWindow(1, 0x100); return Group.hWnd; }, WS_CHILD | WS_VISIBLE | 0x7 | 0x100, 0, true, u"" },
			{ "hidden group box", [&] { HiddenGroup.OpenWindow(0); return HiddenGroup.hWnd; }, WS_CHILD | 0x7, 0, false, u"" },
			{ "button", [&] { Plain.OpenWindow(1, 1, 2, 50, 20, TEXT("Go"), 0, 0xB); return Plain.hWnd; }, WS_CHILD | 0xB, 0, true, u"Go" },
			{ "picture button", [&] { Pictured.OpenWindow(0, 1, 2, 50, 20, TEXT("Pic"), 1); return Pictured.hWnd; }, WS_CHILD | 0x80, 0, false, u"Pic" },
			{ "system push button", [&] { return OpenSystemPushButton(&Owner, 1, 1, 2, 50, 20, TEXT("OK")); }, WS_CHILD | WS_VISIBLE, 0, true, u"OK" },
		};
		for (const OpenCase& C : Cases)
		{
			const HWND Window = C.Open();
			ASSERT_NE(Window, nullptr) << C.What;
			// Visibility is left out of the style comparison and asked of the window itself two
			// lines down.
			EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(Window, GWL_STYLE)) & ~static_cast<DWORD>(WS_VISIBLE), C.Style & ~static_cast<DWORD>(WS_VISIBLE)) << C.What;
			EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(Window, GWL_EXSTYLE)), C.ExStyle) << C.What;
			EXPECT_EQ(IsWindowVisible(Window), C.Visible) << C.What;
			EXPECT_EQ(GetParent(Window), Owner.hWnd) << C.What;
			// The font is compared as a handle: the control must hold the stock font itself, not
			// one that looks the same.
			EXPECT_EQ(reinterpret_cast<void*>(SendMessage(Window, WM_GETFONT, 0, 0)), GetDefaultGuiFont()) << C.What;
			char16_t Text[16] = {};
			GetWindowText(Window, Text, 16);
			EXPECT_EQ(std::u16string(Text), std::u16string(C.Text)) << C.What;
		}
		// The wrapper remembers the owner-draw style it was opened with: 0xB as passed for Plain,
		// 0 for Pictured, which was given none.
		EXPECT_EQ(Plain.OwnerDrawStyle, 0xBu);
		EXPECT_EQ(Pictured.OwnerDrawStyle, 0u);
		// The other wrappers open in the stock font too.
		WEdit Edit(&Owner);
		ASSERT_TRUE(Edit.OpenWindow(1, 0, 0));
		EXPECT_EQ(reinterpret_cast<void*>(SendMessage(Edit.hWnd, WM_GETFONT, 0, 0)), GetDefaultGuiFont());
	}

	TEST_F(ControlsTest, AnyWindowResizesInPlaceAndShowsATextOrHidesForNone)
	{
		WLabel Label(&Owner);
		Open(Label);
		Label.Resize(60, 30);
		// With 1 the rectangle is relative to the parent, so it can be compared with the 10,20
		// that Open used.
		const RECT Place = Label.GetRect(1);
		EXPECT_EQ(Place.left, 10) << "the position stays";
		EXPECT_EQ(Place.top, 20);
		const RECT Client = Label.GetClientRect();
		EXPECT_EQ(Client.right - Client.left, 60);
		EXPECT_EQ(Client.bottom - Client.top, 30);
		struct Step { const TCHAR* Text; bool Visible; const char16_t* Shown; };
		// The order matters: the null step comes after "Next" to show that hiding keeps the old
		// text. An empty text is still a text, so it shows the window again and clears it.
		const Step Steps[] = { { TEXT("Next"), true, u"Next" }, { nullptr, false, u"Next" }, { TEXT(""), true, u"" } };
		for (const Step& S : Steps)
		{
			Label.SetVisibleText(S.Text);
			EXPECT_EQ(IsWindowVisible(Label.hWnd), S.Visible);
			EXPECT_EQ(std::u16string(*Label.GetText()), std::u16string(S.Shown));
		}
	}
}
