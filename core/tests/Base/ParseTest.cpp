/*
 * Pins down the text helpers that read command lines, settings and scripts, mostly through tables
 * of input and expected result. Keyed readers look for a key such as "N=" and leave the output
 * alone when it is missing; for most of them the result tells whether the key was found, not
 * whether the value was good. Stream readers take the address of a text pointer and move it past
 * what they consumed, so one call starts where the last stopped. GLocalizedTrue is the one global
 * changed here, and it is put back.
 */
#include "core/Core.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using coretest::Narrow;

TEST(Parse, FindKeyNeedsNoLetterOrDigitBeforeIt)
{
	struct Case { const TCHAR* Text; const TCHAR* Key; INT Pos; };
	// In the first row the match at offset 4 is refused because 'R' stands before it, and the
	// search goes on to offset 14. In "x2INI=a ?ini=b" the digit rules out offset 2, leaving 9.
	// Letter case is ignored.
	const Case Cases[] = {
		{ TEXT("USERINI=u.ini INI=s.ini"), TEXT("INI="), 14 },
		{ TEXT("USERINI=u.ini"), TEXT("INI="), -1 },
		{ TEXT("ini=a"), TEXT("INI="), 0 },
		{ TEXT("x2INI=a ?ini=b"), TEXT("INI="), 9 },
		{ TEXT("-INI=a"), TEXT("ini="), 1 },
		{ TEXT(""), TEXT("INI="), -1 },
		{ TEXT("INI"), TEXT("INI="), -1 },
		{ TEXT("_INI=a"), TEXT("INI="), 1 }, // '_' is neither letter nor digit
	};
	for (const Case& C : Cases)
	{
		const TCHAR* Found = appParseFindKey(C.Text, C.Key);
		EXPECT_EQ(Found ? static_cast<INT>(Found - C.Text) : -1, C.Pos) << Narrow(C.Text);
	}
	// A null text and an empty key are both answered with null.
	EXPECT_EQ(appParseFindKey(nullptr, TEXT("A")), nullptr);
	EXPECT_EQ(appParseFindKey(TEXT("A"), TEXT("")), nullptr);
}

TEST(Parse, BufferReadsQuotedAndBareValues)
{
	struct Case { const TCHAR* Text; const char* Value; INT Size; };
	// A bare value ends at a comma, blank, tab or line end. A quoted one keeps those characters
	// and runs to the closing quote, or to the end of the text if there is none.
	const Case Cases[] = {
		{ TEXT("PATH=\"a b\",c"), "a b", 64 },
		{ TEXT("PATH=a,b"), "a", 64 },
		{ TEXT("x PATH=a b"), "a", 64 },
		{ TEXT("PATH=a\tb"), "a", 64 },
		{ TEXT("PATH=a\r\nb"), "a", 64 },
		{ TEXT("PATH=\"unterminated value"), "unterminated value", 64 },
		{ TEXT("PATH="), "", 64 },
		{ TEXT("PATH=abcdefgh"), "abc", 4 },    // cut at Size - 1
		{ TEXT("PATH=\"abcdefgh\""), "abc", 4 },
	};
	for (const Case& C : Cases)
	{
		TCHAR Buffer[64];
		// An empty value still returns TRUE, since the key was there. Size counts the terminator,
		// so Size 4 leaves room for "abc".
		ASSERT_TRUE(appParseBuffer(C.Text, TEXT("PATH="), Buffer, C.Size)) << Narrow(C.Text);
		EXPECT_EQ(Narrow(Buffer), C.Value) << Narrow(C.Text);
	}
	TCHAR Untouched[8] = TEXT("keep");
	EXPECT_FALSE(appParseBuffer(TEXT("OTHER=1"), TEXT("PATH="), Untouched, 8));
	EXPECT_EQ(Narrow(Untouched), "keep");
}

