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
	if (!Map) return OptionText(AnyAllowed);
	const FString Name = Map->NameWithoutExtension();
	// The map's own localisation file; a map without one is shown by its name.
	const std::u16string Text = Localize(TEXT("GENERAL"), TEXT("MapName"), *Name, nullptr, 1);
	return Text.empty() ? std::u16string(*Name) : Text;
}

std::u16string appMenuDifficultyText(int Difficulty, bool AnyAllowed)
{
	if (Difficulty < 1 || Difficulty > 3) return OptionText(AnyAllowed);
	return Localize(TEXT("OPTIONSVALUE"), *FString::Printf(TEXT("Difficulty[%i]"), Difficulty), MENU_PreGameMenusFile);
}
