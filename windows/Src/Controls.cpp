/*
 * Wraps the native Windows child controls in objects that open the window, hide its messages
 * behind methods and turn its notifications into delegates. An OpenWindow method gathers the style
 * bits and hands them to OpenChild; the other methods send messages to the hWnd this creates, so
 * it comes first. Notifications arrive at InterceptControlCommand, which picks a delegate by code;
 * a result of 1 reports the command as handled, 0 leaves it to the owner as well. State is largely
 * read back from the native control when asked for, while a few values, such as a toggled button
 * or the last percentage, are kept in members.
 */
#include "windows/Controls.h"

#include "windows/OwnerDrawing.h"
#include "windows/WebAddress.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/Shell.h"

#include "platform/win32/Win32WindowMessages.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace plat;

namespace
{
	// Notification codes (the high word of a command's wParam) and control messages.
	struct Ctl
	{
	// Nested in a struct so that the names are written as Ctl::EN_CHANGE and cannot clash with
	// those brought in from plat.
	enum : UINT
	{
		BN_CLICKED = 0, BN_PUSHED = 2, BN_UNPUSHED = 3, BN_DBLCLK = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7,
		EN_CHANGE = 0x300,
		TB_THUMBTRACK = 5,
		CB_ADDSTRING = 0x143, CB_GETCOUNT = 0x146, CB_GETCURSEL = 0x147, CB_GETLBTEXT = 0x148, CB_GETLBTEXTLEN = 0x149,
		CB_RESETCONTENT = 0x14B, CB_FINDSTRING = 0x14C, CB_SELECTSTRING = 0x14D, CB_SETCURSEL = 0x14E,
		CB_GETITEMHEIGHT = 0x154, CB_FINDSTRINGEXACT = 0x158,
		VK_UP = 0x26, VK_DOWN = 0x28,
		BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3, BS_GROUPBOX = 0x7, BS_OWNERDRAW = 0xB, BS_BITMAP = 0x80, BST_CHECKED = 1,
		PBM_SETRANGE = 0x401, PBM_SETPOS = 0x402,
		EM_GETSEL = 0xB0, EM_SETSEL = 0xB1, EM_SCROLLCARET = 0xB7, EM_GETMODIFY = 0xB8, EM_SETMODIFY = 0xB9, EM_GETLINECOUNT = 0xBA,
		EM_LINEINDEX = 0xBB, EM_REPLACESEL = 0xC2, EM_SETREADONLY = 0xCF,
		TBM_GETPOS = 0x400, TBM_SETPOS = 0x405, TBM_SETRANGE = 0x406, TBM_SETTICFREQ = 0x414,
		ES_MULTILINE = 0x4, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_NOHIDESEL = 0x100, ES_READONLY = 0x800,
		CBS_SORT = 0x100,
	};
	};

	UINT NotifyCode(WPARAM wParam)
	{
		return HiWord(wParam);
	}

	// Fires the delegate of a notification code from a table of (code, delegate).
	struct FNotification
	{
		UINT Code;
		// Points at the control's own member, so a table built on the stack costs no copies and
		// sees the delegate as it is now.
		const FWindowDelegate* Delegate;
	};
	template <size_t N>
	UBOOL FireNotification(const FNotification (&Table)[N], UINT Code)
	{
		// The first entry with the code wins. A code missing from the table returns 0, which
		// leaves the command to the owner.
		for (const FNotification& Entry : Table)
			if (Entry.Code == Code)
			{
				(*Entry.Delegate)();
				return 1;
			}
		return 0;
	}
}

void WLabel::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WLabel"));
}

UBOOL WLabel::OpenWindow(UBOOL Visible, UBOOL ClientEdge, DWORD ExtraStyle)
{
	// Opens at zero size, so the label covers nothing until it is moved into place.
	return OpenChild(ClientEdge ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u, nullptr, WS_CHILD | ExtraStyle | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u), 0, 0, 0, 0);
}

UBOOL WLabel::OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, UBOOL Centred)
{
	if (!OpenChild(0, nullptr, WS_CHILD | (Centred ? static_cast<DWORD>(SS_CENTER) : 0u), X, Y, Width, Height)) return 0;
	// Shown without activation, so that a new label does not take the focus from the window in
	// use.
	if (Visible) ShowWindow(hWnd, SW_SHOWNOACTIVATE);
	return 1;
}

void WCustomLabel::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WCustomLabel"));
}

void WCustomLabel::OnDrawItem(DRAWITEMSTRUCT* Info)
{
	if (Info) FillDrawRect(Info->hDC, Info->rcItem, MidGreyPixel);
}

void WGroupBox::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WGroupBox"));
}

UBOOL WGroupBox::OpenWindow(UBOOL Visible, DWORD ExtraStyle)
{
	return OpenChild(0, nullptr, static_cast<DWORD>(WS_CHILD) | Ctl::BS_GROUPBOX | ExtraStyle | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u), 0, 0, 0, 0);
}

