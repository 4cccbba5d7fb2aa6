/*
 * Pins down the behaviour of the string class and the text helpers around it: construction,
 * slicing, searching, path joining, formatting, the stored byte form, and conversion between
 * 16-bit and 8-bit text. Most tests walk a table of inputs and expected results, so a new case is
 * usually one more row. Results pass through N for readable comparison, while Store and
 * FMemoryReader take a string to bytes and back. The tests share no objects, but the time zone
 * test changes the process environment and has to put it back.
 */
#include "core/Base/Strings.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/MemoryArchives.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

using coretest::Narrow;

namespace
{
	// Takes the string by value, so the archive works on a copy and the table's const strings can
	// be passed in.
	std::vector<BYTE> Store(FString S)
	{
		FBufferArchive W;
		W << S;
		return std::vector<BYTE>(W.Buffer.begin(), W.Buffer.end());
	}

	// Characters from 128 up come out as '?', so tests that care about them compare single
	// elements instead.
	std::string N(const FString& S) { return Narrow(*S); }
}

TEST(Strings, ConstructionAndCounts)
{
	FString Empty;
	EXPECT_EQ(Empty.Len(), 0);
	EXPECT_EQ(Empty.GetCharArray().Num(), 0);
	// An empty string owns no elements, yet dereferencing it must still give a readable,
	// zero-terminated text.
	EXPECT_NE(*Empty, nullptr);
	EXPECT_EQ((*Empty)[0], 0);

	FString FromEmpty(TEXT(""));
	EXPECT_EQ(FromEmpty.GetCharArray().Num(), 0);
	EXPECT_EQ(FromEmpty.GetCharArray().GetData(), nullptr);

	FString Abc(TEXT("abc"));
	EXPECT_EQ(Abc.Len(), 3);
	// Num counts the terminator, Len does not. Max equal to Num means that construction leaves no
	// slack.
	EXPECT_EQ(Abc.GetCharArray().Num(), 4);
	EXPECT_EQ(Abc.GetCharArray().Max(), 4);

	// The counted form stops early at a zero but keeps its count.
	FString Cut(5, TEXT("ab"));
	// The count asked for plus a terminator gives 5 + 1 = 6 elements, although the text ends after
	// two.
	EXPECT_EQ(Cut.GetCharArray().Num(), 6);
	EXPECT_EQ(N(Cut), "ab");
	EXPECT_EQ(N(FString(2, TEXT("abcdef"))), "ab");
	EXPECT_EQ(FString(0, TEXT("abc")).GetCharArray().Num(), 0);

	// N can only show '?' here. The element check proves that the byte widens to 0xE9 and is not
	// sign-extended.
	EXPECT_EQ(N(FString("L\xE9")), "L?");
	EXPECT_EQ(FString("L\xE9")[1], 0xE9);
}

TEST(Strings, AssignmentAndAppend)
{
	FString S(TEXT("abc"));
	S = TEXT("");
	EXPECT_EQ(S.GetCharArray().Num(), 0);
	S += TEXT("");
	EXPECT_EQ(S.GetCharArray().Num(), 0);
	S += TEXT("de");
	EXPECT_EQ(N(S), "de");
	S += FString(TEXT("f"));
	S += TCHAR('g');
	EXPECT_EQ(N(S), "defg");
	EXPECT_EQ(S.Len(), 4);
	// The source points into the buffer being replaced, one character in, so the assignment must
	// not free or overwrite it before reading "efg".
	S = *S + 1; // own text
	EXPECT_EQ(N(S), "efg");
	// Growing the array may move the very text being appended.
	S += *S;
	EXPECT_EQ(N(S), "efgefg");
	EXPECT_EQ(N(FString(TEXT("a")) + TEXT("b") + FString(TEXT("c"))), "abc");
	EXPECT_EQ(N(TEXT("x") + FString(TEXT("y"))), "xy");
	FString T;
	T = S;
	EXPECT_EQ(T.GetCharArray().Max(), T.GetCharArray().Num());
	// The reference makes this a self-assignment, which must not empty the string before copying
	// from it.
	const FString& Same = T;
	T = Same;
	EXPECT_EQ(N(T), "efgefg");
}

