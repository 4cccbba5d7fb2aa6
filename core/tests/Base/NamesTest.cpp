#include "core/Core.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using coretest::Narrow;

namespace
{
	// Each case runs on a fresh name table in a child process: the test
	// program's registered classes keep their names in the shared table, so it
	// is never rebuilt under them. The child reports its failures as it goes;
	// its exit code carries the verdict.
	void RunInFreshNameTable(void (*Body)())
	{
		std::fflush(nullptr);
		const pid_t Child = fork();
		ASSERT_GE(Child, 0);
		if (Child == 0)
		{
			appInitCRCTable();
			FName::StaticExit();
			FName::StaticInit();
			Body();
			std::fflush(nullptr);
			_exit(::testing::Test::HasFailure() ? 1 : 0);
		}
		int Status = 0;
		ASSERT_EQ(waitpid(Child, &Status, 0), Child);
		ASSERT_TRUE(WIFEXITED(Status)) << "the case ended by signal " << (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0);
		EXPECT_EQ(WEXITSTATUS(Status), 0) << "the case failed in its child (messages above)";
	}
#define FRESH_NAMES_TEST(Case) \
	void Case##Body(); \
	TEST(Names, Case) { RunInFreshNameTable(&Case##Body); } \
	void Case##Body()

	struct FListedName { INT Index; std::string Text; bool Keyword; };

	// The fixed names as listed in the data file beside the tests.
	std::vector<FListedName> ReadNameList()
	{
		std::ifstream In(std::string(GH_TEST_DATA_DIR) + "/HardcodedNames.txt");
		std::vector<FListedName> Out;
		std::string Line;
		while (std::getline(In, Line))
		{
			if (Line.empty() || Line[0] == '#') continue;
			std::istringstream S(Line);
			FListedName N;
			std::string Kind;
			S >> N.Index >> N.Text >> Kind;
			N.Keyword = Kind == "keyword";
			Out.push_back(N);
		}
		return Out;
	}

	// Archives at a chosen licensee version.
	class FVersionedWriter : public FBufferArchive
	{
	public:
		explicit FVersionedWriter(INT Licensee) { LicenseeVersion = Licensee; }
	};
	class FVersionedReader : public FMemoryReader
	{
	public:
		FVersionedReader(const TArray<BYTE>& Bytes, INT Licensee) : FMemoryReader(Bytes) { LicenseeVersion = Licensee; }
	};

	TArray<BYTE> Bytes(std::initializer_list<BYTE> List)
	{
		TArray<BYTE> Out;
		for (BYTE B : List) Out.AddItem(B);
		return Out;
	}
}

FRESH_NAMES_TEST(EveryHardcodedNameSitsAtItsIndex)
{
	const std::vector<FListedName> List = ReadNameList();
	ASSERT_EQ(List.size(), 282u);
	std::vector<bool> Listed(NAME_MaxHardcoded + 1, false);
	for (const FListedName& N : List)
	{
		ASSERT_LE(N.Index, NAME_MaxHardcoded);
		Listed[N.Index] = true;
		const FName Name(static_cast<EName>(N.Index));
		ASSERT_TRUE(Name.IsValid()) << N.Index;
		EXPECT_EQ(Narrow(*Name), N.Text) << N.Index;
		EXPECT_EQ(Name.GetFlags(), N.Keyword ? 0x4000400u : 0x4000000u) << N.Text;
		// Looking the text up in any letter case finds the fixed index.
		std::string Lower = N.Text;
		for (char& C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
		EXPECT_EQ(FName(Lower.c_str(), NameFindOnly).GetIndex(), N.Index) << N.Text;
	}
	// The gaps stay empty, and the table ends at the last fixed index.
	for (INT i = 0; i <= NAME_MaxHardcoded; ++i)
	{
		if (!Listed[i]) { EXPECT_EQ(FName::EntryOf(i), nullptr) << i; }
	}
	EXPECT_EQ(FName::GetMaxNames(), NAME_MaxHardcoded + 1);
	// The enumeration agrees with the table.
	EXPECT_EQ(Narrow(*FName(NAME_Spawned)), "Spawned");
	EXPECT_EQ(NAME_Spawned, 300);
	EXPECT_EQ(NAME_All, 363);
	EXPECT_EQ(NAME_If, 621);
	EXPECT_EQ(FName(NAME_If).GetFlags(), 0x4000400u);
	EXPECT_EQ(NAME_Log, 760);
	EXPECT_EQ(NAME_UserPrompt, 794);
	EXPECT_EQ(NAME_Remove, 840);
}

FRESH_NAMES_TEST(NoneAndEmptyTexts)
{
	for (EFindName Mode : { NameFindOnly, NameAdd, NameAddPermanent })
	{
		EXPECT_EQ(FName(TEXT(""), Mode).GetIndex(), 0);
		EXPECT_EQ(FName(static_cast<const TCHAR*>(nullptr), Mode).GetIndex(), 0);
		EXPECT_EQ(FName(static_cast<const ANSICHAR*>(nullptr), Mode).GetIndex(), 0);
	}
	EXPECT_EQ(FName(TEXT("none")).GetIndex(), 0);
	EXPECT_EQ(Narrow(*FName(TEXT("NONE"))), "None");
	EXPECT_EQ(FName(), FName(NAME_None));
	EXPECT_EQ(FName::GetMaxNames(), NAME_MaxHardcoded + 1);
}

FRESH_NAMES_TEST(NewNamesComeAfterTheFixedOnesAndReuseFreedIndices)
{
	EXPECT_EQ(FName(TEXT("Unknown"), NameFindOnly).GetIndex(), 0);
	EXPECT_EQ(FName::GetMaxNames(), NAME_MaxHardcoded + 1);   // nothing was added

	const FName A(TEXT("MyActor"));
	EXPECT_EQ(A.GetIndex(), 841);
	EXPECT_EQ(FName(TEXT("MYACTOR")).GetIndex(), 841);
	EXPECT_EQ(Narrow(*FName(TEXT("myactor"))), "MyActor");   // first spelling kept
	EXPECT_EQ(A.GetFlags(), 0u);
	const FName B(TEXT("Second"));
	const FName C(TEXT("Third"));
	EXPECT_EQ(B.GetIndex(), 842);
	EXPECT_EQ(C.GetIndex(), 843);

	FName::DeleteEntry(841);
	FName::DeleteEntry(843);
	EXPECT_EQ(FName::EntryOf(841), nullptr);
	EXPECT_EQ(FName(TEXT("MyActor"), NameFindOnly).GetIndex(), 0);
	EXPECT_EQ(FName(TEXT("Second"), NameFindOnly).GetIndex(), 842);
	// Last freed first.
	EXPECT_EQ(FName(TEXT("Fourth")).GetIndex(), 843);
	EXPECT_EQ(FName(TEXT("Fifth")).GetIndex(), 841);
	EXPECT_EQ(FName(TEXT("Sixth")).GetIndex(), 844);
	// Deleting an unused or out-of-range index changes nothing.
	FName::DeleteEntry(500);
	FName::DeleteEntry(-1);
	FName::DeleteEntry(100000);
	EXPECT_EQ(FName(TEXT("Seventh")).GetIndex(), 845);
}

FRESH_NAMES_TEST(PermanentModeAndFlags)
{
	const FName P(TEXT("Kept"), NameAddPermanent);
	EXPECT_EQ(P.GetFlags(), 0x4000000u);
	const FName Q(TEXT("Later"));
	EXPECT_EQ(Q.GetFlags(), 0u);
	EXPECT_EQ(FName(TEXT("LATER"), NameAddPermanent), Q);
	EXPECT_EQ(Q.GetFlags(), 0x4000000u);

	// Suppressed log events.
	EXPECT_FALSE(appIsEventSuppressed(NAME_DevNet));
	FName(NAME_DevNet).SetFlags(NAMEF_Suppressed);
	EXPECT_TRUE(appIsEventSuppressed(NAME_DevNet));
	EXPECT_TRUE(FName::IsSuppressed(NAME_DevNet));
	FName(NAME_DevNet).ClearFlags(NAMEF_Suppressed);
	EXPECT_FALSE(appIsEventSuppressed(NAME_DevNet));
	EXPECT_EQ(Narrow(appEventName(NAME_Warning)), "Warning");
	FName::StaticExit();
	EXPECT_FALSE(appIsEventSuppressed(NAME_DevNet));
	EXPECT_EQ(Narrow(appEventName(NAME_Warning)), "Uninitialized");
}

FRESH_NAMES_TEST(LongTextsAreRefusedAndWideTextsNarrowed)
{
	// 63 characters fit; one more is refused in every mode, wide or 8-bit,
	// and never finds or adds the name of its first 63 characters.
	const FName Fits(std::u16string(63, u'x').c_str());
	EXPECT_EQ(appStrlen(*Fits), 63);
	EXPECT_FALSE(Fits.IsTooLong());
	const INT NamesBefore = FName::GetMaxNames();
	for (EFindName Mode : { NameFindOnly, NameAdd, NameAddPermanent })
	{
		const FName Wide(std::u16string(64, u'x').c_str(), Mode);
		const FName Narrow8(std::string(100, 'x').c_str(), Mode);
		EXPECT_TRUE(Wide.IsTooLong());
		EXPECT_TRUE(Narrow8.IsTooLong());
		EXPECT_NE(Wide, Fits);
		EXPECT_FALSE(Wide.IsValid());
		EXPECT_EQ(Narrow(*Wide), "None");
	}
	EXPECT_EQ(FName::GetMaxNames(), NamesBefore);
	EXPECT_FALSE(FName(TEXT("Short")).IsTooLong());
	EXPECT_FALSE(FName(NAME_None).IsTooLong());
	// Characters above 255 become 127; Latin-1 stays.
	const FName W(u"caf\u00e9\u20ac");
	EXPECT_STREQ(W.GetAnsiText(), "caf\xe9\x7f");
	// Out-of-range indices never crash.
	EXPECT_FALSE(FName(static_cast<EName>(99999)).IsValid());
	EXPECT_EQ(Narrow(*FName(static_cast<EName>(99999))), "None");
}

FRESH_NAMES_TEST(NameTextRingKeepsResultsValid)
{
	const TCHAR* First = *FName(NAME_Core);
	std::vector<const TCHAR*> Seen;
	for (INT i = 0; i < 1023; ++i) Seen.push_back(*FName(NAME_Engine));
	EXPECT_EQ(Narrow(First), "Core");                  // still valid after 1023 more
	EXPECT_EQ(*FName(NAME_Editor), First);             // the 1024th takes its buffer again
}

FRESH_NAMES_TEST(StoredEntryForms)
{
	FNameEntry Entry;
	std::strcpy(Entry.Name, "Hello");
	Entry.Flags = 0x4000010u;
	{
		FVersionedWriter W(124);
		W << Entry;
		const TArray<BYTE> Expect = Bytes({ 5, 'H', 'e', 'l', 'l', 'o', 0, 0x10, 0, 0, 0x04 });
		ASSERT_EQ(W.Buffer.Num(), Expect.Num());
		for (INT i = 0; i < Expect.Num(); ++i) EXPECT_EQ(W.Buffer[i], Expect[i]) << i;
		FVersionedReader R(W.Buffer, 124);
		FNameEntry Back;
		R << Back;
		EXPECT_STREQ(Back.Name, "Hello");
		EXPECT_EQ(Back.Flags, 0x4000010u);
	}
	{
		// Before licensee 85 the text is a string.
		FVersionedWriter W(84);
		W << Entry;
		FVersionedReader R(W.Buffer, 84);
		FNameEntry Back;
		R << Back;
		EXPECT_FALSE(R.IsError());
		EXPECT_STREQ(Back.Name, "Hello");
		EXPECT_EQ(Back.Flags, 0x4000010u);
	}
	{
		// A stored length of 200 is cut to 63 characters and terminated; the
		// flags after it are still read from the right place.
		TArray<BYTE> Stored;
		Stored.AddItem(200);
		for (INT i = 0; i < 200; ++i) Stored.AddItem('a');
		Stored.AddItem(0);
		for (BYTE B : { 1, 0, 0, 0 }) Stored.AddItem(B);
		FVersionedReader R(Stored, 124);
		FNameEntry Back;
		R << Back;
		EXPECT_FALSE(R.IsError());
		EXPECT_EQ(std::strlen(Back.Name), 63u);
		EXPECT_EQ(Back.Flags, 1u);
	}
	{
		// A missing terminator and a truncated archive leave a terminated text.
		const TArray<BYTE> Stored = Bytes({ 3, 'a', 'b', 'c', 'd', 2, 0, 0, 0 });
		FVersionedReader R(Stored, 124);
		FNameEntry Back;
		R << Back;
		EXPECT_STREQ(Back.Name, "abcd");
		EXPECT_EQ(Back.Flags, 2u);
		const TArray<BYTE> Short = Bytes({ 60, 'a', 'b' });
		FVersionedReader R2(Short, 124);
		R2 << Back;
		EXPECT_TRUE(R2.IsError());
		EXPECT_LT(std::strlen(Back.Name), 64u);
	}
}

FRESH_NAMES_TEST(GrowingHashFindsEveryNameAgain)
{
	// Far more names than the first buckets hold: each is found by any casing
	// at the index it got, and deleting some leaves the rest reachable.
	const INT MaskBefore = GNameHashMask;
	const INT Count = 5 * (MaskBefore + 1);
	std::vector<INT> Indices;
	for (INT i = 0; i < Count; ++i)
	{
		const std::string Text = "GrowName_" + std::to_string(i);
		Indices.push_back(FName(Text.c_str()).GetIndex());
	}
	EXPECT_GT(GNameHashMask, MaskBefore);
	for (INT i = 0; i < Count; ++i)
	{
		const std::string Upper = "GROWNAME_" + std::to_string(i);
		ASSERT_EQ(FName(Upper.c_str(), NameFindOnly).GetIndex(), Indices[i]) << i;
	}
	for (INT i = 0; i < Count; i += 3) FName::DeleteEntry(Indices[i]);
	for (INT i = 0; i < Count; ++i)
	{
		const std::string Text = "growname_" + std::to_string(i);
		ASSERT_EQ(FName(Text.c_str(), NameFindOnly).GetIndex(), i % 3 ? Indices[i] : INT(NAME_None)) << i;
	}
	EXPECT_EQ(FName("actorentered", NameFindOnly), FName(NAME_ActorEntered));
}

FRESH_NAMES_TEST(LookingUpManyGivesWhatOneByOneGives)
{
	// Texts of more than one block, enough new ones to grow the hash on the
	// way, hard-coded names and repeats in other cases, empty texts, and freed
	// indices to reuse: each gets the index a lone look-up in order would give.
	std::vector<INT> Free;
	for (const char* Gone : { "ManyGoneA", "ManyGoneB", "ManyGoneC" }) Free.push_back(FName(Gone).GetIndex());
	for (INT Index : Free) FName::DeleteEntry(Index);
	std::vector<std::string> Texts;
	const INT MaskBefore = GNameHashMask;
	const INT Fresh = 3 * (GNameHashMask + 1);
	for (INT i = 0; i < Fresh; ++i)
	{
		Texts.push_back("ManyName_" + std::to_string(i));
		if (i % 7 == 0) Texts.push_back("MANYNAME_" + std::to_string(i / 2));
		if (i % 50 == 0) Texts.push_back("");
		if (i % 90 == 0) Texts.push_back("actorentered");
	}
	std::vector<ANSICHAR> Storage(Texts.size() * NAME_SIZE);
	auto* Block = reinterpret_cast<ANSICHAR (*)[NAME_SIZE]>(Storage.data());
	for (size_t i = 0; i < Texts.size(); ++i) std::strcpy(Block[i], Texts[i].c_str());

	std::vector<INT> Expected;
	std::map<std::string, INT> Given;
	INT Next = FName::GetMaxNames();
	for (const std::string& Text : Texts)
	{
		std::string Key = Text;
		for (char& C : Key) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
		if (Text.empty()) { Expected.push_back(NAME_None); continue; }
		if (Key == "ACTORENTERED") { Expected.push_back(NAME_ActorEntered); continue; }
		auto Found = Given.find(Key);
		if (Found == Given.end())
		{
			INT Index = Next;
			if (!Free.empty()) { Index = Free.back(); Free.pop_back(); }
			else ++Next;
			Found = Given.emplace(Key, Index).first;
		}
		Expected.push_back(Found->second);
	}

	std::vector<FName> Out(Texts.size());
	FName::LookupMany(Block, static_cast<INT>(Texts.size()), Out.data());
	EXPECT_GT(GNameHashMask, MaskBefore);
	for (size_t i = 0; i < Texts.size(); ++i)
	{
		ASSERT_EQ(Out[i].GetIndex(), Expected[i]) << i << " " << Texts[i];
		ASSERT_EQ(FName(Texts[i].c_str(), NameFindOnly), Out[i]) << i;
	}
}

FRESH_NAMES_TEST(ReservedRoomTakesTheNamesWithoutGrowing)
{
	struct FCase { INT Count; const char* What; };
	const FCase Cases[] = { { 1, "one" }, { 3000, "more than the buckets hold" }, { 0, "none" } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FName::ReserveNames(C.Count);
		const FNameEntry* const* TableBefore = GNames.GetData();
		const FNameEntry* const* HashBefore = GNameHash;
		const INT MaskBefore = GNameHashMask;
		EXPECT_GE(GNameHashMask + 1, C.Count);
		std::vector<FName> Made;
		for (INT i = 0; i < C.Count; ++i)
			Made.push_back(FName(("Reserved_" + std::string(C.What) + "_" + std::to_string(i)).c_str()));
		EXPECT_EQ(GNames.GetData(), TableBefore);
		EXPECT_EQ(GNameHash, HashBefore);
		EXPECT_EQ(GNameHashMask, MaskBefore);
		for (INT i = 0; i < C.Count; ++i)
			ASSERT_EQ(FName(("RESERVED_" + std::string(C.What) + "_" + std::to_string(i)).c_str(), NameFindOnly), Made[i]) << i;
	}
}

FRESH_NAMES_TEST(NamesEnteredTogetherShareAnAllocationUntilTheLastIsDeleted)
{
	// Counts the blocks of name entries that are live.
	class FEntryBlocks : public coretest::FScopedMalloc
	{
	public:
		void* Malloc(SIZE_T Size, const TCHAR* Tag) override
		{
			void* Block = FMallocAnsi::Malloc(Size, Tag);
			if (Tag && appStrcmp(Tag, TEXT("NameEntry")) == 0) Live.push_back(Block);
			return Block;
		}
		void Free(void* Ptr) override
		{
			for (size_t i = 0; i < Live.size(); ++i)
				if (Live[i] == Ptr) { Live.erase(Live.begin() + static_cast<long>(i)); break; }
			FMallocAnsi::Free(Ptr);
		}
		std::vector<void*> Live;
	};
	FEntryBlocks Blocks;
	// A table's worth of texts: new ones, one already known, one twice.
	const std::vector<std::string> Texts = { "TogetherA", "TogetherB", "None", "TOGETHERA", "TogetherC", "TogetherD" };
	std::vector<ANSICHAR> Storage(Texts.size() * NAME_SIZE);
	auto* Table = reinterpret_cast<ANSICHAR (*)[NAME_SIZE]>(Storage.data());
	for (size_t i = 0; i < Texts.size(); ++i) std::strcpy(Table[i], Texts[i].c_str());
	std::vector<FName> Out(Texts.size());
	FName::LookupMany(Table, static_cast<INT>(Texts.size()), Out.data());
	EXPECT_EQ(Blocks.Live.size(), 1u) << "the four new names in one allocation";
	EXPECT_EQ(Out[2], FName(NAME_None));
	EXPECT_EQ(Out[3], Out[0]);
	const FName Single(TEXT("TogetherAlone"));
	EXPECT_EQ(Blocks.Live.size(), 2u);

	// Deleted in another order than made: the others keep their texts, and the
	// shared allocation goes back with the last of them.
	const size_t Order[] = { 4, 0, 5 };
	for (size_t At : Order)
	{
		FName::DeleteEntry(Out[At].GetIndex());
		EXPECT_EQ(FName(Texts[At].c_str(), NameFindOnly), FName(NAME_None)) << Texts[At];
		EXPECT_STREQ(Out[1].GetAnsiText(), "TogetherB");
		EXPECT_EQ(Blocks.Live.size(), 2u) << "TogetherB still lives in the block";
	}
	FName::DeleteEntry(Out[1].GetIndex());
	EXPECT_EQ(Blocks.Live.size(), 1u);
	EXPECT_STREQ(Single.GetAnsiText(), "TogetherAlone");
	FName::DeleteEntry(Single.GetIndex());
	EXPECT_TRUE(Blocks.Live.empty());
	// The freed indices take new names again.
	EXPECT_STREQ(FName("TogetherAgain").GetAnsiText(), "TogetherAgain");
}

// The dot flag set when a name is entered says what a search of its text for a
// '.' would: for dots around the 16-byte parts a text is read in, right at its
// end and at the last character that fits, whether the name comes in alone (8-
// or 16-bit text) or with a table's look-ups, whose arrays carry bytes past the
// text's zero (dots and other zeros among them) that are no part of it.
FRESH_NAMES_TEST(DotFlagTellsWhetherTheTextHoldsADot)
{
	struct FCase { INT Len; INT Dot; };
	std::vector<FCase> Cases = { { 1, -1 }, { 15, -1 }, { 16, -1 }, { 17, -1 }, { 32, -1 }, { 63, -1 }, { 1, 0 }, { 2, 1 } };
	for (INT Dot : { 0, 1, 14, 15, 16, 17, 31, 32, 47, 48, 62 })
	{
		Cases.push_back({ 63, Dot });
		Cases.push_back({ Dot + 1, Dot });
		if (Dot + 2 <= 63) Cases.push_back({ Dot + 2, Dot });
	}
	enum { WIDE, NARROW, TABLE, WAYS };
	std::vector<ANSICHAR> Storage(Cases.size() * NAME_SIZE);
	auto* Table = reinterpret_cast<ANSICHAR (*)[NAME_SIZE]>(Storage.data());
	std::vector<std::string> TableTexts;
	for (size_t c = 0; c < Cases.size(); ++c)
		for (INT Way = 0; Way < WAYS; ++Way)
		{
			const FCase& C = Cases[c];
			// Each way enters a text of its own: one letter differs, away from the dot.
			std::string Text(static_cast<size_t>(C.Len), 'n');
			Text[C.Dot == 0 ? 1 % C.Len : 0] = static_cast<char>('A' + Way + 3 * static_cast<INT>(c % 8));
			if (C.Len == 1 && C.Dot == 0) Text = Way == WIDE ? "." : Way == NARROW ? ".." : "...";
			if (C.Dot >= 0 && C.Len > 1) Text[static_cast<size_t>(C.Dot)] = '.';
			const bool Expected = Text.find('.') != std::string::npos;
			if (Way == WIDE)
			{
				const FName Name(coretest::Wide(Text).c_str());
				ASSERT_FALSE(Name.IsTooLong()) << Text;
				EXPECT_EQ(Name.HasDot(), Expected) << "wide " << Text;
			}
			else if (Way == NARROW)
			{
				const FName Name(Text.c_str());
				EXPECT_EQ(Name.HasDot(), Expected) << "narrow " << Text;
			}
			else
			{
				ANSICHAR* At = Table[TableTexts.size()];
				std::memset(At, '.', NAME_SIZE);
				std::memcpy(At, Text.c_str(), Text.size() + 1);
				if (Text.size() + 2 < NAME_SIZE) At[Text.size() + 2] = 0;
				TableTexts.push_back(Text);
			}
		}
	std::vector<FName> Out(TableTexts.size());
	FName::LookupMany(Table, static_cast<INT>(TableTexts.size()), Out.data());
	for (size_t i = 0; i < TableTexts.size(); ++i)
	{
		EXPECT_EQ(Out[i], FName(TableTexts[i].c_str(), NameFindOnly)) << TableTexts[i];
		EXPECT_EQ(std::string(Out[i].GetAnsiText()), TableTexts[i]);
		EXPECT_EQ(Out[i].HasDot(), TableTexts[i].find('.') != std::string::npos) << "table " << TableTexts[i];
	}

	// Names without an entry hold no dot.
	EXPECT_FALSE(FName(NAME_None).HasDot());
	EXPECT_FALSE(FName(std::string(70, '.').c_str()).HasDot());
	EXPECT_FALSE(FName(static_cast<EName>(FName::GetMaxNames() + 5)).HasDot());

	// An index freed by a dotted name and taken again, alone or by a
	// table's look-ups, tells the new text's dot, not the old one's.
	for (const bool ByTable : { false, true })
		for (const bool NewDot : { false, true })
		{
			SCOPED_TRACE(std::string(ByTable ? "table" : "alone") + (NewDot ? ", dotted again" : ", no dot"));
			const std::string Suffix = std::to_string(ByTable) + std::to_string(NewDot);
			const FName Gone(("Gone.Dotted" + Suffix).c_str());
			const INT Index = Gone.GetIndex();
			ASSERT_TRUE(FName(static_cast<EName>(Index)).HasDot());
			FName::DeleteEntry(Index);
			EXPECT_FALSE(FName(static_cast<EName>(Index)).HasDot());
			const std::string Text = (NewDot ? "Back.Again" : "BackAgain") + Suffix;
			FName Again;
			if (ByTable)
			{
				ANSICHAR One[1][NAME_SIZE] = {};
				std::memcpy(One[0], Text.c_str(), Text.size() + 1);
				FName::LookupMany(One, 1, &Again);
			}
			else
				Again = FName(Text.c_str());
			ASSERT_EQ(Again.GetIndex(), Index);
			EXPECT_EQ(Again.HasDot(), NewDot);
		}
}

// The table's hash spreads what packages bring: names that differ only in a
// number at the end (in the last of several words of eight, or in a short
// one) or in case. A hash that dropped a word or the bytes of a short tail
// would pile them into a few buckets.
TEST(NameTableHashTest, NumberedNamesSpreadOverTheBucketsAndCaseDoesNotMatter)
{
	const char* const Bases[] = { "T", "Thing", "Texture_Wall", "ThisIsALongerPrefixOfAName_" };
	for (const char* Base : Bases)
	{
		SCOPED_TRACE(Base);
		std::vector<INT> Chains(4096, 0);
		for (INT i = 0; i < 4096; ++i)
		{
			const std::string Text = std::string(Base) + std::to_string(i);
			++Chains[FName::TableHash(Text.c_str()) & 4095];
			std::string Upper = Text;
			for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
			EXPECT_EQ(FName::TableHash(Upper.c_str()), FName::TableHash(Text.c_str()));
		}
		EXPECT_LE(*std::max_element(Chains.begin(), Chains.end()), 9);
	}
	EXPECT_NE(FName::TableHash("Thing1"), FName::TableHash("Thing1x"));
	EXPECT_NE(FName::TableHash("a"), FName::TableHash("b"));
}

// Entries take only the room their text needs, those of a table side by side
// in one allocation and the last of it at the allocation's very end: for every
// length around the sizes a text is copied in (and the longest that fits, and
// texts too long to be a name), entered with a table's look-ups (with bytes
// past each text's zero that are no part of it), one at a time in 8-bit or
// wide text, each entry keeps its own text, hash and flags and is found again
// in any case. Every text is read whole against every other one's: a text
// whose zero is missing or beyond its entry's room reads into its neighbour or
// past its allocation, which the address checker reports.
FRESH_NAMES_TEST(EntriesOfEveryTextLengthKeepTheirTextHashFlagsAndLookups)
{
	const INT Lengths[] = { 0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 200 };
	enum { TABLE_UP, TABLE_DOWN, NARROW, WIDE, WAYS };
	struct FMade { std::string Text; FName Name; INT Way; };
	std::vector<FMade> Made;
	for (INT Way = 0; Way < WAYS; ++Way)
	{
		// Ascending, the longest text ends the table's allocation; descending, the shortest.
		std::vector<INT> Order(std::begin(Lengths), std::end(Lengths));
		if (Way == TABLE_DOWN) std::reverse(Order.begin(), Order.end());
		std::vector<ANSICHAR> Storage(Order.size() * NAME_SIZE);
		auto* Table = reinterpret_cast<ANSICHAR (*)[NAME_SIZE]>(Storage.data());
		std::vector<std::string> TableTexts;
		for (INT Len : Order)
		{
			// Texts of one length differ by way, in their first character.
			std::string Text(static_cast<size_t>(Len), static_cast<char>('a' + Len % 26));
			if (Len) Text[0] = static_cast<char>('A' + Way);
			const INT NamesBefore = FName::GetMaxNames();
			if (Way == NARROW || Way == WIDE)
			{
				const FName Name = Way == NARROW ? FName(Text.c_str()) : FName(coretest::Wide(Text).c_str());
				if (Len >= NAME_SIZE)
				{
					EXPECT_TRUE(Name.IsTooLong()) << Len;
					EXPECT_EQ(FName::EntryOf(Name.GetIndex()), nullptr);
					EXPECT_STREQ(Name.GetAnsiText(), "None");
					EXPECT_EQ(FName::GetMaxNames(), NamesBefore) << "a text too long adds no entry";
					continue;
				}
				Made.push_back({ Text, Name, Way });
				continue;
			}
			if (Len >= NAME_SIZE) continue; // a table's texts come cut to fit
			ANSICHAR* At = Table[TableTexts.size()];
			std::memset(At, 'z', NAME_SIZE);
			std::memcpy(At, Text.c_str(), Text.size() + 1);
			TableTexts.push_back(Text);
		}
		if (TableTexts.empty()) continue;
		std::vector<FName> Out(TableTexts.size());
		FName::LookupMany(Table, static_cast<INT>(TableTexts.size()), Out.data());
		for (size_t i = 0; i < TableTexts.size(); ++i) Made.push_back({ TableTexts[i], Out[i], Way });
	}

	// Every other entry carries a flag of its own; its neighbours must not.
	for (size_t i = 0; i < Made.size(); ++i)
		if (i % 2) Made[i].Name.SetFlags(NAMEF_Suppressed);
	for (size_t i = 0; i < Made.size(); ++i)
	{
		const FMade& M = Made[i];
		SCOPED_TRACE("length " + std::to_string(M.Text.size()) + " way " + std::to_string(M.Way));
		if (M.Text.empty())
		{
			EXPECT_EQ(M.Name, FName(NAME_None));
			continue;
		}
		const FNameEntry* Entry = FName::EntryOf(M.Name.GetIndex());
		ASSERT_NE(Entry, nullptr);
		EXPECT_EQ(Entry->Index, M.Name.GetIndex());
		EXPECT_EQ(std::string(M.Name.GetAnsiText()), M.Text);
		EXPECT_EQ(Narrow(*M.Name), M.Text);
		EXPECT_EQ(Entry->Hash, FName::TableHash(M.Text.c_str()));
		EXPECT_EQ(M.Name.GetFlags(), i % 2 ? DWORD(NAMEF_Suppressed) : 0u);
		std::string Upper = M.Text;
		for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
		EXPECT_EQ(FName::TableHash(Upper.c_str()), Entry->Hash);
		EXPECT_EQ(FName(Upper.c_str(), NameFindOnly), M.Name);
		EXPECT_EQ(FName(coretest::Wide(M.Text).c_str(), NameFindOnly), M.Name);
		// Saved as a package saves a live entry, the text comes back whole.
		FVersionedWriter W(124);
		W << *FName::EntryOf(M.Name.GetIndex());
		FVersionedReader R(W.Buffer, 124);
		FNameEntry Back;
		R << Back;
		EXPECT_EQ(std::string(Back.Name), M.Text);
		EXPECT_EQ(Back.Flags, M.Name.GetFlags());
		for (const FMade& Other : Made)
		{
			if (Other.Text.empty()) continue;
			const bool Same = Other.Name == M.Name;
			EXPECT_EQ(std::strcmp(Other.Name.GetAnsiText(), M.Name.GetAnsiText()) == 0, Same) << Other.Text;
			EXPECT_EQ(appStricmpAnsi(Other.Name.GetAnsiText(), Upper.c_str()) == 0, Same) << Other.Text;
		}
	}
}