void WButton::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WButton"));
}

UBOOL WButton::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM)
{
	if (Message != WM_COMMAND) return 0;
	const UINT Code = NotifyCode(wParam);
	if (Code == Ctl::BN_CLICKED)
	{
		// The owner is told first, then the toggle flips, then the delegate runs. A click delegate
		// therefore already sees the new bPressed: on a toggle button the first click gives 1 and
		// the second 0, on an ordinary button it stays 0.
		NotifyOwnerOfClick();
		bPressed = bToggles ? !bPressed : 0;
		InvalidateRect(hWnd, nullptr, true);
		ClickDelegate();
		// The owner's own command handling also hears a click.
		return 0;
	}
	// The loss of the focus ends a push as a release does.
	const FNotification Table[] = {
		{ Ctl::BN_PUSHED, &PushDelegate }, { Ctl::BN_UNPUSHED, &ReleaseDelegate }, { Ctl::BN_KILLFOCUS, &ReleaseDelegate },
		{ Ctl::BN_DBLCLK, &DoubleClickDelegate }, { Ctl::BN_SETFOCUS, &SetFocusDelegate },
	};
	return FireNotification(Table, Code);
}

void WButton::NotifyOwnerOfClick()
{
	// Sent, not posted: the owner has dealt with the click before the button's own state changes.
	// The control id travels in lParam here, where a native button would put its window handle.
	if (OwnerWindow && OwnerWindow->hWnd) SendMessage(OwnerWindow->hWnd, WM_COMMAND, ButtonClickedCommand, ControlId);
}

UBOOL WButton::OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, const TCHAR* Text, UBOOL Bitmap, DWORD Style)
{
	OwnerDrawStyle = Style & Ctl::BS_OWNERDRAW;
	if (!OpenChild(0, nullptr, WS_CHILD | (Bitmap ? static_cast<DWORD>(Ctl::BS_BITMAP) : 0u) | Style, X, Y, Width, Height)) return 0;
	// The caption is set while the button is still hidden, unless the caller's style made it
	// visible at once.
	SetText(Text);
	if (Visible) ShowWindow(hWnd, SW_SHOWNOACTIVATE);
	return 1;
}

HWND OpenSystemPushButton(WWindow* Owner, UBOOL Visible, INT X, INT Y, INT Width, INT Height, const TCHAR* Text)
{
	const DWORD Style = WS_CHILD | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u);
	// This button has no wrapper object: the caller gets the bare handle, or null on failure, and
	// the button's control id is 0.
	HWND Button = CreateWindowEx(0, u"BUTTON", Text, Style, X, Y, Width, Height, Owner ? Owner->hWnd : nullptr, 0,
		GetWindowFramework().Instance, nullptr);
	if (Button) UseDefaultGuiFont(Button);
	return Button;
}

UBOOL WButton::IsDrawnPressed(const DRAWITEMSTRUCT& Info) const
{
	// A button looks pressed while the mouse or keyboard holds it down, and also while a toggle is
	// switched on.
	return (Info.itemState & ODS_SELECTED) || bPressed;
}

void WButton::OnDrawItem(DRAWITEMSTRUCT* Info)
{
	if (!Info) return;
	const UBOOL Pressed = IsDrawnPressed(*Info);
	// The order matters, as each step paints over the last: background, bevel, picture, then the
	// pressed frame on top. The picture moves by 2 when pressed, to follow the sunken bevel.
	FillDrawRect(Info->hDC, Info->rcItem, MidGreyPixel);
	DrawBevel(Info->hDC, Info->rcItem, !Pressed);
	if (hBitmap) DrawBitmapCentred(Info->hDC, Info->rcItem, static_cast<HBITMAP>(hBitmap), nullptr, Pressed ? 2 : 0);
	if (Pressed) DrawPressedFrame(Info->hDC, Info->rcItem);
}

void WCoolButton::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WCoolButton"));
}

UBOOL WCoolButton::OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, const TCHAR* Text, INT StylePart, void* Bitmap)
{
	// Both members are set before the window is created, because a visible owner-drawn button can
	// be asked to paint as soon as it exists.
	bToggles = StylePart == ToggleStylePart;
	hBitmap = Bitmap;
	const DWORD Style = static_cast<DWORD>(WS_CHILD) | WS_CLIPCHILDREN | Ctl::BS_OWNERDRAW | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u);
	return OpenChild(0, Text, Style, X, Y, Width, Height);
}

WButton*& WButton::GetHoveredButton()
{
	// One variable shared by the whole program, so at most one button counts as hovered. It is
	// returned by reference so that callers can also set it.
	static WButton* Hovered = nullptr;
	return Hovered;
}

void WCoolButton::OnDestroy()
{
	// The shared pointer must not outlive the button it names, or the next hover check would use a
	// destroyed window. Another button's hover is left alone.
	if (GetHoveredButton() == this) GetHoveredButton() = nullptr;
	WButton::OnDestroy();
}

