// The script natives of the level information and the player controller that
// reach the engine (its URL, commands, travel, the network game), found by
// name through one lookup the game engine installs.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class APlayerController;
class FString;

void* appFindSessionNativeSymbol(const TCHAR* Symbol);
void* appFindLevelInfoSessionNativeSymbol(const TCHAR* Symbol);
// What SetViewTarget stores: the given actor, else the pawn while it is not
// being destroyed, else the controller itself.
AActor* appPickViewTarget(APlayerController& Controller, AActor* Given);
// The value of the saved default player's option Name ("" when not saved).
FString appDefaultPlayerOption(const TCHAR* Name);
