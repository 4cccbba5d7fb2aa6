// The windowing interface of Win32 as an in-process model: window classes
// registered by name, windows with handles that go stale safely when
// destroyed, per-thread message queues with post, send, peek, get and
// dispatch, quit messages, timers, window properties and dialogs built
// from registered templates. Nothing is drawn; the model is headless and
// lets every routing path run and be tested.
#pragma once

#include "platform/win32/Win32Bitmaps.h"
#include "platform/win32/Win32WindowMessages.h"

#include <cstddef>
#include <cstdint>

namespace plat
{
	typedef uint32_t UINT;
	typedef uintptr_t WPARAM;
	typedef intptr_t LPARAM;
	typedef intptr_t LRESULT;
	typedef intptr_t LONG_PTR;
	typedef intptr_t INT_PTR;
	typedef uint16_t ATOM;
	typedef uint32_t ThreadId;

	struct HWND__;
	typedef HWND__* HWND;
	typedef void* HINSTANCE;

	typedef LRESULT (*WNDPROC)(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
	typedef INT_PTR (*DLGPROC)(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam);
	typedef void (*TIMERPROC)(HWND Window, UINT Message, uintptr_t TimerId, uint32_t Time);

	// Special insert-after values of SetWindowPos.
	extern HWND const HWND_TOP;
	extern HWND const HWND_BOTTOM;
	extern HWND const HWND_TOPMOST;
	extern HWND const HWND_NOTOPMOST;
	// The message filter of PeekMessage that takes only messages posted to the thread itself.
	extern HWND const HWND_THREADONLY;

	struct POINT { int32_t x, y; };
	struct RECT { int32_t left, top, right, bottom; };

	struct MSG
	{
		HWND hwnd;
		UINT message;
		WPARAM wParam;
		LPARAM lParam;
		uint32_t time;
		POINT pt;
	};

	struct WNDCLASS
	{
		UINT style;
		WNDPROC lpfnWndProc;
		int cbClsExtra;
		int cbWndExtra;
		HINSTANCE hInstance;
		void* hIcon;
		void* hCursor;
		void* hbrBackground;
		const char16_t* lpszMenuName;
		const char16_t* lpszClassName;
	};

	// What WM_NCCREATE and WM_CREATE carry in their LParam.
	struct CREATESTRUCT
	{
		void* lpCreateParams;
		HINSTANCE hInstance;
		intptr_t hMenu;
		HWND hwndParent;
		int cy, cx, y, x;
		uint32_t style;
		const char16_t* lpszName;
		const char16_t* lpszClass;
		uint32_t dwExStyle;
	};

	// What WM_WINDOWPOSCHANGING, WM_DRAWITEM, WM_MEASUREITEM and WM_COPYDATA carry in their LParam.
	struct WINDOWPOS { HWND hwnd; HWND hwndInsertAfter; int x, y, cx, cy; UINT flags; };
	struct DRAWITEMSTRUCT { UINT CtlType, CtlID, itemID, itemAction, itemState; HWND hwndItem; void* hDC; RECT rcItem; uintptr_t itemData; };
	struct MEASUREITEMSTRUCT { UINT CtlType, CtlID, itemID, itemWidth, itemHeight; uintptr_t itemData; };
	struct COPYDATASTRUCT { uintptr_t dwData; uint32_t cbData; void* lpData; };

	// What WM_NOTIFY carries in its LParam, and a tab's record (mask TCIF_TEXT / TCIF_PARAM).
	struct NMHDR { HWND hwndFrom; uintptr_t idFrom; int32_t code; };
	struct TCITEM { UINT mask; uint32_t dwState, dwStateMask; char16_t* pszText; int cchTextMax; int iImage; LPARAM lParam; };
	enum : int { CW_USEDEFAULT = static_cast<int>(0x80000000u) };

	// What EM_STREAMIN and EM_STREAMOUT carry in their LParam: the callback is
	// handed a buffer of Count bytes to fill (in) or to take (out) and says how
	// many it filled or took; a result other than 0 stops the stream and is kept in Error.
	typedef uint32_t (*EDITSTREAMCALLBACK)(uintptr_t Cookie, uint8_t* Buffer, int32_t Count, int32_t* Done);
	struct EDITSTREAM { uintptr_t dwCookie; uint32_t dwError; EDITSTREAMCALLBACK pfnCallback; };

	// --- Threads and queues ------------------------------------------------
	// A small number naming the calling thread, never reused while the process runs.
	ThreadId GetCurrentThreadId();
	// Gives the calling thread its message queue now (a thread otherwise gets
	// it at its first windowing call); posts to a thread without one fail.
	void EnsureMessageQueue();
	bool HasMessageQueue(ThreadId Thread);

	bool PostMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
	bool PostThreadMessage(ThreadId Thread, UINT Message, WPARAM WParam, LPARAM LParam);
	// Marks the calling thread's queue: WM_QUIT comes once no posted message is left.
	void PostQuitMessage(int ExitCode);
	// Same thread: calls the window procedure at once. Other thread: queues the
	// call and waits for that thread to run it (serving calls sent to this
	// thread meanwhile); 0 when the window or its thread goes away.
	LRESULT SendMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
	// 1 for a message, 0 for WM_QUIT, -1 for an invalid window filter. Waits.
	int GetMessage(MSG* Msg, HWND Window, UINT FilterMin, UINT FilterMax);
	bool PeekMessage(MSG* Msg, HWND Window, UINT FilterMin, UINT FilterMax, UINT RemoveFlags);
	// Posts WM_CHAR for key-down messages of keys that type a character.
	bool TranslateMessage(const MSG* Msg);
	LRESULT DispatchMessage(const MSG* Msg);
	// Waits until the calling thread's queue has something to take.
	void WaitMessage();

	// --- Timers ------------------------------------------------------------
	// Window timers are keyed by (window, id); thread timers (no window) get a fresh id.
	// The interval is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. 0 on failure.
	uintptr_t SetTimer(HWND Window, uintptr_t TimerId, UINT ElapseMs, TIMERPROC Proc);
	bool KillTimer(HWND Window, uintptr_t TimerId);
	// The clock timers read, in milliseconds: the system's steady clock unless
	// a caller sets one it moves itself (tests, which then peek rather than
	// wait); nullptr puts the steady clock back.
	void SetTimerClock(uint64_t (*NowMs)());

	// --- Window classes ----------------------------------------------------
	// Names compare case-insensitively; registering a taken name fails with 0.
	ATOM RegisterClass(const WNDCLASS* Class);
	bool UnregisterClass(const char16_t* ClassName, HINSTANCE Instance);
	bool GetClassInfo(HINSTANCE Instance, const char16_t* ClassName, WNDCLASS* Out);
	// Message numbers for names, the same number for the same name (any case).
	UINT RegisterWindowMessage(const char16_t* Name);

	// --- Windows -----------------------------------------------------------
	HWND CreateWindowEx(uint32_t ExStyle, const char16_t* ClassName, const char16_t* WindowName,
		uint32_t Style, int X, int Y, int Width, int Height, HWND Parent, intptr_t MenuOrId,
		HINSTANCE Instance, void* Param);
	// Only the owning thread destroys a window; children go with it.
	bool DestroyWindow(HWND Window);
	bool IsWindow(HWND Window);
	ThreadId GetWindowThreadId(HWND Window);
	HWND GetParent(HWND Window);
	bool IsChild(HWND Parent, HWND Window);
	HWND GetDlgItem(HWND Dialog, int Id);
	int GetDlgCtrlID(HWND Window);
	// The direct children of a window, at most Max of them; their count.
	int GetChildWindows(HWND Parent, HWND* Out, int Max);
	LRESULT DefWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
	LRESULT CallWindowProc(WNDPROC Proc, HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
	LONG_PTR GetWindowLongPtr(HWND Window, int Index);
	// Returns the previous value; 0 with nothing changed for a bad window or slot.
	LONG_PTR SetWindowLongPtr(HWND Window, int Index, LONG_PTR Value);

	bool SetWindowText(HWND Window, const char16_t* Text);
	// Copies at most Count - 1 characters and a terminating zero; returns the characters copied.
	int GetWindowText(HWND Window, char16_t* Buffer, int Count);
	int GetWindowTextLength(HWND Window);

	// Returns whether the window was visible before.
	bool ShowWindow(HWND Window, int Command);
	bool IsWindowVisible(HWND Window);
	bool IsTopmost(HWND Window);
	bool EnableWindow(HWND Window, bool Enable);
	bool IsWindowEnabled(HWND Window);
	bool SetWindowPos(HWND Window, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags);
	bool MoveWindow(HWND Window, int X, int Y, int Width, int Height, bool Repaint);
	bool GetWindowRect(HWND Window, RECT* Rect);
	bool GetClientRect(HWND Window, RECT* Rect);
	HWND SetFocus(HWND Window);
	HWND GetFocus();

	// The mouse capture: one window of the process at a time. Taking it from
	// another window, or releasing it, sends WM_CAPTURECHANGED to the old one.
	HWND SetCapture(HWND Window);
	bool ReleaseCapture();
	HWND GetCapture();
	// The cursor: headless, only which cursor resource was last set (0 for none).
	void SetCursorResource(HINSTANCE Instance, int ResourceId);
	int GetCursorResource();
	// The stock font of dialogs and controls; an opaque handle that WM_SETFONT keeps.
	void* GetDefaultGuiFont();
	// Painting: a window that needs painting gets WM_PAINT when its queue is
	// otherwise empty, or at once through UpdateWindow.
	bool InvalidateRect(HWND Window, const RECT* Rect, bool Erase);
	bool ValidateRect(HWND Window, const RECT* Rect);
	bool UpdateWindow(HWND Window);
	bool NeedsPaint(HWND Window);
	// An owner-drawn list box paints by asking its parent to draw each row it
	// shows into a bitmap of its client area; this is that bitmap after its
	// last paint (none before the first). The list keeps it.
	HBITMAP GetPaintedSurface(HWND Window);

	// Window properties, by name (case-insensitive).
	bool SetProp(HWND Window, const char16_t* Name, void* Data);
	void* GetProp(HWND Window, const char16_t* Name);
	void* RemoveProp(HWND Window, const char16_t* Name);

	// The primary screen; headless it is a fixed size that tests may change.
	int GetSystemMetrics(int Index);
	void SetScreenSize(int Width, int Height);

	// --- Notification area -------------------------------------------------
	// An icon of the taskbar's notification area: it belongs to a window and an
	// id; mouse messages over it reach the window as the callback message with
	// the mouse message in LParam. The icon is a resource number of the module.
	struct NOTIFYICONDATA
	{
		uint32_t cbSize;
		HWND hWnd;
		UINT uID;
		UINT uFlags;
		UINT uCallbackMessage;
		int IconResource;
		char16_t szTip[128];
	};
	enum : uint32_t { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2, NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4 };
	// Adds, changes (the parts its flags name) or removes an icon; false for an
	// icon already there (add), not there (change, remove) or a window that is none.
	bool Shell_NotifyIcon(uint32_t Message, const NOTIFYICONDATA* Data);
	// Headless: the icon as the notification area holds it; false when there is none.
	bool GetNotifyIcon(HWND Window, UINT Id, NOTIFYICONDATA* Out);

	// --- Pop-up menus ------------------------------------------------------
	struct MenuItem
	{
		UINT Id;
		const char16_t* Text;
	};
	// Picks an item of a menu shown at (X, Y); 0 closes it without a choice.
	typedef UINT (*MenuChooser)(const MenuItem* Items, int Count, int X, int Y);
	// Headless nobody is there to choose, so a menu closes at once unless a
	// chooser is installed (tests); returns the chooser before.
	MenuChooser SetMenuChooser(MenuChooser Chooser);
	// Shows the items for Owner until one is chosen or the menu is closed; the
	// chosen item's id comes to Owner as a posted WM_COMMAND. False when nothing was chosen.
	bool TrackPopupMenu(const MenuItem* Items, int Count, int X, int Y, HWND Owner);

	// --- Dialogs -----------------------------------------------------------
	struct DialogItem
	{
		const char16_t* ClassName;
		const char16_t* Text;
		int Id;
		uint32_t Style;
		int X, Y, Width, Height; // dialog units
	};
	struct DialogTemplate
	{
		uint32_t Style;
		uint32_t ExStyle;
		int X, Y, Width, Height; // dialog units
		const char16_t* Caption;
		const char16_t* FontName;
		int PointSize;
		const DialogItem* Items;
		int ItemCount;
	};
	// The resources of a module: dialog templates by number. The template must outlive its use.
	bool RegisterDialogResource(HINSTANCE Instance, int ResourceId, const DialogTemplate* Template);
	// Modeless: the dialog and its controls, WM_INITDIALOG sent; none when the resource is unknown.
	HWND CreateDialogParam(HINSTANCE Instance, int ResourceId, HWND Owner, DLGPROC Proc, LPARAM InitParam);
	// Modal: runs its own message loop until EndDialog; -1 when the dialog could not be made.
	INT_PTR DialogBoxParam(HINSTANCE Instance, int ResourceId, HWND Owner, DLGPROC Proc, LPARAM InitParam);
	bool EndDialog(HWND Dialog, INT_PTR Result);
	LRESULT DefDlgProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam);
	// Pixels of dialog units for the dialog's font.
	void MapDialogRect(HWND Dialog, RECT* Rect);

	// The class name of the built-in dialog class.
	extern const char16_t* const DialogClassName;

	// Packing helpers of WPARAM / LPARAM.
	inline uint32_t LoWord(uintptr_t V) { return static_cast<uint32_t>(V & 0xFFFF); }
	inline uint32_t HiWord(uintptr_t V) { return static_cast<uint32_t>((V >> 16) & 0xFFFF); }
	inline WPARAM MakeWParam(uint32_t Lo, uint32_t Hi) { return static_cast<WPARAM>((Lo & 0xFFFF) | ((Hi & 0xFFFF) << 16)); }
}
