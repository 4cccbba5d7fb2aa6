#pragma once
// How the menus name a mission and a difficulty: the map's own display name
// (or its file name), and the difficulty's caption; values the catalogue or
// the range does not know read as "unknown", or as "all" where a filter asks.
#include <string>

std::u16string appMenuMapText(int Identity, bool AnyAllowed = false);
std::u16string appMenuDifficultyText(int Difficulty, bool AnyAllowed = false);
std::u16string appMenuModeText(int Mode, bool AnyAllowed = false);
std::u16string appMenuLanguageText(int Language, bool AnyAllowed = false);
std::u16string appMenuYesNoAllText(bool Yes, bool All);
