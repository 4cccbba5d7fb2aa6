/*
 * Ties native windows to WWindow objects and turns their messages into calls of the On...
 * handlers. PerformCreateWindowEx lists the object in the shared framework and passes it along as
 * the creation parameter; StaticWndProc then stores the handle in it, and later messages find the
 * object by that handle. WndProc serves the observer and the caption rule first, then the handler,
 * and in most cases the default processing. On the way out, OnDestroy stores the position, takes
 * the object off the list and clears its handle.
 */
#include "windows/Window.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Format.h"
#include "core/Base/Parse.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"

#include "platform/win32/Win32WindowMessages.h"

#include <string>

using namespace plat;

namespace
{
	constexpr const TCHAR* PositionSection = TEXT("WindowPositions");
	// The system menu's close command.
	constexpr UINT SystemCloseCommand = 0xF060;

	// An object still being created is listed without its handle, so its first message finds
	// nothing here and StaticWndProc has to adopt it.
	WWindow* FindByHandle(HWND Handle)
	{
		FWindowFramework& F = GetWindowFramework();
		for (INT i = 0; i < F.Windows.Num(); ++i)
			if (F.Windows(i)->hWnd == Handle) return F.Windows(i);
		return nullptr;
	}

	// The number after Key in Text; false when the key is missing.
	bool ReadPositionField(const std::u16string& Text, const char16_t* Key, INT& Out)
	{
		// A key must start the text or follow a separator, so "X=" is not found inside "XL=".
		const std::u16string K(Key);
		for (size_t At = Text.find(K); At != std::u16string::npos; At = Text.find(K, At + 1))
		{
			if (At > 0 && Text[At - 1] != u'(' && Text[At - 1] != u',' && Text[At - 1] != u' ') continue;
			// The number ends at the first character that is no digit: "XL=" in
			// "(X=10,Y=20,XL=300,YL=200)" gives 300. When the key is missing Out is untouched, so
			// the caller's own value stays.
			Out = appAtoi(Text.c_str() + At + K.size());
			return true;
		}
		return false;
	}
}

FWindowFramework& GetWindowFramework()
{
	// Built at the first call, so it exists however early a window asks for it.
	static FWindowFramework Framework;
	return Framework;
}

void UseDefaultGuiFont(HWND Window)
{
	SendMessage(Window, WM_SETFONT, reinterpret_cast<WPARAM>(GetDefaultGuiFont()), 0);
}

FString MakeWindowClassName(const TCHAR* Suffix)
{
	TCHAR Buffer[256];
	appSnprintf(Buffer, 256, TEXT("%sVortan%s"), appGetAppName(), Suffix ? Suffix : TEXT(""));
	return FString(Buffer);
}

WWindow::WWindow(FName InPersistentName, WWindow* InOwnerWindow)
	: PersistentName(InPersistentName), OwnerWindow(InOwnerWindow)
{
}

// The Destroyed flag keeps the teardown from running twice. The object also leaves DeleteWindows,
// which would otherwise keep a pointer to freed memory.
WWindow::~WWindow()
{
	if (!Destroyed)
	{
		Destroyed = 1;
		// Virtual calls from here reach this class's own operations only.
		WWindow::DoDestroy();
	}
	GetWindowFramework().DeleteWindows.RemoveItem(this);
	Controls.Empty();
}

// The wish is remembered even while there is no window. A minimised window is restored, since
// SW_SHOW would leave it minimised.
void WWindow::Show(UBOOL bShow)
{
	Shown = bShow;
	if (!hWnd) return;
	ShowWindow(hWnd, bShow ? ((GetWindowLongPtr(hWnd, GWL_STYLE) & WS_MINIMIZE) ? SW_RESTORE : SW_SHOW) : SW_HIDE);
}

void WWindow::Serialize(FArchive& Ar)
{
	Ar << PersistentName;
}

const TCHAR* WWindow::GetPackageName()
{
	return TEXT("Window");
}

void WWindow::DoDestroy()
{
	// The hook is told first, while the window and its handle still exist.
	if (NotifyHook) NotifyHook->NotifyDestroy(this);
	if (hWnd) DestroyWindow(hWnd);
	// OnDestroy has normally done this already; the line also covers an object that has no window.
	GetWindowFramework().Windows.RemoveItem(this);
}