void WUrlButton::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WUrlButton"));
}

UBOOL WUrlButton::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM lParam)
{
	if (Message == WM_COMMAND && NotifyCode(wParam) == Ctl::BN_CLICKED)
	{
		// The address comes from localised text: anything but a web address is refused, never started.
		if (IsWebAddress(*URL)) OpenAddress(*URL);
		else if (GLog) GLog->Logf(TEXT("A link button refused to open \"%s\": not a web address"), *URL);
	}
	// The base class still handles the click, so the owner and the click delegate hear of it after
	// the address was opened or refused.
	return WButton::InterceptControlCommand(Message, wParam, lParam);
}

UBOOL WUrlButton::OpenAddress(const TCHAR* Address)
{
	TCHAR Error[256];
	// On failure the launcher's text in Error is shown to the user and 0 is returned.
	if (appLaunchURLText(Address, TEXT(""), Error, 256)) return 1;
	appMsgf(0, TEXT("%s"), Error);
	return 0;
}

void WUrlButton::OnDestroy()
{
	if (GetHoveredButton() == this) GetHoveredButton() = nullptr;
	WButton::OnDestroy();
}

void WEdit::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WEdit"));
}

UBOOL WEdit::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM)
{
	// Only a change of the text is taken here; other edit notifications go on to the owner.
	if (Message != WM_COMMAND || NotifyCode(wParam) != Ctl::EN_CHANGE) return 0;
	ChangeDelegate();
	return 1;
}

FString WEdit::GetText()
{
	return ReadFieldText(WControl::GetText());
}

UBOOL WEdit::OpenWindow(UBOOL Visible, UBOOL Multiline, UBOOL ReadOnly, UBOOL HorizontalScroll, UBOOL NoHideSelection)
{
	DWORD Style = WS_CHILD | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u);
	// Automatic horizontal scrolling also stops a multiline edit from wrapping, so long lines run
	// on to the right instead of breaking.
	Style |= Ctl::ES_AUTOVSCROLL | Ctl::ES_AUTOHSCROLL;
	if (Multiline)
	{
		Style |= WS_VSCROLL;
		Style |= Ctl::ES_MULTILINE;
	}
	if (ReadOnly) Style |= Ctl::ES_READONLY;
	if (HorizontalScroll) Style |= WS_HSCROLL;
	if (NoHideSelection) Style |= Ctl::ES_NOHIDESEL;
	return OpenChild(WS_EX_CLIENTEDGE, nullptr, Style, 0, 0, 0, 0);
}

UBOOL WEdit::GetReadOnly()
{
	// Asks the window's style, which EM_SETREADONLY updates, so the answer stays right after
	// SetReadOnly without a flag of our own.
	return (GetWindowLongPtr(hWnd, GWL_STYLE) & Ctl::ES_READONLY) != 0;
}

void WListBox::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WListBox"));
}

UBOOL WListBox::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM)
{
	if (Message != WM_COMMAND) return 0;
	// These codes belong to list boxes alone. A combo box numbers its own differently: 3 is a
	// cancelled selection here but the gain of the focus there, so the two tables cannot be
	// shared.
	const FNotification Table[] = {
		{ 1, &SelectionChangeDelegate }, { 2, &DoubleClickDelegate }, { 3, &SelectionCancelDelegate },
		{ 4, &SetFocusDelegate }, { 5, &KillFocusDelegate },
	};
	return FireNotification(Table, NotifyCode(wParam));
}

void WListBox::OnRightButtonDown()
{
	// The item under the pointer; a set high word means the point is outside every item.
	const LRESULT Hit = SendMessage(hWnd, LB_ITEMFROMPOINT, 0, LastlParam);
	// The right button does not select by itself in a native list, so the item is selected first
	// and the delegate can act on the current one.
	if (!HiWord(static_cast<uintptr_t>(Hit))) SendMessage(hWnd, LB_SETCURSEL, LoWord(static_cast<uintptr_t>(Hit)), 0);
	RightClickDelegate();
}

void WComboBox::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WComboBox"));
}

LRESULT WComboBox::WndProc(UINT Message, WPARAM wParam, LPARAM lParam)
{
	// The arrows go to whoever observes the keys, so the selection does not move under them.
	if (Message == WM_KEYDOWN && (wParam == Ctl::VK_UP || wParam == Ctl::VK_DOWN))
	{
		// The key is swallowed even when nobody observes.
		if (MessageObserver) MessageObserver->OnWindowKeyDown(wParam);
		return 0;
	}
	return WControl::WndProc(Message, wParam, lParam);
}

