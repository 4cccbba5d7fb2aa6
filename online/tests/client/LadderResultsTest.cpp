// Ladder query answers turned into result sets: the parse codes of malformed
// payloads, reading row by row, the value conversions, and the pending
// request's bodies by selection mode.
#include "online/CLadderRequest.h"
#include "online/CLadderResults.h"
#include "online/clDataList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// The texts are added in order, so for a column the first is the key used in lookups and the
// second its display text; for a row they are the values in column order.
clDataList Texts(std::initializer_list<const char*> Items)
{
	clDataList L;
	for (const char* T : Items)
		L.AddString(T);
	return L;
}

// [format, [id, number, columns, rows]] with the given columns and rows.
clDataList Payload(int32_t Format, const std::vector<clDataList>& Columns, const std::vector<clDataList>& Rows,
                   bool WithRows = true)
{
	// The lists are built from the inside out. WithRows = false leaves the fourth inner item out
	// altogether, which is a missing item, while an empty Rows still adds an empty list and parses
	// as a set with no rows.
	clDataList ColumnList, RowList, Inner, Out;
	for (const clDataList& C : Columns)
		ColumnList.AddList(C);
	for (const clDataList& R : Rows)
		RowList.AddList(R);
	Inner.AddInt(9);
	Inner.AddInt(30);
	Inner.AddList(ColumnList);
	if (WithRows)
		Inner.AddList(RowList);
	Out.AddInt(Format);
	Out.AddList(Inner);
	return Out;
}

TEST(LadderResultsTest, MalformedPayloadsGiveTheirParseCodeAndNoSet)
{
	const clDataList Name = Texts({"name", "Player"});
	const clDataList Score = Texts({"score", "Score"});
	// Stays empty, so the parser finds neither a format nor an inner list.
	clDataList NoFormat;
	struct Case
	{
		const char* Name;
		clDataList Payload;
		uint32_t Code;
	} Cases[] = {
	    {"good", Payload(1, {Name, Score}, {Texts({"A", "1"}), Texts({"B", "2"})}), KVLADDER_DONE},
	    {"format 2", Payload(2, {Name}, {}), KVLADDER_BAD_FORMAT},
	    {"no inner list", NoFormat, KVLADDER_MISSING_ITEM},
	    {"no rows", Payload(1, {Name}, {}, false), KVLADDER_MISSING_ITEM},
	    {"a column without text", Payload(1, {Texts({"name"})}, {}), KVLADDER_MISSING_ITEM},
	    {"two columns alike", Payload(1, {Name, Texts({"name", "Again"})}, {}), KVLADDER_DUPLICATE_COLUMN},
	    {"three values under four columns",
	     Payload(1, {Name, Score, Texts({"a", "A"}), Texts({"b", "B"})}, {Texts({"x", "1", "2"})}), KVLADDER_ROW_WIDTH},
	    {"a value longer than 128 ends the row", Payload(1, {Name, Score}, {Texts({"A", std::string(129, 'x').c_str()})}),
	     KVLADDER_ROW_WIDTH},
	};
	// In the last row the 129 characters end the row after "A", which leaves one value under two
	// columns and so gives the width code, not a code of its own.
	for (Case& C : Cases)
	{
		// The pointer starts as a non-null dummy to prove that a failed parse overwrites it with
		// null. Without that write the check below would fail and the delete would act on address
		// 1.
		CLadderResults* Set = reinterpret_cast<CLadderResults*>(1);
		EXPECT_EQ(CLadderResults::ParseResults(C.Payload, &Set), C.Code) << C.Name;
		EXPECT_EQ(Set == nullptr, C.Code != KVLADDER_DONE) << C.Name;
		delete Set;
	}
}