LRESULT WWindow::StaticWndProc(HWND Handle, UINT Message, WPARAM wParam, LPARAM lParam)
{
	WWindow* Window = FindByHandle(Handle);
	// Of the messages handled here, these two carry the object pointer: WM_NCCREATE in its
	// creation record, WM_INITDIALOG directly in lParam. Anything that arrives earlier gets the
	// default processing.
	if (!Window && (Message == WM_NCCREATE || Message == WM_INITDIALOG))
	{
		WWindow* Created = nullptr;
		if (Message == WM_NCCREATE && lParam)
		{
			const CREATESTRUCT* Create = reinterpret_cast<const CREATESTRUCT*>(lParam);
			if (Create->dwExStyle & WS_EX_MDICHILD)
			{
				// An MDI child's own parameter sits in the MDI creation record.
				const CREATESTRUCT* Mdi = static_cast<const CREATESTRUCT*>(Create->lpCreateParams);
				Created = Mdi ? static_cast<WWindow*>(Mdi->lpCreateParams) : nullptr;
			}
			else
				Created = static_cast<WWindow*>(Create->lpCreateParams);
		}
		else if (Message == WM_INITDIALOG)
			Created = reinterpret_cast<WWindow*>(lParam);
		// Only an object the framework listed may be adopted.
		if (Created && GetWindowFramework().Windows.FindItemIndex(Created) != INDEX_NONE)
		{
			Created->hWnd = Handle;
			Window = Created;
		}
	}
	// During a critical error no handler runs any more, and the system's default answers instead.
	if (Window && !GIsCriticalError) return Window->WndProc(Message, wParam, lParam);
	return DefWindowProc(Handle, Message, wParam, lParam);
}

// A dialog is tied to its object by StaticWndProc at WM_INITDIALOG. For an unknown window it
// returns 0, which leaves the message to the dialog's own default handling, so DefWindowProc is
// not called here.
INT_PTR WWindow::StaticDlgProc(HWND Handle, UINT Message, WPARAM wParam, LPARAM lParam)
{
	WWindow* Window = FindByHandle(Handle);
	if (!Window && Message == WM_INITDIALOG)
		return StaticWndProc(Handle, Message, wParam, lParam);
	if (Window && !GIsCriticalError) return Window->WndProc(Message, wParam, lParam);
	return 0;
}

