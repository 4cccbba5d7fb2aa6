#include "menus/NameFilter.h"

bool appMenuNameAccepts(const std::u16string& Current, int Character)
{
	if (Current.size() >= MENU_NameLimit || Character < 32 || Character > 126) return false;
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
