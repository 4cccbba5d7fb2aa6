/*
 * Reads settings out of text in two ways. The key readers search a whole string through
 * appParseFindKey, convert what follows the key and return 0 when the key is absent, mostly
 * leaving the output untouched then. The stream readers take a pointer to the caller's text
 * position and advance it, so successive calls walk through commands, tokens and lines. The
 * FString and FName forms wrap the buffer readers with fixed local buffers, which limit the length
 * of a result. appExpandMacros stands apart and replaces %name% pieces from a map.
 */
#include "core/Base/Parse.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/HashMap.h"
#include "core/Base/Hashes.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"

#include <cstdlib>

// A further word that appParseBool accepts as true, besides On, True and 1.
TCHAR GLocalizedTrue[64] = TEXT("True");

namespace
{
	inline UBOOL IsKeyChar(TCHAR C) { return appIsAlnum(C); }

	inline UBOOL EndsBareValue(TCHAR C) { return C == ' ' || C == '\r' || C == '\n' || C == '\t' || C == ','; }

	// Decimal conversion as the C library's, clamped to [Min, Max].
	SQWORD ParseDecimal(const TCHAR* Text, UBOOL AllowSign, SQWORD Min, SQWORD Max)
	{
		while (appIsSpace(*Text)) ++Text;
		UBOOL Neg = 0;
		if (*Text == '-' || *Text == '+')
		{
			// Without a sign allowed, a minus ends the read at Min: for appParseDWord "-5" gives
			// 0, while "+5" gives 5.
			if (!AllowSign && *Text == '-') return Min;
			Neg = *Text == '-';
			++Text;
		}
		SQWORD Value = 0;
		// Max + 1 bounds the magnitude of both signs; past it the value only saturates.
		for (; appIsDigit(*Text); ++Text)
			if (Value <= Max) Value = Value * 10 + (*Text - '0');
		// Negating before the clamp keeps the lowest INT exact: 2147483648 is cut to 2147483647,
		// but with a minus it stays -2147483648.
		if (Neg) Value = -Value;
		return Value < Min ? Min : (Value > Max ? Max : Value);
	}

	// The text right after the key, or null when the key is absent.
	const TCHAR* ValueAfter(const TCHAR* Text, const TCHAR* Key)
	{
		const TCHAR* Found = appParseFindKey(Text, Key);
		return Found ? Found + appStrlen(Key) : nullptr;
	}
}

// --- Keys and values ---------------------------------------------------------------

const TCHAR* appParseFindKey(const TCHAR* Text, const TCHAR* Key)
{
	if (!Text || !Key || !*Key) return nullptr;
	const TCHAR First = appToUpper(*Key);
	const INT KeyLen = appStrlen(Key);
	UBOOL PrevAlnum = 0;
	for (const TCHAR* P = Text; *P; ++P)
	{
		const TCHAR C = appToUpper(*P);
		// A key matches only where the character before it is not alphanumeric, so "Port=" skips
		// "Viewport=3" and finds the 7 in "Viewport=3 Port=7". Case is ignored.
		if (!PrevAlnum && C == First && appStrnicmp(P + 1, Key + 1, KeyLen - 1) == 0)
			return P;
		PrevAlnum = IsKeyChar(C);
	}
	return nullptr;
}

UBOOL appParseBuffer(const TCHAR* Text, const TCHAR* Key, TCHAR* Buffer, INT Size)
{
	const TCHAR* Value = ValueAfter(Text, Key);
	// Callers may rely on Buffer being untouched when 0 is returned; an empty value after a
	// present key still returns 1.
	if (!Value || Size <= 0) return 0;
	if (*Value == '"')
	{
		appStrncpy(Buffer, Value + 1, Size);
		// The copy is made first and then cut at the closing quote, so blanks and commas survive
		// inside quotes: "a, b" in quotes stays whole, while bare a,b gives a.
		for (TCHAR* P = Buffer; *P; ++P)
			if (*P == '"') { *P = 0; break; }
	}
	else
	{
		appStrncpy(Buffer, Value, Size);
		for (TCHAR* P = Buffer; *P; ++P)
			if (EndsBareValue(*P)) { *P = 0; break; }
	}
	return 1;
}

