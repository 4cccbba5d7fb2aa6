// Shared state of the in-process window model: the window table, the window
// classes and the per-thread queues, all under one lock. Window procedures
// are always called with the lock released.
#pragma once

#include "platform/win32/Win32Bitmaps.h"
#include "platform/win32/Win32Windows.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::wm
{
	typedef std::chrono::steady_clock Clock;

	struct SentCall
	{
		MSG Msg{};
		LRESULT Result = 0;
		bool Done = false;
		ThreadId Sender = 0;
	};

	struct Timer
	{
		HWND Window = nullptr;
		uintptr_t Id = 0;
		UINT IntervalMs = 0;
		TIMERPROC Proc = nullptr;
		Clock::time_point Due;
	};

	struct Queue
	{
		ThreadId Owner = 0;
		std::condition_variable Wake;
		std::deque<MSG> Posted;
		std::deque<std::shared_ptr<SentCall>> Sent;
		std::vector<Timer> Timers;
		bool QuitPending = false;
		int QuitCode = 0;
		HWND Focus = nullptr;
	};

	struct ClassInfo
	{
		WNDCLASS Class{};
		std::u16string Name;
		std::u16string MenuName;
		ATOM Atom = 0;
	};

	struct Window
	{
		uint32_t Generation = 0;
		// When it was made, counted over the process: the order of siblings.
		uint64_t Sequence = 0;
		bool InUse = false;
		bool Destroying = false;
		ThreadId Thread = 0;
		std::u16string ClassName;
		WNDPROC Proc = nullptr;
		HINSTANCE Instance = nullptr;
		uint32_t Style = 0;
		uint32_t ExStyle = 0;
		HWND Parent = nullptr;
		intptr_t Id = 0;
		LONG_PTR UserData = 0;
		std::u16string Text;
		RECT Rect{};
		bool Topmost = false;
		bool Invalid = false;
		std::vector<unsigned char> Extra;
		std::vector<std::pair<std::u16string, void*>> Props;
		void* Image = nullptr;
		// Buttons: the check state that BM_SETCHECK set.
		WPARAM Check = 0;
		void* Font = nullptr;
		// Tab controls: the tabs (text, item value), the selected and the focused tab.
		std::vector<std::pair<std::u16string, LPARAM>> Tabs;
		int TabSelected = -1, TabFocused = -1;
		// Edit controls: the selection (start and end, the caret at the end), whether
		// the control redraws, and the first line scrolled to.
		int SelStart = 0, SelEnd = 0;
		bool Redraw = true;
		int ScrolledToLine = 0;
		// Rich edit controls: the most characters the text may hold.
		int TextLimit = 32767;
		// List boxes: the entries (a text when the list keeps strings, the item
		// value, the selected state and the row's height), the caret's entry,
		// the first entry shown, the height of a row of a fixed-height list, and
		// what an owner-drawn list's last paint drew (its client area).
		struct ListEntry { std::u16string Text; LPARAM Data = 0; bool Selected = false; int Height = 0; };
		std::vector<ListEntry> ListItems;
		int ListCaret = -1, ListTop = 0, ListItemHeight = 16;
		HBITMAP Surface = nullptr;
		// Dialog windows.
		bool IsDialog = false;
		DLGPROC DialogProc = nullptr;
		LONG_PTR DialogResultSlot = 0;
		LONG_PTR DialogUser = 0;
		bool DialogEnded = false;
		INT_PTR DialogResult = 0;
		int BaseUnitX = 6, BaseUnitY = 13;
	};

	struct State
	{
		std::mutex Lock;
		std::vector<Window> Windows;
		std::vector<uint32_t> FreeSlots;
		std::map<std::u16string, ClassInfo> Classes;
		ATOM NextAtom = 0xC000;
		std::map<std::u16string, UINT> RegisteredMessages;
		UINT NextRegisteredMessage = WM_REGISTERED_FIRST;
		std::map<ThreadId, std::shared_ptr<Queue>> Queues;
		uintptr_t NextThreadTimerId = 1;
		int ScreenWidth = 1024, ScreenHeight = 768;
		std::map<std::pair<HINSTANCE, int>, const DialogTemplate*> Dialogs;
		bool SystemClassesRegistered = false;
		uint64_t CreatedWindows = 0;
		HWND Capture = nullptr;
		int CursorResource = 0;
		std::vector<NOTIFYICONDATA> NotifyIcons;
		uint64_t (*TimerClock)() = nullptr;
	};

	// The one model; never destroyed, so windows may be touched from static destructors.
	State& Model();
	// Now on the clock the timers read (see SetTimerClock); under the lock.
	Clock::time_point TimerNow(const State& S);
	// Folds a name for case-insensitive comparison (ASCII letters only).
	std::u16string Fold(const char16_t* Name);

	// With the lock held.
	Window* Find(State& S, HWND Handle);
	HWND HandleOf(State& S, uint32_t Slot);
	std::shared_ptr<Queue> QueueOf(State& S, ThreadId Thread);
	// The calling thread's queue, made on first use.
	std::shared_ptr<Queue> CurrentQueue(State& S);
	void RemoveWindowTimers(State& S, HWND Handle);
	void RegisterSystemClasses(State& S);
	// The system edit control's procedure.
	LRESULT EditControlProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam);
	// The system rich edit control's procedure: the edit control's, and text streamed in and out.
	LRESULT RichEditProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam);
	// The system tab control's procedure.
	LRESULT TabControlProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam);
	// The system list box's procedure.
	LRESULT ListBoxProc(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam);

	// Without the lock: serves the calls sent to this thread.
	void ServeSentCalls(const std::shared_ptr<Queue>& Q);
	// Calls a window's procedure on this thread; 0 when the window is gone.
	LRESULT CallProcedure(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam);
}
