// Names of the launcher's window classes: "%sVortan%s" of the application name and the class.
#pragma once

#include "core/Base/CoreTypes.h"

// Cut to fit Count characters (with the terminating zero); returns Buffer.
TCHAR* appWindowClassName(TCHAR* Buffer, INT Count, const TCHAR* Suffix);
template <INT N> TCHAR* appWindowClassName(TCHAR (&Buffer)[N], const TCHAR* Suffix) { return appWindowClassName(Buffer, N, Suffix); }
