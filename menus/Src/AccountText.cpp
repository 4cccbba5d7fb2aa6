/*
 * Keeps the text of an account field, filtering and limiting what is set or typed, and redraws its
 * box after a change.
 */
#include "menus/AccountText.h"

#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"

namespace
{
	constexpr int GBackspace = 8;
}

bool FAccountField::Accepts(char16_t Character) const
{
	if (Character > 0xFF) return false;
	return OnlineClient_IsNameChar(Character, Kind == EAccountText::Password);
}

void FAccountField::Set(const std::u16string& Text)
{
	// Emptying first makes the limit count from zero. A refused character is skipped, and later
	// ones can still be taken.
	Wipe();
	for (const char16_t C : Text)
		if (Value.size() < Limit() && Accepts(C)) Value += C;
	Redraw();
}

void FAccountField::Type(int Character)
{
	if (Character == GBackspace)
	{
		if (Value.empty()) return;
		// Zeroed before removal, as Wipe does with the whole text.
		Value.back() = 0;
		Value.pop_back();
	}
	else if (Character > 0 && Character <= 0xFFFF && Value.size() < Limit() && Accepts(static_cast<char16_t>(Character)))
		Value += static_cast<char16_t>(Character);
	else
		return;
	Redraw();
}

void FAccountField::Wipe()
{
	for (char16_t& C : Value) C = 0;
	Value.clear();
	Redraw();
}

void FAccountField::Redraw()
{
	SetElementText(Box, Kind == EAccountText::Password ? std::u16string(Value.size(), MENU_PasswordMask) : Value);
}
