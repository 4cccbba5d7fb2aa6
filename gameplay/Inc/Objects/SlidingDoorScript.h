// The script half of the built-in content's sliding door: a class of the
// game's script package extending the sliding door, whose events are
// bytecode. A trigger starts the door opening and "Close" starts it
// shutting, through the door's natives; the end of the motion is the
// native half's own report.
#pragma once

#include "core/Base/Strings.h"

class UObject;

#define SLIDING_DOOR_SCRIPT_CLASS TEXT("GHSlidingDoor")

// Builds the class into Package (the game's script package); false with Error.
UBOOL appBuildSlidingDoorClass(UObject* Package, FString& Error);
