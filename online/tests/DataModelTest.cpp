#include "online/clDataList.h"
#include "online/clDataSerialize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

FBytes Serialize(const clDataList& List)
{
	clDataBin Out;
	EXPECT_TRUE(clDataSerialize().Write(List, Out));
	return FBytes(Out.begin(), Out.end());
}

std::string Text(const clData& Item)
{
	ExtAlloc::string Out;
	Item.AppendText(Out);
	return std::string(Out.c_str(), Out.size());
}

bool ReadBytes(const FBytes& Bytes, clDataList& Out)
{
	return clDataSerialize().Read(Bytes.data(), static_cast<uint32_t>(Bytes.size()), Out);
}

// The sample tree: "ab", the block 01 02, and a nested list holding the
// number 7 as a clDataLong.
void BuildSample(clDataList& List)
{
	List.AddString("ab");
	const uint8_t Block[] = {1, 2};
	List.AddBinary(Block, 2);
	clDataList Nested;
	int32_t Seven = 7;
	Nested.AddLong(Seven);
	List.AddList(Nested);
}

const FBytes SampleBytes = {0x73, 0x61, 0x62, 0x00, 0x62, 0x00, 0x00, 0x00, 0x02,
                            0x01, 0x02, 0x5B, 0x4C, 0x00, 0x00, 0x00, 0x07, 0x5D};

struct FEncodingCase
{
	const char* Name;
	void (*Build)(clDataList&);
	FBytes Expected;
	const char* ExpectedText;
};

const FEncodingCase EncodingCases[] = {
	{"Empty", [](clDataList&) {}, {}, "[]"},
	{"Sample", &BuildSample, SampleBytes, "[\"ab\"  b513 [ L7 ]]"},
	{"NegativeInt",
	 [](clDataList& L) {
		 int32_t V = -5;
		 L.AddInt(V);
	 },
	 {0x73, '-', '5', 0x00},
	 "[\"-5\" ]"},
	{"LongNegativeOne",
	 [](clDataList& L) {
		 int32_t V = -1;
		 L.AddLong(V);
	 },
	 {0x4C, 0xFF, 0xFF, 0xFF, 0xFF},
	 "[ L-1 ]"},
	{"CharAndEmptyString",
	 [](clDataList& L) {
		 L.AddChar('x');
		 L.AddString("");
	 },
	 {0x73, 'x', 0x00, 0x73, 0x00},
	 "[\"x\" \"\" ]"},
	{"EmptyBlockAndEmptyList",
	 [](clDataList& L) {
		 L.AddBinary(nullptr, 0);
		 L.AddList(clDataList());
	 },
	 {0x62, 0, 0, 0, 0, 0x5B, 0x5D},
	 "[... 0 ...[]]"},
	{"ReferencesWriteTheirTargets",
	 [](clDataList& L) {
		 static clDataStr Target("hi");
		 static const char* Kept = "yo";
		 L.AddRef(&Target);
		 L.AddStringRef(Kept);
	 },
	 {0x73, 'h', 'i', 0x00, 0x73, 'y', 'o', 0x00},
	 "[\"hi\" \"yo\" ]"},
	{"DeepNesting",
	 [](clDataList& L) {
		 clDataList Inner;
		 Inner.AddString("z");
		 clDataList Middle;
		 Middle.AddList(Inner);
		 L.AddList(Middle);
	 },
	 {0x5B, 0x5B, 0x73, 'z', 0x00, 0x5D, 0x5D},
	 "[[[\"z\" ]]]"},
};

class BodyEncodingTest : public ::testing::TestWithParam<FEncodingCase>
{
};

