// Reading commands, command lines and text data: keys with values, switches,
// tokens and lines, and the typed value readers built on them.
#pragma once

#include "core/Base/CoreTypes.h"

class FString;
class FName;
struct FGuid;
template <typename K, typename V> class TMap;

// The localised word for true, accepted by appParseBool besides "On", "True" and "1".
extern TCHAR GLocalizedTrue[64];

// --- Keys and values ------------------------------------------------------------
// Every reader takes the command text first and the key (with its "=" where one
// is wanted); it returns false and leaves the output alone when the key is absent.

// The key's position where no letter or digit precedes it, or null.
const TCHAR* appParseFindKey(const TCHAR* Text, const TCHAR* Key);
// The key's value: quoted, or bare up to a blank, CR, LF, tab or comma.
UBOOL appParseBuffer(const TCHAR* Text, const TCHAR* Key, TCHAR* Buffer, INT Size);
// A switch is present when a minus sign or a slash stands right before it.
UBOOL appParseParam(const TCHAR* Text, const TCHAR* Switch);
UBOOL appParseString(const TCHAR* Text, const TCHAR* Key, FString& Value);
// The value entered into the name table; an empty value gives None.
UBOOL appParseName(const TCHAR* Text, const TCHAR* Key, FName& Value);
// Decimal values; out-of-range values clamp to the type's limits.
UBOOL appParseInt(const TCHAR* Text, const TCHAR* Key, INT& Value);
UBOOL appParseDWord(const TCHAR* Text, const TCHAR* Key, DWORD& Value);
UBOOL appParseInt64(const TCHAR* Text, const TCHAR* Key, SQWORD& Value);
UBOOL appParseInt64(const TCHAR* Text, const TCHAR* Key, QWORD& Value);
UBOOL appParseFloat(const TCHAR* Text, const TCHAR* Key, FLOAT& Value);
// The low 8 (16) bits of the int value; true only when they are not 0 or a
// digit follows the key, so "x" reads as 0 and returns false.
UBOOL appParseByte(const TCHAR* Text, const TCHAR* Key, BYTE& Value);
UBOOL appParseByte(const TCHAR* Text, const TCHAR* Key, SBYTE& Value);
UBOOL appParseWord(const TCHAR* Text, const TCHAR* Key, _WORD& Value);
UBOOL appParseWord(const TCHAR* Text, const TCHAR* Key, SWORD& Value);
// "On", "True", GLocalizedTrue or "1" (any case) give true, anything else false.
UBOOL appParseBool(const TCHAR* Text, const TCHAR* Key, UBOOL& Value);
// Exactly 32 hexadecimal digits fill the GUID; anything else leaves it all zero
// (and still returns true: the key was there).
UBOOL appParseGuid(const TCHAR* Text, const TCHAR* Key, FGuid& Value);

// --- Stream readers: each takes the current position and advances it ---------------

// Skips blanks and tabs; when Word (any case) follows and is not followed by a
// letter or digit, steps past it and the blanks after it and returns true.
UBOOL appParseCommand(const TCHAR** Stream, const TCHAR* Word);
// Skips blanks, tabs, line breaks and every line that starts with ';'.
void appParseNext(const TCHAR** Stream);
// A quoted token (with escapes, a backslash takes the next character literally)
// or a bare one up to a blank or tab. True when at least one character was read.
UBOOL appParseToken(const TCHAR** Stream, TCHAR* Buffer, INT Size, UBOOL UseEscape);
UBOOL appParseToken(const TCHAR** Stream, FString& Token, UBOOL UseEscape);
FString appParseToken(const TCHAR** Stream, UBOOL UseEscape);
// One line. Unless Exact, "//" outside quotes starts a comment, "|" ends the
// line, and every following CR, LF and "|" is skipped; Exact skips one CR LF.
// True when anything was read or text remains.
UBOOL appParseLine(const TCHAR** Stream, TCHAR* Buffer, INT Size, UBOOL Exact = 0);
UBOOL appParseLine(const TCHAR** Stream, FString& Line, UBOOL Exact = 0);

// --- Conversions -----------------------------------------------------------------

// Text to number with the C library's rules, clamped instead of overflowing.
INT appAtoi(const TCHAR* Text);
FLOAT appAtof(const TCHAR* Text);
DOUBLE appAtod(const TCHAR* Text);

// Replaces each %Name% by its value in Macros (names without case); unknown
// names stay with their '%' signs.
FString appExpandMacros(const TCHAR* Text, const TMap<FString, FString>& Macros);
