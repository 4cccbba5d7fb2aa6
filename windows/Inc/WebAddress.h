// Addresses the windows hand to the shell come from settings and localised
// texts; only a plain web address is ever opened, so nothing else (a file, a
// program, an address with blanks that splits into arguments) can be started.
#pragma once

#include "core/Base/CoreTypes.h"

// An http or https address with a host and no blanks or control characters.
UBOOL IsWebAddress(const TCHAR* Address);