UBOOL appParseParam(const TCHAR* Text, const TCHAR* Switch)
{
	if (!Text || !*Text) return 0;
	// Starting at the second character keeps Start[-1] inside the text. A match without '-' or '/'
	// before it is passed over and the search resumes one character later.
	for (const TCHAR* Start = Text + 1; (Start = appParseFindKey(Start, Switch)) != nullptr; ++Start)
		if (Start[-1] == '-' || Start[-1] == '/')
			return 1;
	return 0;
}

UBOOL appParseInt(const TCHAR* Text, const TCHAR* Key, INT& Value)
{
	const TCHAR* After = ValueAfter(Text, Key);
	// Only a missing key fails: a value with no digits still returns 1 and sets Value to 0.
	if (!After) return 0;
	Value = appAtoi(After);
	return 1;
}

UBOOL appParseDWord(const TCHAR* Text, const TCHAR* Key, DWORD& Value)
{
	const TCHAR* After = ValueAfter(Text, Key);
	if (!After) return 0;
	Value = static_cast<DWORD>(ParseDecimal(After, 0, 0, 0xffffffffll));
	return 1;
}

namespace
{
	// The 64-bit readers: an optional '-', then decimal digits up to the first other character.
	UBOOL ParseDigits64(const TCHAR* Text, const TCHAR* Key, UBOOL& Neg, QWORD& Magnitude, QWORD Limit)
	{
		TCHAR Temp[4096];
		if (!appParseBuffer(Text, Key, Temp, ARRAY_COUNT(Temp))) return 0;
		const TCHAR* P = Temp;
		Neg = *P == '-';
		if (Neg) ++P;
		Magnitude = 0;
		for (; appIsDigit(*P); ++P)
		{
			const QWORD D = static_cast<QWORD>(*P - '0');
			// Testing before multiplying keeps the product from wrapping. With a limit of 2^64 -
			// 1, a magnitude of 1844674407370955161 followed by digit 6 goes straight to Limit and
			// stays there for later digits.
			Magnitude = (Magnitude > (Limit - D) / 10) ? Limit : Magnitude * 10 + D;
		}
		return 1;
	}
}

UBOOL appParseInt64(const TCHAR* Text, const TCHAR* Key, SQWORD& Value)
{
	UBOOL Neg;
	QWORD Magnitude;
	if (!ParseDigits64(Text, Key, Neg, Magnitude, QWORD(1) << 63)) return 0;
	// A magnitude of 2^63 does not fit SQWORD, so it is matched first rather than cast and
	// negated.
	if (Neg) Value = Magnitude == (QWORD(1) << 63) ? INT64_MIN : -static_cast<SQWORD>(Magnitude);
	else Value = Magnitude >= (QWORD(1) << 63) ? INT64_MAX : static_cast<SQWORD>(Magnitude);
	return 1;
}

UBOOL appParseInt64(const TCHAR* Text, const TCHAR* Key, QWORD& Value)
{
	UBOOL Neg;
	QWORD Magnitude;
	if (!ParseDigits64(Text, Key, Neg, Magnitude, ~QWORD(0))) return 0;
	// A negative value has no unsigned form: it clamps to 0.
	Value = Neg ? 0 : Magnitude;
	return 1;
}

UBOOL appParseFloat(const TCHAR* Text, const TCHAR* Key, FLOAT& Value)
{
	const TCHAR* After = ValueAfter(Text, Key);
	if (!After) return 0;
	Value = appAtof(After);
	return 1;
}

namespace
{
	template <typename T>
	UBOOL ParseSmallInt(const TCHAR* Text, const TCHAR* Key, T& Value)
	{
		const TCHAR* After = ValueAfter(Text, Key);
		if (!After) return 0;
		Value = static_cast<T>(appAtoi(After));
		// A zero counts as read only if a digit follows the key directly, which tells "0" from
		// "abc". Value has been written in both cases.
		return Value != 0 || appIsDigit(*After);
	}
}

