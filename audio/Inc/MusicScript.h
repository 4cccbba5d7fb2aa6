// The script part of the level's music actor, built as a class over AEMusic
// (no script compiler here): its states name the music that plays ("Idle" the
// calm music, "s_FightA" the fight music, "s_Empty" none, as a restored game
// leaves it), and its tick follows the level's NPCs, the fight music while one
// of those free for the music is alerted and the calm music otherwise.
#pragma once

#include "core/Base/Strings.h"

class UClass;
class UObject;

#define LEVEL_MUSIC_CLASS TEXT("GHMusic")

// Builds the class into Package, with its sound members "IdleMusic" and
// "FightMusic"; none with Error when the package already has one.
UClass* appBuildLevelMusicClass(UObject* Package, FString& Error);
