// Game windows over SDL2. SDL's events are translated into the window
// messages of the Win32 model (the numbers of Win32WindowMessages.h) and
// queued per window, so a window procedure written for those messages runs
// unchanged. The layer keeps its own key-down table from the events it saw,
// which synthetic events (SDL_PushEvent) update just as real ones do.
// Headless: SDL_VIDEODRIVER=offscreen or dummy gives windows without a screen.
#pragma once

#include "platform/win32/Win32Windows.h"

#include <cstdint>
#include <string>

namespace plat::sdl
{
	typedef uint32_t WindowId; // 0 is no window

	struct WindowMessage
	{
		WindowId Window;
		UINT Message;
		WPARAM WParam;
		LPARAM LParam;
	};

	// Mouse-key bits of the mouse messages' WParam.
	enum : uint32_t { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10, MK_XBUTTON1 = 0x20, MK_XBUTTON2 = 0x40 };
	// WM_SIZE kinds, WM_ACTIVATE states and system commands.
	enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
	enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };
	enum : uint32_t { SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_NEXTWINDOW = 0xF040,
		SC_PREVWINDOW = 0xF050, SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100, SC_TASKLIST = 0xF130, SC_SCREENSAVE = 0xF140,
		SC_HOTKEY = 0xF150, SC_MONITORPOWER = 0xF170 };
	// The wheel delta of one notch.
	enum : int { WHEEL_DELTA = 120 };

	// --- Video ---------------------------------------------------------------
	// Starts SDL's video (and joystick) subsystems once; false when no video
	// driver can start (no display and no headless driver asked for).
	bool StartVideo();
	void StopVideo();
	bool IsVideoStarted();
	// The running driver draws nowhere (offscreen, dummy).
	bool IsHeadlessDriver();
	// Bits per pixel of the desktop; a 24-bit desktop stores 4 bytes a pixel and counts as 32.
	int DesktopBitsPerPixel();
	// What a reported depth counts as (24 -> 32, others as they are).
	int EffectiveDesktopBits(int ReportedBits);

	// --- Windows -------------------------------------------------------------
	// X or Y of CW_USEDEFAULT centres the window. 0 on failure.
	WindowId CreateGameWindow(const char16_t* Title, int X, int Y, int ClientWidth, int ClientHeight, bool Visible);
	bool DestroyGameWindow(WindowId Window);
	bool IsGameWindow(WindowId Window);
	bool SetWindowTitle(WindowId Window, const char16_t* Title);
	std::u16string GetWindowTitle(WindowId Window);
	// Answers whether the size changes (and a WM_SIZE will therefore follow).
	bool SetClientSize(WindowId Window, int Width, int Height);
	bool GetClientSize(WindowId Window, int& Width, int& Height);
	bool SetWindowPosition(WindowId Window, int X, int Y);
	bool GetWindowPosition(WindowId Window, int& X, int& Y);
	bool SetFullscreen(WindowId Window, bool Fullscreen);
	bool IsFullscreenWindow(WindowId Window);
	// SW_HIDE, SW_SHOW, SW_MINIMIZE, SW_SHOWMINNOACTIVE, SW_RESTORE and SW_SHOWMAXIMIZED.
	bool ShowGameWindow(WindowId Window, int Command);
	bool IsMinimized(WindowId Window);
	bool RaiseGameWindow(WindowId Window);
	// The window that has the keyboard focus, from the focus events seen.
	WindowId GetFocusWindow();

	// --- Mouse ---------------------------------------------------------------
	// Capture grabs the pointer and makes motion relative; motion then moves a
	// virtual cursor that WarpMouse puts back.
	void SetMouseCapture(WindowId Window, bool Capture);
	bool IsMouseCaptured(WindowId Window);
	void SetMouseClip(WindowId Window, bool Clip);
	// The cursor in client coordinates of the window (the virtual one while captured).
	void WarpMouse(WindowId Window, int X, int Y);
	void GetCursorPosition(WindowId Window, int& X, int& Y);
	// Shows or hides the system cursor.
	void ShowCursor(bool Show);
	// 0 arrow, 1 all directions, 2 north-east/south-west, 3 north/south,
	// 4 north-west/south-east, 5 west/east, 6 wait.
	void SetCursorShape(int Index);
	int GetCursorShape();

	// Buffered raw mouse data, as a system mouse device reports it: offsets,
	// wheel deltas and button transitions in the order they came, at most
	// MaxRawMouseEvents (later ones are dropped until the buffer is read).
	enum ERawMouseKind { RAWMOUSE_X, RAWMOUSE_Y, RAWMOUSE_Wheel, RAWMOUSE_Button0, RAWMOUSE_Button1, RAWMOUSE_Button2 };
	struct RawMouseEvent
	{
		ERawMouseKind Kind;
		// The offset or delta; for a button 0x80 when pressed, 0 when released.
		int Value;
	};
	enum : int { MaxRawMouseEvents = 1024 };
	bool ReadRawMouse(RawMouseEvent& Out);

	// --- Keyboard state -------------------------------------------------------
	// 0x8000 while the key is down, bit 0 while a lock key is toggled on.
	uint16_t GetKeyState(int VirtualKey);
	// All keys up; the lock toggles stay.
	void ClearKeyState();

	// --- Messages -------------------------------------------------------------
	// Takes every pending SDL event and queues its messages.
	void PumpEvents();
	// The first queued message for Window (0 for any) within Min..Max (both 0 for any).
	bool PeekWindowMessage(WindowMessage& Out, WindowId Window, UINT Min, UINT Max, bool Remove);
	// Queues a message as if SDL had reported it (the window's own requests).
	void PostWindowMessage(WindowId Window, UINT Message, WPARAM WParam, LPARAM LParam);
	// Drops every queued message of the window.
	void DropWindowMessages(WindowId Window);

	// The registered number of the old wheel message "MSWHEEL_ROLLMSG".
	UINT WheelRollMessage();

	inline LPARAM MakeLParam(int Lo, int Hi) { return static_cast<LPARAM>(static_cast<uint32_t>((Lo & 0xFFFF) | ((Hi & 0xFFFF) << 16))); }
	inline int SignedLoWord(LPARAM V) { return static_cast<int16_t>(static_cast<uint16_t>(V & 0xFFFF)); }
	inline int SignedHiWord(LPARAM V) { return static_cast<int16_t>(static_cast<uint16_t>((V >> 16) & 0xFFFF)); }
}
