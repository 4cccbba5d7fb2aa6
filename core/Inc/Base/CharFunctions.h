// The C library's text functions over 16-bit engine text and 8-bit Latin-1 text.
#pragma once

#include "core/Base/CoreTypes.h"

inline TCHAR appToUpper(TCHAR C) { return (C >= 'a' && C <= 'z') ? static_cast<TCHAR>(C - ('a' - 'A')) : C; }
inline TCHAR appToLower(TCHAR C) { return (C >= 'A' && C <= 'Z') ? static_cast<TCHAR>(C + ('a' - 'A')) : C; }
// Both separators name a folder boundary in every path the game is given.
inline UBOOL appIsPathSeparator(TCHAR C) { return C == '\\' || C == '/'; }
inline UBOOL appIsAlpha(TCHAR C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
inline UBOOL appIsDigit(TCHAR C) { return C >= '0' && C <= '9'; }
inline UBOOL appIsAlnum(TCHAR C) { return appIsAlpha(C) || appIsDigit(C); }
inline UBOOL appIsSpace(TCHAR C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\v' || C == '\f'; }

INT appStrlen(const TCHAR* S);
TCHAR* appStrcpy(TCHAR* Dest, const TCHAR* Src);
TCHAR* appStrcat(TCHAR* Dest, const TCHAR* Src);
INT appStrcmp(const TCHAR* A, const TCHAR* B);
INT appStrncmp(const TCHAR* A, const TCHAR* B, INT Count);
INT appStricmp(const TCHAR* A, const TCHAR* B);
INT appStrnicmp(const TCHAR* A, const TCHAR* B, INT Count);
const TCHAR* appStrstr(const TCHAR* Str, const TCHAR* Find);
const TCHAR* appStrchr(const TCHAR* Str, TCHAR C);
const TCHAR* appStrrchr(const TCHAR* Str, TCHAR C);
// Copies at most Count-1 characters and always terminates at Dest[Count-1].
TCHAR* appStrncpy(TCHAR* Dest, const TCHAR* Src, INT Count);
// Appends while keeping the whole text within Count characters (terminator included).
TCHAR* appStrncat(TCHAR* Dest, const TCHAR* Src, INT Count);

// Case-insensitive search (ASCII letters); the position in Str, or null.
const TCHAR* appStristr(const TCHAR* Str, const TCHAR* Find);
// A text of Count blanks (0 to 255; larger counts give 255), from a static buffer.
const TCHAR* appBlanks(INT Count);
// The extension: the text after the first ':' (drive), then after the last
// path separator, then after the last '.'; the last path component when it has no '.'.
const TCHAR* appGetFileExtension(const TCHAR* Path);
// Unsigned conversion with a base (0 picks from a "0x" or "0" prefix), as the C
// library's strtoul; values past 32 bits give 0xFFFFFFFF. End, when given, is
// set past the digits read.
DWORD appStrtoul(const TCHAR* Text, const TCHAR** End, INT Base);
// Blanks, an optional sign, decimal digits; clamped to the 64-bit range.
SQWORD appAtoi64(const TCHAR* Text);

INT appStrlenAnsi(const ANSICHAR* S);
ANSICHAR* appStrcpyAnsi(ANSICHAR* Dest, const ANSICHAR* Src);
INT appStricmpAnsi(const ANSICHAR* A, const ANSICHAR* B);
ANSICHAR* appStruprAnsi(ANSICHAR* Text);
const ANSICHAR* appStristrAnsi(const ANSICHAR* Str, const ANSICHAR* Find);
// Removes trailing blanks in place; the first character always stays.
ANSICHAR* appTrimSpacesAnsi(ANSICHAR* Text);

// Bounded conversions between the two text widths: Latin-1 widens byte for
// byte, characters from 256 up narrow to 127. Both always terminate.
void appWidenInto(TCHAR* Dest, INT DestCount, const ANSICHAR* Src);
void appNarrowInto(ANSICHAR* Dest, INT DestCount, const TCHAR* Src);
