// The owner-drawn controls on the window model, whose device context is a
// bitmap: what each button paints for each state, the sprite and picture
// buttons' pictures, the toggle, the picture button's click and tooltip, and
// the item box whose rows draw and measure themselves.
#include "windows/CommonControls.h"
#include "windows/ItemBox.h"
#include "windows/OwnerDrawing.h"
#include "windows/PictureButton.h"
#include "windows/WindowClasses.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace ownerdrawntest
{
	// Paints controls into a 20 x 20 bitmap and reads single pixels back to learn what was drawn
	// where. Draw clears the canvas and sends WM_DRAWITEM to the Owner, which passes the request
	// on to the control; the picture button is also drawn directly, and the check list is painted
	// whole into its window's surface. A pixel still at 0 was not touched. Clicks and measuring go
	// through window messages as well, and the Owner keeps the button commands it receives before
	// handing each message to WWindow.
	class WOwner : public WWindow
	{
	public:
		std::vector<std::pair<WPARAM, LPARAM>> Commands;
		INT Changes = 0;
		void Changed() { ++Changes; }
		void GetWindowClassName(FString& Result) override { Result = MakeWindowClassName(TEXT("WLog")); }
		plat::LRESULT WndProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override
		{
			if (Message == WM_COMMAND && wParam == static_cast<WPARAM>(ButtonClickedCommand)) Commands.push_back({ wParam, lParam });
			return WWindow::WndProc(Message, wParam, lParam);
		}
	};

	// Built by the same function the controls' colours are compared through, so a pixel read from
	// a bitmap can be checked against them directly.
	const DWORD Red = MakeDrawPixel(255, 0, 0), Green = MakeDrawPixel(0, 255, 0), Blue = MakeDrawPixel(0, 0, 255);

	// A bitmap of Width x Height whose pixels are all Pixel.
	HBITMAP Solid(int Width, int Height, DWORD Pixel)
	{
		std::vector<uint32_t> Pixels(static_cast<size_t>(Width * Height), Pixel);
		// The bitmap belongs to the caller, who has to delete it once no control draws from it any
		// more.
		return CreateDIBitmap(Width, Height, Pixels.data());
	}

	DWORD PixelAt(HBITMAP Bitmap, int X, int Y)
	{
		uint32_t P = 0;
		// Outside the bitmap the result would be 0, the same value as an unpainted canvas pixel.
		// The expectation keeps a wrong coordinate from passing as "nothing drawn here".
		EXPECT_TRUE(GetBitmapPixel(Bitmap, X, Y, &P)) << X << "," << Y;
		return P;
	}

	struct FTooltips
	{
		std::vector<RECT> Added;
	};
	// A global because TooltipProc is a plain function with no object to record into. SetUp
	// empties it, so the counts start from nothing in each test.
	FTooltips GTips;
	// Put in place of a tooltip window's default procedure. It notes the rectangle of each tool
	// that is added and then lets the message take its normal course.
	LRESULT TooltipProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam)
	{
		// Describes the memory behind lParam. Rect is found by its offset, so the fields before it
		// must keep their order and sizes.
		struct FToolInfoView { UINT Size, Flags; HWND Window; uintptr_t Id; RECT Rect; HINSTANCE Instance; char16_t* Text; };
		if (Message == 0x432) GTips.Added.push_back(reinterpret_cast<const FToolInfoView*>(lParam)->Rect);
		return DefWindowProc(Window, Message, wParam, lParam);
	}

	class OwnerDrawnControlsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			RegisterWindowClasses(nullptr);
			GTips = {};
			ASSERT_TRUE(Owner.PerformCreateWindowEx(0, TEXT("Owner"), WS_OVERLAPPED, 0, 0, 400, 300, nullptr, 0));
			Canvas = CreateDIBitmap(20, 20, nullptr);
		}
		void TearDown() override { DeleteObject(Canvas); }
		// Opens any of the control types at the size of the canvas. The window gets the control's
		// own ControlId, the id that Draw later puts in its request. A failed assertion leaves
		// this function only; the calling test goes on.
		template <class T>
		void Open(T& Control)
		{
			ASSERT_TRUE(Control.PerformCreateWindowEx(0, TEXT(""), WS_CHILD, 0, 0, 20, 20, Owner.hWnd, Control.ControlId));
		}
		// A draw request for the whole 20 x 20 canvas, through the owner as the system control sends it.
		void Draw(WWindow& Control, UINT State, UINT ItemId = 0, uintptr_t ItemData = 0)
		{
			// Cleared for every request, so pixels from the previous case cannot satisfy the
			// checks of the next one.
			FillBitmapRect(Canvas, 0, 0, 20, 20, 0);
			// The canvas bitmap stands where the system would pass a device context.
			DRAWITEMSTRUCT Info{ 0, Control.ControlId, ItemId, 0, State, Control.hWnd, Canvas, { 0, 0, 20, 20 }, ItemData };
			SendMessage(Owner.hWnd, WM_DRAWITEM, Control.ControlId, reinterpret_cast<LPARAM>(&Info));
		}
		WOwner Owner;
		HBITMAP Canvas = nullptr;
	};

	TEST_F(OwnerDrawnControlsTest, AFrameworkButtonShowsItsBitmapCentredAndSinksAndFramesItWhilePressed)
	{
		WButton Button(&Owner);
		Open(Button);
		HBITMAP Picture = Solid(4, 4, Red);
		Button.hBitmap = Picture;
		// PictureX is both the left and the top of the picture. A 4 x 4 picture centred in 20 x 20
		// starts at (20 - 4) / 2 = 8, and a pressed button moves it 2 pixels down and right to 10.
		// A latched button must look the same as a selected one.
		struct Case { UINT State; UBOOL Latched; int PictureX; DWORD Frame, Bevel; };
		const Case Cases[] = {
			{ 0, 0, 8, MidGreyPixel, BevelLightPixel },
			{ ODS_SELECTED, 0, 10, PressedFramePixel, BevelDarkPixel },
			{ 0, 1, 10, PressedFramePixel, BevelDarkPixel },
		};
		for (const Case& C : Cases)
		{
			Button.bPressed = C.Latched;
			Draw(Button, C.State);
			EXPECT_EQ(PixelAt(Canvas, 0, 0), C.Bevel) << "state " << C.State << " latched " << C.Latched;
			EXPECT_EQ(PixelAt(Canvas, 3, 3), MidGreyPixel);
			// The frame runs one pixel inside the edge, at 1 and 18. At rest it has the colour of
			// the face and so cannot be seen.
			EXPECT_EQ(PixelAt(Canvas, 1, 5), C.Frame);
			EXPECT_EQ(PixelAt(Canvas, 18, 18), C.Frame);
			EXPECT_EQ(PixelAt(Canvas, C.PictureX, C.PictureX), Red);
			EXPECT_EQ(PixelAt(Canvas, C.PictureX + 3, C.PictureX + 3), Red);
			// The pixel before and the pixel after the picture are face colour, which pins its
			// width to exactly 4.
			EXPECT_EQ(PixelAt(Canvas, C.PictureX - 1, C.PictureX), MidGreyPixel);
			EXPECT_EQ(PixelAt(Canvas, C.PictureX + 4, C.PictureX), MidGreyPixel);
		}
		DeleteObject(Picture);
	}

	TEST_F(OwnerDrawnControlsTest, ACustomLabelPaintsItsWholeRectangleMidGrey)
	{
		WCustomLabel Label(&Owner);
		Open(Label);
		FString Class;
		Label.GetWindowClassName(Class);
		EXPECT_EQ(Class, MakeWindowClassName(TEXT("WCustomLabel")));
		Draw(Label, 0);
		for (int At : { 0, 10, 19 }) EXPECT_EQ(PixelAt(Canvas, At, At), MidGreyPixel);
	}

	TEST_F(OwnerDrawnControlsTest, AClickFlipsAToggleButtonsLatchAndLetsAPlainButtonGo)
	{
		WCoolButton Toggle(&Owner, 0, FWindowDelegate()), Plain(&Owner, 0, FWindowDelegate());
		ASSERT_TRUE(Toggle.OpenWindow(1, 0, 0, 20, 20, TEXT("On"), WCoolButton::ToggleStylePart, nullptr));
		ASSERT_TRUE(Plain.OpenWindow(1, 0, 0, 20, 20, TEXT("Off"), 1, nullptr));
		EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(Toggle.hWnd, GWL_STYLE)), WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | 0xBu);
		// Starts latched, so the first click has something to release; a plain button must end
		// each round at 0.
		Plain.bPressed = 1;
		const std::vector<UBOOL> Want = { 1, 0, 1 };
		for (UBOOL Latched : Want)
		{
			// The high word of 0 is the notification code for a click, and lParam names the button
			// that was clicked.
			SendMessage(Owner.hWnd, WM_COMMAND, MakeWParam(Toggle.ControlId, 0), reinterpret_cast<LPARAM>(Toggle.hWnd));
			SendMessage(Owner.hWnd, WM_COMMAND, MakeWParam(Plain.ControlId, 0), reinterpret_cast<LPARAM>(Plain.hWnd));
			EXPECT_EQ(Toggle.bPressed, Latched);
			EXPECT_EQ(Plain.bPressed, 0);
			EXPECT_TRUE(NeedsPaint(Toggle.hWnd)) << "repainted";
			// Clears the pending paint so that the next round's NeedsPaint check depends on its
			// own click.
			ValidateRect(Toggle.hWnd, nullptr);
		}
	}

	TEST_F(OwnerDrawnControlsTest, ASpriteButtonCopiesTheSpriteOfItsStateAtTheNormalSpritesSize)
	{
		// Three 6 x 6 sprites side by side: red normal, green pressed, blue disabled.
		std::vector<uint32_t> Sheet(18 * 6);
		// i % 18 is the column within a row: columns 0 to 5 are red, 6 to 11 green and 12 to 17
		// blue, the same on all six rows.
		for (int i = 0; i < 18 * 6; ++i) Sheet[static_cast<size_t>(i)] = (i % 18) < 6 ? Red : (i % 18) < 12 ? Green : Blue;
		HBITMAP Sprites = CreateDIBitmap(18, 6, Sheet.data());
		WBitmapButton Button(&Owner);
		Open(Button);
		Button.hBitmap = Sprites;
		Button.SetSprites({ 0, 0, 6, 6 }, { 6, 0, 12, 6 }, { 12, 0, 18, 6 });
		// At is where the sprite's corner lands: 0 at rest, 2 while selected. A disabled button
		// shows the blue sprite whether it is selected or not, yet still sinks by 2.
		struct Case { UBOOL Enabled; UINT State; DWORD Sprite; int At; };
		const Case Cases[] = {
			{ 1, 0, Red, 0 },
			{ 1, ODS_SELECTED, Green, 2 },
			{ 0, 0, Blue, 0 },
			{ 0, ODS_SELECTED, Blue, 2 },
		};
		for (const Case& C : Cases)
		{
			EnableWindow(Button.hWnd, C.Enabled != 0);
			Draw(Button, C.State);
			EXPECT_EQ(PixelAt(Canvas, C.At, C.At + 2), C.Sprite) << "enabled " << C.Enabled << " state " << C.State;
			EXPECT_EQ(PixelAt(Canvas, C.At + 5, C.At + 5), C.Sprite);
			EXPECT_EQ(PixelAt(Canvas, C.At + 6, C.At + 3), MidGreyPixel) << "the normal sprite's size";
		}
		// Sprites that lie partly or wholly outside the sheet copy only what is in it.
		Button.SetSprites({ 15, 0, 21, 6 }, { 6, 0, 12, 6 }, { 12, 0, 18, 6 });
		// The last case left the button disabled, and the sprites tested from here on are the
		// normal ones.
		EnableWindow(Button.hWnd, true);
		Draw(Button, 0);
		EXPECT_EQ(PixelAt(Canvas, 2, 2), Blue);
		EXPECT_EQ(PixelAt(Canvas, 3, 2), MidGreyPixel);
		// The width from the smallest INT to the largest does not fit in an INT, so this rectangle
		// tests the size arithmetic as well as the clipping. The smallest value is written as a
		// subtraction because 2147483648 is no INT literal.
		Button.SetSprites({ -2147483647 - 1, 0, 2147483647, 6 }, { 6, 0, 12, 6 }, { 12, 0, 18, 6 });
		Draw(Button, 0);
		EXPECT_EQ(PixelAt(Canvas, 5, 5), MidGreyPixel);
		DeleteObject(Sprites);
	}

	TEST_F(OwnerDrawnControlsTest, AColourButtonShowsItsColourInARaisedEdgeThatSinksWhileSelected)
	{
		WColorButton Button(&Owner);
		Open(Button);
		Button.SetColor(0, 0, 255);
		// The swatch runs from pixel 2 up to but not including SwatchEnd. Selecting the button
		// swaps the light and dark edges and draws the far side in from 18 to 16, while the near
		// corner stays at 2.
		struct Case { UINT State; DWORD TopLeft, BottomRight; int SwatchEnd; };
		const Case Cases[] = {
			{ 0, BevelLightPixel, BevelDarkPixel, 18 },
			{ ODS_SELECTED, BevelDarkPixel, BevelLightPixel, 16 },
		};
		for (const Case& C : Cases)
		{
			Draw(Button, C.State);
			EXPECT_EQ(PixelAt(Canvas, 0, 0), C.TopLeft) << "state " << C.State;
			EXPECT_EQ(PixelAt(Canvas, 0, 18), C.TopLeft);
			EXPECT_EQ(PixelAt(Canvas, 19, 19), C.BottomRight);
			EXPECT_EQ(PixelAt(Canvas, 19, 0), MidGreyPixel) << "the strokes leave the far corners out";
			EXPECT_EQ(PixelAt(Canvas, 1, 1), MidGreyPixel);
			EXPECT_EQ(PixelAt(Canvas, 2, 2), Blue);
			EXPECT_EQ(PixelAt(Canvas, C.SwatchEnd - 1, C.SwatchEnd - 1), Blue);
			EXPECT_EQ(PixelAt(Canvas, C.SwatchEnd, C.SwatchEnd), MidGreyPixel);
		}
	}

	TEST_F(OwnerDrawnControlsTest, APictureButtonShowsItsPictureTellsItsOwnerOfClicksAndKeepsItsTooltipOverItself)
	{
		// The off picture is the red half of the bitmap, the on picture the green.
		std::vector<uint32_t> Halves(8 * 4);
		for (int i = 0; i < 8 * 4; ++i) Halves[static_cast<size_t>(i)] = (i % 8) < 4 ? Red : Green;
		HBITMAP Pictures = CreateDIBitmap(8, 4, Halves.data());
		WPictureButton Button(&Owner);
		// Set before SetUp, which already adds the tooltip; put in later it would miss the first
		// rectangle.
		Button.ToolTip.WindowDefWndProc = TooltipProc;
		ASSERT_TRUE(Button.SetUp(TEXT("Mute"), 77, 30, 40, 20, 20, Pictures, { 0, 0, 4, 4 }, Pictures, { 4, 0, 8, 4 }));
		RECT Place{};
		GetWindowRect(Button.hWnd, &Place);
		EXPECT_EQ(GetParent(Button.hWnd), Owner.hWnd);
		EXPECT_TRUE(IsWindowVisible(Button.hWnd));
		ASSERT_EQ(GTips.Added.size(), 1u);
		// The rectangle is in the button's own coordinates: its right edge is the width 20, not 30
		// + 20.
		EXPECT_EQ(GTips.Added[0].right, 20);

		for (UBOOL On : { 0, 1 })
		{
			Button.bOn = On;
			FillBitmapRect(Canvas, 0, 0, 20, 20, 0);
			// Draws straight onto the canvas with no draw request, and paints nothing around the
			// picture. That is why the pixel beside it stays 0 instead of taking a face colour.
			Button.Draw(Canvas);
			EXPECT_EQ(PixelAt(Canvas, 8, 8), On ? Green : Red);
			EXPECT_EQ(PixelAt(Canvas, 11, 11), On ? Green : Red);
			EXPECT_EQ(PixelAt(Canvas, 12, 8), 0u) << "a 4 x 4 picture centred in 20 x 20";
		}

		// The button reports on the press itself, without waiting for the release. The command's
		// lParam carries the id given to SetUp, 77.
		SendMessage(Button.hWnd, WM_LBUTTONDOWN, 0, 0);
		ASSERT_EQ(Owner.Commands.size(), 1u);
		EXPECT_EQ(Owner.Commands[0].second, 77);

		MoveWindow(Button.hWnd, 30, 40, 50, 24, false);
		ASSERT_EQ(GTips.Added.size(), 2u) << "resizing re-adds the tooltip";
		EXPECT_EQ(GTips.Added[1].right, 50);
		EXPECT_EQ(GTips.Added[1].bottom, 24);

		WPictureButton Quiet(&Owner);
		Quiet.ToolTip.WindowDefWndProc = TooltipProc;
		ASSERT_TRUE(Quiet.SetUp(TEXT(""), 78, 0, 0, 20, 20, Pictures, { 0, 0, 4, 4 }, Pictures, { 4, 0, 8, 4 }));
		// Resizing re-adds the tooltip of a button that has one. Here the count must stay at 2,
		// because the empty text never made a tooltip window.
		MoveWindow(Quiet.hWnd, 0, 0, 30, 30, false);
		EXPECT_EQ(GTips.Added.size(), 2u) << "no text, no tooltip";
		EXPECT_EQ(Quiet.ToolTip.hWnd, nullptr);

		// Pictures placed past the bitmap's edges draw nothing rather than reading outside it.
		Quiet.OffRect = { 6, 0, 16, 4 };
		FillBitmapRect(Canvas, 0, 0, 20, 20, 0);
		Quiet.Draw(Canvas);
		for (int X = 0; X < 20; ++X) EXPECT_EQ(PixelAt(Canvas, X, 10), 0u);
		DeleteObject(Pictures);
	}

	TEST_F(OwnerDrawnControlsTest, ACheckListItemShowsItsMarkByItsItemDataAndIsHighlitOnlyWhileSelectedInAnEnabledList)
	{
		WCheckListBox List(&Owner);
		Open(List);
		// Item data of exactly 1 means checked; 7 shows no mark. The mark is looked for 6 pixels
		// inside its frame, which starts at (2, 3). Selection colours the cell beside the mark
		// only while the list is enabled.
		struct Case { uintptr_t Data; UINT State; UBOOL Enabled; DWORD Mark, Cell; };
		const Case Cases[] = {
			{ 0, 0, 1, WindowPixel, WindowPixel },
			{ 1, 0, 1, WindowTextPixel, WindowPixel },
			{ 1, ODS_SELECTED, 1, WindowTextPixel, HighlightPixel },
			{ 0, ODS_SELECTED, 0, WindowPixel, WindowPixel },
			{ 7, 0, 1, WindowPixel, WindowPixel },
		};
		for (const Case& C : Cases)
		{
			EnableWindow(List.hWnd, C.Enabled != 0);
			Draw(List, C.State, 0, C.Data);
			EXPECT_EQ(PixelAt(Canvas, 2 + 6, 3 + 6), C.Mark) << "data " << C.Data << " state " << C.State;
			EXPECT_EQ(PixelAt(Canvas, 2, 3), WindowTextPixel) << "the mark's frame";
			EXPECT_EQ(PixelAt(Canvas, 1, 3), 0u);
			EXPECT_EQ(PixelAt(Canvas, 19, 19), C.Cell);
			EXPECT_EQ(PixelAt(Canvas, 17, 1), 0u);
		}
		// Item -1 is what an empty list sends for its focus. The data of 1 would show a mark at
		// (8, 9) if a row were drawn after all.
		Draw(List, ODS_FOCUS, static_cast<UINT>(-1), 1);
		EXPECT_EQ(PixelAt(Canvas, 8, 9), 0u) << "an empty list's focus draws no row";
	}

	TEST_F(OwnerDrawnControlsTest, APaintedCheckListShowsEachRowsMarkAndAClickOnTheColumnChangesIt)
	{
		WCheckListBox List(&Owner);
		ASSERT_TRUE(List.OpenWindow(1, 1, FWindowDelegate(), 0));
		MoveWindow(List.hWnd, 0, 0, 100, 48, false);
		List.AddString(TEXT("Checked"));
		List.AddString(TEXT("Unchecked"));
		List.SetItemData(0, reinterpret_cast<void*>(1));
		const INT Row = List.GetItemHeight(0);
		ASSERT_GT(Row, 0);
		// Sends WM_PAINT before reading, since the surface holds what was painted last and not the
		// list's current state.
		auto MarkOf = [&](INT Index)
		{
			SendMessage(List.hWnd, WM_PAINT, 0, 0);
			return PixelAt(GetPaintedSurface(List.hWnd), 2 + 6, Index * Row + 3 + 6);
		};
		EXPECT_EQ(MarkOf(0), WindowTextPixel);
		EXPECT_EQ(MarkOf(1), WindowPixel);
		// X 5 lies in the mark column and Y Row + 2 in the second row. MakeWParam packs two words
		// the way a mouse position is packed.
		SendMessage(List.hWnd, WM_LBUTTONDOWN, 0, static_cast<LPARAM>(MakeWParam(5, static_cast<uint32_t>(Row + 2))));
		EXPECT_EQ(MarkOf(1), WindowTextPixel) << "the click on the column checked the second row";
		// Reads the painting that MarkOf(1) made just above, so it has to come after that call.
		EXPECT_EQ(PixelAt(GetPaintedSurface(List.hWnd), 50, Row + 2), HighlightPixel) << "and selected it";
		EXPECT_EQ(PixelAt(GetPaintedSurface(List.hWnd), 50, 2), WindowPixel);
	}

	class FRow : public FItemBoxItem
	{
	public:
		// Held by reference, so the log must be declared before the row and outlive it.
		std::vector<std::string>& Log;
		INT Height;
		FRow(std::vector<std::string>& InLog, INT InHeight) : Log(InLog), Height(InHeight) {}
		void SetSelected(UBOOL Selected) override { Log.push_back(Selected ? "selected" : "unselected"); }
		// Logs the bottom of the rectangle, which shows that the row was given the request's own:
		// 20 for the canvas.
		void Draw(void*, const RECT& Rect) override { Log.push_back("draw " + std::to_string(Rect.bottom)); }
		INT GetHeight() const override { return Height; }
	};

	TEST_F(OwnerDrawnControlsTest, AnItemBoxsRowsAreToldTheirSelectionThenDrawThemselvesAndReportTheirHeights)
	{
		WItemBox Box(&Owner);
		Open(Box);
		FString Class;
		Box.GetWindowClassName(Class);
		EXPECT_EQ(Class, MakeWindowClassName(TEXT("WItemBox")));
		std::vector<std::string> Log;
		FRow Row(Log, 24);
		// Turned into an FItemBoxItem pointer before it becomes a number, because the box reads
		// the number back as that type. A base class pointer may differ from the pointer to the
		// whole object.
		const uintptr_t Data = reinterpret_cast<uintptr_t>(static_cast<FItemBoxItem*>(&Row));
		// The selection is reported before the draw, so a row can paint itself accordingly.
		// Nothing is called for item -1, even with valid data, nor for a row whose data is 0.
		struct Case { UINT ItemId, State; uintptr_t ItemData; std::vector<std::string> Want; };
		const Case Cases[] = {
			{ 0, ODS_SELECTED, Data, { "selected", "draw 20" } },
			{ 3, 0, Data, { "unselected", "draw 20" } },
			{ static_cast<UINT>(-1), ODS_FOCUS, Data, {} },
			{ 1, 0, 0, {} },
		};
		for (const Case& C : Cases)
		{
			Log.clear();
			Draw(Box, C.State, C.ItemId, C.ItemData);
			EXPECT_EQ(Log, C.Want) << "item " << C.ItemId;
		}
		// Goes in with a height of 16 and has to come back with the row's 24; the second request
		// shows that 16 is what remains without a row.
		MEASUREITEMSTRUCT Measure{ 0, Box.ControlId, 0, 0, 16, Data };
		SendMessage(Owner.hWnd, WM_MEASUREITEM, Box.ControlId, reinterpret_cast<LPARAM>(&Measure));
		EXPECT_EQ(Measure.itemHeight, 24u);
		MEASUREITEMSTRUCT Empty{ 0, Box.ControlId, 0, 0, 16, 0 };
		SendMessage(Owner.hWnd, WM_MEASUREITEM, Box.ControlId, reinterpret_cast<LPARAM>(&Empty));
		EXPECT_EQ(Empty.itemHeight, 16u) << "a row without an item keeps the list's height";

		// The list box's notifications carry over.
		Box.SelectionChangeDelegate = FWindowDelegate(&Owner, &WOwner::Changed);
		// The high word of 1 is the list box's code for a changed selection.
		SendMessage(Owner.hWnd, WM_COMMAND, MakeWParam(Box.ControlId, 1), reinterpret_cast<LPARAM>(Box.hWnd));
		EXPECT_EQ(Owner.Changes, 1);
	}
}
