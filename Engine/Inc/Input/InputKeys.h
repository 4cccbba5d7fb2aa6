// Key codes, key actions and the per-key state flags of the input objects,
// with the built-in key-name table that serves while no script package
// supplies the key enumeration.
#pragma once

#include "core/Base/CoreTypes.h"

enum EKeyAction
{
	KA_None = 0,
	KA_Press = 1,
	KA_Hold = 2,
	KA_Release = 3,
	KA_Axis = 4,
};

enum EKeyStateFlags : BYTE
{
	KSF_Down = 0x01,
	KSF_Blocked = 0x02,
	KSF_Shared = 0x04,
	KSF_StateKey = 0x08,
	KSF_HostOnly = 0x10,
	KSF_ReleasePending = 0x20,
	KSF_Immediate = 0x40,
	KSF_PressPending = 0x80,
};

enum
{
	KEY_Escape = 27,
	KEY_JoyExit = 211,
	KEY_MouseX = 228,
	KEY_MouseY = 229,
	KEY_StickDirection = 255,
	NUM_BINDABLE_CODES = 255,
};

UBOOL appIsBindableKey(INT Key);
// "IK_" and the key's name, or an empty text for a code without a name.
const TCHAR* appBuiltInKeyName(INT Key);