TEST(Strings, EqualityIgnoresCaseSearchingDoesNot)
{
	EXPECT_TRUE(FString(TEXT("Hello")) == TEXT("hELLO"));
	EXPECT_TRUE(FString(TEXT("Hello")) == FString(TEXT("HELLO")));
	EXPECT_TRUE(FString(TEXT("a")) != TEXT("b"));
	EXPECT_TRUE(FString() == TEXT(""));
	EXPECT_EQ(FString(TEXT("Hello")).InStr(TEXT("L")), -1);
	EXPECT_EQ(FString(TEXT("Hello")).InStr(TEXT("l")), 2);
}

TEST(Strings, InStrTable)
{
	// A nonzero Right asks for the last match, zero for the first. Matches may overlap: the last
	// "aa" in "aaa" starts at 1.
	struct FCase { const TCHAR* Text; const TCHAR* Find; UBOOL Right; INT Expected; };
	const FCase Cases[] = {
		{ TEXT("abcb"), TEXT("b"), 1, 3 },
		{ TEXT("abcb"), TEXT("b"), 0, 1 },
		{ TEXT("abcb"), TEXT("cb"), 1, 2 },
		{ TEXT("abcb"), TEXT("x"), 1, -1 },
		{ TEXT(""), TEXT("b"), 1, -1 },
		{ TEXT(""), TEXT("b"), 0, -1 },
		{ TEXT("aaa"), TEXT("aa"), 1, 1 },
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(FString(C.Text).InStr(C.Find, C.Right), C.Expected) << Narrow(C.Text) << " / " << Narrow(C.Find) << " " << C.Right;
}

TEST(Strings, SlicesTable)
{
	// Out-of-range arguments never fail. A negative start gives an empty result and is not clamped
	// to 0, a count past the end is cut, and the 0x7FFFFFFF pair would overflow if start and count
	// were simply added.
	const FString Hello(TEXT("hello"));
	const FString Abc(TEXT("abc"));
	struct FCase { FString Result; const char* Expected; };
	const FCase Cases[] = {
		{ Hello.Mid(-1, 3), "" },
		{ Hello.Mid(2), "llo" },
		{ Hello.Mid(1, 3), "ell" },
		{ Hello.Mid(4, 10), "o" },
		{ Hello.Mid(5), "" },
		{ Hello.Mid(9, 2), "" },
		{ Hello.Mid(1, -1), "" },
		{ Hello.Mid(0x7FFFFFFF, 0x7FFFFFFF), "" },
		{ Abc.Left(10), "abc" },
		{ Abc.Left(-1), "" },
		{ Abc.Left(2), "ab" },
		{ Abc.Right(2), "bc" },
		{ Abc.Right(10), "abc" },
		{ Abc.Right(-3), "" },
		{ Abc.LeftChop(1), "ab" },
		{ FString().Mid(0, 3), "" },
	};
	for (size_t i = 0; i < std::size(Cases); ++i)
		EXPECT_EQ(N(Cases[i].Result), Cases[i].Expected) << i;
	// Slices that come out empty hold nothing.
	EXPECT_EQ(Hello.Mid(-1, 3).GetCharArray().Num(), 0);
}

TEST(Strings, SplitAtAndReplace)
{
	// Both outputs are filled beforehand, so the failed split shows that it leaves the left one
	// untouched.
	FString L(TEXT("keep")), R(TEXT("keep"));
	EXPECT_FALSE(FString(TEXT("abc")).SplitAt(TEXT("="), &L, &R));
	EXPECT_EQ(N(L), "keep");
	EXPECT_TRUE(FString(TEXT("a=b=c")).SplitAt(TEXT("="), &L, &R));
	EXPECT_EQ(N(L), "a");
	EXPECT_EQ(N(R), "b=c");
	// The final 1 splits at the last separator, giving "a=b" instead of "a". Either output may be
	// null when it is not wanted.
	EXPECT_TRUE(FString(TEXT("a=b=c")).SplitAt(TEXT("="), &L, nullptr, 1));
	EXPECT_EQ(N(L), "a=b");
	EXPECT_TRUE(FString(TEXT("a->b")).Split(TEXT("->"), nullptr, &R));
	EXPECT_EQ(N(R), "b");

	// Matches are taken left to right without overlap, so "aaaa" holds two of "aa". Matching
	// respects case, and an empty search text changes nothing.
	struct FCase { const TCHAR* Text; const TCHAR* From; const TCHAR* To; const char* Expected; };
	const FCase Cases[] = {
		{ TEXT("a.b.c"), TEXT("."), TEXT("::"), "a::b::c" },
		{ TEXT("aaaa"), TEXT("aa"), TEXT("b"), "bb" },
		{ TEXT("Abc"), TEXT("a"), TEXT("x"), "Abc" },
		{ TEXT("abc"), TEXT(""), TEXT("x"), "abc" },
		{ TEXT("abc"), TEXT("b"), TEXT(""), "ac" },
		{ TEXT(""), TEXT("b"), TEXT("x"), "" },
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(N(FString(C.Text).Replace(C.From, C.To)), C.Expected) << Narrow(C.Text);
}

TEST(Strings, CaseAndPadding)
{
	// The accented range moves down by 0x20, as 0xE0 to 0xC0. It reaches 0xFD, and 0xFE just above
	// it stays as it is.
	const TCHAR Mixed[] = { 'a', 'Z', 0xE0, 0xFD, 0xFE, 0 };
	const FString Up = FString(Mixed).ToUpper();
	EXPECT_EQ(Up[0], 'A');
	EXPECT_EQ(Up[1], 'Z');
	EXPECT_EQ(Up[2], 0xC0);
	EXPECT_EQ(Up[3], 0xDD);
	EXPECT_EQ(Up[4], 0xFE);
	EXPECT_EQ(N(FString(TEXT("ab")).PadLeft(4)), "  ab");
	EXPECT_EQ(N(FString(TEXT("ab")).PadRight(4)), "ab  ");
	// A width below the length pads nothing and cuts nothing.
	EXPECT_EQ(N(FString(TEXT("abc")).PadLeft(2)), "abc");
	EXPECT_EQ(N(FString::FromChar('q')), "q");
}

TEST(Strings, SplitIntoArrayTable)
{
	// A separator at the very start of the remaining text does not split. "a,,b" splits at index
	// 1, leaving ",b", whose leading comma is then kept as text.
	struct FCase { const TCHAR* Text; const TCHAR* Delim; std::vector<std::string> Parts; };
	const FCase Cases[] = {
		{ TEXT("a,b,c"), TEXT(","), { "a", "b", "c" } },
		{ TEXT("a,,b"), TEXT(","), { "a", ",b" } },
		{ TEXT(",a"), TEXT(","), { ",a" } },
		{ TEXT("a,"), TEXT(","), { "a", "" } },
		{ TEXT("abc"), TEXT(","), { "abc" } },
		{ TEXT("x ->y ->z"), TEXT(" ->"), { "x", "->y", "->z" } }, // resumes one character in
	};
	for (const FCase& C : Cases)
	{
		TArray<FString> Out;
		// The leftover entry would make each count one too high if the output array were not
		// emptied first.
		Out.AddItem(TEXT("stale"));
		EXPECT_EQ(FString(C.Text).SplitIntoArray(C.Delim, Out), static_cast<INT>(C.Parts.size()));
		std::vector<std::string> Got;
		for (const FString& S : Out) Got.push_back(N(S));
		EXPECT_EQ(Got, C.Parts) << Narrow(C.Text);
	}
}

TEST(Strings, PathJoin)
{
	struct FCase { const TCHAR* Left; const char* Expected; };
	// A separator is added only when the left side is non-empty and does not already end in one.
	const FCase Cases[] = { { TEXT(""), "x" }, { TEXT("dir"), "dir\\x" }, { TEXT("dir\\"), "dir\\x" } };
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(N(FString(C.Left) * TEXT("x")), C.Expected);
		FString S(C.Left);
		S *= TEXT("x");
		EXPECT_EQ(N(S), C.Expected);
	}
	// Joining a string's own text: the separator may move the characters.
	FString Own(TEXT("abc"));
	Own *= *Own;
	EXPECT_EQ(N(Own), "abc\\abc");
	FString Tail(TEXT("dir"));
	// The offset into the text has to survive the move too: "ir" must still be read after "dir"
	// has grown.
	Tail *= *Tail + 1;
	EXPECT_EQ(N(Tail), "dir\\ir");
}

TEST(Strings, Printf)
{
	// %s takes 16-bit text here and %hs takes 8-bit text.
	EXPECT_EQ(N(FString::Printf(TEXT("%s=%i (%hs)"), TEXT("Count"), 42, "ok")), "Count=42 (ok)");
	// Output is cut to 4095 characters.
	FString Big;
	for (INT i = 0; i < 5000; ++i) Big += TCHAR('x');
	EXPECT_EQ(FString::Printf(TEXT("%s"), *Big).Len(), 4095);
}

TEST(Strings, StoredForms)
{
	// The leading count includes the terminator, so "abc" stores 4. The wide form sets the high
	// bit, 0x83 for three characters, and writes each as two bytes, low byte first. One character
	// above 0xFF makes the whole string wide.
	struct FCase { FString Text; std::vector<BYTE> Stored; };
	const TCHAR Wide[] = { 'a', 0x20AC, 0 };
	const FCase Cases[] = {
		{ FString(TEXT("abc")), { 0x04, 'a', 'b', 'c', 0 } },
		{ FString(Wide), { 0x83, 'a', 0, 0xAC, 0x20, 0, 0 } },
		{ FString(), { 0x00 } },
		{ FString("\xFF"), { 0x02, 0xFF, 0 } },
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Store(C.Text), C.Stored);
		FMemoryReader R(C.Stored.data(), static_cast<INT>(C.Stored.size()));
		FString L(TEXT("old"));
		R << L;
		EXPECT_FALSE(R.IsError());
		EXPECT_TRUE(L == C.Text);
		// The comparison above ignores case and goes by text, so the length is checked separately.
		EXPECT_EQ(L.Len(), C.Text.Len());
		EXPECT_TRUE(R.AtEnd());
	}
}

