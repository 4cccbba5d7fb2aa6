/*
 * Interprets key bindings for the menus: which action a binding starts with, which direction a key
 * means, and how a typed character changes a text field.
 */
#include "menus/KeyActions.h"

#include "menus/MenusManager.h"

#include "engine/Input/UnInput.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/Strings.h"

// Compares only the first command, ignoring case and leading spaces. "Jump|Fire" matches Jump, but
// "JumpHigh" does not, because the name must end there.
bool IsKeyAction(const TCHAR* Binding, const TCHAR* Action)
{
	if (!Binding || !Action) return false;
	while (*Binding == ' ') ++Binding;
	const INT Length = appStrlen(Action);
	return appStrnicmp(Binding, Action, Length) == 0 && (Binding[Length] == 0 || Binding[Length] == ' ' || Binding[Length] == '|');
}

// The pointer leads into the input's own string, so it should not be kept across a rebinding.
const TCHAR* appKeyBinding(const CMenusManager& Manager, INT Key)
{
	const UInput* Input = Manager.GetPlayerInput();
	return Input && Key >= 0 && Key < NUM_BINDABLE_CODES ? *Input->Bindings[Key] : nullptr;
}

// Fixed key codes work even with a null binding. The first match wins, in the order left, right,
// up, down.
EMenuDirection appKeyDirection(const TCHAR* Binding, INT Key)
{
	if (Key == KEYCODE_Left || IsKeyAction(Binding, TEXT("StrafeLeft")) || IsKeyAction(Binding, TEXT("AnalogLeft"))) return DIR_Left;
	if (Key == KEYCODE_Right || IsKeyAction(Binding, TEXT("StrafeRight")) || IsKeyAction(Binding, TEXT("AnalogRight"))) return DIR_Right;
	if (Key == KEYCODE_Up || IsKeyAction(Binding, TEXT("MoveForward")) || IsKeyAction(Binding, TEXT("AnalogUp"))) return DIR_Up;
	if (Key == KEYCODE_Down || IsKeyAction(Binding, TEXT("MoveBackward")) || IsKeyAction(Binding, TEXT("AnalogDown"))) return DIR_Down;
	return DIR_None;
}

// Returns whether the text changed. A MaxLength of 0 means no limit, and backspace still works in
// a full field.
bool appTypeCharacter(FString& Text, INT Character, INT MaxLength)
{
	constexpr INT KEY_Backspace = 8;
	if (Character == KEY_Backspace)
	{
		if (!Text.Len()) return false;
		Text = Text.Left(Text.Len() - 1);
		return true;
	}
	// Printable Latin-1 only; the field holds at most its length.
	if (Character < 32 || Character >= 256 || Character == 127 || (MaxLength && Text.Len() >= MaxLength)) return false;
	const TCHAR One[2] = {static_cast<TCHAR>(Character), 0};
	Text += One;
	return true;
}
