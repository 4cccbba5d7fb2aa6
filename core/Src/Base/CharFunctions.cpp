/*
 * Handles zero-terminated text in TCHAR and 8-bit form: copying, comparing, searching, number
 * parsing and conversion between the two widths. The searching and appending routines build on the
 * length, compare and bounded copy ones. Comparisons that ignore case fold both sides with
 * appToUpper, and 8-bit characters pass through BYTE first so that codes above 127 do not become
 * negative. Plain copies and appends take no size, so the caller must provide the room. The only
 * stored state is the table of blanks.
 */
#include "core/Base/CharFunctions.h"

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

// The end is tested only after the characters matched, so a string that is a prefix of the other
// meets its zero first and sorts lower.
INT appStrcmp(const TCHAR* A, const TCHAR* B)
{
	for (;; ++A, ++B)
	{
		if (*A != *B) return *A < *B ? -1 : 1;
		if (!*A) return 0;
	}
}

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

// The match is tested before the end, so searching for 0 returns the terminator and not null.
const TCHAR* appStrchr(const TCHAR* Str, TCHAR C)
{
	for (;; ++Str)
	{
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

// Count is the full size of Dest. The result is always terminated and the rest zero-filled:
// "hello" with Count 4 gives "hel".
TCHAR* appStrncpy(TCHAR* Dest, const TCHAR* Src, INT Count)
{
	if (Count <= 0) return Dest;
	INT i = 0;
	for (; i < Count - 1 && Src[i]; ++i) Dest[i] = Src[i];
	for (; i < Count; ++i) Dest[i] = 0;
	return Dest;
}

// Count is the size of all of Dest, not the number of characters to add: "abc" plus "defg" with
// Count 6 gives "abcde".
TCHAR* appStrncat(TCHAR* Dest, const TCHAR* Src, INT Count)
{
	if (Count <= 0) return Dest;
	const INT Len = appStrlen(Dest);
	if (Len < Count - 1)
		appStrncpy(Dest + Len, Src, Count - Len);
	Dest[Count - 1] = 0;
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
		const TCHAR CA = appToUpper(static_cast<BYTE>(*A)), CB = appToUpper(static_cast<BYTE>(*B));
		if (CA != CB) return CA < CB ? -1 : 1;
		if (!CA) return 0;
	}
}

// A null Src gives an empty string.
void appWidenInto(TCHAR* Dest, INT DestCount, const ANSICHAR* Src)
{
	if (DestCount <= 0) return;
	INT i = 0;
	for (; i < DestCount - 1 && Src && Src[i]; ++i)
		Dest[i] = static_cast<BYTE>(Src[i]);
	Dest[i] = 0;
}

// Characters above 255 have no 8-bit form and become 127; a null Src gives an empty string.
void appNarrowInto(ANSICHAR* Dest, INT DestCount, const TCHAR* Src)
{
	if (DestCount <= 0) return;
	INT i = 0;
	for (; i < DestCount - 1 && Src && Src[i]; ++i)
		Dest[i] = static_cast<ANSICHAR>(Src[i] < 256 ? Src[i] : 127);
	Dest[i] = 0;
}

const TCHAR* appStristr(const TCHAR* Str, const TCHAR* Find)
{
	if (!Str || !Find) return nullptr;
	if (!*Find) return Str;
	const INT Len = appStrlen(Find);
	const TCHAR First = appToUpper(*Find);
	for (; *Str; ++Str)
		if (appToUpper(*Str) == First && appStrnicmp(Str + 1, Find + 1, Len - 1) == 0)
			return Str;
	return nullptr;
}

const TCHAR* appBlanks(INT Count)
{
	enum { MAX_BLANKS = 255 };
	// 255 blanks and a zero: a shorter run is a pointer further in, so no
	// caller ever sees the buffer change under it.
	static const struct FBlanks
	{
		TCHAR Text[MAX_BLANKS + 1];
		FBlanks() { for (INT i = 0; i < MAX_BLANKS; ++i) Text[i] = ' '; Text[MAX_BLANKS] = 0; }
	} Blanks;
	if (Count < 0) Count = 0;
	if (Count > MAX_BLANKS) Count = MAX_BLANKS;
	// Three blanks start at index 252, leaving 252 to 254 before the zero.
	return Blanks.Text + (MAX_BLANKS - Count);
}

// Folders are skipped before the dot is sought, so a dotted folder name cannot match. Without a
// dot the whole file name is returned: "C:\maps.old\Intro" gives "Intro".
const TCHAR* appGetFileExtension(const TCHAR* Path)
{
	if (!Path) return nullptr;
	if (const TCHAR* Colon = appStrchr(Path, ':')) Path = Colon + 1;
	for (const TCHAR* P = Path; *P; ++P)
		if (*P == '/' || *P == '\\') Path = P + 1;
	const TCHAR* Dot = appStrrchr(Path, '.');
	return Dot ? Dot + 1 : Path;
}

static INT DigitValue(TCHAR C)
{
	if (C >= '0' && C <= '9') return C - '0';
	if (C >= 'a' && C <= 'z') return C - 'a' + 10;
	if (C >= 'A' && C <= 'Z') return C - 'A' + 10;
	// Above the highest base, 36, so any other character, the terminator included, ends the digit
	// loop.
	return 99;
}

DWORD appStrtoul(const TCHAR* Text, const TCHAR** End, INT Base)
{
	const TCHAR* P = Text;
	// Set first so that a failed parse reports that nothing was consumed.
	if (End) *End = Text;
	if (!P || Base < 0 || Base == 1 || Base > 36) return 0;
	while (appIsSpace(*P)) ++P;
	UBOOL Neg = 0;
	if (*P == '+' || *P == '-') { Neg = *P == '-'; ++P; }
	// The prefix counts only with a hex digit behind it; "0xg" reads as 0 and End stops at the x.
	if ((Base == 0 || Base == 16) && P[0] == '0' && (P[1] == 'x' || P[1] == 'X') && DigitValue(P[2]) < 16)
	{
		P += 2;
		Base = 16;
	}
	else if (Base == 0)
		Base = (P[0] == '0') ? 8 : 10;
	QWORD Value = 0;
	UBOOL Any = 0, Overflow = 0;
	for (INT D; (D = DigitValue(*P)) < Base; ++P)
	{
		Any = 1;
		// After an overflow the digits are still consumed, so End lands behind the whole number.
		if (!Overflow)
		{
			Value = Value * Base + D;
			if (Value > 0xFFFFFFFFull) Overflow = 1;
		}
	}
	if (!Any) return 0;
	if (End) *End = P;
	if (Overflow) return 0xFFFFFFFFu;
	// As the C library: a minus sign negates in unsigned arithmetic.
	return Neg ? static_cast<DWORD>(0u - static_cast<DWORD>(Value)) : static_cast<DWORD>(Value);
}

SQWORD appAtoi64(const TCHAR* Text)
{
	if (!Text) return 0;
	while (appIsSpace(*Text)) ++Text;
	UBOOL Neg = 0;
	if (*Text == '+' || *Text == '-') { Neg = *Text == '-'; ++Text; }
	// Accumulate the magnitude in unsigned arithmetic, stopping at the limit.
	const QWORD Limit = Neg ? QWORD(1) << 63 : (QWORD(1) << 63) - 1;
	QWORD Value = 0;
	for (; appIsDigit(*Text); ++Text)
	{
		const QWORD D = static_cast<QWORD>(*Text - '0');
		// Tested before multiplying, so the QWORD cannot wrap; once at Limit, further digits keep
		// it there.
		Value = (Value > (Limit - D) / 10) ? Limit : Value * 10 + D;
	}
	// The magnitude 2^63 does not fit a positive SQWORD, so it cannot be negated like the others.
	if (Neg) return Value == (QWORD(1) << 63) ? INT64_MIN : -static_cast<SQWORD>(Value);
	return static_cast<SQWORD>(Value);
}

// Only a to z change; accented bytes stay as they are.
ANSICHAR* appStruprAnsi(ANSICHAR* Text)
{
	for (ANSICHAR* P = Text; *P; ++P)
		if (*P >= 'a' && *P <= 'z') *P = static_cast<ANSICHAR>(*P - ('a' - 'A'));
	return Text;
}

const ANSICHAR* appStristrAnsi(const ANSICHAR* Str, const ANSICHAR* Find)
{
	if (!Str || !Find) return nullptr;
	if (!*Find) return Str;
	for (; *Str; ++Str)
	{
		INT i = 0;
		while (Find[i] && Str[i] && appToUpper(static_cast<BYTE>(Str[i])) == appToUpper(static_cast<BYTE>(Find[i]))) ++i;
		if (!Find[i]) return Str;
		// Str ran out during a partial match, so no later start has enough characters left.
		if (!Str[i]) return nullptr;
	}
	return nullptr;
}

// Cuts trailing spaces in place but keeps the first character, so text of spaces alone ends as one
// space.
ANSICHAR* appTrimSpacesAnsi(ANSICHAR* Text)
{
	if (!Text) return Text;
	INT Len = appStrlenAnsi(Text);
	while (Len > 1 && Text[Len - 1] == ' ') Text[--Len] = 0;
	return Text;
}