LRESULT WWindow::WndProc(UINT Message, WPARAM wParam, LPARAM lParam)
{
	try
	{
		// Kept for handlers that are called without the message's parameters, such as OnPaint or
		// OnLeftButtonDown.
		LastwParam = wParam;
		LastlParam = lParam;
		// Positions are signed 16-bit values: a low word of 0xFFF6 is -10, as happens left of the
		// window during mouse capture. WM_SIZE below takes its words unsigned instead.
		const INT LoX = static_cast<INT>(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))));
		const INT HiY = static_cast<INT>(static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))));
		if (MessageObserver)
		{
			if (Message == WM_CHAR) MessageObserver->OnWindowChar(wParam);
			else if (Message == WM_KEYDOWN) MessageObserver->OnWindowKeyDown(wParam);
			else if (Message == WM_LBUTTONDOWN) MessageObserver->OnWindowLeftButtonDown(LoX, HiY);
			else if (Message == WM_RBUTTONDOWN) MessageObserver->OnWindowRightButtonDown(LoX, HiY);
		}
		FWindowFramework& F = GetWindowFramework();
		if (!MdiChild && F.ModalCount == 0)
		{
			if (Message == WM_ACTIVATEAPP)
			{
				// The flag must change before the message is sent. When the application loses
				// activation, the nested WM_NCACTIVATE with 0 would otherwise be stopped by the
				// check below, and the caption would stay active.
				F.AppActive = wParam != 0;
				SendMessage(hWnd, WM_NCACTIVATE, wParam, 0);
				return CallDefaultProc(Message, wParam, lParam);
			}
			// Every top-level window keeps an active caption while the application is.
			if (Message == WM_NCACTIVATE && F.AppActive && wParam == 0) return 1;
		}
		// Offers the message to the child controls and stops at the first match that takes it.
		// WM_NOTIFY is matched by the id in wParam, commands and scroll messages by the control's
		// handle in lParam.
		auto OfferControls = [&](bool ById) -> bool
		{
			for (INT i = 0; i < Controls.Num(); ++i)
			{
				WControl* Control = Controls(i);
				const bool Matches = ById ? Control->ControlId == static_cast<_WORD>(wParam)
					: reinterpret_cast<LPARAM>(Control->hWnd) == lParam;
				if (Matches && Control->InterceptControlCommand(Message, wParam, lParam)) return true;
			}
			return false;
		};
		switch (Message)
		{
		case WM_CREATE: OnCreate(); break;
		case WM_DESTROY: OnDestroy(); break;
		case WM_DRAWITEM:
		{
			DRAWITEMSTRUCT* Info = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
			for (INT i = 0; Info && i < Controls.Num(); ++i)
				if (Controls(i)->hWnd == Info->hwndItem)
				{
					Controls(i)->OnDrawItem(Info);
					break;
				}
			return 1;
		}
		case WM_MEASUREITEM:
		{
			MEASUREITEMSTRUCT* Info = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
			// The measuring record holds the control's id and no window handle, so the match
			// differs from that of WM_DRAWITEM.
			for (INT i = 0; Info && i < Controls.Num(); ++i)
				if (Controls(i)->ControlId == Info->CtlID)
				{
					Controls(i)->OnMeasureItem(Info);
					break;
				}
			return 1;
		}
		case WM_CLOSE:
			// In the editor a close concerns this window alone; elsewhere it ends the application.
			if (GIsEditor) OnClose();
			else appRequestExit(0);
			break;
		case WM_CHAR: OnChar(static_cast<TCHAR>(wParam)); break;
		case WM_KEYDOWN: OnKeyDown(static_cast<TCHAR>(wParam)); break;
		case WM_KEYUP: OnKeyUp(wParam, lParam); break;
		case WM_PAINT: OnPaint(); break;
		case WM_TIMER: OnTimer(); break;
		case WM_INITDIALOG: OnInitDialog(); break;
		case WM_ENTERIDLE: OnEnterIdle(); break;
		case WM_SETFOCUS:
			// The framework's callback runs before the window's own handler, here and when the
			// focus is lost.
			if (F.FocusGained) F.FocusGained(reinterpret_cast<HWND>(wParam));
			OnSetFocus(reinterpret_cast<HWND>(wParam));
			break;
		case WM_KILLFOCUS:
			if (F.FocusLost) F.FocusLost(reinterpret_cast<HWND>(wParam));
			OnKillFocus(reinterpret_cast<HWND>(wParam));
			break;
		// Only the low word tells the activation; the high word holds the minimised state and
		// would make an inactive window look active.
		case WM_ACTIVATE: OnActivate(LoWord(wParam) != 0); break;
		case WM_SIZE:
			OnSize(wParam, static_cast<INT>(LoWord(static_cast<uintptr_t>(lParam))), static_cast<INT>(HiWord(static_cast<uintptr_t>(lParam))));
			break;
		case WM_MOVE: OnMove(LoX, HiY); break;
		case WM_WINDOWPOSCHANGING:
			if (WINDOWPOS* Pos = reinterpret_cast<WINDOWPOS*>(lParam))
			{
				// The handler works on copies, and what it leaves in them is written back, so it
				// can correct a move or resize before it happens.
				INT X = Pos->x, Y = Pos->y, W = Pos->cx, H = Pos->cy;
				OnWindowPosChanging(X, Y, W, H);
				Pos->x = X, Pos->y = Y, Pos->cx = W, Pos->cy = H;
			}
			break;
		case WM_SHOWWINDOW: OnShowWindow(wParam != 0); break;
		case WM_COPYDATA: OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam)); break;
		case WM_CUT: OnCut(); break;
		case WM_COPY: OnCopy(); break;
		case WM_PASTE: OnPaste(); break;
		case WM_UNDO: OnUndo(); break;
		case WM_CAPTURECHANGED: OnCaptureChanged(); break;
		case WM_MDIACTIVATE: OnMdiActivate(lParam == reinterpret_cast<LPARAM>(hWnd)); break;
		case WM_MOUSEMOVE: OnMouseMove(wParam, LoX, HiY); break;
		case WM_LBUTTONDOWN: OnLeftButtonDown(); break;
		case WM_LBUTTONDBLCLK: OnLeftButtonDoubleClick(); break;
		case WM_LBUTTONUP: OnLeftButtonUp(); break;
		case WM_RBUTTONDOWN: OnRightButtonDown(); break;
		case WM_RBUTTONDBLCLK: OnRightButtonDoubleClick(); break;
		case WM_RBUTTONUP: OnRightButtonUp(); break;
		case WM_MBUTTONDBLCLK: OnMiddleButtonDoubleClick(); break;
		case WM_SETCURSOR:
			// Returning 1 keeps the default processing from putting the class cursor back.
			if (OnSetCursor()) return 1;
			break;
		case WM_NOTIFY:
			if (OfferControls(true)) return 1;
			OnCommand(static_cast<INT>(wParam));
			break;
		case WM_HSCROLL:
		case WM_VSCROLL:
			if (Message == WM_HSCROLL) OnHScroll(wParam, lParam);
			else OnVScroll(wParam, lParam);
			// After its own handler, a scroll message takes the same way as a command: the control
			// that sent it may take it, otherwise OnCommand gets it.
			[[fallthrough]];
		case WM_COMMAND:
			if (OfferControls(false)) return 1;
			OnCommand(static_cast<INT>(wParam));
			break;
		case WM_SYSCOMMAND:
			// The system uses the low four bits of the command itself, so they are masked off:
			// 0xF063 still counts as 0xF060.
			if (!GIsEditor && (wParam & 0xFFF0) == SystemCloseCommand)
			{
				appRequestExit(0);
				return 1;
			}
			if (OnSysCommand(static_cast<INT>(wParam))) return 1;
			break;
		default: break;
		}
		// A message whose case ended with break gets the default processing as well; a handler
		// that must prevent it needs a case that returns.
		return CallDefaultProc(Message, wParam, lParam);
	}
	catch (const TCHAR*)
	{
		// A handler gave the message up ("NoRoute"): no default processing.
		return 0;
	}
}

