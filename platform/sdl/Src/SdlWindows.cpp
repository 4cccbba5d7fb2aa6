/*
 * Turns SDL events into queued window messages and answers state queries from what those events
 * left behind. PumpEvents drains SDL and passes each event to Translate, which updates the shared
 * layer state and appends messages; PeekWindowMessage later takes them out, so no window procedure
 * runs during the pump. StartVideo must come before a window can be created, and a window is known
 * only while it has an entry in the layer's map. Focus, minimised state, held keys and buttons
 * therefore change when events are pumped, not when a request is made.
 */
#include "platform/sdl/SdlWindows.h"
#include "platform/sdl/SdlKeys.h"

#include <SDL2/SDL.h>

#include <bitset>
#include <cstring>
#include <deque>
#include <map>

namespace plat::sdl
{
	namespace
	{
		// Created with the window and erased with it. Captured and Clipped are kept apart because
		// both want SDL's one window grab, which must stay on while either holds.
		struct FWindowState
		{
			bool Captured = false;
			bool Clipped = false;
			// Follows SDL's window events; while it is set, OnWindow posts no message for plain
			// size changes.
			bool Minimized = false;
			// The cursor while captured: relative motion moves it, WarpMouse sets it.
			int VirtualX = 0, VirtualY = 0;
			// Full screen is a borderless window over the whole display (see
			// SetFullscreen); the window's place and size before it come back after.
			bool Fullscreen = false;
			// Valid only once full screen has been entered; SetClientSize may replace the size
			// meanwhile.
			int WindowedX = 0, WindowedY = 0, WindowedW = 0, WindowedH = 0;
		};

		// The state shared by every function here. Nothing locks it, so callers must not use the
		// layer from several threads at once. StopVideo resets it except for the lock toggles.
		struct FLayer
		{
			bool Started = false;
			std::deque<WindowMessage> Queue;
			std::map<WindowId, FWindowState> Windows;
			WindowId Focus = 0;
			// Indexed by scan code rather than virtual key, so the left and right modifiers are
			// tracked separately.
			std::bitset<SDL_NUM_SCANCODES> KeysDown;
			bool CapsToggled = false, NumToggled = false, ScrollToggled = false;
			uint32_t Buttons = 0; // MK_ bits of the mouse buttons held
			// Filled on first use by SetCursorShape and freed by StopVideo.
			SDL_Cursor* Cursors[7] = {};
			int CursorShape = 0;
			std::deque<RawMouseEvent> RawMouse;
		};

		FLayer& Layer()
		{
			static FLayer L;
			return L;
		}

		// Gives null for 0, for a window SDL no longer has and for an SDL window this layer did
		// not create. Public functions call it before indexing the map, since indexing with an
		// unknown id would add an entry.
		SDL_Window* Find(WindowId Window)
		{
			return Window && Layer().Windows.count(Window) ? SDL_GetWindowFromID(Window) : nullptr;
		}

