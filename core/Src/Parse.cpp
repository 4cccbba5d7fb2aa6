/*
 * Finds keys in command-line style text and reads what follows them as a string or a number, or
 * tests for a switch. The keyed readers start with appParseFindKey, which gives the place of the
 * key itself, and skip the key's length to get to the value. If the key is missing they return 0
 * and leave the output untouched.
 */
#include "Parse.h"
#include "CharFunctions.h"

#include <cstdlib>

const TCHAR* appParseFindKey(const TCHAR* Text, const TCHAR* Key)
{
	if (!Text || !Key || !*Key) return nullptr;
	const TCHAR First = appToUpper(*Key);
	const INT KeyLen = appStrlen(Key);
	// A key counts only at the start of a word: MAP= is not found in BITMAP=2, as T comes before
	// it.
	UBOOL PrevAlnum = 0;
	for (const TCHAR* P = Text; *P; ++P)
	{
		const TCHAR C = appToUpper(*P);
		if (!PrevAlnum && C == First && appStrnicmp(P + 1, Key + 1, KeyLen - 1) == 0)
			return P;
		PrevAlnum = (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
	}
	return nullptr;
}

UBOOL appParseBuffer(const TCHAR* Text, const TCHAR* Key, TCHAR* Buffer, INT Size)
{
	const TCHAR* Found = appParseFindKey(Text, Key);
	if (!Found || Size <= 0) return Found != nullptr && Size > 0;
	const TCHAR* Value = Found + appStrlen(Key);
	if (*Value == '"')
	{
		appStrncpy(Buffer, Value + 1, Size);
		for (TCHAR* P = Buffer; *P; ++P)
			if (*P == '"') { *P = 0; break; }
	}
	else
	{
		appStrncpy(Buffer, Value, Size);
		for (TCHAR* P = Buffer; *P; ++P)
			if (*P == ' ' || *P == '\r' || *P == '\n' || *P == '\t' || *P == ',') { *P = 0; break; }
	}
	return 1;
}

UBOOL appParseParam(const TCHAR* Text, const TCHAR* Switch)
{
	if (!Text || !*Text) return 0;
	// The search starts at the second character so that Start[-1] stays inside Text.
	for (const TCHAR* Start = Text + 1; (Start = appParseFindKey(Start, Switch)) != nullptr; ++Start)
		if (Start[-1] == '-' || Start[-1] == '/')
			return 1;
	return 0;
}

static SQWORD ParseDecimal(const TCHAR* Text, UBOOL AllowSign, SQWORD Min, SQWORD Max)
{
	while (*Text == ' ' || *Text == '\t') ++Text;
	UBOOL Neg = 0;
	if (AllowSign && (*Text == '-' || *Text == '+')) { Neg = *Text == '-'; ++Text; }
	SQWORD Value = 0;
	// Digits past Max are skipped, so Value cannot overflow: 99999999999 stops growing at
	// 9999999999 and is clamped to 2147483647 for appAtoi.
	for (; appIsDigit(*Text); ++Text)
		if (Value <= Max) Value = Value * 10 + (*Text - '0');
	if (Neg) Value = -Value;
	return Value < Min ? Min : (Value > Max ? Max : Value);
}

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

UBOOL appParseInt(const TCHAR* Text, const TCHAR* Key, INT& Value)
{
	const TCHAR* Found = appParseFindKey(Text, Key);
	if (!Found) return 0;
	Value = appAtoi(Found + appStrlen(Key));
	return 1;
}

UBOOL appParseDWord(const TCHAR* Text, const TCHAR* Key, DWORD& Value)
{
	const TCHAR* Found = appParseFindKey(Text, Key);
	if (!Found) return 0;
	// No sign is accepted, so -5 stops at the minus and gives 0.
	Value = static_cast<DWORD>(ParseDecimal(Found + appStrlen(Key), 0, 0, 0xffffffffll));
	return 1;
}
