/*
 * Translates SDL scan codes, which name physical key positions, into virtual-key codes without
 * keeping any state. Contiguous runs of keys are mapped by offset and the rest by a switch. The
 * side-specific lookup handles the modifiers itself and hands everything else to the plain one.
 */
#include "platform/sdl/SdlKeys.h"
#include "platform/win32/Win32WindowMessages.h"

#include <SDL2/SDL_scancode.h>

namespace plat::sdl
{
	uint8_t VirtualKeyOfScancode(int Scancode)
	{
		// Relies on SDL numbering the letters in alphabetical order: SDL_SCANCODE_C lies 2 past A
		// and gives 'C'.
		if (Scancode >= SDL_SCANCODE_A && Scancode <= SDL_SCANCODE_Z) return static_cast<uint8_t>('A' + (Scancode - SDL_SCANCODE_A));
		// SDL orders the digit row 1..9, 0.
		if (Scancode >= SDL_SCANCODE_1 && Scancode <= SDL_SCANCODE_9) return static_cast<uint8_t>('1' + (Scancode - SDL_SCANCODE_1));
		// Zero follows 9 in SDL but precedes '1' in ASCII, so it cannot share the offset above.
		if (Scancode == SDL_SCANCODE_0) return '0';
		// F12 gives 0x70 + 11 = 0x7B, just below VK_F13. The two runs are separate because SDL's
		// codes for F13 onwards do not follow F12 directly.
		if (Scancode >= SDL_SCANCODE_F1 && Scancode <= SDL_SCANCODE_F12) return static_cast<uint8_t>(VK_F1 + (Scancode - SDL_SCANCODE_F1));
		if (Scancode >= SDL_SCANCODE_F13 && Scancode <= SDL_SCANCODE_F24) return static_cast<uint8_t>(VK_F13 + (Scancode - SDL_SCANCODE_F13));
		// The keypad also runs 1 to 9 and then 0, hence the extra 1: keypad 5 gives 0x60 + 1 + 4 =
		// 0x65.
		if (Scancode >= SDL_SCANCODE_KP_1 && Scancode <= SDL_SCANCODE_KP_9) return static_cast<uint8_t>(VK_NUMPAD0 + 1 + (Scancode - SDL_SCANCODE_KP_1));
		switch (Scancode)
		{
		case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
		case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
		case SDL_SCANCODE_KP_PLUS: return VK_ADD;
		case SDL_SCANCODE_KP_COMMA: return VK_SEPARATOR;
		case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
		case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
		case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
		// Shares its code with the main Return key, so the virtual key alone cannot tell the two
		// apart.
		case SDL_SCANCODE_KP_ENTER: return plat::VK_RETURN;
		case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
		case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
		case SDL_SCANCODE_BACKSPACE: return plat::VK_BACK;
		case SDL_SCANCODE_TAB: return plat::VK_TAB;
		case SDL_SCANCODE_RETURN: return plat::VK_RETURN;
		case SDL_SCANCODE_ESCAPE: return plat::VK_ESCAPE;
		case SDL_SCANCODE_SPACE: return plat::VK_SPACE;
		case SDL_SCANCODE_PAUSE: return VK_PAUSE;
		case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
		case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
		case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
		case SDL_SCANCODE_END: return VK_END;
		case SDL_SCANCODE_HOME: return VK_HOME;
		case SDL_SCANCODE_LEFT: return VK_LEFT;
		case SDL_SCANCODE_UP: return VK_UP;
		case SDL_SCANCODE_RIGHT: return VK_RIGHT;
		case SDL_SCANCODE_DOWN: return VK_DOWN;
		case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
		case SDL_SCANCODE_INSERT: return VK_INSERT;
		case SDL_SCANCODE_DELETE: return VK_DELETE;
		case SDL_SCANCODE_LGUI: return VK_LWIN;
		case SDL_SCANCODE_RGUI: return VK_RWIN;
		case SDL_SCANCODE_APPLICATION: return VK_APPS;
		// Both sides fold into one code here; SidedVirtualKeyOfScancode keeps them apart.
		case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return plat::VK_SHIFT;
		case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return plat::VK_CONTROL;
		case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return plat::VK_MENU;
		case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
		case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
		case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
		case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
		case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
		case SDL_SCANCODE_SLASH: return VK_OEM_2;
		case SDL_SCANCODE_GRAVE: return VK_OEM_3;
		case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
		case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
		case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
		case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
		case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
		// Callers test for this 0: the window layer still records such a key as down but posts no
		// key message for it.
		default: return 0;
		}
	}

	uint8_t SidedVirtualKeyOfScancode(int Scancode)
	{
		switch (Scancode)
		{
		case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
		case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
		case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
		case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
		case SDL_SCANCODE_LALT: return VK_LMENU;
		case SDL_SCANCODE_RALT: return VK_RMENU;
		default: return VirtualKeyOfScancode(Scancode);
		}
	}
}