UBOOL WComboBox::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM)
{
	if (Message != WM_COMMAND) return 0;
	const UINT Code = NotifyCode(wParam);
	if (Code == 7)
	{
		// The count is negative on an error, which is taken as an empty list.
		const INT Count = std::max<INT>(static_cast<INT>(SendMessage(hWnd, Ctl::CB_GETCOUNT, 0, 0)), 0);
		const INT ItemHeight = static_cast<INT>(SendMessage(hWnd, Ctl::CB_GETITEMHEIGHT, 0, 0));
		const INT FieldHeight = static_cast<INT>(SendMessage(hWnd, Ctl::CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
		// A combo box's height includes its list, so it is set just before the list drops. With 3
		// items of 16 and a field of 20 it is 16 * 4 + 20 = 84, one spare row included. The
		// product is taken in 64 bits so that a huge list cannot overflow before the cap applies.
		// The entries counted are those present before DropDownDelegate runs.
		const int64_t Height = std::min<int64_t>(int64_t(ItemHeight) * (int64_t(Count) + 1) + FieldHeight, MaxComboDropHeight);
		const RECT R = GetRect(1);
		MoveWindow(hWnd, R.left, R.top, R.right - R.left, static_cast<int>(Height), false);
	}
	const FNotification Table[] = {
		{ 1, &SelectionChangeDelegate }, { 2, &DoubleClickDelegate }, { 3, &SetFocusDelegate }, { 4, &KillFocusDelegate },
		{ 5, &EditChangeDelegate }, { 6, &EditUpdateDelegate }, { 7, &DropDownDelegate }, { 8, &CloseComboDelegate },
		{ 9, &SelectionEndOkDelegate }, { 10, &SelectionEndCancelDelegate },
	};
	return FireNotification(Table, Code);
}

UBOOL WComboBox::OpenWindow(UBOOL Visible, UBOOL Sorted, DWORD ExtraStyle)
{
	DWORD Style = WS_CHILD | WS_VSCROLL | ExtraStyle | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u);
	if (Sorted) Style |= Ctl::CBS_SORT;
	// The height covers the list as well as the field, so the box opens with room for a list
	// instead of at zero size.
	return OpenChild(0, nullptr, Style, 0, 0, 64, 384);
}

void WComboBox::AddString(const TCHAR* Text)
{
	SendMessage(hWnd, Ctl::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text));
}

INT WComboBox::GetCount()
{
	return static_cast<INT>(SendMessage(hWnd, Ctl::CB_GETCOUNT, 0, 0));
}

void WComboBox::SetCurrent(INT Index)
{
	// An index of -1 clears the selection. Selecting by message sends no notification, so
	// SelectionChangeDelegate does not fire.
	SendMessage(hWnd, Ctl::CB_SETCURSEL, static_cast<WPARAM>(Index), 0);
}

void WComboBox::SetCurrent(const TCHAR* Text)
{
	// Selects the first entry that begins with the text, ignoring case; the -1 starts the search
	// at the top. Without a match the selection stays as it was.
	SendMessage(hWnd, Ctl::CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Text));
}

INT WComboBox::GetCurrent()
{
	return static_cast<INT>(SendMessage(hWnd, Ctl::CB_GETCURSEL, 0, 0));
}

INT WComboBox::FindString(const TCHAR* Prefix)
{
	// Matches the beginning of an entry, so "Dir" finds "Direct"; FindStringExact needs the whole
	// text. Both ignore case and give -1 when nothing matches.
	return static_cast<INT>(SendMessage(hWnd, Ctl::CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Prefix)));
}

INT WComboBox::FindStringExact(const TCHAR* Text)
{
	return static_cast<INT>(SendMessage(hWnd, Ctl::CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Text)));
}

void WComboBox::Empty()
{
	SendMessage(hWnd, Ctl::CB_RESETCONTENT, 0, 0);
}

FString WComboBox::GetString(INT Index)
{
	const LRESULT Length = SendMessage(hWnd, Ctl::CB_GETLBTEXTLEN, static_cast<WPARAM>(Index), 0);
	// Covers a bad index, for which the length is -1, and an empty entry; the upper limit keeps an
	// absurd length from becoming an allocation.
	if (Length <= 0 || Length > 65535) return FString();
	// One more than the length for the terminator the control writes: a text of 5 gets 6
	// characters. The last one is set to zero again below, so the string ends whatever was copied.
	std::u16string Buffer(static_cast<size_t>(Length) + 1, u'\0');
	SendMessage(hWnd, Ctl::CB_GETLBTEXT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Buffer.data()));
	Buffer.back() = u'\0';
	return FString(Buffer.c_str());
}

void WTrackBar::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WTrackBar"));
}

UBOOL WTrackBar::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM)
{
	if (Message != WM_HSCROLL && Message != WM_VSCROLL) return 0;
	// Dragging the thumb fires the track delegate over and over. Every other scroll code, such as
	// the release or an arrow key, goes to the position delegate.
	if (LoWord(wParam) == Ctl::TB_THUMBTRACK) ThumbTrackDelegate();
	else ThumbPositionDelegate();
	return 1;
}

UBOOL WListBox::OpenWithStyle(UBOOL Visible, DWORD Style)
{
	// LBS_NOTIFY is what makes the list report selections and double clicks; without it
	// InterceptControlCommand would hear neither.
	Style |= WS_CHILD | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u);
	return OpenChild(WS_EX_CLIENTEDGE, nullptr, Style, 0, 0, 0, 0);
}