LRESULT WWindow::CallDefaultProc(UINT Message, WPARAM wParam, LPARAM lParam)
{
	// The window model has no MDI client, so an MDI child's default is the plain one.
	return DefWindowProc(hWnd, Message, wParam, lParam);
}

// The base declines, so a command goes on to the parent's OnCommand unless a control overrides
// this.
UBOOL WWindow::InterceptControlCommand(UINT, WPARAM, LPARAM)
{
	return 0;
}

FString WWindow::GetText()
{
	const INT Length = GetLength();
	// One more than the length, for the terminator: a text of 5 characters needs a buffer of 6,
	// and an empty one still has room for its end.
	std::u16string Buffer(static_cast<size_t>(Length) + 1, u'\0');
	GetWindowText(hWnd, Buffer.data(), Length + 1);
	return FString(Buffer.c_str());
}

// Without a live window the call does nothing; a null text clears the title.
void WWindow::SetText(const TCHAR* Text)
{
	if (!IsWindow(hWnd)) return;
	SetWindowText(hWnd, Text ? Text : TEXT(""));
}

INT WWindow::GetLength()
{
	return GetWindowTextLength(hWnd);
}

// Brings a window that lies off the screen back to the edge, each axis by itself. On a desktop
// 1920 wide, X 1924 or -5 becomes 0, while 1923 and -4 stay. It runs on deactivation too, as the
// argument is ignored.
void WWindow::OnActivate(UBOOL)
{
	RECT Rect{};
	if (!GetWindowRect(hWnd, &Rect)) return;
	const INT Width = GetSystemMetrics(SM_CXVIRTUALSCREEN), Height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
	INT X = Rect.left, Y = Rect.top;
	if (X >= Width + 4 || X < -4) X = 0;
	if (Y >= Height + 4 || Y < -4) Y = 0;
	// SWP_NOSENDCHANGING keeps this correction from going through OnWindowPosChanging.
	SetWindowPos(hWnd, nullptr, X, Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOSENDCHANGING);
}

void WWindow::OnClose()
{
	DestroyWindow(hWnd);
}

