/*
 * Wraps the standard tree, list, tooltip and rich edit controls and draws two kinds of button
 * itself. Calls go to a control as window messages, often with the address of a local structure
 * that is needed only until SendMessage returns. Notifications come back through
 * InterceptControlCommand, which picks out the code and fires the matching delegate. Rich text
 * moves in pieces through callbacks that share one stream record. The buttons paint in OnDrawItem
 * from stored state, so their setters store first and then invalidate the window.
 */
#include "windows/CommonControls.h"

#include "windows/OwnerDrawing.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

#include "platform/win32/Win32WindowMessages.h"

#include <algorithm>
#include <climits>
#include <string>

using namespace plat;

namespace
{
	struct Cc
	{
		enum : UINT
		{
			TVM_DELETEITEM = 0x1101, TVM_INSERTITEM = 0x1132,
			TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4, TVS_DISABLEDRAGDROP = 0x10, TVS_SHOWSELALWAYS = 0x20,
			TVIF_TEXT = 0x1, TVIF_CHILDREN = 0x40,
			LVM_DELETEALLITEMS = 0x1009, LVM_GETNEXTITEM = 0x100C, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2,
			TTM_ADDTOOL = 0x432, TTS_ALWAYSTIP = 0x1, TTF_SUBCLASS = 0x10,
			EM_SETREADONLY = 0xCF, EM_EXLIMITTEXT = 0x435,
			ES_MULTILINE = 0x4, ES_NOHIDESEL = 0x100, ES_READONLY = 0x800, ES_SAVESEL = 0x8000, ES_SUNKEN = 0x4000,
			EN_CHANGE = 0x300, BS_OWNERDRAW = 0xB, BM_SETIMAGE = 0xF7, IMAGE_BITMAP = 0,
		};
	};
	enum : int32_t
	{
		NM_DBLCLK = -3, LVN_ITEMCHANGED = -101,
		TVN_SELCHANGEDA = -402, TVN_ITEMEXPANDINGA = -405, TVN_SELCHANGEDW = -451, TVN_ITEMEXPANDINGW = -454,
	};
	// The tree's root and "sorted" insert places.
	const intptr_t TreeRoot = -0x10000, TreeSorted = -0xFFFD;

	int32_t NotifyCodeOf(LPARAM lParam)
	{
		const NMHDR* Header = reinterpret_cast<const NMHDR*>(lParam);
		// A missing header yields 0, which matches none of the notification codes above.
		return Header ? Header->code : 0;
	}
}

// What the tree view's insert message carries.
struct FTreeInsert
{
	// The control reads these fields through the raw address sent with the message, so their order
	// and widths are fixed.
	intptr_t Parent, After;
	UINT Mask;
	void* Item;
	UINT State, StateMask;
	char16_t* Text;
	int TextMax, Image, SelectedImage, Children;
	LPARAM Param;
};

void WTreeView::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WTreeView"));
}

UBOOL WTreeView::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM lParam)
{
	if (Message != WM_NOTIFY) return 0;
	const int32_t Code = NotifyCodeOf(lParam);
	// Stored before any delegate runs: the delegates take no arguments, so a handler finds the
	// notification here. The pointer in lParam is good only while the message is being handled.
	LastwParam = wParam;
	LastlParam = lParam;
	if (Code == TVN_SELCHANGEDA || Code == TVN_SELCHANGEDW) SelChangedDelegate();
	else if (Code == TVN_ITEMEXPANDINGA || Code == TVN_ITEMEXPANDINGW) ItemExpandingDelegate();
	else if (Code == NM_DBLCLK)
	{
		// Only a double click is reported as handled; selection and expanding return 0 after their
		// delegates have run.
		DblClkDelegate();
		return 1;
	}
	return 0;
}

UBOOL WTreeView::OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, DWORD ExtraStyle)
{
	const DWORD Style = WS_CHILD | ExtraStyle | Cc::TVS_HASBUTTONS | Cc::TVS_HASLINES | Cc::TVS_LINESATROOT | Cc::TVS_DISABLEDRAGDROP
		| Cc::TVS_SHOWSELALWAYS;
	if (!OpenChild(WS_EX_CLIENTEDGE, nullptr, Style, X, Y, Width, Height)) return 0;
	// The style holds no visible flag of its own, so the window is shown here, without taking the
	// activation from another window.
	if (Visible) ShowWindow(hWnd, SW_SHOWNOACTIVATE);
	return 1;
}