UBOOL WListBox::OpenWindow(UBOOL Visible, UBOOL IntegralHeight, FWindowDelegate Selection, UBOOL OwnerDrawVariable, UBOOL Sorted, DWORD ExtraStyle)
{
	DWORD Style = ExtraStyle;
	// A selection delegate with a target also turns on multiple selection. Without one the list is
	// single-select, and a SelectionChangeDelegate set earlier is kept.
	if (Selection.Target)
	{
		MultiSelect = 1;
		SelectionChangeDelegate = Selection;
		Style |= LBS_EXTENDEDSEL | LBS_MULTIPLESEL;
	}
	if (!IntegralHeight) Style |= LBS_NOINTEGRALHEIGHT;
	if (OwnerDrawVariable) Style |= LBS_OWNERDRAWVARIABLE;
	if (Sorted) Style |= LBS_SORT;
	return OpenWithStyle(Visible, Style);
}

void WListBox::SetCurrent(INT Index)
{
	if (MultiSelect)
	{
		// A multiple-selection list ignores LB_SETCURSEL, so the old selection is cleared (item -1
		// means all) and the new item added. Moving the caret makes GetCurrent, which reads it,
		// agree.
		SendMessage(hWnd, LB_SETSEL, 0, -1);
		SendMessage(hWnd, LB_SETSEL, 1, Index);
		SendMessage(hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(Index), 1);
	}
	else
	{
		SendMessage(hWnd, LB_SETCURSEL, static_cast<WPARAM>(Index), 0);
		SendMessage(hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(Index), 1);
	}
}

namespace
{
	// A framed white box, filled in the middle when checked.
	HBITMAP MakeCheckMark(UBOOL Checked)
	{
		const INT Size = WCheckListBox::CheckSize;
		std::vector<uint32_t> Pixels(static_cast<size_t>(Size * Size), WindowPixel);
		for (INT Y = 0; Y < Size; ++Y)
			for (INT X = 0; X < Size; ++X)
			{
				// The outermost pixels form the frame. The mark starts 3 pixels in on each side,
				// so a box of 13 is filled from 3 to 9. The pattern is symmetrical, so the order
				// of the rows does not matter.
				const bool Edge = X == 0 || Y == 0 || X == Size - 1 || Y == Size - 1;
				const bool Mark = Checked && X >= 3 && Y >= 3 && X < Size - 3 && Y < Size - 3;
				if (Edge || Mark) Pixels[static_cast<size_t>(Y * Size + X)] = WindowTextPixel;
			}
		return CreateDIBitmap(Size, Size, Pixels.data());
	}
}

WCheckListBox::WCheckListBox(WWindow* InOwner, INT InId, WNDPROC InDefaultProc)
	: WListBox(InOwner, InId, InDefaultProc), CheckedBitmap(MakeCheckMark(1)), UncheckedBitmap(MakeCheckMark(0))
{
}

WCheckListBox::~WCheckListBox()
{
	DeleteObject(CheckedBitmap);
	DeleteObject(UncheckedBitmap);
}

void WCheckListBox::OnDrawItem(DRAWITEMSTRUCT* Info)
{
	// An item of -1 is a request to draw an empty list, which has no row to paint.
	if (!Info || Info->itemID == static_cast<UINT>(-1)) return;
	const RECT& Item = Info->rcItem;
	const UBOOL Highlit = (Info->itemState & ODS_SELECTED) && IsWindowEnabled(hWnd);
	// The fill starts 18 pixels in, so the highlight leaves the check mark's column alone. A
	// disabled list shows no highlight.
	FillDrawRect(Info->hDC, { Item.left + 18, Item.top, Item.right, Item.bottom }, Highlit ? HighlightPixel : WindowPixel);
	// The mark is kept in the item's data, 1 for checked, so that data is not free for other use
	// in this list.
	BitBlt(DrawTarget(Info->hDC), Item.left + 2, Item.top + 3, CheckSize, CheckSize, Info->itemData == 1 ? CheckedBitmap : UncheckedBitmap, 0, 0);
}

void WCheckListBox::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WCheckListBox"));
}

