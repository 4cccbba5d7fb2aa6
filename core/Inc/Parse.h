// Reading commands, command lines and text data: keys with values, switches,
// tokens and lines.
#pragma once

#include "CoreTypes.h"

// The key's position where no letter or digit precedes it, or null.
const TCHAR* appParseFindKey(const TCHAR* Text, const TCHAR* Key);
// The key's value: quoted, or bare up to a blank, CR, LF, tab or comma.
UBOOL appParseBuffer(const TCHAR* Text, const TCHAR* Key, TCHAR* Buffer, INT Size);
// A switch is present when a minus sign or a slash stands right before it.
UBOOL appParseParam(const TCHAR* Text, const TCHAR* Switch);
// Decimal values; out-of-range values clamp to the type's limits.
UBOOL appParseInt(const TCHAR* Text, const TCHAR* Key, INT& Value);
UBOOL appParseDWord(const TCHAR* Text, const TCHAR* Key, DWORD& Value);
// Text to number with the C library's rules, clamped instead of overflowing.
INT appAtoi(const TCHAR* Text);
FLOAT appAtof(const TCHAR* Text);
DOUBLE appAtod(const TCHAR* Text);
