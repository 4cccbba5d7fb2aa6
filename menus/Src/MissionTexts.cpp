/*
 * Turns numbers and flags from the menus into localised captions for maps, difficulties, modes,
 * languages and yes/no choices. Values out of range become the text for all or for unknown, as the
 * caller's AnyAllowed asks.
 */
#include "menus/MissionTexts.h"

#include "menus/PageUtilities.h"

#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "core/System/Localization.h"

namespace
{
	std::u16string OptionText(bool AnyAllowed)
	{
		return Localize(TEXT("OPTIONSVALUE"), AnyAllowed ? TEXT("OptionAll") : TEXT("OptionUnknown"), MENU_PreGameMenusFile);
	}
}

std::u16string appMenuMapText(int Identity, bool AnyAllowed)
{
	const FStartMap* Map = Identity >= 0 ? appStartMapList().FindByIdentity(Identity) : nullptr;
	// A negative identity skips the search and ends here together with one the catalogue does not
	// know.
	if (!Map) return OptionText(AnyAllowed);
	const FString Name = Map->NameWithoutExtension();
	// The map's own localisation file; a map without one is shown by its name.
	const std::u16string Text = Localize(TEXT("GENERAL"), TEXT("MapName"), *Name, nullptr, 1);
	return Text.empty() ? std::u16string(*Name) : Text;
}

namespace
{
	// The caption of a value from 1 to Highest; others read as all or unknown.
	std::u16string IndexedText(const TCHAR* Format, int Value, int Highest, bool AnyAllowed)
	{
		// Values count from 1: with a highest value of 3, 3 reads the key Difficulty[3], while 0
		// and 4 give the fallback text.
		if (Value < 1 || Value > Highest) return OptionText(AnyAllowed);
		return Localize(TEXT("OPTIONSVALUE"), *FString::Printf(Format, Value), MENU_PreGameMenusFile);
	}
}

std::u16string appMenuDifficultyText(int Difficulty, bool AnyAllowed) { return IndexedText(TEXT("Difficulty[%i]"), Difficulty, 3, AnyAllowed); }

std::u16string appMenuModeText(int Mode, bool AnyAllowed) { return IndexedText(TEXT("Mode[%i]"), Mode, 3, AnyAllowed); }

std::u16string appMenuLanguageText(int Language, bool AnyAllowed) { return IndexedText(TEXT("Language[%i]"), Language, 9, AnyAllowed); }

// All takes precedence, so Yes is ignored when it is set.
std::u16string appMenuYesNoAllText(bool Yes, bool All)
{
	return Localize(TEXT("OPTIONSVALUE"), All ? TEXT("OptionAll") : Yes ? TEXT("OptionYes") : TEXT("OptionNo"), MENU_PreGameMenusFile);
}