UBOOL WCheckListBox::OpenWindow(UBOOL Visible, UBOOL IntegralHeight, FWindowDelegate Selection, UBOOL Sorted, DWORD ExtraStyle)
{
	// Rows have one fixed height, hence the 0 for variable drawing. LBS_HASSTRINGS keeps the texts
	// in the list although it is owner-drawn, so GetString works and the item data stays free for
	// the mark.
	return WListBox::OpenWindow(Visible, IntegralHeight, Selection, 0, Sorted, ExtraStyle | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
}

void WCheckListBox::OnLeftButtonDown()
{
	// The coordinate is a signed 16-bit value: a low word of 0xFFFB means -5, not 65531.
	const INT X = static_cast<INT>(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LastlParam))));
	if (X <= CheckColumnWidth)
	{
		const LRESULT Hit = SendMessage(hWnd, LB_ITEMFROMPOINT, 0, LastlParam);
		if (!HiWord(static_cast<uintptr_t>(Hit)))
		{
			const WPARAM Item = LoWord(static_cast<uintptr_t>(Hit));
			const LRESULT Data = SendMessage(hWnd, LB_GETITEMDATA, Item, 0);
			SendMessage(hWnd, LB_SETITEMDATA, Item, Data ? 0 : 1);
		}
	}
	// Posted, so the owner reacts after this handler has finished. It is sent for a click anywhere
	// in the list, whether or not a mark changed.
	if (OwnerWindow && OwnerWindow->hWnd) PostMessage(OwnerWindow->hWnd, WM_COMMAND, CheckChangedCommand, 0);
	InvalidateRect(hWnd, nullptr, false);
}

void WCheckBox::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WCheckBox"));
}

UBOOL WCheckBox::OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, const TCHAR* Text, UBOOL AutoCheck, UBOOL Bitmap, DWORD InStyle)
{
	Style = InStyle;
	DWORD WindowStyle = WS_CHILD | InStyle | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u);
	WindowStyle |= Ctl::BS_CHECKBOX;
	// The automatic style contains the plain one's bits (2 | 3 = 3), so adding it turns the box
	// into one that flips itself on a click.
	if (AutoCheck) WindowStyle |= Ctl::BS_AUTOCHECKBOX;
	if (Bitmap) WindowStyle |= Ctl::BS_BITMAP;
	return OpenChild(0, Text, WindowStyle, X, Y, Width, Height);
}

UBOOL WCheckBox::IsChecked()
{
	if (KeepsOwnState()) return Checked == Ctl::BST_CHECKED;
	return SendMessage(hWnd, BM_GETCHECK, 0, 0) == Ctl::BST_CHECKED;
}

void WCheckBox::SetCheck(INT State)
{
	// The state is stored here and also sent to the control, so IsChecked is right whichever of
	// the two it reads.
	Checked = State;
	SendMessage(hWnd, BM_SETCHECK, static_cast<WPARAM>(State), 0);
	InvalidateRect(hWnd, nullptr, false);
}

void WProgressBar::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WProgressBar"));
}

UBOOL WProgressBar::OpenWindow(UBOOL Visible)
{
	if (!OpenChild(WS_EX_CLIENTEDGE, nullptr, WS_CHILD | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u), 0, 0, 0, 0))
		return 0;
	// The range is packed as low word 0 and high word 100, so positions are percentages.
	SendMessage(hWnd, Ctl::PBM_SETRANGE, 0, static_cast<LPARAM>(MakeWParam(0, 100)));
	return 1;
}

void WProgressBar::SetProgress(SQWORD Current, SQWORD Max)
{
	// 64-bit and wrapping, so a count near the top of the range cannot make the product undefined.
	const SQWORD Scaled = static_cast<SQWORD>(static_cast<QWORD>(Current) * 100u);
	// 50 of 200 gives 5000 / 200 = 25. A Max of zero or less is replaced by 1 to avoid dividing by
	// zero.
	const SQWORD Percent = Scaled / (Max > 0 ? Max : 1);
	// Frequent calls cost no message until the whole percentage changes.
	if (Percent == LastPercent) return;
	LastPercent = Percent;
	SendMessage(hWnd, Ctl::PBM_SETPOS, static_cast<WPARAM>(Percent), 0);
}

void WTabControl::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WTabControl"));
}

UBOOL WTabControl::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM lParam)
{
	const NMHDR* Header = reinterpret_cast<const NMHDR*>(lParam);
	// lParam points to a header only for WM_NOTIFY, so the message is tested before the header is
	// read.
	if (Message != WM_NOTIFY || !Header || Header->code != TCN_SELCHANGE) return 0;
	// Saved before the delegate runs, so that its handler can look at the notification.
	LastwParam = wParam;
	LastlParam = lParam;
	SelectionChangeDelegate();
	return 0;
}

UBOOL WTabControl::OpenWindow(UBOOL Visible, DWORD ExtraStyle)
{
	const DWORD Style = WS_CHILD | ExtraStyle | (Visible ? static_cast<DWORD>(WS_VISIBLE) : 0u);
	return OpenChild(0, nullptr, Style, 0, 0, 0, 0);
}

void WTabControl::Empty()
{
	SendMessage(hWnd, TCM_DELETEALLITEMS, 0, 0);
}

INT WTabControl::GetCount()
{
	return static_cast<INT>(SendMessage(hWnd, TCM_GETITEMCOUNT, 0, 0));
}

void WTabControl::SetCurrent(INT Index)
{
	SendMessage(hWnd, TCM_SETCURSEL, static_cast<WPARAM>(Index), 0);
}

INT WTabControl::GetCurrent()
{
	return static_cast<INT>(SendMessage(hWnd, TCM_GETCURFOCUS, 0, 0));
}

