// Subsystems that later libraries provide are reached through small
// interfaces; until one exists, its stand-in answers "not available" and says
// once in the log what it does not do yet.
#pragma once

#include "core/Base/CoreTypes.h"

// Logs "<What> is not available yet" the first time What is named; later
// calls with the same text are quiet. Returns whether this call logged.
UBOOL appLogNotAvailable(const TCHAR* What);
// How many different stand-ins have logged (tests).
INT appNotAvailableCount();