UBOOL appParseByte(const TCHAR* Text, const TCHAR* Key, BYTE& Value) { return ParseSmallInt(Text, Key, Value); }
UBOOL appParseByte(const TCHAR* Text, const TCHAR* Key, SBYTE& Value) { return ParseSmallInt(Text, Key, Value); }
UBOOL appParseWord(const TCHAR* Text, const TCHAR* Key, _WORD& Value) { return ParseSmallInt(Text, Key, Value); }
UBOOL appParseWord(const TCHAR* Text, const TCHAR* Key, SWORD& Value) { return ParseSmallInt(Text, Key, Value); }

UBOOL appParseBool(const TCHAR* Text, const TCHAR* Key, UBOOL& Value)
{
	TCHAR Temp[16];
	if (!appParseBuffer(Text, Key, Temp, ARRAY_COUNT(Temp))) return 0;
	// Other text, "Yes" included, sets Value to 0 but still returns 1, since the result reports
	// the key and not the setting.
	Value = appStricmp(Temp, TEXT("On")) == 0 || appStricmp(Temp, TEXT("True")) == 0
		|| appStricmp(Temp, GLocalizedTrue) == 0 || appStricmp(Temp, TEXT("1")) == 0;
	return 1;
}

UBOOL appParseGuid(const TCHAR* Text, const TCHAR* Key, FGuid& Value)
{
	TCHAR Temp[256];
	if (!appParseBuffer(Text, Key, Temp, ARRAY_COUNT(Temp))) return 0;
	Value.FromText(Temp);
	return 1;
}

// --- Stream readers -------------------------------------------------------------------

UBOOL appParseCommand(const TCHAR** Stream, const TCHAR* Word)
{
	while (**Stream == ' ' || **Stream == '\t') ++*Stream;
	const INT Len = appStrlen(Word);
	// The character after the word must not be alphanumeric, so GET does not match "GETX". On a
	// mismatch the stream has still moved past the leading blanks.
	if (appStrnicmp(*Stream, Word, Len) == 0 && !IsKeyChar((*Stream)[Len]))
	{
		*Stream += Len;
		while (**Stream == ' ' || **Stream == '\t') ++*Stream;
		return 1;
	}
	return 0;
}

void appParseNext(const TCHAR** Stream)
{
	for (;;)
	{
		while (**Stream == ' ' || **Stream == '\t' || **Stream == '\r' || **Stream == '\n') ++*Stream;
		// A ';' starts a comment up to the line end; the loop then skips blanks again, so several
		// comment lines in a row are passed in one call.
		if (**Stream != ';') return;
		while (**Stream && **Stream != '\r' && **Stream != '\n') ++*Stream;
	}
}

UBOOL appParseToken(const TCHAR** Stream, TCHAR* Buffer, INT Size, UBOOL UseEscape)
{
	// P is a reference to the caller's pointer, so each step here moves the stream itself.
	const TCHAR*& P = *Stream;
	INT Len = 0;
	while (*P == ' ' || *P == '\t') ++P;
	if (*P == '"')
	{
		++P;
		// A full buffer stops a quoted token early and leaves the rest in the stream, whereas a
		// bare token is read to its end and the excess dropped.
		while (*P && *P != '"' && Len + 1 < Size)
		{
			TCHAR C = *P++;
			if (C == '\\' && UseEscape)
			{
				// A backslash at the very end stops without stepping past the terminator.
				if (!*P) break;
				C = *P++;
			}
			Buffer[Len++] = C;
		}
		if (*P == '"') ++P;
	}
	else
	{
		for (; *P && *P != ' ' && *P != '\t'; ++P)
			if (Len + 1 < Size) Buffer[Len++] = *P;
	}
	if (Size > 0) Buffer[Len] = 0;
	// An empty quoted token is consumed yet returns 0, the same as the end of the text.
	return Len > 0;
}