void WTreeView::Empty()
{
	SendMessage(hWnd, Cc::TVM_DELETEITEM, 0, TreeRoot);
}

void* WTreeView::AddItem(const TCHAR* Text, void* Parent, UBOOL HasChildren)
{
	// A private copy, because the message wants a writable pointer and the text may need cutting
	// to MaxItemText. It has to live until the send below returns.
	std::u16string Cut(Text ? Text : TEXT(""));
	if (Cut.size() > static_cast<size_t>(MaxItemText)) Cut.resize(MaxItemText);
	FTreeInsert Insert{};
	Insert.Parent = Parent ? reinterpret_cast<intptr_t>(Parent) : TreeRoot;
	Insert.After = TreeSorted;
	Insert.Mask = Cc::TVIF_TEXT | Cc::TVIF_CHILDREN;
	Insert.Text = Cut.data();
	Insert.Children = HasChildren ? 1 : 0;
	// The result is the new item's handle, which a later call can pass as Parent to insert beneath
	// it.
	return reinterpret_cast<void*>(SendMessage(hWnd, Cc::TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&Insert)));
}

void WListView::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WListView"));
}

UBOOL WListView::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM lParam)
{
	if (Message != WM_NOTIFY) return 0;
	LastwParam = wParam;
	LastlParam = lParam;
	const int32_t Code = NotifyCodeOf(lParam);
	if (Code == NM_DBLCLK)
	{
		DblClkDelegate();
		return 1;
	}
	if (Code == LVN_ITEMCHANGED) ChangedDelegate();
	return 0;
}

void WListView::Empty()
{
	SendMessage(hWnd, Cc::LVM_DELETEALLITEMS, 0, 0);
}

INT WListView::GetCurrent()
{
	// Starting from -1 searches from the first item; the item must be both selected and focused,
	// so in a multiple selection only the focused one counts.
	return static_cast<INT>(SendMessage(hWnd, Cc::LVM_GETNEXTITEM, static_cast<WPARAM>(-1), Cc::LVNI_SELECTED | Cc::LVNI_FOCUSED));
}

// What the tooltip's add message carries.
struct FToolInfo
{
	UINT Size, Flags;
	HWND Window;
	uintptr_t Id;
	RECT Rect;
	HINSTANCE Instance;
	char16_t* Text;
	LPARAM Param;
};

void WToolTip::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WToolTip"));
}

UBOOL WToolTip::OpenWindow()
{
	return PerformCreateWindowEx(0, nullptr, Cc::TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, 0);
}

void WToolTip::AddTool(HWND Window, const TCHAR* Text, INT Id, const RECT* Rect)
{
	std::u16string Cut(Text ? Text : TEXT(""));
	if (Cut.size() > static_cast<size_t>(MaxToolText)) Cut.resize(MaxToolText);
	FToolInfo Info{};
	Info.Size = sizeof(Info);
	Info.Flags = Cc::TTF_SUBCLASS;
	Info.Window = Window;
	Info.Id = static_cast<uintptr_t>(BaseId + Id);
	// Without a rectangle the tool covers the window's client area as it is now; a later resize
	// does not change the area registered here.
	if (Rect) Info.Rect = *Rect;
	else plat::GetClientRect(Window, &Info.Rect);
	Info.Text = Cut.data();
	SendMessage(hWnd, Cc::TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&Info));
}

void WRichEdit::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WRichEdit"));
}

UBOOL WRichEdit::InterceptControlCommand(UINT Message, WPARAM wParam, LPARAM)
{
	// The notification code is in the high word of wParam: 0x03000005 is a change (0x300) from
	// control 5.
	if (Message != WM_COMMAND || HiWord(wParam) != Cc::EN_CHANGE) return 0;
	ChangeDelegate();
	return 1;
}

UBOOL WRichEdit::OpenWindow(UBOOL Visible, UBOOL ReadOnly)
{
	DWORD Style = WS_CHILD | WS_VSCROLL | WS_HSCROLL | Cc::ES_SAVESEL | Cc::ES_SUNKEN | Cc::ES_NOHIDESEL | Cc::ES_MULTILINE;
	if (ReadOnly) Style |= Cc::ES_READONLY;
	if (Visible) Style |= WS_VISIBLE;
	// Opens with no width or height, so nothing can be seen until the control is given a size.
	return OpenChild(WS_EX_CLIENTEDGE, nullptr, Style, 0, 0, 0, 0);
}