		std::string Utf8(const char16_t* Text)
		{
			std::string Out;
			for (; Text && *Text; ++Text)
			{
				uint32_t C = *Text;
				// Surrogate halves are not joined, so a character beyond U+FFFF becomes two
				// question marks.
				if (C >= 0xD800 && C <= 0xDFFF) C = '?';
				// One, two or three bytes by size. U+00E9 takes two: 0xC0 | 3 = 0xC3, then 0x80 |
				// 0x29 = 0xA9.
				if (C < 0x80) Out += static_cast<char>(C);
				else if (C < 0x800) { Out += static_cast<char>(0xC0 | (C >> 6)); Out += static_cast<char>(0x80 | (C & 0x3F)); }
				else { Out += static_cast<char>(0xE0 | (C >> 12)); Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F)); Out += static_cast<char>(0x80 | (C & 0x3F)); }
			}
			return Out;
		}

		// Code points of UTF-8 text; a broken sequence gives one '?' per byte.
		template <class F> void ForEachCodePoint(const char* Text, F Emit)
		{
			const unsigned char* P = reinterpret_cast<const unsigned char*>(Text);
			while (*P)
			{
				uint32_t C = *P;
				// The number of continuation bytes the lead byte announces: 0xC3 >> 5 is 6, so one
				// follows. A stray continuation byte or an impossible lead gives -1.
				int More = C < 0x80 ? 0 : (C >> 5) == 6 ? 1 : (C >> 4) == 14 ? 2 : (C >> 3) == 30 ? 3 : -1;
				if (More < 0) { Emit('?'); ++P; continue; }
				C = More == 0 ? C : More == 1 ? (C & 0x1F) : More == 2 ? (C & 0x0F) : (C & 0x07);
				int i = 1;
				for (; i <= More; ++i)
				{
					// The terminating zero fails this test too, so a sequence cut off at the end
					// is never read past it.
					if ((P[i] & 0xC0) != 0x80) break;
					C = (C << 6) | (P[i] & 0x3F);
				}
				// Steps over the lead byte alone; the bytes after it are examined afresh, so a
				// valid character that follows is kept.
				if (i <= More) { Emit('?'); ++P; continue; }
				Emit(C);
				P += More + 1;
			}
		}

		bool AltDown()
		{
			const FLayer& L = Layer();
			return L.KeysDown[SDL_SCANCODE_LALT] || L.KeysDown[SDL_SCANCODE_RALT];
		}

		// Takes Shift and Control from the layer's own key table, so they agree with the events
		// translated so far, synthetic ones included.
		uint32_t MouseKeyBits()
		{
			const FLayer& L = Layer();
			uint32_t Bits = L.Buttons;
			if (L.KeysDown[SDL_SCANCODE_LSHIFT] || L.KeysDown[SDL_SCANCODE_RSHIFT]) Bits |= MK_SHIFT;
			if (L.KeysDown[SDL_SCANCODE_LCTRL] || L.KeysDown[SDL_SCANCODE_RCTRL]) Bits |= MK_CONTROL;
			return Bits;
		}

		void Raw(ERawMouseKind Kind, int Value)
		{
			std::deque<RawMouseEvent>& Q = Layer().RawMouse;
			// A zero offset says nothing and is dropped, but a button's zero is its release and
			// must be kept. The test relies on the button kinds coming last in the enum.
			if (Value != 0 || Kind >= RAWMOUSE_Button0)
				if (Q.size() < static_cast<size_t>(MaxRawMouseEvents)) Q.push_back({Kind, Value});
		}

		void Post(WindowId Window, UINT Message, WPARAM WParam, LPARAM LParam)
		{
			Layer().Queue.push_back({Window, Message, WParam, LParam});
		}

		// Keyboard events without a window go to the focus window; those of a
		// window without the focus only change the key table, as the keys of
		// another program would.
		WindowId KeyTarget(Uint32 WindowID)
		{
			const FLayer& L = Layer();
			const WindowId Target = WindowID ? WindowID : L.Focus;
			// The result is 0 unless the target both has the focus and is still a known window.
			return Target && Target == L.Focus && L.Windows.count(Target) ? Target : 0;
		}

		void OnKey(const SDL_KeyboardEvent& E, bool Down)
		{
			FLayer& L = Layer();
			const int Code = E.keysym.scancode;
			if (Code <= SDL_SCANCODE_UNKNOWN || Code >= SDL_NUM_SCANCODES) return;
			const bool WasDown = L.KeysDown[static_cast<size_t>(Code)];
			// The table changes before the target is checked, so GetKeyState stays right even for
			// keys that produce no message.
			L.KeysDown[static_cast<size_t>(Code)] = Down;
			// Only the change from up to down flips a lock, so auto-repeat of a held Caps Lock
			// does not toggle it again.
			if (Down && !WasDown)
			{
				if (Code == SDL_SCANCODE_CAPSLOCK) L.CapsToggled = !L.CapsToggled;
				if (Code == SDL_SCANCODE_NUMLOCKCLEAR) L.NumToggled = !L.NumToggled;
				if (Code == SDL_SCANCODE_SCROLLLOCK) L.ScrollToggled = !L.ScrollToggled;
			}
			const WindowId Target = KeyTarget(E.windowID);
			const uint8_t Key = VirtualKeyOfScancode(Code);
			if (!Target || !Key) return;
			// When Alt itself is released the table already shows it up, so the key is tested as
			// well to make the release a system message.
			const bool Alt = AltDown() || (!Down && Key == plat::VK_MENU);
			// VK_F1 + 9 is F10, which counts as a system key even without Alt.
			const bool Sys = Alt || Key == VK_F1 + 9;
			// The low word is a repeat count of 1 and bits 16 to 23 hold the low byte of SDL's
			// scan code. Bit 29 marks Alt, bit 30 a key that was already down and bit 31 a
			// release. For the A key, scan code 4, a first press gives 0x00040001 and the release
			// 0xC0040001.
			LPARAM LParam = 1 | (static_cast<LPARAM>(Code & 0xFF) << 16);
			if (Alt) LParam |= LPARAM(1) << 29;
			if (!Down || WasDown || E.repeat) LParam |= LPARAM(1) << 30;
			if (!Down) LParam |= LPARAM(1) << 31;
			Post(Target, Down ? (Sys ? plat::WM_SYSKEYDOWN : plat::WM_KEYDOWN) : (Sys ? plat::WM_SYSKEYUP : plat::WM_KEYUP), Key, LParam);
			// The control characters that key translation types; carriage return is never typed.
			const bool Ctrl = L.KeysDown[SDL_SCANCODE_LCTRL] || L.KeysDown[SDL_SCANCODE_RCTRL];
			// SDL's text events do not carry these characters, so they are typed here; printable
			// text arrives through OnText.
			if (Down && !Alt && !Ctrl && (Key == plat::VK_BACK || Key == plat::VK_TAB || Key == plat::VK_ESCAPE))
				Post(Target, plat::WM_CHAR, Key, LParam);
		}

		void OnText(const SDL_TextInputEvent& E)
		{
			const WindowId Target = KeyTarget(E.windowID);
			if (!Target) return;
			// Posts one WM_CHAR per code point, so a single SDL text event can yield several
			// messages.
			ForEachCodePoint(E.text, [&](uint32_t C)
			{
				if (C == '\r' || C == '\n') return;
				// Text is Latin-1 here: anything beyond it narrows to 127.
				Post(Target, plat::WM_CHAR, C < 256 ? C : 127, 1);
			});
		}

		// The position a mouse message carries: the virtual cursor while captured.
		void PointerOf(WindowId Window, int X, int Y, int RelX, int RelY, bool Moves, int& OutX, int& OutY)
		{
			// Indexing would create an entry for an unknown id, so callers check that the window
			// is known first.
			FWindowState& W = Layer().Windows[Window];
			if (W.Captured)
			{
				// Only motion events move the virtual cursor; a button event reads it where it
				// stands.
				if (Moves) { W.VirtualX += RelX; W.VirtualY += RelY; }
				OutX = W.VirtualX;
				OutY = W.VirtualY;
			}
			else
			{
				OutX = X;
				OutY = Y;
			}
		}

		uint32_t ButtonBit(Uint8 Button)
		{
			switch (Button)
			{
			case SDL_BUTTON_LEFT: return MK_LBUTTON;
			case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
			case SDL_BUTTON_RIGHT: return MK_RBUTTON;
			case SDL_BUTTON_X1: return MK_XBUTTON1;
			case SDL_BUTTON_X2: return MK_XBUTTON2;
			default: return 0;
			}
		}

		void OnButton(const SDL_MouseButtonEvent& E, bool Down)
		{
			FLayer& L = Layer();
			if (!L.Windows.count(E.windowID)) return;
			const uint32_t Bit = ButtonBit(E.button);
			if (!Bit) return;
			// Done before MouseKeyBits is called, so a left press on its own carries MK_LBUTTON
			// and its release carries 0.
			if (Down) L.Buttons |= Bit; else L.Buttons &= ~Bit;
			// Raw buttons are numbered left, right, middle; the two extra buttons have no raw kind
			// and give only window messages.
			if (Bit == MK_LBUTTON || Bit == MK_RBUTTON || Bit == MK_MBUTTON)
				Raw(Bit == MK_LBUTTON ? RAWMOUSE_Button0 : Bit == MK_RBUTTON ? RAWMOUSE_Button1 : RAWMOUSE_Button2, Down ? 0x80 : 0);
			int X, Y;
			PointerOf(E.windowID, E.x, E.y, 0, 0, false, X, Y);
			UINT Message = 0;
			WPARAM WParam = MouseKeyBits();
			switch (Bit)
			{
			case MK_LBUTTON: Message = Down ? plat::WM_LBUTTONDOWN : plat::WM_LBUTTONUP; break;
			case MK_RBUTTON: Message = Down ? plat::WM_RBUTTONDOWN : plat::WM_RBUTTONUP; break;
			case MK_MBUTTON: Message = Down ? plat::WM_MBUTTONDOWN : plat::WM_MBUTTONUP; break;
			default:
				// The high word names the button, 1 or 2. Pressing the second extra button alone
				// gives 0x40 | (2 << 16) = 0x20040.
				Message = Down ? plat::WM_XBUTTONDOWN : plat::WM_XBUTTONUP;
				// Which extra button: the bit is there on the release too.
				WParam |= Bit | (static_cast<WPARAM>(Bit == MK_XBUTTON1 ? 1 : 2) << 16);
				break;
			}
			Post(E.windowID, Message, WParam, MakeLParam(X, Y));
		}

		void OnWindow(const SDL_WindowEvent& E)
		{
			FLayer& L = Layer();
			const WindowId Window = E.windowID;
			// Events still arriving for a destroyed window end here.
			if (!L.Windows.count(Window)) return;
			FWindowState& W = L.Windows[Window];
			int Width = 0, Height = 0;
			GetClientSize(Window, Width, Height);
			switch (E.event)
			{
			case SDL_WINDOWEVENT_EXPOSED:
				Post(Window, plat::WM_PAINT, 0, 0);
				break;
			case SDL_WINDOWEVENT_SIZE_CHANGED:
				// Uses the size in the event, not the current one, so successive changes each
				// report their own. A minimised window stays silent; its later restore message
				// reports the size at that time.
				if (!W.Minimized) Post(Window, plat::WM_SIZE, SIZE_RESTORED, MakeLParam(E.data1, E.data2));
				break;
			case SDL_WINDOWEVENT_MINIMIZED:
				W.Minimized = true;
				Post(Window, plat::WM_SIZE, SIZE_MINIMIZED, 0);
				break;
			case SDL_WINDOWEVENT_MAXIMIZED:
				W.Minimized = false;
				Post(Window, plat::WM_SIZE, SIZE_MAXIMIZED, MakeLParam(Width, Height));
				break;
			case SDL_WINDOWEVENT_RESTORED:
				W.Minimized = false;
				Post(Window, plat::WM_SIZE, SIZE_RESTORED, MakeLParam(Width, Height));
				break;
			// Activation comes before focus here, and the loss below posts the same three kinds in
			// reverse order.
			case SDL_WINDOWEVENT_FOCUS_GAINED:
				L.Focus = Window;
				Post(Window, plat::WM_ACTIVATEAPP, 1, 0);
				Post(Window, plat::WM_ACTIVATE, WA_ACTIVE, 0);
				Post(Window, plat::WM_SETFOCUS, 0, 0);
				break;
			case SDL_WINDOWEVENT_FOCUS_LOST:
				// Another window may already have reported gaining the focus, and its claim must
				// not be wiped out.
				if (L.Focus == Window) L.Focus = 0;
				Post(Window, plat::WM_KILLFOCUS, 0, 0);
				Post(Window, plat::WM_ACTIVATE, WA_INACTIVE, 0);
				Post(Window, plat::WM_ACTIVATEAPP, 0, 0);
				break;
			case SDL_WINDOWEVENT_CLOSE:
				// Only a request: the window stays open until something calls DestroyGameWindow.
				Post(Window, plat::WM_SYSCOMMAND, SC_CLOSE, 0);
				break;
			default:
				break;
			}
		}

		void Translate(const SDL_Event& E)
		{
			FLayer& L = Layer();
			switch (E.type)
			{
			case SDL_KEYDOWN: OnKey(E.key, true); break;
			case SDL_KEYUP: OnKey(E.key, false); break;
			case SDL_TEXTINPUT: OnText(E.text); break;
			case SDL_MOUSEMOTION:
				if (L.Windows.count(E.motion.windowID))
				{
					// Raw offsets are recorded whether or not the pointer is captured.
					Raw(RAWMOUSE_X, E.motion.xrel);
					Raw(RAWMOUSE_Y, E.motion.yrel);
					int X, Y;
					PointerOf(E.motion.windowID, E.motion.x, E.motion.y, E.motion.xrel, E.motion.yrel, true, X, Y);
					Post(E.motion.windowID, plat::WM_MOUSEMOVE, MouseKeyBits(), MakeLParam(X, Y));
				}
				break;
			case SDL_MOUSEBUTTONDOWN: OnButton(E.button, true); break;
			case SDL_MOUSEBUTTONUP: OnButton(E.button, false); break;
			case SDL_MOUSEWHEEL:
				if (L.Windows.count(E.wheel.windowID) && E.wheel.y != 0)
				{
					// SDL reverses the sign when the system scrolls in the flipped direction; this
					// undoes it.
					long Notches = E.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -static_cast<long>(E.wheel.y) : E.wheel.y;
					long Delta = Notches * WHEEL_DELTA;
					Raw(RAWMOUSE_Wheel, static_cast<int>(Delta));
					// The message has 16 bits for the delta, so 300 notches, 36000, are held at
					// 32767 instead of wrapping negative. The raw event above keeps the full
					// value.
					Delta = Delta > 32767 ? 32767 : (Delta < -32768 ? -32768 : Delta);
					int X, Y;
					GetCursorPosition(E.wheel.windowID, X, Y);
					Post(E.wheel.windowID, plat::WM_MOUSEWHEEL, plat::MakeWParam(MouseKeyBits(), static_cast<uint32_t>(Delta)), MakeLParam(X, Y));
				}
				break;
			case SDL_WINDOWEVENT: OnWindow(E.window); break;
			default: break;
			}
		}
	}

	bool StartVideo()
	{
		FLayer& L = Layer();
		if (L.Started) return true;
		// Captured motion comes from the pointer's own moves, recentred by
		// warping: raw device input is not offered by every X server (virtual
		// ones and remote displays give none), and the viewport turns the
		// offsets from the centre into its mouse axes either way.
		SDL_SetHintWithPriority(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1", SDL_HINT_DEFAULT);
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
		L.Started = true;
		// Without this SDL need not send the text events that OnText turns into WM_CHAR.
		SDL_StartTextInput();
		return true;
	}

	void StopVideo()
	{
		FLayer& L = Layer();
		if (!L.Started) return;
		// Windows and cursors are released while the video subsystem still runs, because they
		// belong to it.
		for (auto& Entry : L.Windows)
			if (SDL_Window* W = SDL_GetWindowFromID(Entry.first)) SDL_DestroyWindow(W);
		// The pointers are also nulled, so SetCursorShape makes new cursors after a restart
		// instead of using freed ones.
		for (SDL_Cursor*& C : L.Cursors)
			if (C) { SDL_FreeCursor(C); C = nullptr; }
		L.Windows.clear();
		L.Queue.clear();
		L.Focus = 0;
		L.KeysDown.reset();
		L.Buttons = 0;
		L.CursorShape = 0;
		L.RawMouse.clear();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		L.Started = false;
	}

	bool IsVideoStarted() { return Layer().Started; }

	// Also true when video has not started or SDL names no driver.
	bool IsHeadlessDriver()
	{
		const char* Driver = Layer().Started ? SDL_GetCurrentVideoDriver() : nullptr;
		return !Driver || !std::strcmp(Driver, "offscreen") || !std::strcmp(Driver, "dummy");
	}

	int EffectiveDesktopBits(int ReportedBits)
	{
		return ReportedBits == 24 ? 32 : ReportedBits;
	}

	int DesktopBitsPerPixel()
	{
		SDL_DisplayMode Mode;
		// Assumes 32 bits when the desktop mode or its format cannot be learned.
		if (!Layer().Started || SDL_GetDesktopDisplayMode(0, &Mode) != 0 || Mode.format == SDL_PIXELFORMAT_UNKNOWN) return 32;
		return EffectiveDesktopBits(static_cast<int>(SDL_BITSPERPIXEL(Mode.format)));
	}

	WindowId CreateGameWindow(const char16_t* Title, int X, int Y, int ClientWidth, int ClientHeight, bool Visible)
	{
		if (!Layer().Started || ClientWidth <= 0 || ClientHeight <= 0) return 0;
		// Each coordinate is tested on its own, so a default X with a fixed Y centres only
		// horizontally.
		const int PosX = X == plat::CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : X;
		const int PosY = Y == plat::CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : Y;
		const Uint32 Flags = SDL_WINDOW_RESIZABLE | (Visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
		// A window on a screen can take the render device's OpenGL context; one
		// that cannot (no GL on this display) still opens, and the device then
		// draws offscreen.
		SDL_Window* W = IsHeadlessDriver() ? nullptr : SDL_CreateWindow(Utf8(Title).c_str(), PosX, PosY, ClientWidth, ClientHeight, Flags | SDL_WINDOW_OPENGL);
		// Serves both the headless case and a failed OpenGL attempt.
		if (!W) W = SDL_CreateWindow(Utf8(Title).c_str(), PosX, PosY, ClientWidth, ClientHeight, Flags);
		if (!W) return 0;
		const WindowId Id = SDL_GetWindowID(W);
		// From here on Find accepts the window. Events raised during creation are not lost, since
		// they are translated only at the next PumpEvents.
		Layer().Windows[Id] = FWindowState{};
		return Id;
	}

	bool DestroyGameWindow(WindowId Window)
	{
		SDL_Window* W = Find(Window);
		if (!W) return false;
		FLayer& L = Layer();
		// Must precede the destruction: SetMouseCapture needs a window it can still find, and
		// relative mouse mode belongs to SDL as a whole, so it would outlast the window.
		if (L.Windows[Window].Captured) SetMouseCapture(Window, false);
		SDL_DestroyWindow(W);
		L.Windows.erase(Window);
		if (L.Focus == Window) L.Focus = 0;
		// Keeps messages already queued from reaching code that would use a dead window.
		DropWindowMessages(Window);
		return true;
	}

	bool IsGameWindow(WindowId Window) { return Find(Window) != nullptr; }

	bool SetWindowTitle(WindowId Window, const char16_t* Title)
	{
		SDL_Window* W = Find(Window);
		if (!W) return false;
		SDL_SetWindowTitle(W, Utf8(Title).c_str());
		return true;
	}

	std::u16string GetWindowTitle(WindowId Window)
	{
		SDL_Window* W = Find(Window);
		std::u16string Out;
		// A code point that does not fit one UTF-16 unit becomes a question mark, as a surrogate
		// pair is not built.
		if (W) ForEachCodePoint(SDL_GetWindowTitle(W), [&](uint32_t C) { Out += static_cast<char16_t>(C < 0x10000 ? C : '?'); });
		return Out;
	}

	bool SetClientSize(WindowId Window, int Width, int Height)
	{
		SDL_Window* W = Find(Window);
		if (!W || Width <= 0 || Height <= 0) return false;
		FWindowState& State = Layer().Windows[Window];
		if (State.Fullscreen)
		{
			// A full-screen window keeps covering the display; the size is the one it returns to.
			State.WindowedW = Width;
			State.WindowedH = Height;
			return false;
		}
		int OldW = 0, OldH = 0;
		SDL_GetWindowSize(W, &OldW, &OldH);
		// An equal size changes nothing, so a caller told true here would wait for a WM_SIZE in
		// vain.
		if (OldW == Width && OldH == Height) return false;
		SDL_SetWindowSize(W, Width, Height);
		return true;
	}

	bool GetClientSize(WindowId Window, int& Width, int& Height)
	{
		SDL_Window* W = Find(Window);
		// Cleared before the check, so a failed call still leaves defined values.
		Width = Height = 0;
		if (!W) return false;
		SDL_GetWindowSize(W, &Width, &Height);
		return true;
	}

	bool SetWindowPosition(WindowId Window, int X, int Y)
	{
		SDL_Window* W = Find(Window);
		if (!W) return false;
		SDL_SetWindowPosition(W, X, Y);
		return true;
	}

	bool GetWindowPosition(WindowId Window, int& X, int& Y)
	{
		SDL_Window* W = Find(Window);
		X = Y = 0;
		if (!W) return false;
		SDL_GetWindowPosition(W, &X, &Y);
		return true;
	}

	bool SetFullscreen(WindowId Window, bool Fullscreen)
	{
		SDL_Window* W = Find(Window);
		if (!W) return false;
		FWindowState& State = Layer().Windows[Window];
		if (State.Fullscreen == Fullscreen) return true;
		// Full screen keeps the desktop's own mode: the monitor never switches,
		// a borderless window covers the display and the render device scales
		// its picture into it. A window manager's full-screen request is not
		// used: without a window manager it changes only what SDL believes the
		// window's size to be, never the window.
		if (Fullscreen)
		{
			const int Display = SDL_GetWindowDisplayIndex(W);
			SDL_Rect Bounds;
			// Fails before anything has changed, so the window stays as it was.
			if (SDL_GetDisplayBounds(Display < 0 ? 0 : Display, &Bounds) != 0) return false;
			// Place and size are saved before the border and size calls below alter them.
			SDL_GetWindowPosition(W, &State.WindowedX, &State.WindowedY);
			SDL_GetWindowSize(W, &State.WindowedW, &State.WindowedH);
			State.Fullscreen = true;
			SDL_SetWindowBordered(W, SDL_FALSE);
			SDL_SetWindowResizable(W, SDL_FALSE);
			SDL_SetWindowPosition(W, Bounds.x, Bounds.y);
			SDL_SetWindowSize(W, Bounds.w, Bounds.h);
			SDL_RaiseWindow(W);
		}
		else
		{
			State.Fullscreen = false;
			SDL_SetWindowBordered(W, SDL_TRUE);
			SDL_SetWindowResizable(W, SDL_TRUE);
			// Restores the saved size, or the one SetClientSize stored while the window was full
			// screen.
			if (State.WindowedW > 0 && State.WindowedH > 0) SDL_SetWindowSize(W, State.WindowedW, State.WindowedH);
			SDL_SetWindowPosition(W, State.WindowedX, State.WindowedY);
		}
		return true;
	}

	bool IsFullscreenWindow(WindowId Window)
	{
		return Find(Window) && Layer().Windows[Window].Fullscreen;
	}

	// The result is whether the window was visible before the command, not whether the command
	// worked; an unknown window also gives false.
	bool ShowGameWindow(WindowId Window, int Command)
	{
		SDL_Window* W = Find(Window);
		if (!W) return false;
		const bool WasVisible = (SDL_GetWindowFlags(W) & SDL_WINDOW_SHOWN) != 0;
		switch (Command)
		{
		case plat::SW_HIDE: SDL_HideWindow(W); break;
		case plat::SW_MINIMIZE: case plat::SW_SHOWMINNOACTIVE: case plat::SW_SHOWMINIMIZED: SDL_MinimizeWindow(W); break;
		case plat::SW_SHOWMAXIMIZED: SDL_MaximizeWindow(W); break;
		case plat::SW_RESTORE: SDL_RestoreWindow(W); break;
		default: SDL_ShowWindow(W); break;
		}
		return WasVisible;
	}

	bool IsMinimized(WindowId Window)
	{
		// Lags behind a minimise request until PumpEvents has translated the matching event.
		return Find(Window) && Layer().Windows[Window].Minimized;
	}

	bool RaiseGameWindow(WindowId Window)
	{
		SDL_Window* W = Find(Window);
		if (!W) return false;
		SDL_RaiseWindow(W);
		return true;
	}

	WindowId GetFocusWindow() { return Layer().Focus; }

	void SetMouseCapture(WindowId Window, bool Capture)
	{
		SDL_Window* W = Find(Window);
		if (!W) return;
		FWindowState& S = Layer().Windows[Window];
		// A repeated capture must not restart the virtual cursor from the system pointer.
		if (S.Captured == Capture) return;
		if (Capture)
		{
			int X = 0, Y = 0;
			// The virtual cursor starts where the real one is, so positions do not jump on
			// capture.
			SDL_GetMouseState(&X, &Y);
			S.VirtualX = X;
			S.VirtualY = Y;
		}
		S.Captured = Capture;
		// A driver without relative motion still reports offsets from positions.
		SDL_SetRelativeMouseMode(Capture ? SDL_TRUE : SDL_FALSE);
		// Releasing the capture keeps the grab while clipping is still wanted; SetMouseClip
		// applies the same rule the other way round.
		SDL_SetWindowGrab(W, Capture || S.Clipped ? SDL_TRUE : SDL_FALSE);
	}

	bool IsMouseCaptured(WindowId Window)
	{
		return Find(Window) && Layer().Windows[Window].Captured;
	}

	void SetMouseClip(WindowId Window, bool Clip)
	{
		SDL_Window* W = Find(Window);
		if (!W) return;
		FWindowState& S = Layer().Windows[Window];
		S.Clipped = Clip;
		SDL_SetWindowGrab(W, Clip || S.Captured ? SDL_TRUE : SDL_FALSE);
	}

	void WarpMouse(WindowId Window, int X, int Y)
	{
		SDL_Window* W = Find(Window);
		if (!W) return;
		FWindowState& S = Layer().Windows[Window];
		if (S.Captured)
		{
			// Moves no system pointer and posts no WM_MOUSEMOVE. After a warp to 320, 240 a motion
			// of +5, 0 reports 325, 240.
			S.VirtualX = X;
			S.VirtualY = Y;
		}
		else
			SDL_WarpMouseInWindow(W, X, Y);
	}

	void GetCursorPosition(WindowId Window, int& X, int& Y)
	{
		X = Y = 0;
		if (!Find(Window)) return;
		const FWindowState& S = Layer().Windows[Window];
		if (S.Captured)
		{
			X = S.VirtualX;
			Y = S.VirtualY;
		}
		else
			SDL_GetMouseState(&X, &Y);
	}

	void ShowCursor(bool Show)
	{
		if (Layer().Started) SDL_ShowCursor(Show ? SDL_ENABLE : SDL_DISABLE);
	}

	void SetCursorShape(int Index)
	{
		static const SDL_SystemCursor Shapes[7] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_SIZENESW,
			SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_WAIT};
		FLayer& L = Layer();
		if (Index < 0 || Index > 6) return;
		// Remembered even before video starts, so GetCursorShape answers with it although no
		// cursor is set.
		L.CursorShape = Index;
		if (!L.Started) return;
		// A cursor that could not be created stays null and is tried again on the next request.
		if (!L.Cursors[Index]) L.Cursors[Index] = SDL_CreateSystemCursor(Shapes[Index]);
		if (L.Cursors[Index]) SDL_SetCursor(L.Cursors[Index]);
	}

	int GetCursorShape() { return Layer().CursorShape; }

	bool ReadRawMouse(RawMouseEvent& Out)
	{
		std::deque<RawMouseEvent>& Q = Layer().RawMouse;
		if (Q.empty()) return false;
		Out = Q.front();
		Q.pop_front();
		return true;
	}

	uint16_t GetKeyState(int VirtualKey)
	{
		const FLayer& L = Layer();
		if (VirtualKey <= 0 || VirtualKey > 255) return 0;
		uint16_t State = 0;
		switch (VirtualKey)
		{
		// Mouse buttons are answered from the held-button bits and never reach the key scan below.
		case VK_LBUTTON: return (L.Buttons & MK_LBUTTON) ? 0x8000 : 0;
		case VK_RBUTTON: return (L.Buttons & MK_RBUTTON) ? 0x8000 : 0;
		case VK_MBUTTON: return (L.Buttons & MK_MBUTTON) ? 0x8000 : 0;
		case VK_XBUTTON1: return (L.Buttons & MK_XBUTTON1) ? 0x8000 : 0;
		case VK_XBUTTON2: return (L.Buttons & MK_XBUTTON2) ? 0x8000 : 0;
		// The toggle bit joins the down bit found below: Caps Lock on and held gives 0x8001, on
		// but released gives 1.
		case VK_CAPITAL: State = L.CapsToggled ? 1 : 0; break;
		case VK_NUMLOCK: State = L.NumToggled ? 1 : 0; break;
		case VK_SCROLL: State = L.ScrollToggled ? 1 : 0; break;
		default: break;
		}
		// Scans the whole table because several keys can share one code: VK_RETURN is down for
		// either Enter key, VK_SHIFT for either Shift and VK_LSHIFT only for the left one.
		for (int Code = 1; Code < SDL_NUM_SCANCODES; ++Code)
			if (L.KeysDown[static_cast<size_t>(Code)] && (VirtualKeyOfScancode(Code) == VirtualKey || SidedVirtualKeyOfScancode(Code) == VirtualKey))
				return static_cast<uint16_t>(State | 0x8000);
		return State;
	}

	void ClearKeyState()
	{
		FLayer& L = Layer();
		// Posts no key-up messages. A key still held physically counts as up until SDL reports it
		// down again.
		L.KeysDown.reset();
		L.Buttons = 0;
	}

	void PumpEvents()
	{
		if (!Layer().Started) return;
		SDL_Event E;
		while (SDL_PollEvent(&E)) Translate(E);
	}

	bool PeekWindowMessage(WindowMessage& Out, WindowId Window, UINT Min, UINT Max, bool Remove)
	{
		std::deque<WindowMessage>& Q = Layer().Queue;
		for (auto It = Q.begin(); It != Q.end(); ++It)
		{
			if (Window && It->Window != Window) continue;
			// The range includes both ends and is ignored only when both are 0; messages passed
			// over keep their place in the queue.
			if ((Min || Max) && (It->Message < Min || It->Message > Max)) continue;
			Out = *It;
			// Erasing invalidates the iterator, so the message is copied out first and the loop
			// ends at once.
			if (Remove) Q.erase(It);
			return true;
		}
		return false;
	}

	void PostWindowMessage(WindowId Window, UINT Message, WPARAM WParam, LPARAM LParam)
	{
		Post(Window, Message, WParam, LParam);
	}

	void DropWindowMessages(WindowId Window)
	{
		std::deque<WindowMessage>& Q = Layer().Queue;
		// Erasing yields the next position, so the loop advances by itself only past messages it
		// keeps.
		for (auto It = Q.begin(); It != Q.end();)
			It = It->Window == Window ? Q.erase(It) : It + 1;
	}

	UINT WheelRollMessage()
	{
		// Registered on the first call and reused after that.
		static const UINT Message = plat::RegisterWindowMessage(u"MSWHEEL_ROLLMSG");
		return Message;
	}
}