UBOOL appParseLine(const TCHAR** Stream, TCHAR* Buffer, INT Size, UBOOL Exact)
{
	const TCHAR*& P = *Stream;
	UBOOL GotStream = 0, IsQuoted = 0, Ignore = 0;
	INT Len = 0;
	// At most Size - 1 characters are consumed, comment characters included.
	for (INT Room = Size - 1; *P && *P != '\n' && *P != '\r' && Room > 0; --Room)
	{
		// Outside quotes "//" hides the rest of the line. Hidden characters are still consumed and
		// still count against Room.
		if (!IsQuoted && !Exact && P[0] == '/' && P[1] == '/') Ignore = 1;
		// An unquoted '|' ends a line, so "a|b" is read as a, then b; Exact turns this off.
		if (!IsQuoted && !Exact && *P == '|') break;
		IsQuoted ^= (*P == '"');
		GotStream = 1;
		if (!Ignore) Buffer[Len++] = *P;
		++P;
	}
	// Exact steps over a single line end, so blank lines are kept; otherwise a whole run of line
	// ends and bars is swallowed.
	if (Exact)
	{
		if (*P == '\r') ++P;
		if (*P == '\n') ++P;
	}
	else
		while (*P == '\r' || *P == '\n' || *P == '|') ++P;
	if (Size > 0) Buffer[Len] = 0;
	// A line holding just a comment gives empty text but returns 1, so loops over the stream do
	// not stop there.
	return *P != 0 || GotStream;
}

// --- Conversions ------------------------------------------------------------------------

INT appAtoi(const TCHAR* Text)
{
	return Text ? static_cast<INT>(ParseDecimal(Text, 1, INT32_MIN, INT32_MAX)) : 0;
}

DOUBLE appAtod(const TCHAR* Text)
{
	if (!Text) return 0.0;
	ANSICHAR Narrow[256];
	appNarrowInto(Narrow, ARRAY_COUNT(Narrow), Text);
	return std::strtod(Narrow, nullptr);
}

FLOAT appAtof(const TCHAR* Text) { return static_cast<FLOAT>(appAtod(Text)); }

// --- Forms over strings and names ---------------------------------------------------------

UBOOL appParseString(const TCHAR* Text, const TCHAR* Key, FString& Value)
{
	TCHAR Temp[4096];
	if (!appParseBuffer(Text, Key, Temp, ARRAY_COUNT(Temp))) return 0;
	Value = Temp;
	return 1;
}

UBOOL appParseName(const TCHAR* Text, const TCHAR* Key, FName& Value)
{
	TCHAR Temp[NAME_TEXT_RING_CHARS];
	if (!appParseBuffer(Text, Key, Temp, ARRAY_COUNT(Temp))) return 0;
	Value = FName(Temp, NameAdd);
	return 1;
}

UBOOL appParseToken(const TCHAR** Stream, FString& Token, UBOOL UseEscape)
{
	TCHAR Temp[1024];
	const UBOOL Got = appParseToken(Stream, Temp, ARRAY_COUNT(Temp), UseEscape);
	// Token is replaced even when nothing was read, and is then empty.
	Token = Temp;
	return Got;
}

FString appParseToken(const TCHAR** Stream, UBOOL UseEscape)
{
	TCHAR Temp[1024];
	appParseToken(Stream, Temp, ARRAY_COUNT(Temp), UseEscape);
	return FString(Temp);
}

UBOOL appParseLine(const TCHAR** Stream, FString& Line, UBOOL Exact)
{
	TCHAR Temp[4096];
	const UBOOL Got = appParseLine(Stream, Temp, ARRAY_COUNT(Temp), Exact);
	Line = Temp;
	return Got;
}

FString appExpandMacros(const TCHAR* Text, const TMap<FString, FString>& Macros)
{
	FString Result;
	if (!Text) return Result;
	// Pieces between '%' signs alternate between literal text and names.
	const TCHAR* P = Text;
	// InName flips at each '%'. With X mapped to 1, "a%X%b" gives the pieces a, X and b, and the
	// result a1b. Inserted values are not scanned again.
	for (UBOOL InName = 0;; InName = !InName)
	{
		const TCHAR* End = appStrchr(P, '%');
		const FString Piece(End ? static_cast<INT>(End - P) : appStrlen(P), P);
		if (!InName)
			Result += Piece;
		else if (!End)
		{
			// The text ends inside the name: not a macro, the opening sign stays.
			Result += TEXT("%");
			Result += Piece;
		}
		else if (const FString* Value = Macros.Find(Piece))
			Result += *Value;
		else
		{
			// An unknown name goes back with both its signs, so the text passes through unchanged.
			Result += TEXT("%");
			Result += Piece;
			Result += TEXT("%");
		}
		if (!End) break;
		P = End + 1;
	}
	return Result;
}
