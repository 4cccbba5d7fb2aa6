/*
 * Handles null-terminated TCHAR and ANSICHAR strings and converts between the two. The comparisons
 * walk both strings until a difference or a shared terminator and return -1, 0 or 1. Copies that
 * take a count treat it as the size of the whole destination, terminator included, while the plain
 * copies rely on the caller for room. The two converters treat a null source as empty.
 */
#include "CharFunctions.h"

INT appStrlen(const TCHAR* S)
{
	INT N = 0;
	while (S[N]) ++N;
	return N;
}

TCHAR* appStrcpy(TCHAR* Dest, const TCHAR* Src)
{
	TCHAR* D = Dest;
	while ((*D++ = *Src++) != 0) {}
	return Dest;
}

TCHAR* appStrcat(TCHAR* Dest, const TCHAR* Src)
{
	appStrcpy(Dest + appStrlen(Dest), Src);
	return Dest;
}

INT appStrcmp(const TCHAR* A, const TCHAR* B)
{
	for (;; ++A, ++B)
	{
		if (*A != *B) return *A < *B ? -1 : 1;
		if (!*A) return 0;
	}
}

// A Count of 0 or less compares nothing and reports equality.
INT appStrncmp(const TCHAR* A, const TCHAR* B, INT Count)
{
	for (; Count > 0; --Count, ++A, ++B)
	{
		if (*A != *B) return *A < *B ? -1 : 1;
		if (!*A) return 0;
	}
	return 0;
}

INT appStricmp(const TCHAR* A, const TCHAR* B)
{
	for (;; ++A, ++B)
	{
		const TCHAR CA = appToUpper(*A), CB = appToUpper(*B);
		if (CA != CB) return CA < CB ? -1 : 1;
		if (!CA) return 0;
	}
}

INT appStrnicmp(const TCHAR* A, const TCHAR* B, INT Count)
{
	for (; Count > 0; --Count, ++A, ++B)
	{
		const TCHAR CA = appToUpper(*A), CB = appToUpper(*B);
		if (CA != CB) return CA < CB ? -1 : 1;
		if (!CA) return 0;
	}
	return 0;
}

const TCHAR* appStrstr(const TCHAR* Str, const TCHAR* Find)
{
	if (!*Find) return Str;
	const INT Len = appStrlen(Find);
	for (; *Str; ++Str)
		if (*Str == *Find && appStrncmp(Str, Find, Len) == 0)
			return Str;
	return nullptr;
}

const TCHAR* appStrchr(const TCHAR* Str, TCHAR C)
{
	for (;; ++Str)
	{
		// C is tested before the terminator, so searching for 0 returns the address of the
		// terminator and not null.
		if (*Str == C) return Str;
		if (!*Str) return nullptr;
	}
}

const TCHAR* appStrrchr(const TCHAR* Str, TCHAR C)
{
	const TCHAR* Last = nullptr;
	for (;; ++Str)
	{
		if (*Str == C) Last = Str;
		if (!*Str) return Last;
	}
}

TCHAR* appStrncpy(TCHAR* Dest, const TCHAR* Src, INT Count)
{
	if (Count <= 0) return Dest;
	INT i = 0;
	for (; i < Count - 1 && Src[i]; ++i) Dest[i] = Src[i];
	// Zero-fills the rest of the buffer. With Count 4, "abcdef" becomes "abc" plus a terminator.
	for (; i < Count; ++i) Dest[i] = 0;
	return Dest;
}

// Count is the full size of Dest, not the number of characters to append. A full Dest is left as
// it is.
TCHAR* appStrncat(TCHAR* Dest, const TCHAR* Src, INT Count)
{
	const INT Len = appStrlen(Dest);
	if (Len < Count - 1)
		appStrncpy(Dest + Len, Src, Count - Len);
	return Dest;
}

INT appStrlenAnsi(const ANSICHAR* S)
{
	INT N = 0;
	while (S[N]) ++N;
	return N;
}

ANSICHAR* appStrcpyAnsi(ANSICHAR* Dest, const ANSICHAR* Src)
{
	ANSICHAR* D = Dest;
	while ((*D++ = *Src++) != 0) {}
	return Dest;
}

INT appStricmpAnsi(const ANSICHAR* A, const ANSICHAR* B)
{
	for (;; ++A, ++B)
	{
		// Going through BYTE keeps codes from 128 up positive even where char is signed.
		const TCHAR CA = appToUpper(static_cast<BYTE>(*A)), CB = appToUpper(static_cast<BYTE>(*B));
		if (CA != CB) return CA < CB ? -1 : 1;
		if (!CA) return 0;
	}
}

void appWidenInto(TCHAR* Dest, INT DestCount, const ANSICHAR* Src)
{
	if (DestCount <= 0) return;
	INT i = 0;
	for (; i < DestCount - 1 && Src && Src[i]; ++i)
		Dest[i] = static_cast<BYTE>(Src[i]);
	Dest[i] = 0;
}

void appNarrowInto(ANSICHAR* Dest, INT DestCount, const TCHAR* Src)
{
	if (DestCount <= 0) return;
	INT i = 0;
	for (; i < DestCount - 1 && Src && Src[i]; ++i)
		Dest[i] = static_cast<ANSICHAR>(Src[i] < 256 ? Src[i] : 127);
	Dest[i] = 0;
}