void WWindow::OnDestroy()
{
	// A maximised window is not stored, since its rectangle would replace the normal size. This
	// must come before the handle is cleared, because the style and GetRect need it.
	if (PersistentName != FName(NAME_None) && GConfig && !(GetWindowLongPtr(hWnd, GWL_STYLE) & WS_MAXIMIZE))
	{
		const RECT R = GetRect(OwnerWindow != nullptr);
		TCHAR Value[256];
		appSnprintf(Value, 256, TEXT("(X=%i,Y=%i,XL=%i,YL=%i)"), R.left, R.top, R.right - R.left, R.bottom - R.top);
		GConfig->SetString(PositionSection, *PersistentName, Value);
	}
	// The object may outlive its window: from here on messages no longer find it, and Show merely
	// remembers the wish.
	GetWindowFramework().Windows.RemoveItem(this);
	hWnd = nullptr;
}

// The stored position of a named window wins over the caller's values, field by field. Returns 0
// with the object unlisted and without a handle when creation fails.
UBOOL WWindow::PerformCreateWindowEx(DWORD ExStyle, const TCHAR* Title, DWORD Style, INT X, INT Y, INT Width, INT Height,
	HWND Parent, intptr_t Menu, HINSTANCE)
{
	FWindowFramework& F = GetWindowFramework();
	if (PersistentName != FName(NAME_None))
	{
		TCHAR Stored[256] = { 0 };
		if (GConfig && GConfig->GetString(PositionSection, *PersistentName, Stored, 256))
		{
			const std::u16string Text(Stored);
			ReadPositionField(Text, u"X=", X);
			ReadPositionField(Text, u"Y=", Y);
			// The size is restored only for a window with a sizing frame; others keep the size the
			// caller asks for.
			if (Style & WS_THICKFRAME)
			{
				ReadPositionField(Text, u"XL=", Width);
				ReadPositionField(Text, u"YL=", Height);
			}
		}
		// Windows that share a name are staggered so they do not cover each other: with two
		// already listed, the third moves 32 right and 32 down.
		INT Same = 0;
		for (INT i = 0; i < F.Windows.Num(); ++i)
			if (F.Windows(i) != this && F.Windows(i)->PersistentName == PersistentName) ++Same;
		X += 16 * Same;
		Y += 16 * Same;
	}
	// Listing must come before CreateWindowEx, because StaticWndProc adopts only listed objects
	// and does so while that call is still running.
	F.Windows.AddItem(this);
	FString ClassName;
	GetWindowClassName(ClassName);
	HWND Created = CreateWindowEx(ExStyle, *ClassName, Title, Style, X, Y, Width, Height, Parent, Menu, F.Instance, this);
	// A returned handle is not enough: hWnd is set by the adoption in StaticWndProc, and while it
	// is empty no message would reach this object.
	if (!Created || !hWnd)
	{
		// A window the model refused must not stay listed without a handle.
		F.Windows.RemoveItem(this);
		hWnd = nullptr;
		return 0;
	}
	return 1;
}

RECT WWindow::GetClientRect()
{
	RECT Rect{};
	// The namespace is needed, as the bare name would find this method instead of the system call.
	plat::GetClientRect(hWnd, &Rect);
	return Rect;
}

// Width and Height are those of the whole window, frame and caption included; the position and
// stacking order stay.
void WWindow::Resize(INT Width, INT Height)
{
	SetWindowPos(hWnd, nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER);
}

// A null text hides the window and leaves its old text in place; an empty one shows it blank.
void WWindow::SetVisibleText(const TCHAR* Text)
{
	if (Text) SetText(Text);
	ShowWindow(hWnd, Text ? SW_SHOW : SW_HIDE);
}

// Screen coordinates, or relative to the owner's top left corner: a window at 130,90 whose owner
// is at 100,50 gives 30,40. Without an owner window, Relative has no effect.
RECT WWindow::GetRect(UBOOL Relative)
{
	RECT Rect{};
	GetWindowRect(hWnd, &Rect);
	if (Relative && OwnerWindow && OwnerWindow->hWnd)
	{
		RECT Owner{};
		GetWindowRect(OwnerWindow->hWnd, &Owner);
		Rect.left -= Owner.left, Rect.right -= Owner.left;
		Rect.top -= Owner.top, Rect.bottom -= Owner.top;
	}
	return Rect;
}
