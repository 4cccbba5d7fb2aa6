// The framework's layouts on the window model: the anchor list's placements,
// the splitter's bar and panes (set, dragged, clamped, resized with its
// container), and the property sheet's pages under their tabs, laid out from
// dialog templates.
#include "windows/PropertySheet.h"
#include "windows/Splitter.h"
#include "windows/WindowAnchors.h"
#include "windows/WindowClasses.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace layouttest
{
	// Opens windows on the model, moves them or sends them messages, and compares the rectangles
	// that come back with worked-out ones. The fixture registers the window classes and opens the
	// Owner that the other windows hang from and that collects the splitter's commands. Layout
	// runs inside the calls under test: a resize, SetPosition, a drag or a tab click places the
	// children. Anchor lists attached through an Anchors pointer are applied as part of that
	// layout; they are borrowed, so a test detaches its list before the list goes out of scope.
	class WOwner : public WWindow
	{
	public:
		std::vector<INT> Commands;
		void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(TEXT("WLog")); }
		void OnCommand(INT Command) override { Commands.push_back(Command); }
	};

	RECT RectOf(HWND Window)
	{
		// Starts from -1 in every field, so a rectangle that was never filled in reads (-1, -1,
		// -1, -1) and cannot pass for an empty window at the origin.
		RECT R{-1, -1, -1, -1};
		GetWindowRect(Window, &R);
		return R;
	}
	// Rectangles are compared as text so that a failed expectation prints all four coordinates of
	// both sides.
	std::string Text(const RECT& R)
	{
		return "(" + std::to_string(R.left) + ", " + std::to_string(R.top) + ", " + std::to_string(R.right) + ", " + std::to_string(R.bottom) + ")";
	}
	void ExpectRect(HWND Window, const RECT& Want, const char* What)
	{
		const RECT Got = RectOf(Window);
		EXPECT_EQ(Text(Got), Text(Want)) << What;
	}
	// Packs a position as mouse messages carry it, X in the low 16 bits and Y in the high 16. The
	// masks matter for negative values: Point(-500, 3) is 0x0003FE0C, while an unmasked -500 would
	// set every bit of Y.
	LPARAM Point(INT X, INT Y) { return static_cast<LPARAM>((static_cast<uint32_t>(X) & 0xFFFF) | ((static_cast<uint32_t>(Y) & 0xFFFF) << 16)); }

	class LayoutTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The classes have to be registered before the first window is created, here and in
			// each test. A failed assertion in SetUp keeps the test body from running.
			RegisterWindowClasses(nullptr);
			ASSERT_TRUE(Owner.PerformCreateWindowEx(0, TEXT("Owner"), WS_OVERLAPPED, 0, 0, 800, 600, nullptr, 0));
		}
		// The mouse capture outlives a single test, so one that stops between button down and
		// button up would otherwise hand its capture on to the next.
		void TearDown() override { ReleaseCapture(); }
		WOwner Owner;
	};

	// The child starts at (10, 20) with a size of 50 x 30 and the parent is 400 x 300. Offsets
	// from the right and bottom are negative: -4 gives 396 and -6 gives 294. An axis without a
	// flag keeps its old edge, so the 99s are ignored. Where width and right are both set for the
	// second corner, width decides: 10 + 25 = 35.
	TEST_F(LayoutTest, AnAnchorPlacesEachCornerFromTheEdgesItsFlagsName)
	{
		const struct
		{
			const char* What;
			DWORD Flags1;
			INT X1, Y1;
			DWORD Flags2;
			INT X2, Y2;
			RECT Want;
		} Cases[] = {
			{"no flags: where it is", 0, 5, 5, 0, 5, 5, {10, 20, 60, 50}},
			{"from the top left", ANCHOR_Left | ANCHOR_Top, 4, 6, ANCHOR_Left | ANCHOR_Top, 40, 30, {4, 6, 40, 30}},
			{"stretched to the bottom right", ANCHOR_Left | ANCHOR_Top, 4, 6, ANCHOR_Right | ANCHOR_Bottom, -4, -6, {4, 6, 396, 294}},
			{"a fixed size from the bottom right", ANCHOR_Right | ANCHOR_Bottom, -80, -30, ANCHOR_Width | ANCHOR_Height, 70, 20,
				{320, 270, 390, 290}},
			{"only across: the height kept", ANCHOR_Left, 8, 99, ANCHOR_Right, -8, 99, {8, 20, 392, 50}},
			{"the right edge wins over the left for the second corner only when left is clear", ANCHOR_Top, 0, 2,
				ANCHOR_Width | ANCHOR_Right, 25, 0, {10, 2, 35, 50}},
		};
		for (const auto& Case : Cases)
		{
			WOwner Child;
			ASSERT_TRUE(Child.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 10, 20, 50, 30, Owner.hWnd, 0));
			WOwner Parent;
			ASSERT_TRUE(Parent.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 0, 0, 400, 300, Owner.hWnd, 0));
			// The anchor entry names both of its windows itself; the child need not be a child of
			// the window it is anchored to.
			SetWindowLongPtr(Child.hWnd, GWLP_HWNDPARENT, 0);
			FWindowAnchors Anchors;
			Anchors.Add(FWindowAnchor{Parent.hWnd, Child.hWnd, Case.Flags1, Case.X1, Case.Y1, Case.Flags2, Case.X2, Case.Y2});
			// Creating the window may leave it waiting to be painted. Clearing that first means
			// the NeedsPaint check below can be met only by Refresh, and it has to be met even in
			// the case where the rectangle stays the same.
			ValidateRect(Child.hWnd, nullptr);
			Anchors.Refresh();
			ExpectRect(Child.hWnd, Case.Want, Case.What);
			EXPECT_TRUE(NeedsPaint(Child.hWnd)) << Case.What << ": moved with repainting";
		}
	}

	TEST_F(LayoutTest, AnAnchorWhoseWindowsAreGoneIsPassedOver)
	{
		WOwner Child;
		ASSERT_TRUE(Child.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 10, 20, 50, 30, Owner.hWnd, 0));
		// Carries the handle out of the inner scope. Parent is destroyed at the closing brace, so
		// the entry added afterwards names a window that no longer exists.
		HWND Gone;
		{
			WOwner Parent;
			ASSERT_TRUE(Parent.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 0, 0, 400, 300, Owner.hWnd, 0));
			Gone = Parent.hWnd;
		}
		FWindowAnchors Anchors;
		Anchors.Add(FWindowAnchor{Gone, Child.hWnd, ANCHOR_Left | ANCHOR_Top, 0, 0, ANCHOR_Left | ANCHOR_Top, 5, 5});
		// The live entry stands second, so Refresh has to carry on past the dead one to reach it.
		// Width and height count from the corner just placed: 1 + 3 = 4 and 2 + 4 = 6.
		Anchors.Add(FWindowAnchor{Owner.hWnd, Child.hWnd, ANCHOR_Left | ANCHOR_Top, 1, 2, ANCHOR_Width | ANCHOR_Height, 3, 4});
		Anchors.Refresh();
		ExpectRect(Child.hWnd, RECT{1, 2, 4, 6}, "only the live entry moved it");
	}

	// Gives each case a container of its own, starting from the default split. Its parent is the
	// test's Owner, which is how the command sent by a moved bar ends up in Owner.Commands.
	struct FSplit
	{
		WSplitterContainer Container;
		explicit FSplit(WOwner& Owner) : Container(&Owner) {}
	};

	// The bar is 6 pixels thick and the percentage applies to what is left beside it. At a width
	// of 406, half is (406 - 6) * 0.5 = 200, and the bar covers 200 to 206. Stacked, the same sum
	// runs down the height: (206 - 6) * 0.25 = 50.
	TEST_F(LayoutTest, TheBarAndPanesShareTheContainerAtTheSplittersPercentage)
	{
		const struct
		{
			const char* What;
			UBOOL SideBySide;
			INT Width, Height;
			FLOAT Percent;
			RECT Bar, First, Second;
		} Cases[] = {
			{"side by side at half", 1, 406, 100, 50.f, {200, 0, 206, 100}, {0, 0, 200, 100}, {206, 0, 406, 100}},
			{"side by side at the start", 1, 406, 100, 15.f, {60, 0, 66, 100}, {0, 0, 60, 100}, {66, 0, 406, 100}},
			{"stacked at a quarter", 0, 300, 206, 25.f, {0, 50, 300, 56}, {0, 0, 300, 50}, {0, 56, 300, 206}},
			{"set past the end is kept as given", 1, 106, 40, 150.f, {150, 0, 156, 40}, {0, 0, 150, 40}, {156, 0, 106, 40}},
		};
		for (const auto& Case : Cases)
		{
			FSplit S(Owner);
			ASSERT_TRUE(S.Container.OpenWindow(Case.SideBySide));
			// A newly opened container stands at 15 percent. This has to be read before
			// SetPosition replaces it.
			EXPECT_FLOAT_EQ(S.Container.Splitter->Percent, 15.f) << Case.What;
			EXPECT_EQ(GetWindowLongPtr(S.Container.hWnd, GWL_STYLE) & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE),
				static_cast<LONG_PTR>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE)) << Case.What;
			EXPECT_EQ(SendMessage(S.Container.Pane2->hWnd, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetDefaultGuiFont())) << Case.What;
			MoveWindow(S.Container.hWnd, 0, 0, Case.Width, Case.Height, true);
			// SetPosition takes the percentage as it comes, 150 included; holding it between 0 and
			// 100 is left to dragging. The container is sized first, so the rectangles below
			// follow from the case's width and height.
			S.Container.Splitter->SetPosition(Case.Percent);
			EXPECT_FLOAT_EQ(S.Container.Splitter->Percent, Case.Percent) << Case.What;
			if (Case.Percent > 100.f)
			{
				// The second pane's width comes out negative; the model holds sizes at zero.
				ExpectRect(S.Container.Splitter->hWnd, Case.Bar, Case.What);
				ExpectRect(S.Container.Pane1->hWnd, Case.First, Case.What);
				// The pane runs from 156 to a container edge at 106, a width of -50, so its left
				// edge is the one coordinate compared.
				EXPECT_EQ(RectOf(S.Container.Pane2->hWnd).left, Case.Second.left) << Case.What;
				continue;
			}
			ExpectRect(S.Container.Splitter->hWnd, Case.Bar, Case.What);
			ExpectRect(S.Container.Pane1->hWnd, Case.First, Case.What);
			ExpectRect(S.Container.Pane2->hWnd, Case.Second, Case.What);
		}
	}

	// The container is 406 pixels both ways, which leaves the bar 400 pixels of travel. A move to
	// X 100 in the bar's own coordinates is 200 + 100 = 300 in the container, and 300 / 400 = 75
	// percent. The point where the bar was grabbed is not subtracted. X 900 lands at 1100 and is
	// held to 100 percent; X -500 lands at -300 and is held to 0.
	TEST_F(LayoutTest, DraggingTheBarMovesItWithTheCursorClampedToTheContainer)
	{
		const struct
		{
			const char* What;
			UBOOL SideBySide;
			INT X, Y; // in the bar's own client coordinates
			FLOAT Percent;
		} Cases[] = {
			// The bar starts at 50 % of 406: X 200 in the container.
			{"a little right", 1, 100, 3, 75.f},
			{"past the right edge", 1, 900, 3, 100.f},
			{"left of the container", 1, -500, 3, 0.f},
			{"stacked, down", 0, 3, 100, 75.f},
		};
		for (const auto& Case : Cases)
		{
			FSplit S(Owner);
			ASSERT_TRUE(S.Container.OpenWindow(Case.SideBySide));
			MoveWindow(S.Container.hWnd, 0, 0, 406, 406, true);
			S.Container.Splitter->SetPosition(50.f);
			HWND Bar = S.Container.Splitter->hWnd;
			// Cleared after the set-up calls, so whatever is found in the list later was sent by
			// the messages below.
			Owner.Commands.clear();
			// Moving without the button down drags nothing.
			SendMessage(Bar, WM_MOUSEMOVE, 0, Point(Case.X, Case.Y));
			EXPECT_FLOAT_EQ(S.Container.Splitter->Percent, 50.f) << Case.What;
			SendMessage(Bar, WM_LBUTTONDOWN, 0, Point(3, 3));
			EXPECT_EQ(GetCapture(), Bar) << Case.What;
			// The coordinates are relative to the bar, so this counts on the bar still standing at
			// 200 after the move without the button.
			SendMessage(Bar, WM_MOUSEMOVE, 0, Point(Case.X, Case.Y));
			EXPECT_FLOAT_EQ(S.Container.Splitter->Percent, Case.Percent) << Case.What;
			const RECT First = RectOf(S.Container.Pane1->hWnd);
			// With 400 pixels to share, each percent is 4 pixels of the first pane: 75 gives 300,
			// 100 gives 400 and 0 gives an empty pane.
			EXPECT_EQ(Case.SideBySide ? First.right - First.left : First.bottom - First.top, static_cast<INT>(Case.Percent * 4.f)) << Case.What;
			ASSERT_FALSE(Owner.Commands.empty()) << Case.What;
			EXPECT_EQ(Owner.Commands.back(), SplitterMovedCommand) << Case.What;
			SendMessage(Bar, WM_LBUTTONUP, 0, Point(3, 3));
			EXPECT_EQ(GetCapture(), nullptr) << Case.What;
			// After the release the same message that dragged before must be ignored; were it
			// still a drag, the bar would jump to where the cursor is.
			SendMessage(Bar, WM_MOUSEMOVE, 0, Point(0, 0));
			EXPECT_FLOAT_EQ(S.Container.Splitter->Percent, Case.Percent) << Case.What << ": released, it stays";
		}
	}

	TEST_F(LayoutTest, TheBarAsksForItsCursorAndAResizedContainerKeepsItsShare)
	{
		for (UBOOL SideBySide : {1, 0})
		{
			FSplit S(Owner);
			ASSERT_TRUE(S.Container.OpenWindow(SideBySide));
			// The answer 1 says the message was handled, so default handling does not put another
			// cursor over the one the bar chose for its direction.
			EXPECT_EQ(SendMessage(S.Container.Splitter->hWnd, WM_SETCURSOR, 0, 0), 1);
			EXPECT_EQ(GetCursorResource(), SideBySide ? SplitterCursorSideBySide : SplitterCursorStacked);
			MoveWindow(S.Container.hWnd, 0, 0, 206, 206, true);
			S.Container.Splitter->SetPosition(50.f);
			// What is kept is the percentage and not the pixel position: half of 206 - 6 puts the
			// bar at 100, and after the resize half of 406 - 6 puts it at 200.
			MoveWindow(S.Container.hWnd, 0, 0, 406, 406, true);
			ExpectRect(S.Container.Splitter->hWnd, SideBySide ? RECT{200, 0, 206, 406} : RECT{0, 200, 406, 206}, "resized");
		}
	}

	// The anchored child fills the second pane less 2 pixels a side. The pane is 200 x 100 at half
	// of 406, which gives 198 and 98. Anchors applied before the panes were placed would have
	// measured the pane at its former size.
	TEST_F(LayoutTest, TheContainersLayoutEndsWithItsAnchors)
	{
		FSplit S(Owner);
		ASSERT_TRUE(S.Container.OpenWindow(1));
		WOwner Child;
		ASSERT_TRUE(Child.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 0, 0, 10, 10, S.Container.Pane2->hWnd, 0));
		FWindowAnchors Anchors;
		Anchors.Add(FWindowAnchor{S.Container.Pane2->hWnd, Child.hWnd, ANCHOR_Left | ANCHOR_Top, 2, 2, ANCHOR_Right | ANCHOR_Bottom, -2, -2});
		S.Container.Anchors = &Anchors;
		MoveWindow(S.Container.hWnd, 0, 0, 406, 100, true);
		S.Container.Splitter->SetPosition(50.f);
		ExpectRect(Child.hWnd, RECT{2, 2, 198, 98}, "filling the second pane");
		// Anchors is declared after S and is destroyed first, so the container must let go of the
		// pointer while the list still exists.
		S.Container.Anchors = nullptr;
	}

	TEST_F(LayoutTest, DestroyingTheContainerTakesItsBarAndPanes)
	{
		// Held on the heap so that destroying the window and deleting the object are two separate
		// steps, with the checks made in between.
		auto* S = new FSplit(Owner);
		ASSERT_TRUE(S->Container.OpenWindow(1));
		// The handles are copied out first because DoDestroy clears the Splitter pointer they are
		// reached through.
		HWND Bar = S->Container.Splitter->hWnd, Pane = S->Container.Pane1->hWnd;
		S->Container.DoDestroy();
		EXPECT_FALSE(IsWindow(Bar));
		EXPECT_FALSE(IsWindow(Pane));
		EXPECT_EQ(S->Container.Splitter, nullptr);
		delete S;
	}

	// A dialog template of three controls in the program's resources.
	const DialogItem PageItems[] = {
		{u"BUTTON", u"Apply", 101, WS_VISIBLE | 0x1u, 4, 8, 40, 12},
		{u"STATIC", u"A label whose text runs on well past the seventy-nine characters a page keeps of it, cut", 102,
			WS_VISIBLE | 0x2u, 4, 24, 80, 8},
		{u"EDIT", u"", 103, WS_VISIBLE | WS_BORDER, 50, 8, 60, 12},
	};
	// 120 x 48 dialog units come to 180 x 78 pixels. The closing 3 is the number of entries in
	// PageItems and has to change together with that array.
	const DialogTemplate PageTemplate{WS_CHILD, 0, 0, 0, 120, 48, u"Options", nullptr, 8, PageItems, 3};
	constexpr INT PageTemplateId = 4711;

	class PropertySheetTest : public LayoutTest
	{
	protected:
		void SetUp() override
		{
			LayoutTest::SetUp();
			// Pages find their template by this id when they open, so it must be registered before
			// any test body runs.
			ASSERT_TRUE(RegisterDialogResource(nullptr, PageTemplateId, &PageTemplate));
		}
	};

	TEST_F(PropertySheetTest, APageTakesItsCaptionAndControlTemplatesFromItsDialog)
	{
		WPropertyPage Page(&Owner);
		ASSERT_TRUE(Page.OpenWindow(PageTemplateId, nullptr));
		EXPECT_EQ(FString(*Page.GetCaption()), FString(TEXT("Options")));
		EXPECT_EQ(Page.GetTemplateId(), PageTemplateId);
		EXPECT_EQ(Page.MdiChild, 0);
		ASSERT_EQ(Page.ControlTemplates.Num(), 3);
		// Dialog units of the model's 6 x 13 base: x / 4 * 6, y / 8 * 13.
		const FPropertyControlTemplate Apply = Page.ControlTemplates(0);
		EXPECT_EQ(Apply.Id, 101);
		// The right edge is (4 + 40) / 4 * 6 = 66. The bottom would be (8 + 12) / 8 * 13 = 32.5
		// and comes out as 32.
		EXPECT_EQ(Text(RECT{Apply.Left, Apply.Top, Apply.Right, Apply.Bottom}), Text(RECT{6, 13, 66, 32}));
		EXPECT_EQ(FString(*Apply.Caption), FString(TEXT("Apply")));
		EXPECT_EQ(Apply.Style & 0xFFu, 0x1u);
		EXPECT_EQ(Page.ControlTemplates(1).Caption.Len(), WPropertyPage::MaxTemplateText);
		RECT Client;
		GetClientRect(Page.hWnd, &Client);
		EXPECT_EQ(Text(Client), Text(RECT{0, 0, 180, 78})) << "sized to the dialog";

		// A control of a listed id takes its template's place, text and style once.
		WButton Button(&Page, 101);
		ASSERT_TRUE(Button.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 0, 0, 1, 1, Page.hWnd, 101));
		Page.PlaceControl(&Button);
		ExpectRect(Button.hWnd, RECT{6, 13, 66, 32}, "the button");
		EXPECT_EQ(FString(*Button.GetText()), FString(TEXT("Apply")));
		// The whole style word is compared, so the template's style has replaced the bare WS_CHILD
		// the button was created with.
		EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(Button.hWnd, GWL_STYLE)), Apply.Style);
		EXPECT_EQ(Page.ControlTemplates.Num(), 2);
		// An id with no template changes nothing.
		WButton Stray(&Page, 555);
		ASSERT_TRUE(Stray.PerformCreateWindowEx(0, TEXT("Stray"), WS_CHILD, 1, 2, 3, 4, Page.hWnd, 555));
		Page.PlaceControl(&Stray);
		ExpectRect(Stray.hWnd, RECT{1, 2, 4, 6}, "the stray");
		EXPECT_EQ(FString(*Stray.GetText()), FString(TEXT("Stray")));
		EXPECT_EQ(Page.ControlTemplates.Num(), 2);

		// The rest become labels in order, each with its template's id, place and text.
		Page.CreateRemainingLabels();
		HWND Label = GetDlgItem(Page.hWnd, 102);
		ASSERT_NE(Label, nullptr);
		ExpectRect(Label, RECT{6, 39, 126, 52}, "the label");
		EXPECT_EQ(GetWindowTextLength(Label), WPropertyPage::MaxTemplateText);
		EXPECT_NE(GetDlgItem(Page.hWnd, 103), nullptr);
	}

	TEST_F(PropertySheetTest, APageWithoutATemplateOrWithAMissingOneHasNoControlTemplates)
	{
		// Neither id has a registered template. The page still opens as a window, with no caption
		// and nothing to place.
		for (INT Id : {0, 999})
		{
			WPropertyPage Page(&Owner);
			ASSERT_TRUE(Page.OpenWindow(Id, nullptr)) << Id;
			EXPECT_TRUE(IsWindow(Page.hWnd)) << Id;
			EXPECT_EQ(Page.ControlTemplates.Num(), 0) << Id;
			EXPECT_EQ(Page.GetCaption().Len(), 0) << Id;
		}
	}

	TEST_F(PropertySheetTest, TheSheetShowsTheFocusedTabsPageBelowTheTabs)
	{
		WPropertySheet Sheet(&Owner);
		Sheet.SizePages = 1;
		ASSERT_TRUE(Sheet.OpenWindow());
		ASSERT_NE(Sheet.Tabs, nullptr);
		EXPECT_EQ(Sheet.Tabs->ControlId, PropertySheetTabsId);
		// Refreshing without pages does nothing.
		Sheet.RefreshPages();
		WPropertyPage First(&Sheet), Second(&Sheet);
		ASSERT_TRUE(First.OpenWindow(PageTemplateId, nullptr));
		ASSERT_TRUE(Second.OpenWindow(0, nullptr));
		// A page opened without a template has no caption, so it is given one before AddPage makes
		// its tab.
		Second.Caption = TEXT("Second");
		Sheet.AddPage(&First);
		Sheet.AddPage(&Second);
		ASSERT_EQ(Sheet.Tabs->GetCount(), 2);
		EXPECT_EQ(FString(*Sheet.Tabs->GetTabText(0)), FString(TEXT("Options")));
		// A tab's value is the template id of its page. The second page was opened with id 0, so
		// searching for 0 finds tab 1.
		EXPECT_EQ(Sheet.Tabs->GetTabValue(0), PageTemplateId);
		EXPECT_EQ(Sheet.Tabs->FindTabWithValue(0), 1);
		EXPECT_EQ(Sheet.Tabs->FindTabWithValue(12345), -1);

		MoveWindow(Sheet.hWnd, 0, 0, 300, 200, true);
		ExpectRect(Sheet.Tabs->hWnd, RECT{4, 4, 296, 196}, "the tabs");
		EXPECT_TRUE(IsWindowVisible(First.hWnd));
		EXPECT_FALSE(IsWindowVisible(Second.hWnd));
		// The model's tabs are 20 pixels high: the page 8 below them, sized to the sheet less the margins.
		ExpectRect(First.hWnd, RECT{8, 28, 8 + 276, 28 + 156}, "the first page");

		Sheet.SelectPage(&Second);
		EXPECT_EQ(Sheet.Tabs->GetCurrent(), 1);
		EXPECT_FALSE(IsWindowVisible(First.hWnd));
		EXPECT_TRUE(IsWindowVisible(Second.hWnd));
		ExpectRect(Second.hWnd, RECT{8, 28, 8 + 276, 28 + 156}, "the second page");

		// A page the sheet does not hold selects no tab; the focused one stays shown.
		WPropertyPage Stranger(&Sheet);
		Sheet.SelectPage(&Stranger);
		EXPECT_TRUE(IsWindowVisible(Second.hWnd));
	}

	// Both pages have template id 0, so their tabs carry the same value and the value alone could
	// not tell them apart; the click has to lead to the page that belongs to the tab's position.
	TEST_F(PropertySheetTest, ClickingATabShowsItsPageAndRefreshesTheAnchors)
	{
		WPropertySheet Sheet(&Owner);
		ASSERT_TRUE(Sheet.OpenWindow());
		WPropertyPage First(&Sheet), Second(&Sheet);
		ASSERT_TRUE(First.OpenWindow(0, nullptr));
		ASSERT_TRUE(Second.OpenWindow(0, nullptr));
		First.Caption = TEXT("One");
		Second.Caption = TEXT("Two");
		Sheet.AddPage(&First);
		Sheet.AddPage(&Second);
		MoveWindow(Sheet.hWnd, 0, 0, 300, 200, true);
		// Gives the second page a size of its own, 50 x 40, to be found unchanged after the click
		// because SizePages was not set.
		MoveWindow(Second.hWnd, 0, 0, 50, 40, true);
		WOwner Child;
		ASSERT_TRUE(Child.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 0, 0, 10, 10, Sheet.hWnd, 0));
		FWindowAnchors Anchors;
		Anchors.Add(FWindowAnchor{Sheet.hWnd, Child.hWnd, ANCHOR_Right | ANCHOR_Bottom, -20, -20, ANCHOR_Width | ANCHOR_Height, 10, 10});
		Sheet.Anchors = &Anchors;
		// The second tab starts after the first: 12 + 6 per character.
		SendMessage(Sheet.Tabs->hWnd, WM_LBUTTONDOWN, 0, Point(40, 5));
		EXPECT_EQ(Sheet.Tabs->GetCurrent(), 1);
		EXPECT_TRUE(IsWindowVisible(Second.hWnd));
		EXPECT_FALSE(IsWindowVisible(First.hWnd));
		// Without the size flag the page keeps its size and only moves.
		ExpectRect(Second.hWnd, RECT{8, 28, 58, 68}, "moved, not sized");
		// The corner is 20 in from the sheet's 300 x 200, at (280, 180), and 10 more each way
		// gives the far corner. The child was created at the origin, so it was the tab change that
		// moved it.
		ExpectRect(Child.hWnd, RECT{280, 180, 290, 190}, "anchored after the change");
		Sheet.Anchors = nullptr;
	}
}
