// The names of the input actions and the codes the game's input handling
// uses for them. Names compare exactly, case included.
#pragma once

#include "core/Base/CoreTypes.h"

// 0 for a name that is not in the table (an empty or null one too).
BYTE appGetActionCode(const TCHAR* Name);
// The name a code stands for; empty for a code not in the table.
const TCHAR* appGetActionName(BYTE Code);