void WRichEdit::SetReadOnly(UBOOL ReadOnly)
{
	SendMessage(hWnd, Cc::EM_SETREADONLY, ReadOnly ? 1 : 0, 0);
}

void WRichEdit::SetTextLimit(INT Limit)
{
	SendMessage(hWnd, Cc::EM_EXLIMITTEXT, 0, Limit);
}

namespace
{
	// Where a stream stands: the text and how far it has gone.
	struct FRichStream
	{
		// Length is the number of characters to give when loading, but the whole buffer size,
		// terminator included, when saving.
		ANSICHAR* Text;
		INT Length;
		INT Done;
		UBOOL Cut;
	};

	// Hands the control the next part of the text, as much as it asks for; none once all is given.
	uint32_t GiveText(uintptr_t Cookie, uint8_t* Buffer, int32_t Count, int32_t* Given)
	{
		FRichStream& S = *reinterpret_cast<FRichStream*>(Cookie);
		// With 10000 characters and requests of 4096 the calls give 4096, 4096, 1808 and then 0,
		// which ends the stream.
		const INT N = std::max(0, std::min<INT>(Count, S.Length - S.Done));
		std::copy_n(S.Text + S.Done, N, reinterpret_cast<ANSICHAR*>(Buffer));
		S.Done += N;
		*Given = N;
		return 0;
	}

	// Takes what fits of the control's text into the room left in the buffer; the rest is cut.
	uint32_t TakeText(uintptr_t Cookie, uint8_t* Buffer, int32_t Count, int32_t* Taken)
	{
		FRichStream& S = *reinterpret_cast<FRichStream*>(Cookie);
		// One place is kept for the terminator. An empty buffer of 8 offered 10 characters takes
		// 7, ends them at index 7 and sets Cut; further calls take nothing.
		const INT N = std::max(0, std::min<INT>(Count, S.Length - 1 - S.Done));
		std::copy_n(reinterpret_cast<const ANSICHAR*>(Buffer), N, S.Text + S.Done);
		S.Done += N;
		S.Text[S.Done] = 0;
		if (N < Count) S.Cut = 1;
		*Taken = N;
		return 0;
	}

	// Shows a progress task for as long as it is in scope, when the text is longer than
	// SlowTextLength. Shown remembers whether the task was begun, so that the end is called only
	// for a begun one.
	struct FSlowTextTask
	{
		UBOOL Shown;
		FSlowTextTask(INT Length, const TCHAR* Status) : Shown(Length > WRichEdit::SlowTextLength && GWarn)
		{
			if (Shown) GWarn->BeginSlowTask(Status, 1);
		}
		~FSlowTextTask()
		{
			if (Shown) GWarn->EndSlowTask();
		}
	};
}

void WRichEdit::StreamTextIn(const ANSICHAR* Text, INT Length)
{
	// The cast only fits the shared record; GiveText never writes through it. A null text or a
	// negative length streams as empty, which still goes to the control.
	FRichStream Stream{const_cast<ANSICHAR*>(Text), Text ? std::max(Length, 0) : 0, 0, 0};
	FSlowTextTask Task(Stream.Length, TEXT("Loading text..."));
	EDITSTREAM Edit{reinterpret_cast<uintptr_t>(&Stream), 0, &GiveText};
	SendMessage(hWnd, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&Edit));
}

UBOOL WRichEdit::StreamTextOut(ANSICHAR* Buffer, INT BufferSize)
{
	if (!Buffer || BufferSize <= 0) return 0;
	// The text already there is kept; it may fill the whole buffer without a terminator.
	INT Start = 0;
	while (Start < BufferSize - 1 && Buffer[Start]) ++Start;
	// When no terminator was found Start is the last index, so the final character gives way to
	// one and no room is left.
	Buffer[Start] = 0;
	// New text is appended: "abc" in a buffer of 8 starts at 3 and leaves room for 4 more
	// characters.
	FRichStream Stream{Buffer, BufferSize, Start, 0};
	FSlowTextTask Task(static_cast<INT>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0)), TEXT("Saving text..."));
	EDITSTREAM Edit{reinterpret_cast<uintptr_t>(&Stream), 0, &TakeText};
	SendMessage(hWnd, EM_STREAMOUT, SF_TEXT, reinterpret_cast<LPARAM>(&Edit));
	// 0 means the text was cut; the buffer then still holds the part that fitted, terminated.
	return !Stream.Cut;
}

