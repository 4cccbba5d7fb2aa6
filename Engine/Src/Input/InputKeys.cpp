/*
 * Gives known key codes their IK_ names and tells which codes may be bound to commands. The two
 * answers come from separate data, a table scanned by appBuiltInKeyName and the ranges written out
 * in appIsBindableKey. Neither consults the other, so a new key has to be entered in both. As they
 * stand, each code the ranges accept has a name in the table, but some named codes are not
 * accepted.
 */
#include "engine/Input/InputKeys.h"

namespace
{
	// Each name must begin with the three characters IK_, because GetKeyName cuts that many off
	// and FindKeyByName puts them in front before it compares.
	struct FKeyName { BYTE Code; const TCHAR* Name; };
	// The names of the codes the engine relies on; the script package's key
	// enumeration replaces this table when it is loaded.
	const FKeyName KeyNames[] = {
		{1, TEXT("IK_LeftMouse")}, {2, TEXT("IK_RightMouse")}, {4, TEXT("IK_MiddleMouse")},
		{5, TEXT("IK_ExtraMouse1")}, {6, TEXT("IK_ExtraMouse2")},
		{8, TEXT("IK_Backspace")}, {9, TEXT("IK_Tab")}, {13, TEXT("IK_Enter")},
		{16, TEXT("IK_Shift")}, {17, TEXT("IK_Ctrl")}, {18, TEXT("IK_Alt")}, {19, TEXT("IK_Pause")},
		{20, TEXT("IK_CapsLock")}, {27, TEXT("IK_Escape")},
		{32, TEXT("IK_Space")}, {33, TEXT("IK_PageUp")}, {34, TEXT("IK_PageDown")}, {35, TEXT("IK_End")},
		{36, TEXT("IK_Home")}, {37, TEXT("IK_Left")}, {38, TEXT("IK_Up")}, {39, TEXT("IK_Right")},
		{40, TEXT("IK_Down")}, {42, TEXT("IK_Print")}, {44, TEXT("IK_PrintScrn")}, {45, TEXT("IK_Insert")},
		{46, TEXT("IK_Delete")},
		{48, TEXT("IK_0")}, {49, TEXT("IK_1")}, {50, TEXT("IK_2")}, {51, TEXT("IK_3")}, {52, TEXT("IK_4")},
		{53, TEXT("IK_5")}, {54, TEXT("IK_6")}, {55, TEXT("IK_7")}, {56, TEXT("IK_8")}, {57, TEXT("IK_9")},
		{65, TEXT("IK_A")}, {66, TEXT("IK_B")}, {67, TEXT("IK_C")}, {68, TEXT("IK_D")}, {69, TEXT("IK_E")},
		{70, TEXT("IK_F")}, {71, TEXT("IK_G")}, {72, TEXT("IK_H")}, {73, TEXT("IK_I")}, {74, TEXT("IK_J")},
		{75, TEXT("IK_K")}, {76, TEXT("IK_L")}, {77, TEXT("IK_M")}, {78, TEXT("IK_N")}, {79, TEXT("IK_O")},
		{80, TEXT("IK_P")}, {81, TEXT("IK_Q")}, {82, TEXT("IK_R")}, {83, TEXT("IK_S")}, {84, TEXT("IK_T")},
		{85, TEXT("IK_U")}, {86, TEXT("IK_V")}, {87, TEXT("IK_W")}, {88, TEXT("IK_X")}, {89, TEXT("IK_Y")},
		{90, TEXT("IK_Z")},
		{96, TEXT("IK_NumPad0")}, {97, TEXT("IK_NumPad1")}, {98, TEXT("IK_NumPad2")}, {99, TEXT("IK_NumPad3")},
		{100, TEXT("IK_NumPad4")}, {101, TEXT("IK_NumPad5")}, {102, TEXT("IK_NumPad6")}, {103, TEXT("IK_NumPad7")},
		{104, TEXT("IK_NumPad8")}, {105, TEXT("IK_NumPad9")}, {106, TEXT("IK_GreyStar")}, {107, TEXT("IK_GreyPlus")},
		{108, TEXT("IK_Separator")}, {109, TEXT("IK_GreyMinus")}, {110, TEXT("IK_NumPadPeriod")}, {111, TEXT("IK_GreySlash")},
		{112, TEXT("IK_F1")}, {113, TEXT("IK_F2")}, {114, TEXT("IK_F3")}, {115, TEXT("IK_F4")}, {116, TEXT("IK_F5")},
		{117, TEXT("IK_F6")}, {118, TEXT("IK_F7")}, {119, TEXT("IK_F8")}, {120, TEXT("IK_F9")}, {121, TEXT("IK_F10")},
		{122, TEXT("IK_F11")}, {123, TEXT("IK_F12")}, {124, TEXT("IK_F13")}, {125, TEXT("IK_F14")}, {126, TEXT("IK_F15")},
		{127, TEXT("IK_F16")}, {128, TEXT("IK_F17")}, {129, TEXT("IK_F18")}, {130, TEXT("IK_F19")}, {131, TEXT("IK_F20")},
		{132, TEXT("IK_F21")}, {133, TEXT("IK_F22")}, {134, TEXT("IK_F23")}, {135, TEXT("IK_F24")},
		{144, TEXT("IK_NumLock")}, {145, TEXT("IK_ScrollLock")},
		{151, TEXT("IK_JoyPovUp")}, {152, TEXT("IK_JoyPovDown")}, {153, TEXT("IK_JoyPovLeft")}, {154, TEXT("IK_JoyPovRight")},
		{186, TEXT("IK_Semicolon")}, {187, TEXT("IK_Equals")}, {188, TEXT("IK_Comma")}, {189, TEXT("IK_Minus")},
		{190, TEXT("IK_Period")}, {191, TEXT("IK_Slash")}, {192, TEXT("IK_Tilde")},
		{196, TEXT("IK_Joy1")}, {197, TEXT("IK_Joy2")}, {198, TEXT("IK_Joy3")}, {199, TEXT("IK_Joy4")},
		{200, TEXT("IK_Joy5")}, {201, TEXT("IK_Joy6")}, {202, TEXT("IK_Joy7")}, {203, TEXT("IK_Joy8")},
		{204, TEXT("IK_Joy9")}, {205, TEXT("IK_Joy10")}, {206, TEXT("IK_Joy11")}, {207, TEXT("IK_Joy12")},
		{208, TEXT("IK_Joy13")}, {209, TEXT("IK_Joy14")}, {210, TEXT("IK_Joy15")}, {211, TEXT("IK_Joy16")},
		{212, TEXT("IK_Joy17")}, {213, TEXT("IK_Joy18")}, {214, TEXT("IK_JoyLeftTrigger")}, {215, TEXT("IK_JoyRightTrigger")},
		{219, TEXT("IK_LeftBracket")}, {220, TEXT("IK_Backslash")}, {221, TEXT("IK_RightBracket")}, {222, TEXT("IK_SingleQuote")},
		{224, TEXT("IK_JoyX")}, {225, TEXT("IK_JoyY")}, {226, TEXT("IK_JoyZ")}, {227, TEXT("IK_JoyR")},
		{228, TEXT("IK_MouseX")}, {229, TEXT("IK_MouseY")}, {230, TEXT("IK_MouseZ")}, {231, TEXT("IK_MouseW")},
		{232, TEXT("IK_JoyU")}, {233, TEXT("IK_JoyV")}, {236, TEXT("IK_MouseWheelUp")}, {237, TEXT("IK_MouseWheelDown")},
	};
}