void WTabControl::AddTab(const FString& Text, INT Value)
{
	// A copy, because the item structure wants writable text; it is cut at MaxTabText, the length
	// GetTabText has room for.
	std::u16string Cut(*Text, static_cast<size_t>(std::min<INT>(Text.Len(), MaxTabText)));
	TCITEM Item{};
	Item.mask = TCIF_TEXT | TCIF_PARAM;
	Item.pszText = Cut.data();
	Item.lParam = Value;
	// Inserting at the current count appends the tab.
	SendMessage(hWnd, TCM_INSERTITEM, static_cast<WPARAM>(GetCount()), reinterpret_cast<LPARAM>(&Item));
}

FString WTabControl::GetTabText(INT Index)
{
	char16_t Buffer[MaxTabText + 1] = {};
	TCITEM Item{};
	Item.mask = TCIF_TEXT;
	Item.pszText = Buffer;
	Item.cchTextMax = MaxTabText + 1;
	SendMessage(hWnd, TCM_GETITEM, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&Item));
	return FString(Buffer);
}

INT WTabControl::GetTabValue(INT Index)
{
	// Zeroed first, so a failed request gives 0, the same as a tab whose value is 0.
	TCITEM Item{};
	Item.mask = TCIF_PARAM;
	SendMessage(hWnd, TCM_GETITEM, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&Item));
	return static_cast<INT>(Item.lParam);
}

INT WTabControl::FindTabWithValue(INT Value)
{
	const INT Count = GetCount();
	for (INT i = 0; i < Count; ++i)
		if (GetTabValue(i) == Value) return i;
	// The first tab with the value wins; -1 means that none has it.
	return -1;
}

void WEdit::SetReadOnly(UBOOL ReadOnly)
{
	SendMessage(hWnd, Ctl::EM_SETREADONLY, ReadOnly ? 1 : 0, 0);
}

INT WEdit::GetLineCount()
{
	return static_cast<INT>(SendMessage(hWnd, Ctl::EM_GETLINECOUNT, 0, 0));
}

INT WEdit::GetLineIndex(INT Line)
{
	// Gives the position of the line's first character; a Line of -1 asks for the line with the
	// caret.
	return static_cast<INT>(SendMessage(hWnd, Ctl::EM_LINEINDEX, static_cast<WPARAM>(Line), 0));
}

void WEdit::GetSelection(INT& Start, INT& End)
{
	uint32_t S = 0, E = 0;
	// The positions are fetched through pointers because the message's own result has only 16 bits
	// for each.
	SendMessage(hWnd, Ctl::EM_GETSEL, reinterpret_cast<WPARAM>(&S), reinterpret_cast<LPARAM>(&E));
	Start = static_cast<INT>(S);
	End = static_cast<INT>(E);
}

void WEdit::SetSelection(INT Start, INT End)
{
	// A range from 0 to -1 selects the whole text.
	SendMessage(hWnd, Ctl::EM_SETSEL, static_cast<WPARAM>(Start), End);
}

void WEdit::SetSelectedText(const TCHAR* Text)
{
	// The 1 lets the user undo the replacement. With nothing selected the text goes in at the
	// caret.
	SendMessage(hWnd, Ctl::EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(Text));
}

UBOOL WEdit::GetModify()
{
	return SendMessage(hWnd, Ctl::EM_GETMODIFY, 0, 0) != 0;
}

void WEdit::SetModify(UBOOL Modified)
{
	SendMessage(hWnd, Ctl::EM_SETMODIFY, Modified ? 1 : 0, 0);
}

void WEdit::ScrollCaret()
{
	SendMessage(hWnd, Ctl::EM_SCROLLCARET, 0, 0);
}

INT WListBox::AddString(const TCHAR* Text)
{
	// Returns the index the text ended up at, which in a sorted list need not be the last.
	return static_cast<INT>(SendMessage(hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text)));
}

INT WListBox::InsertString(INT Index, const TCHAR* Text)
{
	// An index of -1 appends. The text goes exactly where asked, even in a sorted list.
	return static_cast<INT>(SendMessage(hWnd, LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Text)));
}

INT WListBox::FindString(const TCHAR* Prefix)
{
	return static_cast<INT>(SendMessage(hWnd, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Prefix)));
}

INT WListBox::FindStringExact(const TCHAR* Text)
{
	return static_cast<INT>(SendMessage(hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Text)));
}

void WListBox::DeleteString(INT Index)
{
	SendMessage(hWnd, LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
}

void WListBox::Empty()
{
	SendMessage(hWnd, LB_RESETCONTENT, 0, 0);
}

INT WListBox::GetCount()
{
	return static_cast<INT>(SendMessage(hWnd, LB_GETCOUNT, 0, 0));
}

FString WListBox::GetString(INT Index)
{
	const LRESULT Length = SendMessage(hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(Index), 0);
	if (Length <= 0 || Length > 65535) return FString();
	std::u16string Buffer(static_cast<size_t>(Length) + 1, u'\0');
	SendMessage(hWnd, LB_GETTEXT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Buffer.data()));
	Buffer.back() = u'\0';
	return FString(Buffer.c_str());
}

