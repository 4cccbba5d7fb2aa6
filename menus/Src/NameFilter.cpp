/*
 * Filters typed names to printable ASCII within a length limit and mirrors the result in a text
 * box.
 */
#include "menus/NameFilter.h"

#include "menus/PageUtilities.h"

namespace
{
	const int GBackspace = 8;
}

bool appMenuNameAccepts(const std::u16string& Current, int Character)
{
	if (Current.size() >= MENU_NameLimit || Character < 32 || Character > 126) return false;
	// The literal's closing zero is part of the loop, hence the test of Refused.
	for (const char16_t Refused : u"\"*./:<>?\\|")
		if (Refused && Character == Refused) return false;
	return true;
}

std::u16string appTrimmedName(const std::u16string& Name)
{
	size_t End = Name.size();
	while (End > 0 && (Name[End - 1] == u' ' || Name[End - 1] == u'\t')) --End;
	return Name.substr(0, End);
}

void FTypedName::Set(const std::u16string& InName)
{
	// Cuts the length but refuses no characters; SetFiltered does that first.
	Name = InName.substr(0, MENU_NameLimit);
	SetElementText(Box, Name);
}

void FTypedName::SetFiltered(const std::u16string& InName)
{
	std::u16string Kept;
	// The limit applies to kept characters, so refused ones use up no room.
	for (const char16_t C : InName)
		if (appMenuNameAccepts(Kept, C)) Kept += C;
	Set(Kept);
}

void FTypedName::Type(int Character)
{
	if (Character == GBackspace)
	{
		if (!Name.empty()) Set(Name.substr(0, Name.size() - 1));
		return;
	}
	if (appMenuNameAccepts(Name, Character)) Set(Name + static_cast<char16_t>(Character));
}