namespace
{
	// Shared by both button classes; the owner-drawn style is what makes the control ask for
	// OnDrawItem. The size starts at zero.
	UBOOL OpenOwnerDrawn(WButton& Button, UBOOL Visible, DWORD ExtraStyle)
	{
		DWORD Style = WS_CHILD | WS_CLIPCHILDREN | Cc::BS_OWNERDRAW | ExtraStyle;
		if (Visible) Style |= WS_VISIBLE;
		return Button.OpenChild(0, nullptr, Style, 0, 0, 0, 0);
	}
}

void WBitmapButton::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WBitmapButton"));
}

UBOOL WBitmapButton::OpenWindow(UBOOL Visible, DWORD ExtraStyle)
{
	return OpenOwnerDrawn(*this, Visible, ExtraStyle);
}

void WBitmapButton::SetBitmap(void* Bitmap)
{
	hBitmap = Bitmap;
	SendMessage(hWnd, Cc::BM_SETIMAGE, Cc::IMAGE_BITMAP, reinterpret_cast<LPARAM>(Bitmap));
	InvalidateRect(hWnd, nullptr, true);
}

// The three rectangles are places within the one bitmap. The normal one's size is used for every
// state, so the other two matter only by their left and top.
void WBitmapButton::SetSprites(const RECT& Normal, const RECT& Pressed, const RECT& Disabled)
{
	NormalSprite = Normal, PressedSprite = Pressed, DisabledSprite = Disabled;
	bSprites = 1;
	InvalidateRect(hWnd, nullptr, true);
}

void WBitmapButton::OnDrawItem(DRAWITEMSTRUCT* Info)
{
	if (!Info) return;
	// Until SetSprites has been called the base button does the drawing.
	if (!bSprites) return WButton::OnDrawItem(Info);
	const UBOOL Pressed = IsDrawnPressed(*Info);
	// Disabled wins over pressed in the choice of sprite, while the offset and the frame below
	// depend on pressed alone.
	const RECT& Sprite = !IsWindowEnabled(hWnd) ? DisabledSprite : Pressed ? PressedSprite : NormalSprite;
	const INT Offset = Pressed ? 2 : 0;
	FillDrawRect(Info->hDC, Info->rcItem, MidGreyPixel);
	// The copy reads only inside the bitmap, wherever the sprites were placed.
	const int64_t Width = int64_t(NormalSprite.right) - NormalSprite.left, Height = int64_t(NormalSprite.bottom) - NormalSprite.top;
	// The sizes are worked out in 64 bits because a difference of two 32-bit edges can overflow:
	// right 2147483647 with left -1 gives 2147483648, which is above INT_MAX and is not drawn.
	if (hBitmap && Width > 0 && Height > 0 && Width <= INT_MAX && Height <= INT_MAX)
		BitBlt(DrawTarget(Info->hDC), Info->rcItem.left + Offset, Info->rcItem.top + Offset, static_cast<int>(Width), static_cast<int>(Height),
			static_cast<HBITMAP>(hBitmap), Sprite.left, Sprite.top);
	if (Pressed) DrawPressedFrame(Info->hDC, Info->rcItem);
}

void WColorButton::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WColorButton"));
}

UBOOL WColorButton::OpenWindow(UBOOL Visible, DWORD ExtraStyle)
{
	return OpenOwnerDrawn(*this, Visible, ExtraStyle);
}

void WColorButton::SetColor(BYTE InR, BYTE InG, BYTE InB)
{
	R = InR, G = InG, B = InB;
	InvalidateRect(hWnd, nullptr, true);
}

void WColorButton::GetColor(BYTE& OutR, BYTE& OutG, BYTE& OutB) const
{
	OutR = R, OutG = G, OutB = B;
}

void WColorButton::OnDrawItem(DRAWITEMSTRUCT* Info)
{
	if (!Info) return;
	const UBOOL Selected = (Info->itemState & ODS_SELECTED) != 0;
	const RECT& Item = Info->rcItem;
	FillDrawRect(Info->hDC, Item, MidGreyPixel);
	DrawBevel(Info->hDC, Item, !Selected);
	const INT Far = Selected ? 4 : 2;
	// The selected face is two pixels smaller at the right and bottom. For an item of 40 by 20 at
	// the origin the colour fills 2,2 to 38,18, or to 36,16 while selected.
	FillDrawRect(Info->hDC, { Item.left + 2, Item.top + 2, Item.right - Far, Item.bottom - Far }, MakeDrawPixel(R, G, B));
}