TEST(Strings, LoadingRepairsOrRejectsBadStoredForms)
{
	// Num is the element count after loading, terminator included. INT_MIN matters because
	// negating it to get a wide length would overflow.
	struct FCase { std::vector<BYTE> Stored; bool Error; const char* Text; INT Num; const char* What; };
	const FCase Cases[] = {
		{ { 0x01, 0 }, false, "", 0, "a stored count of 1 is the empty string" },
		{ { 0x03, 'a', 'b', 'c' }, false, "abc", 4, "missing terminator is added" },
		{ { 0x04, 'a', 0, 'b', 0 }, false, "a", 2, "text ends at its first zero" },
		{ { 0x05, 'a', 'b' }, true, "", 0, "count beyond the data" },
		{ { 0x82, 'a', 0 }, true, "", 0, "wide count beyond the data" },
		{ { 0xC0, 0x80, 0x80, 0x80, 0x10 }, true, "", 0, "INT_MIN count" },
		{ { 0x7F, 0xFF, 0xFF, 0xFF, 0x0F }, true, "", 0, "huge count" },
		{ {}, true, "", 0, "nothing at all" },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FMemoryReader R(C.Stored.data(), static_cast<INT>(C.Stored.size()));
		// The old text must be gone even when loading fails: the error rows expect an empty
		// string, not "old".
		FString L(TEXT("old"));
		R << L;
		EXPECT_EQ(!!R.IsError(), C.Error);
		EXPECT_EQ(N(L), C.Text);
		EXPECT_EQ(L.GetCharArray().Num(), C.Num);
	}
}