TEST(Parse, SwitchesNeedAMinusOrSlash)
{
	struct Case { const TCHAR* Text; bool Found; };
	// The minus or slash must stand directly before the name, so "-nolog" does not match. An
	// earlier minus that leads elsewhere, as in "a=-b -LOG", does not end the search.
	const Case Cases[] = {
		{ TEXT("-log"), true },
		{ TEXT("map /LOG"), true },
		{ TEXT("map -LOGX"), true },   // nothing is required after the switch
		{ TEXT("LOG"), false },        // bare at the very start
		{ TEXT("map LOG"), false },
		{ TEXT("map -xlog"), false },
		{ TEXT("map xlog -nolog"), false },
		{ TEXT("a=-b -LOG"), true },
		{ TEXT(""), false },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(!!appParseParam(C.Text, TEXT("LOG")), C.Found) << Narrow(C.Text);
}

TEST(Parse, NumberReadersClamp)
{
	INT I = 7;
	EXPECT_TRUE(appParseInt(TEXT("N=42"), TEXT("N="), I)); EXPECT_EQ(I, 42);
	// Blanks before the number are skipped, and reading stops at the first character that is not a
	// digit.
	EXPECT_TRUE(appParseInt(TEXT("N= -17x"), TEXT("N="), I)); EXPECT_EQ(I, -17);
	EXPECT_TRUE(appParseInt(TEXT("N=99999999999"), TEXT("N="), I)); EXPECT_EQ(I, INT32_MAX);
	EXPECT_TRUE(appParseInt(TEXT("N=-99999999999999999999999"), TEXT("N="), I)); EXPECT_EQ(I, INT32_MIN);
	// Without digits the value becomes 0, yet the result is TRUE because the key exists.
	EXPECT_TRUE(appParseInt(TEXT("N=abc"), TEXT("N="), I)); EXPECT_EQ(I, 0);
	I = 7;
	EXPECT_FALSE(appParseInt(TEXT("M=1"), TEXT("N="), I)); EXPECT_EQ(I, 7);

	DWORD D = 0;
	EXPECT_TRUE(appParseDWord(TEXT("N=4294967295"), TEXT("N="), D)); EXPECT_EQ(D, 0xFFFFFFFFu);
	// One more than the largest DWORD stays at the maximum instead of wrapping to 0.
	EXPECT_TRUE(appParseDWord(TEXT("N=4294967296"), TEXT("N="), D)); EXPECT_EQ(D, 0xFFFFFFFFu);

	SQWORD S = 0;
	EXPECT_TRUE(appParseInt64(TEXT("N=-9223372036854775808"), TEXT("N="), S)); EXPECT_EQ(S, INT64_MIN);
	EXPECT_TRUE(appParseInt64(TEXT("N=99999999999999999999"), TEXT("N="), S)); EXPECT_EQ(S, INT64_MAX);
	EXPECT_TRUE(appParseInt64(TEXT("N=123456789012x"), TEXT("N="), S)); EXPECT_EQ(S, 123456789012ll);
	// The type of the output picks the limits: a QWORD holds all 64 bits, where the SQWORD above
	// stopped at INT64_MAX.
	QWORD Q = 0;
	EXPECT_TRUE(appParseInt64(TEXT("N=18446744073709551615"), TEXT("N="), Q)); EXPECT_EQ(Q, ~QWORD(0));
	EXPECT_TRUE(appParseInt64(TEXT("N=18446744073709551616"), TEXT("N="), Q)); EXPECT_EQ(Q, ~QWORD(0));

	FLOAT F = 0;
	EXPECT_TRUE(appParseFloat(TEXT("F=2.5"), TEXT("F="), F)); EXPECT_FLOAT_EQ(F, 2.5f);

	EXPECT_EQ(appAtoi(TEXT("  +12")), 12);
	EXPECT_EQ(appAtoi(TEXT("\n-3")), -3);
	// One below the smallest value, so it is clamped rather than wrapped to a positive number.
	EXPECT_EQ(appAtoi64(TEXT(" -9223372036854775809")), INT64_MIN);
	EXPECT_EQ(appAtoi64(TEXT("9223372036854775807")), INT64_MAX);
	EXPECT_EQ(appAtoi64(TEXT("12a")), 12);
}

TEST(Parse, ByteAndWordReadersReportZeroOnlyWithADigit)
{
	// Starts at 9 so that a written 0 can be told from an untouched variable.
	BYTE B = 9;
	EXPECT_TRUE(appParseByte(TEXT("B=0"), TEXT("B="), B)); EXPECT_EQ(B, 0);
	// Here the key is present but the result is FALSE for want of a digit, and B is set to 0 all
	// the same.
	EXPECT_FALSE(appParseByte(TEXT("B=x"), TEXT("B="), B)); EXPECT_EQ(B, 0);
	// Unlike the wider readers, these cut the number instead of clamping it: 300 - 256 = 44.
	EXPECT_TRUE(appParseByte(TEXT("B=300"), TEXT("B="), B)); EXPECT_EQ(B, 44); // low 8 bits
	B = 9;
	EXPECT_TRUE(appParseByte(TEXT("B=256"), TEXT("B="), B)); EXPECT_EQ(B, 0); // low bits 0, but a digit follows
	SBYTE SB = 0;
	EXPECT_TRUE(appParseByte(TEXT("B=-1"), TEXT("B="), SB)); EXPECT_EQ(SB, -1);
	_WORD W = 0;
	// 65537 is 65536 + 1, so the low 16 bits hold 1.
	EXPECT_TRUE(appParseWord(TEXT("W=65537"), TEXT("W="), W)); EXPECT_EQ(W, 1);
	SWORD SW = 0;
	EXPECT_TRUE(appParseWord(TEXT("W=-2"), TEXT("W="), SW)); EXPECT_EQ(SW, -2);
}

TEST(Parse, BoolAndGuidValues)
{
	struct Case { const TCHAR* Text; bool Value; };
	// The whole word is compared, regardless of case: "TRUE,x" ends at the comma and matches,
	// while "Truely" does not.
	const Case Cases[] = {
		{ TEXT("B=True"), true }, { TEXT("B=on"), true }, { TEXT("B=1"), true }, { TEXT("B=TRUE,x"), true },
		{ TEXT("B=Yes"), false }, { TEXT("B=0"), false }, { TEXT("B="), false }, { TEXT("B=Truely"), false },
	};
	for (const Case& C : Cases)
	{
		// Starts at 2, which counts as true, so a reader that failed to write V would be caught by
		// the false rows.
		UBOOL V = 2;
		EXPECT_TRUE(appParseBool(C.Text, TEXT("B="), V)) << Narrow(C.Text);
		EXPECT_EQ(!!V, C.Value) << Narrow(C.Text);
	}
	// The localised word counts too.
	appStrcpy(GLocalizedTrue, TEXT("Vrai"));
	UBOOL V = 0;
	EXPECT_TRUE(appParseBool(TEXT("B=vrai"), TEXT("B="), V));
	EXPECT_TRUE(V);
	// The word is global, so leaving "Vrai" in place would change the result of later bool
	// parsing.
	appStrcpy(GLocalizedTrue, TEXT("True"));

	FGuid G(1, 2, 3, 4);
	// Eight hex digits go to each of the four fields, so 0000000A becomes 10.
	EXPECT_TRUE(appParseGuid(TEXT("G=0000000A0000000B0000000C0000000D"), TEXT("G="), G));
	EXPECT_EQ(G, FGuid(10, 11, 12, 13));
	// With 31 digits the key is still found and the result is TRUE, but the GUID comes out
	// invalid. Callers have to check IsValid as well.
	EXPECT_TRUE(appParseGuid(TEXT("G=0000000A0000000B0000000C0000000"), TEXT("G="), G));
	EXPECT_FALSE(G.IsValid());
	G = FGuid(1, 2, 3, 4);
	EXPECT_FALSE(appParseGuid(TEXT("X=1"), TEXT("G="), G));
	EXPECT_EQ(G, FGuid(1, 2, 3, 4));
}

TEST(Parse, CommandAndNext)
{
	const TCHAR* Stream = TEXT("  \tOPEN  map.unr");
	EXPECT_FALSE(appParseCommand(&Stream, TEXT("OPE")));      // a letter follows
	EXPECT_EQ(Narrow(Stream), "OPEN  map.unr");               // blanks skipped anyway
	// A match consumes the word and the blanks after it, leaving the stream on the argument. Case
	// is ignored.
	EXPECT_TRUE(appParseCommand(&Stream, TEXT("open")));
	EXPECT_EQ(Narrow(Stream), "map.unr");
	Stream = TEXT("SET2 x");
	// A digit after the word blocks the match just as a letter does; the end of the text, below,
	// does not.
	EXPECT_FALSE(appParseCommand(&Stream, TEXT("SET")));
	Stream = TEXT("SET");
	EXPECT_TRUE(appParseCommand(&Stream, TEXT("SET")));
	EXPECT_EQ(*Stream, 0);

	Stream = TEXT(" \r\n; a comment\r\n  ;another\nvalue ;not a comment");
	// Skips blanks, line ends and whole ';' comments, then stops at the first other character. The
	// later ';' is therefore never looked at.
	appParseNext(&Stream);
	EXPECT_EQ(Narrow(Stream), "value ;not a comment");
}

TEST(Parse, Tokens)
{
	struct Case { const TCHAR* Text; bool Escapes; const char* Token; const char* Rest; bool Got; };
	// A bare token leaves the blank behind it in the stream, and a quoted one consumes its closing
	// quote. Without Escapes the quote after the backslash ends the token, so b" remains. An empty
	// quoted token is consumed but returns FALSE, the same as the end of the text.
	const Case Cases[] = {
		{ TEXT("  one two"), false, "one", " two", true },
		{ TEXT("\"a b\" c"), false, "a b", " c", true },
		{ TEXT("\"a\\\"b\""), true, "a\"b", "", true },
		{ TEXT("\"a\\\"b\""), false, "a\\", "b\"", true },
		{ TEXT("\"ab\\"), true, "ab", "", true },     // a backslash at the very end stops
		{ TEXT("\"\""), false, "", "", false },
		{ TEXT("   "), false, "", "", false },
		{ TEXT("abcdefghij rest"), false, "abc", " rest", true }, // Size 4: the rest is skipped
	};
	for (const Case& C : Cases)
	{
		TCHAR Buffer[4096];
		// Only the long word gets the small buffer: three characters are stored, but the whole
		// word is consumed.
		const INT Size = Narrow(C.Text).rfind("abcdefghij", 0) == 0 ? 4 : ARRAY_COUNT(Buffer);
		const TCHAR* Stream = C.Text;
		EXPECT_EQ(!!appParseToken(&Stream, Buffer, Size, C.Escapes), C.Got) << Narrow(C.Text);
		EXPECT_EQ(Narrow(Buffer), C.Token) << Narrow(C.Text);
		EXPECT_EQ(Narrow(Stream), C.Rest) << Narrow(C.Text);
	}
}

TEST(Parse, LinesWithCommentsAndChaining)
{
	struct Case { const TCHAR* Text; bool Exact; std::vector<std::string> Lines; };
	// Without Exact, '|' starts a new line, "//" drops text up to the next '|' or line end, quotes
	// protect both marks, and empty lines are skipped. With Exact the text is kept as it stands
	// and an empty line counts as a line.
	const Case Cases[] = {
		{ TEXT("a//b|c"), false, { "a", "c" } },
		{ TEXT("one\r\ntwo\n\nthree"), false, { "one", "two", "three" } },
		{ TEXT("say \"x|y // z\"|next"), false, { "say \"x|y // z\"", "next" } },
		{ TEXT("a//b|c"), true, { "a//b|c" } },
		{ TEXT("one\r\n\r\ntwo"), true, { "one", "", "two" } },
	};
	for (const Case& C : Cases)
	{
		const TCHAR* Stream = C.Text;
		std::vector<std::string> Got;
		TCHAR Line[256];
		while (appParseLine(&Stream, Line, ARRAY_COUNT(Line), C.Exact))
			Got.push_back(Narrow(Line));
		EXPECT_EQ(Got, C.Lines) << Narrow(C.Text);
	}
	// A long line is cut at Size - 1 characters and continues in the next call.
	const TCHAR* Stream = TEXT("abcdefg");
	TCHAR Small[4];
	EXPECT_TRUE(appParseLine(&Stream, Small, ARRAY_COUNT(Small)));
	EXPECT_EQ(Narrow(Small), "abc");
	EXPECT_TRUE(appParseLine(&Stream, Small, ARRAY_COUNT(Small)));
	EXPECT_EQ(Narrow(Small), "def");
	// An empty text reads nothing.
	Stream = TEXT("");
	EXPECT_FALSE(appParseLine(&Stream, Small, ARRAY_COUNT(Small)));
	// A failed read still ends the buffer, wiping the "def" left from the call before.
	EXPECT_EQ(Small[0], 0);
}

TEST(Parse, CharacterHelpers)
{
	TCHAR Dest[8];
	appStrncpy(Dest, TEXT("hello"), 4);
	EXPECT_EQ(Narrow(Dest), "hel");
	appStrcpy(Dest, TEXT("ab"));
	// The limit is the size of the whole destination, not the number of characters to add as in
	// the standard strncat: 2 present, 3 added and the terminator make 6.
	appStrncat(Dest, TEXT("cdefghij"), 6);
	EXPECT_EQ(Narrow(Dest), "abcde");
	const TCHAR* Abc = TEXT("abc");
	// Searching for 0 finds the terminator rather than nothing.
	EXPECT_EQ(appStrchr(Abc, 0), Abc + 3);
	EXPECT_EQ(appStrchr(Abc, 'x'), nullptr);

	const TCHAR* Hay = TEXT("The Quick Brown");
	EXPECT_EQ(appStristr(Hay, TEXT("quick")), Hay + 4);
	EXPECT_EQ(appStristr(Hay, TEXT("slow")), nullptr);
	const ANSICHAR* AHay = "The Quick";
	EXPECT_EQ(appStristrAnsi(AHay, "qUiCk"), AHay + 4);
	EXPECT_EQ(appStristrAnsi(AHay, "Quicker"), nullptr);

	// The case and trim helpers change the text in place, so they are given writable arrays and
	// not literals.
	ANSICHAR Up[] = "mIxed 1";
	EXPECT_STREQ(appStruprAnsi(Up), "MIXED 1");
	ANSICHAR Trim[] = "ab   ";
	EXPECT_STREQ(appTrimSpacesAnsi(Trim), "ab");
	ANSICHAR Blank[] = "   ";
	EXPECT_STREQ(appTrimSpacesAnsi(Blank), " ");  // never the first character

	EXPECT_EQ(appStrlen(appBlanks(0)), 0);
	EXPECT_EQ(Narrow(appBlanks(3)), "   ");
	// Longer requests are cut to 255 blanks.
	EXPECT_EQ(appStrlen(appBlanks(1000)), 255);

	struct Ext { const TCHAR* Path; const char* Ext; };
	// Only the last part of the path counts, so the dot in the folder "b.c" is ignored. A name
	// without a dot is returned whole.
	const Ext Exts[] = {
		{ TEXT("Engine.u"), "u" }, { TEXT("a/b.c/d.tar.gz"), "gz" }, { TEXT("a/b.c/noext"), "noext" },
		{ TEXT("C:file.txt"), "txt" }, { TEXT("..\\Maps.x\\Level"), "Level" }, { TEXT("plain"), "plain" },
	};
	for (const Ext& E : Exts)
		EXPECT_EQ(Narrow(appGetFileExtension(E.Path)), E.Ext) << Narrow(E.Path);

	const TCHAR* End = nullptr;
	const TCHAR* Num = TEXT(" 0x1fZ");
	// Base 0 takes the base from the prefix. One blank, "0x" and two digits make five characters,
	// so End stops on the 'Z'.
	EXPECT_EQ(appStrtoul(Num, &End, 0), 0x1Fu);
	EXPECT_EQ(End, Num + 5);
	EXPECT_EQ(appStrtoul(TEXT("777"), nullptr, 8), 0777u);
	EXPECT_EQ(appStrtoul(TEXT("99999999999"), nullptr, 10), 0xFFFFFFFFu);
	// The minus is applied in unsigned arithmetic, so -1 wraps to the largest value; the row above
	// reaches the same value by clamping.
	EXPECT_EQ(appStrtoul(TEXT("-1"), nullptr, 10), 0xFFFFFFFFu);
	Num = TEXT("zz");
	EXPECT_EQ(appStrtoul(Num, &End, 10), 0u);
	// With no digits End goes back to the start of the text, which tells this 0 from a real one.
	EXPECT_EQ(End, Num);
}
