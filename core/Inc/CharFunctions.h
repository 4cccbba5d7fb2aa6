// The C library's text functions over 16-bit engine text and 8-bit Latin-1 text.
#pragma once

#include "CoreTypes.h"

inline TCHAR appToUpper(TCHAR C) { return (C >= 'a' && C <= 'z') ? static_cast<TCHAR>(C - ('a' - 'A')) : C; }
inline TCHAR appToLower(TCHAR C) { return (C >= 'A' && C <= 'Z') ? static_cast<TCHAR>(C + ('a' - 'A')) : C; }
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

INT appStrlenAnsi(const ANSICHAR* S);
ANSICHAR* appStrcpyAnsi(ANSICHAR* Dest, const ANSICHAR* Src);
INT appStricmpAnsi(const ANSICHAR* A, const ANSICHAR* B);

// Bounded conversions between the two text widths: Latin-1 widens byte for
// byte, characters from 256 up narrow to 127. Both always terminate.
void appWidenInto(TCHAR* Dest, INT DestCount, const ANSICHAR* Src);
void appNarrowInto(ANSICHAR* Dest, INT DestCount, const TCHAR* Src);