TEST(Strings, TextRingIsPerThreadAndCycles)
{
	TCHAR* First = appTextRingBuffer();
	std::set<TCHAR*> Seen{ First };
	for (INT i = 1; i < TEXT_RING_COUNT; ++i)
		Seen.insert(appTextRingBuffer());
	EXPECT_EQ(Seen.size(), static_cast<size_t>(TEXT_RING_COUNT));
	First[5] = 'z';
	// After TEXT_RING_COUNT calls the first buffer comes round again, so a pointer from the ring
	// holds its text only until then. It is handed out with a zero in front and reads as empty.
	TCHAR* Again = appTextRingBuffer();
	EXPECT_EQ(Again, First);
	EXPECT_EQ(Again[0], 0);

	TCHAR* Other = nullptr;
	// Joining first makes the write to Other visible here. The pointer is only compared
	// afterwards, since the thread's storage may be gone.
	std::thread([&] { Other = appTextRingBuffer(); Other[0] = 'q'; }).join();
	EXPECT_EQ(Seen.count(Other), 0u);
}

TEST(Strings, AnsiConversions)
{
	// 0x20AC does not fit in a byte and becomes 127, while 0xE9 fits and is kept.
	const TCHAR Euro[] = { 'a', 0x20AC, 0xE9, 0 };
	const ANSICHAR* A = appToAnsi(Euro);
	EXPECT_EQ(static_cast<BYTE>(A[0]), 'a');
	EXPECT_EQ(static_cast<BYTE>(A[1]), 127);
	EXPECT_EQ(static_cast<BYTE>(A[2]), 0xE9);
	EXPECT_EQ(A[3], 0);
	const TCHAR* W = appFromAnsi("\xE9z");
	EXPECT_EQ(W[0], 0xE9);
	EXPECT_EQ(W[1], 'z');
	EXPECT_EQ(appToAnsi(nullptr), nullptr);
	EXPECT_EQ(appFromAnsi(nullptr), nullptr);

	// Ring results are cut at 1023 characters.
	FString Long;
	for (INT i = 0; i < 2000; ++i) Long += TCHAR('k');
	EXPECT_EQ(appStrlenAnsi(appToAnsi(*Long)), 1023);
	EXPECT_EQ(appStrlen(appFromAnsi(appToAnsi(*Long))), 1023);

	// The Into forms never write past their capacity.
	TCHAR WBuf[4] = { 1, 1, 1, 1 };
	ANSICHAR ABuf[4] = { 1, 1, 1, 1 };
	// The capacity includes the terminator: 3 leaves room for 'a', 'b' and 0, and the last element
	// keeps its 1.
	EXPECT_EQ(appFromAnsiInto(WBuf, 3, "abcdef"), WBuf);
	EXPECT_EQ(WBuf[1], 'b');
	EXPECT_EQ(WBuf[2], 0);
	EXPECT_EQ(WBuf[3], 1);
	EXPECT_EQ(appToAnsiInto(ABuf, 3, Euro), ABuf);
	EXPECT_EQ(static_cast<BYTE>(ABuf[1]), 127);
	EXPECT_EQ(ABuf[2], 0);
	EXPECT_EQ(ABuf[3], 1);
	EXPECT_EQ(appFromAnsiInto(WBuf, 4, nullptr), nullptr);
	EXPECT_EQ(appToAnsiInto(ABuf, 4, nullptr), nullptr);

	// The buffer forms keep the low byte only.
	ANSICHAR Low[4];
	appToAnsiBuffer(Low, Euro, appAnsiBufferLength(Euro));
	EXPECT_EQ(static_cast<BYTE>(Low[1]), 0xAC);
	EXPECT_EQ(Low[3], 0);
	// Null counts as empty text, so only the terminator needs room. For "abc" the wide size is (3
	// + 1) * 2 = 8 bytes.
	EXPECT_EQ(appAnsiBufferLength(nullptr), 1);
	EXPECT_EQ(appWideBufferBytes("abc"), 8);
	EXPECT_EQ(appWideBufferBytes(nullptr), 2);
	TCHAR Back[8];
	appFromAnsiBuffer(Back, 8, nullptr);
	EXPECT_EQ(Back[0], 0);
	EXPECT_TRUE(appIsPureAnsi(TEXT("\xFF")));
	EXPECT_FALSE(appIsPureAnsi(Euro));
}

TEST(Strings, TimeZoneStringTable)
{
	// The sign flips from zone name to result, zero carries no sign, and the minutes of "UTC-5:30"
	// do not appear.
	struct FCase { const char* Zone; const char* Expected; };
	// POSIX zone names count hours west, so UTC-2 is two hours east.
	const FCase Cases[] = { { "UTC-2", "+2.0" }, { "UTC0", "0.0" }, { "UTC5", "-5.0" }, { "UTC-5:30", "+5.0" } };
	const char* Old = std::getenv("TZ");
	// Copied at once, because setenv may invalidate the pointer that getenv returned.
	const std::string Saved = Old ? Old : "";
	for (const FCase& C : Cases)
	{
		setenv("TZ", C.Zone, 1);
		// Makes the C library read TZ again; otherwise it could go on using the previous zone.
		tzset();
		EXPECT_EQ(N(appTimeZoneString()), C.Expected) << C.Zone;
	}
	// An unset TZ means the system's zone and an empty one does not, so the two are restored
	// differently.
	if (Old) setenv("TZ", Saved.c_str(), 1); else unsetenv("TZ");
	tzset();
}
