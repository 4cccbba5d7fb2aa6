// The engine's one reach into the players' mission managers, whose class
// lives with the game rules above it: when the sound fades out at the end of
// a game, the line every player is being told is dropped from his queue.
#pragma once

#include "core/Base/CoreTypes.h"

class ALevelInfo;
class UObject;

typedef void (*FPopDialogLine)(UObject* MissionManager);
// Installed once by the game rules; a second install replaces the first.
void appInstallPopDialogLine(FPopDialogLine Pop);
// Pops the current dialogue line of every mission manager the level
// information lists; nothing without an installed pop or a level.
void appPopEveryDialogLine(ALevelInfo* Info);
