#pragma once
// The game's input actions behind a key, as the in-game screens read them:
// a screen takes the movement keys by the action the player bound to them,
// whatever key that is, and the arrow keys besides.
#include "core/Base/CoreTypes.h"

class FString;

class CMenusManager;

// Engine key codes of the arrows and the wheel's notches.
enum { KEYCODE_Left = 37, KEYCODE_Up = 38, KEYCODE_Right = 39, KEYCODE_Down = 40, KEYCODE_WheelUp = 236, KEYCODE_WheelDown = 237 };

// The action a binding starts with: "Interaction" of "Interaction | OnRelease ...".
bool IsKeyAction(const TCHAR* Binding, const TCHAR* Action);
// The binding of the engine key in the player's input; null for none.
const TCHAR* appKeyBinding(const CMenusManager& Manager, INT Key);

// The four directions of the movement keys; none for any other key.
enum EMenuDirection { DIR_None = -1, DIR_Left = 0, DIR_Right = 1, DIR_Up = 2, DIR_Down = 3 };
EMenuDirection appKeyDirection(const TCHAR* Binding, INT Key);

// A character typed into a field: backspace takes the last one back, printable Latin-1
// joins while the field holds fewer than MaxLength (0: no limit); false when the field stays.
bool appTypeCharacter(FString& Text, INT Character, INT MaxLength);