// Both ends of a range count: 96 to 135 runs from NumPad0 through F24. A number outside the
// ranges, negative ones included, gives 0.
UBOOL appIsBindableKey(INT Key)
{
	// Codes 3 and 7 lie in the gaps and are refused.
	if (Key == 1 || Key == 2 || (Key >= 4 && Key <= 6) || Key == 8 || Key == 9 || Key == 13) return 1;
	if ((Key >= 16 && Key <= 20) || Key == 27 || (Key >= 32 && Key <= 40) || Key == 42) return 1;
	if ((Key >= 44 && Key <= 46) || (Key >= 48 && Key <= 57) || (Key >= 65 && Key <= 90)) return 1;
	// 144, NumLock, is refused although it has a name, while 145, ScrollLock, is accepted.
	if ((Key >= 96 && Key <= 135) || Key == 145 || (Key >= 151 && Key <= 154)) return 1;
	// The ranges stop at 222, so the joystick and mouse axes (224 to 233) and the wheel codes (236
	// and 237) are refused although the table names them.
	if ((Key >= 186 && Key <= 192) || (Key >= 196 && Key <= 215) || (Key >= 219 && Key <= 222)) return 1;
	return 0;
}

const TCHAR* appBuiltInKeyName(INT Key)
{
	// The code widens to INT for the comparison, so 257 does not wrap round to 1 but finds
	// nothing. Codes in the table are unique, so the order of the rows does not affect the result.
	for (const FKeyName& K : KeyNames)
		if (K.Code == Key) return K.Name;
	// An empty text rather than null lets GetKeyName and FindKeyByName use the result unchecked.
	return TEXT("");
}