TEST(LadderResultsTest, ASetIsReadRowByRowWithItsConversions)
{
	// 40 characters, so that the cut of a column's display text to 32 shows. The key "score" is
	// what the lookups use, and the cut does not touch it.
	const std::string Long(40, 'c');
	CLadderResults* Set = nullptr;
	ASSERT_EQ(CLadderResults::ParseResults(
	              Payload(1, {Texts({"name", "Player"}), Texts({"score", Long.c_str()})},
	                      {Texts({"A", "-7"}), Texts({"B", "12a"}), Texts({"C", ""}), Texts({"D", " 99999999999"})}),
	              &Set),
	          KVLADDER_DONE);
	ASSERT_NE(Set, nullptr);
	EXPECT_EQ(Set->GetRequestId(), 9u);
	EXPECT_EQ(Set->GetNumber(), 30u);
	EXPECT_EQ(Set->GetRowCount(), 4u);
	EXPECT_TRUE(Set->AtEnd()) << "a reader starts with a seek";
	int32_t Value = 0;
	// There is no current row before the first seek, and this is reported even though the column
	// exists.
	EXPECT_EQ(Set->GetValueInt("score", Value), KVLADDER_NO_ROW);
	ExtAlloc::string Text;
	ASSERT_EQ(Set->GetColumnText("score", Text), KVLADDER_DONE);
	EXPECT_EQ(Text.size(), 32u) << "column texts are cut to 32";
	EXPECT_EQ(Set->GetColumnText("rank", Text), KVLADDER_NO_COLUMN);
	struct Row
	{
		const char* Name;
		uint32_t IntCode;
		int32_t Int;
	} Rows[] = {{"A", KVLADDER_DONE, -7}, {"B", KVLADDER_NOT_A_NUMBER, 0}, {"C", KVLADDER_NOT_A_NUMBER, 0},
	            {"D", KVLADDER_DONE, INT32_MAX}};
	// Row 0 must be sought before the loop, which then moves on with NextRow. "12a" and the empty
	// text are no numbers, while " 99999999999" passes with its leading blank and is held at
	// INT32_MAX.
	ASSERT_EQ(Set->SeekRow(0), KVLADDER_DONE);
	for (const Row& R : Rows)
	{
		ASSERT_FALSE(Set->AtEnd());
		ASSERT_EQ(Set->GetValueText("name", Text), KVLADDER_DONE);
		EXPECT_EQ(Text, R.Name);
		// Reset for each row, so that a number from the row before cannot show up in the check of
		// a failed conversion.
		Value = 0;
		EXPECT_EQ(Set->GetValueInt("score", Value), R.IntCode) << R.Name;
		EXPECT_EQ(Value, R.Int) << R.Name;
		EXPECT_EQ(Set->GetValueInt("rank", Value), KVLADDER_NO_COLUMN);
		// Stepping off the last row still succeeds and leads to the end state; the next step after
		// that is the one that fails.
		EXPECT_EQ(Set->NextRow(), KVLADDER_DONE);
	}
	EXPECT_TRUE(Set->AtEnd());
	EXPECT_EQ(Set->NextRow(), KVLADDER_NO_ROW);
	EXPECT_EQ(Set->SeekRow(4), KVLADDER_NO_ROW);
	// A copy is deep and keeps its row.
	ASSERT_EQ(Set->SeekRow(2), KVLADDER_DONE);
	CLadderResults Copy(*Set);
	// The original is deleted before the copy is read, so a copy that shared its rows would read
	// freed memory here. "C" is row 2, the position sought before copying.
	delete Set;
	ASSERT_EQ(Copy.GetValueText("name", Text), KVLADDER_DONE);
	EXPECT_EQ(Text, "C");

	CLadderResults* Empty = nullptr;
	ASSERT_EQ(CLadderResults::ParseResults(Payload(1, {Texts({"name", "Player"})}, {}), &Empty), KVLADDER_DONE);
	EXPECT_EQ(Empty->GetRowCount(), 0u);
	EXPECT_EQ(Empty->SeekRow(0), KVLADDER_NO_ROW);
	delete Empty;
}

TEST(LadderResultsTest, OnlyTheFirst256ItemsOfEachListAreRead)
{
	std::vector<clDataList> Columns;
	// Keys run from c0 to c299, so c255 is the 256th column and the last one kept. The surplus is
	// dropped without an error code.
	for (int I = 0; I < 300; ++I)
		Columns.push_back(Texts({("c" + std::to_string(I)).c_str(), "t"}));
	CLadderResults* Set = nullptr;
	ASSERT_EQ(CLadderResults::ParseResults(Payload(1, Columns, {}), &Set), KVLADDER_DONE);
	ExtAlloc::string Text;
	EXPECT_EQ(Set->GetColumnText("c255", Text), KVLADDER_DONE);
	EXPECT_EQ(Set->GetColumnText("c256", Text), KVLADDER_NO_COLUMN);
	delete Set;
}

std::string Shown(const clDataList& List)
{
	ExtAlloc::string Out;
	List.AppendText(Out);
	return std::string(Out.c_str());
}

