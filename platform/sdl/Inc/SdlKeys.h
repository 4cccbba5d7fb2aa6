// Physical keys as the virtual-key codes the key bindings and ini files use:
// letters and digits as their upper-case ASCII codes, F1-F24, the keypad,
// the punctuation keys as the OEM codes of a US layout, and both sides of
// Shift, Control and Alt as the one code of each pair.
#pragma once

#include <cstdint>

namespace plat::sdl
{
	// Virtual-key codes beyond the few of the message header.
	enum : uint8_t
	{
		VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_XBUTTON1 = 0x05, VK_XBUTTON2 = 0x06,
		VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
		VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
		VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
		VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
		VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F13 = 0x7C, VK_F24 = 0x87,
		VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
		VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5,
		VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
		VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
		VK_OEM_102 = 0xE2,
	};

	// The virtual key of an SDL scan code; 0 for a key the game has no code for.
	uint8_t VirtualKeyOfScancode(int Scancode);
	// The side-specific code of a modifier scan code (VK_LSHIFT ...), else the plain one.
	uint8_t SidedVirtualKeyOfScancode(int Scancode);
}