void* WListBox::GetItemData(INT Index)
{
	return reinterpret_cast<void*>(SendMessage(hWnd, LB_GETITEMDATA, static_cast<WPARAM>(Index), 0));
}

void WListBox::SetItemData(INT Index, void* Value)
{
	SendMessage(hWnd, LB_SETITEMDATA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Value));
}

INT WListBox::GetCurrent()
{
	// Reads the caret, not the selection, so it also works in a multiple-selection list.
	return static_cast<INT>(SendMessage(hWnd, LB_GETCARETINDEX, 0, 0));
}

void WListBox::ClearSel()
{
	// Takes effect in multiple-selection lists only.
	SendMessage(hWnd, LB_SETSEL, 0, -1);
}

INT WListBox::GetTop()
{
	return static_cast<INT>(SendMessage(hWnd, LB_GETTOPINDEX, 0, 0));
}

void WListBox::SetTop(INT Index)
{
	SendMessage(hWnd, LB_SETTOPINDEX, static_cast<WPARAM>(Index), 0);
}

INT WListBox::GetItemHeight(INT Index)
{
	return static_cast<INT>(SendMessage(hWnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(Index), 0));
}

RECT WListBox::GetItemRect(INT Index)
{
	RECT R{0, 0, 0, 0};
	SendMessage(hWnd, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&R));
	return R;
}

INT WListBox::GetItemFromPoint(INT X, INT Y)
{
	const LRESULT Hit = SendMessage(hWnd, LB_ITEMFROMPOINT, 0,
		static_cast<LPARAM>((static_cast<uint32_t>(X) & 0xFFFF) | ((static_cast<uint32_t>(Y) & 0xFFFF) << 16)));
	return HiWord(static_cast<uintptr_t>(Hit)) ? -1 : static_cast<INT>(LoWord(static_cast<uintptr_t>(Hit)));
}

UBOOL WListBox::GetSelected(INT Index)
{
	// An error is -1, so only a positive result counts as selected.
	return SendMessage(hWnd, LB_GETSEL, static_cast<WPARAM>(Index), 0) > 0;
}

INT WListBox::GetSelectedCount()
{
	return static_cast<INT>(SendMessage(hWnd, LB_GETSELCOUNT, 0, 0));
}

INT WListBox::GetSelectedItems(INT Max, INT* Items)
{
	if (Max <= 0 || !Items) return 0;
	// Max is the room in Items; the result is the number of indices written, or -1 for a
	// single-selection list.
	return static_cast<INT>(SendMessage(hWnd, LB_GETSELITEMS, static_cast<WPARAM>(Max), reinterpret_cast<LPARAM>(Items)));
}

INT WListBox::InsertStringAfter(const TCHAR* Prefix, const TCHAR* Text)
{
	const INT Found = FindString(Prefix);
	// Found at 4, the text goes to 5; without a match it goes to the top.
	return InsertString(Found >= 0 ? Found + 1 : 0, Text);
}

INT WListBox::AddItem(void* Item)
{
	// Meant for an owner-drawn list without LBS_HASSTRINGS, which stores the pointer itself as the
	// item's data. A list that holds strings would read it as text.
	return static_cast<INT>(SendMessage(hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Item)));
}

INT WListBox::InsertItem(INT Index, void* Item)
{
	return static_cast<INT>(SendMessage(hWnd, LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Item)));
}

INT WListBox::FindItem(void* Item)
{
	// In an unsorted list without strings this compares the stored pointers themselves, not what
	// they point to.
	return static_cast<INT>(SendMessage(hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(Item)));
}

INT WListBox::InsertItemAfter(void* After, void* Item)
{
	const INT Found = FindItem(After);
	return InsertItem(Found >= 0 ? Found + 1 : 0, Item);
}

void WTrackBar::SetTicFreq(INT Frequency)
{
	SendMessage(hWnd, Ctl::TBM_SETTICFREQ, static_cast<WPARAM>(Frequency), 0);
}

void WTrackBar::SetRange(INT Min, INT Max)
{
	// Both ends share one value, Min low and Max high, so each is limited to 16 bits: 0 to 100 is
	// 0x00640000. The 1 redraws the bar.
	SendMessage(hWnd, Ctl::TBM_SETRANGE, 1, static_cast<LPARAM>((static_cast<uint32_t>(Min) & 0xFFFF) | ((static_cast<uint32_t>(Max) & 0xFFFF) << 16)));
}

void WTrackBar::SetPos(INT Position)
{
	SendMessage(hWnd, Ctl::TBM_SETPOS, 1, Position);
}

INT WTrackBar::GetPos()
{
	return static_cast<INT>(SendMessage(hWnd, Ctl::TBM_GETPOS, 0, 0));
}