TEST(LadderResultsTest, TheRequestSendsTheItemsOfItsMode)
{
	const char* Names[] = {"ann", "bob"};
	// The remaining bytes of the record are zero, as the initializer names just the first three.
	const uint8_t Record[KVLADDER_RECORD_SIZE] = {1, 2, 3};
	const uint8_t* Records[] = {Record};
	const char* TextList[] = {"t"};
	struct Case
	{
		const char* Name;
		std::function<bool(CLadderRequest&)> Set;
		uint32_t Mode;
		uint32_t Flags;
	} Cases[] = {
	    {"default top", [](CLadderRequest&) { return true; }, KVLADDER_MODE_TOP, 0},
	    {"range", [](CLadderRequest& R) { return R.SetRange(5, 3); }, KVLADDER_MODE_RANGE, 0},
	    {"around", [](CLadderRequest& R) { return R.SetAroundName("ann", 2); }, KVLADDER_MODE_AROUND_NAME, 0},
	    {"names", [&](CLadderRequest& R) { return R.SetNames(Names, 2, false); }, KVLADDER_MODE_NAMES, 0},
	    {"alternate", [&](CLadderRequest& R) { return R.SetNames(Names, 2, true); }, KVLADDER_MODE_NAMES_ALTERNATE, 0},
	    {"option", [](CLadderRequest& R) { return R.SetOption("opt", 0x1FF); }, KVLADDER_MODE_TOP, KVLADDER_OPTION_TEXT},
	    {"records", [&](CLadderRequest& R) { return R.SetRecords(Records, 1); }, KVLADDER_MODE_TOP,
	     KVLADDER_OPTION_RECORDS},
	    {"texts", [&](CLadderRequest& R) { return R.SetTextList(TextList, 1); }, KVLADDER_MODE_TOP,
	     KVLADDER_OPTION_TEXT_LIST},
	};
	// One selection text per case, indexed by the case's position. A new case needs a larger
	// array, and reordering the cases breaks the comparisons of items 0, 3, 4 and 5 after the
	// loop.
	std::string Items[8];
	int I = 0;
	for (Case& C : Cases)
	{
		CLadderRequest Request("season", 1, 2);
		ASSERT_TRUE(C.Set(Request)) << C.Name;
		EXPECT_EQ(Request.GetMode(), C.Mode) << C.Name;
		EXPECT_EQ(Request.GetFlags(), C.Flags) << C.Name;
		clDataList Body;
		Request.BuildBody(3, Body);
		ASSERT_EQ(Body.GetCount(), 6u);
		// Item 4 of the body is the selection, item 5 the options. The pointers refer to lists
		// inside Body, so they are used while it lives.
		const clDataList* Selection = nullptr;
		ASSERT_TRUE(Body.GetList(Selection, 4));
		Items[I++] = Shown(*Selection);
		const clDataList* Options = nullptr;
		ASSERT_TRUE(Body.GetList(Options, 5));
		// The three option slots are present in every body, in the order text list, text, records;
		// an option that was not set leaves its slot empty.
		for (uint32_t O = 0; O < 3; ++O)
		{
			const clDataList* Option = nullptr;
			ASSERT_TRUE(Options->GetList(Option, O));
			const uint32_t Bit = O == 0 ? KVLADDER_OPTION_TEXT_LIST : O == 1 ? KVLADDER_OPTION_TEXT : KVLADDER_OPTION_RECORDS;
			EXPECT_EQ(Option->GetCount() != 0, (C.Flags & Bit) != 0) << C.Name << " option " << O;
		}
		if (C.Flags & KVLADDER_OPTION_TEXT)
		{
			const clDataList* Option = nullptr;
			int32_t Value = 0;
			ASSERT_TRUE(Options->GetList(Option, 1));
			ASSERT_TRUE(Option->GetInt(Value, 1));
			EXPECT_EQ(Value, 0xFF) << "the option value is 8 bits";
		}
	}
	EXPECT_EQ(Items[0], Items[5]) << "the default is the top ten";
	// The search starts at 1 to skip the outer bracket, so what is compared begins at the first
	// nested list. The part before it is left out because the modes differ there.
	EXPECT_EQ(Items[3].substr(Items[3].find('[', 1)), Items[4].substr(Items[4].find('[', 1)))
	    << "both name modes carry the same items";
	// A count of 0 is refused and changes nothing.
	CLadderRequest Request("season", 1, 2);
	// A valid range comes first so that the refused calls have something to damage: mode and count
	// 4 must survive all three.
	ASSERT_TRUE(Request.SetRange(4, 4));
	EXPECT_FALSE(Request.SetAroundName("ann", 0));
	EXPECT_FALSE(Request.SetTop(0, 0));
	EXPECT_FALSE(Request.SetNames(Names, 0, true));
	EXPECT_EQ(Request.GetMode(), uint32_t(KVLADDER_MODE_RANGE));
	EXPECT_EQ(Request.GetCount(), 4u);
	Request.Reset();
	EXPECT_EQ(Request.GetMode(), uint32_t(KVLADDER_MODE_TOP));
	EXPECT_EQ(Request.GetCount(), 10u);
}
} // namespace