TEST_P(BodyEncodingTest, EncodesToExactBytesAndRoundTrips)
{
	const FEncodingCase& Case = GetParam();
	clDataList List;
	Case.Build(List);
	const FBytes Bytes = Serialize(List);
	EXPECT_EQ(Bytes, Case.Expected);
	EXPECT_EQ(Text(List), Case.ExpectedText);

	clDataList Back;
	ASSERT_TRUE(ReadBytes(Bytes, Back));
	EXPECT_EQ(Serialize(Back), Case.Expected);
	// References come back as the kinds they refer to.
	for (const clData* Item : Back)
		EXPECT_LE(Item->GetKind(), KVDATA_LONG);

	// The size query of ToBuffer, then the real call.
	uint32_t Size = 12345;
	EXPECT_FALSE(List.ToBuffer(nullptr, &Size));
	EXPECT_EQ(Size, Case.Expected.size());
	FBytes Buffer(Size + 1);
	EXPECT_TRUE(List.ToBuffer(Buffer.data(), &Size));
	EXPECT_EQ(FBytes(Buffer.begin(), Buffer.begin() + Size), Case.Expected);
	clDataList FromBuffer;
	EXPECT_TRUE(FromBuffer.FromBuffer(Buffer.data(), Size));
	EXPECT_EQ(Serialize(FromBuffer), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Bodies, BodyEncodingTest, ::testing::ValuesIn(EncodingCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct FHostileCase
{
	const char* Name;
	FBytes Bytes;
};

FBytes Nested(size_t Depth)
{
	FBytes Bytes(Depth, 0x5B);
	Bytes.insert(Bytes.end(), Depth, 0x5D);
	return Bytes;
}

const FHostileCase HostileCases[] = {
	{"CloseAtTopLevel", {0x5D}},
	{"UnknownTag", {0x73, 'a', 0x00, 0x41}},
	{"StringWithoutTerminator", {0x73, 'a', 'b'}},
	{"ShortLong", {0x4C, 0x00, 0x00, 0x07}},
	{"ShortBinaryLength", {0x62, 0x00, 0x00}},
	{"BinaryPastTheEnd", {0x62, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02}},
	{"HugeBinaryLength", {0x62, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
	{"FailureInsideNestedList", {0x5B, 0x73, 'x', 0x00, 0x4C, 0x01, 0x5D}},
	{"NestedTooDeep", Nested(KVDATA_MAX_DEPTH + 1)},
	{"VeryDeep", FBytes(100000, 0x5B)},
	{"TooManyItems", [] {
		 FBytes Bytes;
		 for (uint32_t I = 0; I <= KVDATA_MAX_ITEMS; ++I)
		 {
			 Bytes.push_back(0x73);
			 Bytes.push_back(0x00);
		 }
		 return Bytes;
	 }()},
};

class HostileBodyTest : public ::testing::TestWithParam<FHostileCase>
{
};

TEST_P(HostileBodyTest, IsRefused)
{
	clDataList List;
	EXPECT_FALSE(ReadBytes(GetParam().Bytes, List));
}

INSTANTIATE_TEST_SUITE_P(Bodies, HostileBodyTest, ::testing::ValuesIn(HostileCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(BodyReadTest, AcceptsLimitsAndUnclosedNestedList)
{
	clDataList List;
	// Without the final ']' the nested list still ends with the data.
	FBytes Unclosed(SampleBytes.begin(), SampleBytes.end() - 1);
	ASSERT_TRUE(ReadBytes(Unclosed, List));
	EXPECT_EQ(Serialize(List), SampleBytes);
	EXPECT_TRUE(ReadBytes(Nested(KVDATA_MAX_DEPTH), List));
	EXPECT_TRUE(ReadBytes({}, List));
	EXPECT_EQ(List.GetCount(), 0u);
	EXPECT_FALSE(List.FromBuffer(nullptr, 0));
	// A failed read keeps the items read so far.
	EXPECT_FALSE(ReadBytes({0x73, 'a', 0x00, 0x5D}, List));
	EXPECT_EQ(List.GetCount(), 1u);
}

TEST(DataListTest, NumberGetters)
{
	clDataList List;
	const char* Texts[] = {"12abc", "", "  -42", "+7", "70000", "4294967297", "x1"};
	for (const char* T : Texts)
		List.AddString(T);
	const int32_t ExpectedInts[] = {12, 0, -42, 7, 70000, 1, 0};
	for (uint32_t I = 0; I < 7; ++I)
	{
		int32_t Value = -99;
		EXPECT_TRUE(List.GetInt(Value, I)) << I;
		EXPECT_EQ(Value, ExpectedInts[I]) << I;
	}
	int16_t Short = 0;
	EXPECT_TRUE(List.GetShort(Short, 4));
	EXPECT_EQ(Short, static_cast<int16_t>(70000 & 0xFFFF));
	uint8_t Byte = 0;
	EXPECT_TRUE(List.GetByte(Byte, 2));
	EXPECT_EQ(Byte, static_cast<uint8_t>(-42));
	// Wrong kind and out of range leave the output alone.
	int32_t Untouched = 5;
	int32_t Long = 3;
	List.AddLong(Long);
	EXPECT_FALSE(List.GetInt(Untouched, 7));
	EXPECT_FALSE(List.GetInt(Untouched, 8));
	EXPECT_EQ(Untouched, 5);
	EXPECT_TRUE(List.GetLong(Untouched, 7));
	EXPECT_EQ(Untouched, 3);
	EXPECT_FALSE(List.GetLong(Untouched, 0));
}

TEST(DataListTest, StringAndBinaryGettersAreBounded)
{
	clDataList List;
	List.AddString("abcdef");
	const uint8_t Three[] = {1, 2, 3};
	List.AddBinary(Three, 3);

	char Small[4] = {'x', 'x', 'x', 'x'};
	EXPECT_FALSE(List.GetString(Small, 0));
	EXPECT_STREQ(Small, "abc");
	char Fits[7];
	EXPECT_TRUE(List.GetString(Fits, 0));
	EXPECT_STREQ(Fits, "abcdef");

	uint8_t Four[4] = {9, 9, 9, 9};
	EXPECT_FALSE(List.GetBinary(Four, 4, 1));
	EXPECT_EQ(Four[0], 9);
	EXPECT_TRUE(List.GetBinary(Four, 3, 1));
	EXPECT_EQ(Four[2], 3);

	const clDataBin* Block = nullptr;
	ASSERT_TRUE(List.GetBinaryPtr(Block, 1));
	uint32_t Length = 2;
	uint8_t Out[3];
	EXPECT_FALSE(Block->GetData(Out, &Length));
	EXPECT_EQ(Length, 3u);
	EXPECT_TRUE(Block->GetData(Out, &Length));
}

TEST(DataListTest, ListsReferencesAndTake)
{
	clDataList Inner;
	Inner.AddString("in");
	clDataList List;
	List.AddString("a");
	List.AddRef(&Inner);
	List.AddList(Inner);

	const clDataList* Found = nullptr;
	ASSERT_TRUE(List.GetList(Found, 1));
	EXPECT_EQ(Found, &Inner);
	clDataList Copy;
	EXPECT_FALSE(List.CopyList(Copy, 1)); // a reference is not followed
	ASSERT_TRUE(List.CopyList(Copy, 2));
	EXPECT_EQ(Text(Copy), "[\"in\" ]");

	clDataList* Taken = new clDataList();
	ASSERT_TRUE(List.TakeList(Taken, 2));
	EXPECT_EQ(List.GetCount(), 3u);
	EXPECT_FALSE(List.GetList(Found, 2));
	EXPECT_EQ(Text(*Taken), "[\"in\" ]");
	delete Taken;
	// An empty slot cannot be written.
	clDataBin Out;
	EXPECT_FALSE(clDataSerialize().Write(List, Out));

	List.RemoveAt(2);
	List.RemoveAt(99);
	EXPECT_EQ(List.GetCount(), 2u);
	clDataStr* Front = nullptr;
	ASSERT_TRUE(List.GetStringItem(Front, 0));
	EXPECT_EQ(List.GetFrontItem(KVDATA_STR), Front);
	EXPECT_EQ(List.GetBackItem(KVDATA_STR), nullptr);

	// Deep copy and assignment.
	clDataList Deep(List);
	clDataList& Alias = Deep;
	Deep = Alias; // assigning a list to itself keeps its items
	EXPECT_EQ(Text(Deep), Text(List));
}

TEST(DataListTest, TextForms)
{
	clDataList List;
	const uint8_t FF = 0xFF;
	List.AddBinary(&FF, 1);
	const uint8_t Three[] = {1, 2, 3};
	List.AddBinary(Three, 3);
	const uint8_t Two[] = {0x34, 0x12};
	List.AddBinary(Two, 2);
	EXPECT_EQ(Text(List), "[ b-1 ... 3 ... b4660 ]");

	clDataList Mixed;
	Mixed.AddString("ab");
	Mixed.AddList(clDataList());
	EXPECT_EQ(Text(Mixed), "[\"ab\" []]");

	clDataList Tree;
	Tree.AddString("s");
	int32_t Nine = 9;
	Tree.AddLong(Nine);
	Tree.AddList(Mixed);
	ExtAlloc::string Dump, DumpAll;
	Tree.Dump(Dump, 0);
	Tree.DumpAll(DumpAll, 0);
	EXPECT_EQ(std::string(Dump.c_str()), "[\n  String->{s}\n  Long->{9}\n]\n");
	EXPECT_EQ(std::string(DumpAll.c_str()),
	          "[\n  String->{s}\n  Long->{9}\n  [\n    String->{ab}\n    [\n    ]\n  ]\n]\n");
	EXPECT_EQ(Tree.GetSize(), 1u + 4u + 2u);
}
} // namespace
