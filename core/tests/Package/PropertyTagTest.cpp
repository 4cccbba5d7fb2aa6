// Tags of the tagged property stream: size codes, array index forms, bool
// and structure tags, old-form strings, resynchronising and hostile tags.
#include "core/Object/PropertyTag.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/System/StartUp.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Names travel as positions in a small table shared by writer and reader.
	struct FNameTable
	{
		TArray<FName> Names;
		FNameTable()
		{
			appInitCRCTable();
			FName::StaticInit();
			// None takes position 0, so an end tag is stored as the single byte 0x00. The first
			// name added after it gets 1, which the tests with a literal leading 1 rely on.
			Names.AddItem(FName(NAME_None));
		}
		INT IndexOf(FName N)
		{
			// A name not met before is added, so a test that asks for a position and the writer
			// that stores it agree whichever comes first.
			const INT i = Names.FindItemIndex(N);
			return i != INDEX_NONE ? i : Names.AddItem(N);
		}
	};

	struct FTagWriter : public FMemoryWriter
	{
		FTagWriter(TArray<BYTE>& B, FNameTable& T) : FMemoryWriter(B, 1), Table(T) { ArIsSaving = 1; }
		// The position is stored as a compact index, one byte only below 64. The expected bytes in
		// the tests cast positions to BYTE, so their tables must stay that small.
		FArchive& SerializeName(FName& N) override { INT i = Table.IndexOf(N); return *this << AR_INDEX(i); }
		FNameTable& Table;
	};

	struct FTagReader : public FMemoryReader
	{
		FTagReader(const TArray<BYTE>& B, FNameTable& T) : FMemoryReader(B, 1), Table(T) { ArIsLoading = 1; }
		FArchive& SerializeName(FName& N) override
		{
			INT i = 0;
			*this << AR_INDEX(i);
			// A position outside the table sets the error and still gives N a value, so the caller
			// never goes on with a stale name.
			if (!Table.Names.IndexInRange(i)) { SetError(); N = FName(); }
			else N = Table.Names[i];
			return *this;
		}
		FNameTable& Table;
	};

	std::vector<BYTE> StoredBytes(const TArray<BYTE>& A) { return std::vector<BYTE>(A.begin(), A.end()); }

	// The tag is taken by value because the archive operator needs an object it can modify, while
	// callers pass temporaries. The 0xEE bytes stand for a value, so that a reader finds as many
	// bytes as the tag claims.
	TArray<BYTE> WriteTag(FNameTable& T, FPropertyTag Tag, INT ValueBytes = 0)
	{
		TArray<BYTE> Out;
		FTagWriter W(Out, T);
		W << Tag;
		EXPECT_FALSE(W.IsError());
		for (INT i = 0; i < ValueBytes; ++i) { BYTE B = 0xEE; W << B; }
		return Out;
	}
}

struct FSizeCase { INT Size; BYTE Code; std::vector<BYTE> SizeBytes; };

TEST(PropertyTag, SizeCodesAndTheirStoredBytes)
{
	FNameTable T;
	const FName Prop(TEXT("Health"));
	// Sizes 1, 2, 4, 12 and 16 are told by the code alone. Others take the narrowest field that
	// fits, low byte first: 3 gives code 5 and 03, 256 gives code 6 and 00 01, 65536 gives code 7
	// and four bytes.
	const FSizeCase Cases[] = {
		{ 1, 0, {} }, { 2, 1, {} }, { 4, 2, {} }, { 12, 3, {} }, { 16, 4, {} },
		{ 0, 5, { 0x00 } }, { 3, 5, { 0x03 } }, { 255, 5, { 0xFF } },
		{ 256, 6, { 0x00, 0x01 } }, { 65535, 6, { 0xFF, 0xFF } },
		{ 65536, 7, { 0x00, 0x00, 0x01, 0x00 } }, { 0x12345678, 7, { 0x78, 0x56, 0x34, 0x12 } },
	};
	for (const FSizeCase& C : Cases)
	{
		EXPECT_EQ(FPropertyTag::SizeCode(C.Size), C.Code) << C.Size;
		// A reader needs the value's bytes to be there; write small ones for real.
		const INT ValueBytes = C.Size <= 70000 ? C.Size : 0;
		const TArray<BYTE> Out = WriteTag(T, FPropertyTag(Prop, NAME_IntProperty, 0, C.Size), ValueBytes);
		// The info byte holds the type in its low four bits and the size code in bits 4 to 6, so a
		// size of 12 adds 0x30. Bit 7 stays clear for array index 0.
		std::vector<BYTE> Expected = { static_cast<BYTE>(T.IndexOf(Prop)), static_cast<BYTE>(NAME_IntProperty | (C.Code << 4)) };
		Expected.insert(Expected.end(), C.SizeBytes.begin(), C.SizeBytes.end());
		const std::vector<BYTE> Got = StoredBytes(Out);
		// Must stop the test here, since the next comparison forms an iterator that many bytes
		// into Got.
		ASSERT_GE(Got.size(), Expected.size());
		EXPECT_EQ(std::vector<BYTE>(Got.begin(), Got.begin() + Expected.size()), Expected) << C.Size;
		// Only 0x12345678 is left out: its value was not written, so a reader would refuse the
		// size. Size 0 has no value bytes either, but is read back.
		if (!ValueBytes && C.Size) continue;
		FTagReader R(Out, T);
		FPropertyTag Back;
		R << Back;
		ASSERT_FALSE(R.IsError()) << C.Size;
		EXPECT_EQ(Back.Name, Prop);
		EXPECT_EQ(Back.Type, NAME_IntProperty);
		EXPECT_EQ(Back.Size, C.Size);
		EXPECT_EQ(Back.ArrayIndex, 0);
		// Reading a tag stops at the first byte of its value.
		EXPECT_EQ(R.Tell(), static_cast<INT>(Expected.size()));
	}
}

struct FIndexCase { INT Index; std::vector<BYTE> Stored; };

TEST(PropertyTag, ArrayIndexForms)
{
	FNameTable T;
	const FName Prop(TEXT("Slots"));
	// Unlike sizes, indices are stored high byte first, with the form in the top bits. Up to 127
	// takes one byte; up to 0x3FFF takes two, marked 10, so 128 becomes 80 80; larger ones take
	// four, marked 11, so 0x4000 becomes C0 00 40 00.
	const FIndexCase Cases[] = {
		{ 0, {} }, { 1, { 0x01 } }, { 127, { 0x7F } }, { 128, { 0x80, 0x80 } }, { 0x3FFF, { 0xBF, 0xFF } },
		{ 0x4000, { 0xC0, 0x00, 0x40, 0x00 } }, { 0x3FFFFFFF, { 0xFF, 0xFF, 0xFF, 0xFF } },
	};
	for (const FIndexCase& C : Cases)
	{
		const TArray<BYTE> Out = WriteTag(T, FPropertyTag(Prop, NAME_FloatProperty, C.Index, 4), 4);
		// 0x20 is size code 2, for four bytes. Bit 7 says that an index follows, so index 0 costs
		// nothing.
		std::vector<BYTE> Expected = { static_cast<BYTE>(T.IndexOf(Prop)), static_cast<BYTE>(NAME_FloatProperty | 0x20 | (C.Index ? 0x80 : 0)) };
		Expected.insert(Expected.end(), C.Stored.begin(), C.Stored.end());
		Expected.insert(Expected.end(), { 0xEE, 0xEE, 0xEE, 0xEE });
		EXPECT_EQ(StoredBytes(Out), Expected) << C.Index;
		FTagReader R(Out, T);
		FPropertyTag Back;
		R << Back;
		ASSERT_FALSE(R.IsError());
		EXPECT_EQ(Back.ArrayIndex, C.Index);
		EXPECT_EQ(Back.Size, 4);
	}
	// Indices outside 0..0x3FFFFFFF have no stored form.
	for (const INT Bad : { -1, 0x40000000 })
	{
		TArray<BYTE> Out;
		FTagWriter W(Out, T);
		// 0x40000000 needs bit 30, which the four-byte form uses for its marker; stored there it
		// would read back as 0.
		FPropertyTag Tag(Prop, NAME_FloatProperty, Bad, 4);
		W << Tag;
		EXPECT_TRUE(W.IsError()) << Bad;
	}
}

TEST(PropertyTag, BoolStructAndEndTags)
{
	FNameTable T;
	const FName Flag(TEXT("bHidden"));
	// 0xD3 is 0x80 for true, 0x50 for size code 5 and 3 for the type; the size byte 0 follows.
	// False clears bit 7 alone, giving 0x53.
	EXPECT_EQ(StoredBytes(WriteTag(T, FPropertyTag(Flag, NAME_BoolProperty, 0, 0, FName(), 1))), (std::vector<BYTE>{ 1, 0xD3, 0x00 }));
	EXPECT_EQ(StoredBytes(WriteTag(T, FPropertyTag(Flag, NAME_BoolProperty, 0, 0, FName(), 0))), (std::vector<BYTE>{ 1, 0x53, 0x00 }));
	{
		const TArray<BYTE> Out = WriteTag(T, FPropertyTag(Flag, NAME_BoolProperty, 0, 0, FName(), 1));
		FTagReader R(Out, T);
		FPropertyTag Back;
		R << Back;
		EXPECT_TRUE(Back.BoolValue);
		EXPECT_EQ(Back.ArrayIndex, 0);
		EXPECT_EQ(R.Tell(), 3);
	}
	{
		// A bool tag cannot carry an index: bit 7 is its value.
		TArray<BYTE> Out;
		FTagWriter W(Out, T);
		FPropertyTag Tag(Flag, NAME_BoolProperty, 2, 0, FName(), 1);
		W << Tag;
		EXPECT_TRUE(W.IsError());
	}
	{
		const FName Loc(TEXT("Location")), Vec(TEXT("Vector"));
		const TArray<BYTE> Out = WriteTag(T, FPropertyTag(Loc, NAME_StructProperty, 3, 12, Vec), 12);
		// The structure's name comes straight after the info byte, ahead of the array index. Size
		// 12 has its own code, so no size byte stands between them.
		EXPECT_EQ(std::vector<BYTE>(Out.begin(), Out.begin() + 4),
			(std::vector<BYTE>{ static_cast<BYTE>(T.IndexOf(Loc)), static_cast<BYTE>(0x80 | 0x30 | 10), static_cast<BYTE>(T.IndexOf(Vec)), 0x03 }));
		FTagReader R(Out, T);
		FPropertyTag Back;
		R << Back;
		EXPECT_EQ(Back.StructName, Vec);
		EXPECT_EQ(Back.ArrayIndex, 3);
		EXPECT_EQ(Back.Size, 12);
	}
	{
		const TArray<BYTE> Out = WriteTag(T, FPropertyTag());
		EXPECT_EQ(StoredBytes(Out), (std::vector<BYTE>{ 0x00 }));
		FTagReader R(Out, T);
		// Starts as a filled tag, so IsEnd holds only if reading replaced the name. Nothing after
		// the None byte is read.
		FPropertyTag Back(Flag, NAME_IntProperty, 5, 4);
		R << Back;
		EXPECT_TRUE(Back.IsEnd());
		EXPECT_EQ(R.Tell(), 1);
	}
}

TEST(PropertyTag, HostileTagsFailWithoutReadingOutside)
{
	FNameTable T;
	const FName Prop(TEXT("Ammo"));
	// Gives the name position 1, so the cases that begin with 1 get past the name and fail on what
	// follows.
	T.IndexOf(Prop);
	struct FCase { const char* What; std::vector<BYTE> Stored; };
	// Traced: 0x52 with 0x10 claims 16 bytes where three remain, 0x42 claims 16 where none do, and
	// 0xC0 announces a four-byte index of which two are there. 0x3F is position 63, which the
	// table does not reach.
	const FCase Cases[] = {
		{ "negative 32-bit size", { 1, 0x72, 0xFF, 0xFF, 0xFF, 0xFF } },
		{ "size beyond the stream", { 1, 0x52, 0x10, 0, 0, 0 } },
		{ "16-bit size beyond the stream", { 1, 0x62, 0xFF, 0xFF } },
		{ "fixed size beyond the stream", { 1, 0x42 } },
		{ "array index cut short", { 1, 0xA2, 0xC0, 0x00 } },
		{ "name outside the table", { 0x3F, 0x02 } },
		{ "info byte missing", { 1 } },
	};
	for (const FCase& C : Cases)
	{
		TArray<BYTE> In;
		for (BYTE B : C.Stored) In.AddItem(B);
		FTagReader R(In, T);
		FPropertyTag Tag;
		R << Tag;
		EXPECT_TRUE(R.IsError()) << C.What;
		// A failed tag reads as an end tag of size 0, so a loop that runs until the end tag stops.
		EXPECT_TRUE(Tag.IsEnd()) << C.What;
		EXPECT_EQ(Tag.Size, 0) << C.What;
	}
	// Every cut of a valid structure tag with an index fails cleanly.
	const TArray<BYTE> Full = WriteTag(T, FPropertyTag(Prop, NAME_StructProperty, 0x4000, 300, FName(TEXT("Box"))), 300);
	// The tag takes nine bytes: name, info, structure name, two for size 300 and four for index
	// 0x4000. Each cut from 0 to 8 therefore ends inside the tag, before any value.
	for (INT Cut = 0; Cut < 9; ++Cut)
	{
		TArray<BYTE> Part;
		for (INT i = 0; i < Cut; ++i) Part.AddItem(Full[i]);
		FTagReader R(Part, T);
		FPropertyTag Tag;
		R << Tag;
		EXPECT_TRUE(R.IsError()) << Cut;
	}
}

TEST(PropertyTag, SkipAndResyncLandAtTheValuesEnd)
{
	FNameTable T;
	const FName A(TEXT("First")), B(TEXT("Second"));
	TArray<BYTE> Out;
	{
		FTagWriter W(Out, T);
		// Seven bytes is no natural size for an int: skipping and resynchronising must go by the
		// tag's size, not by its type.
		FPropertyTag TA(A, NAME_IntProperty, 0, 7);
		W << TA;
		for (INT i = 0; i < 7; ++i) { BYTE X = static_cast<BYTE>(i); W << X; }
		FPropertyTag TB(B, NAME_ByteProperty, 0, 1);
		W << TB;
		BYTE V = 42;
		W << V;
		FPropertyTag End;
		W << End;
	}
	for (const INT Consumed : { 0, 3, 7 })
	{
		FTagReader R(Out, T);
		FPropertyTag Tag;
		R << Tag;
		const INT Start = R.Tell();
		for (INT i = 0; i < Consumed; ++i) { BYTE X; R << X; }
		// The result tells whether the value was read exactly; the position moves to Start plus 7
		// in either case. Start has to be taken right after the tag is read.
		EXPECT_EQ(appResyncTaggedValue(R, Tag, Start), Consumed == 7);
		R << Tag;
		EXPECT_EQ(Tag.Name, B);
		BYTE V = 0;
		R << V;
		EXPECT_EQ(V, 42);
	}
	{
		// An over-read is pulled back to the value's end as well.
		FTagReader R(Out, T);
		FPropertyTag Tag;
		R << Tag;
		const INT Start = R.Tell();
		// Nine reads take two bytes of the next tag. They exist, so the archive reports no error
		// and only the resync notices.
		for (INT i = 0; i < 9; ++i) { BYTE X; R << X; }
		EXPECT_FALSE(appResyncTaggedValue(R, Tag, Start));
		EXPECT_EQ(R.Tell(), Start + 7);
	}
	{
		FTagReader R(Out, T);
		FPropertyTag Tag;
		R << Tag;
		appSkipTaggedValue(R, Tag);
		R << Tag;
		EXPECT_EQ(Tag.Name, B);
		appSkipTaggedValue(R, Tag);
		R << Tag;
		EXPECT_TRUE(Tag.IsEnd());
		EXPECT_FALSE(R.IsError());
		EXPECT_EQ(R.Tell(), Out.Num());
	}
}

TEST(PropertyTag, OldFormStrings)
{
	FNameTable T;
	// ZeroAt 0 means no zero at all, so a text that begins with its zero cannot be expressed here.
	struct FCase { INT Size; INT Stored; BYTE ZeroAt; INT ExpectedLen; INT ExpectedRead; };
	const FCase Cases[] = {
		{ 0, 300, 0, 254, 254 },    // no size: at most 254 bytes
		{ 10, 300, 5, 5, 6 },       // stops after the zero
		{ 400, 400, 0, 255, 400 },  // a long value keeps 255 characters
		{ 0, 20, 0, 20, 20 },       // never beyond the archive
	};
	for (const FCase& C : Cases)
	{
		TArray<BYTE> In;
		for (INT i = 0; i < C.Stored; ++i) In.AddItem(static_cast<BYTE>((C.ZeroAt && i == C.ZeroAt) ? 0 : 'a' + i % 26));
		FTagReader R(In, T);
		// The tag is made by hand and In holds the value alone, so positions count from the
		// value's start.
		FPropertyTag Tag(FName(TEXT("Text")), NAME_StringProperty, 0, C.Size);
		FString S;
		appReadOldStringTagValue(R, Tag, S);
		EXPECT_FALSE(R.IsError()) << C.Size;
		EXPECT_EQ(S.Len(), C.ExpectedLen) << C.Size;
		// The position stays after what was read: 6 in the second case, not the tag's 10. The
		// third case consumes all 400 bytes though only 255 are kept.
		EXPECT_EQ(R.Tell(), C.ExpectedRead) << C.Size;
		if (S.Len()) { EXPECT_EQ(S[0], 'a'); }
	}
}

TEST(PropertyTag, ElementTagsCannotGrowArraysWithoutBound)
{
	TArray<BYTE> In;
	In.AddZeroed(100);
	FMemoryReader R(In, 1);
	EXPECT_TRUE(appTaggedElementGrowthAllowed(R, 3, 10, 4));     // already there
	EXPECT_TRUE(appTaggedElementGrowthAllowed(R, 10, 10, 4));    // the next element
	EXPECT_TRUE(appTaggedElementGrowthAllowed(R, 100, 0, 4));    // backed by what is left
	EXPECT_FALSE(appTaggedElementGrowthAllowed(R, 5000, 0, 4));  // far beyond the stream
	// A negative index is also below the current count, so it must not pass as an element that is
	// already there.
	EXPECT_FALSE(appTaggedElementGrowthAllowed(R, -1, 0, 4));
	// The largest index a tag can store; times 4 it exceeds a signed 32-bit integer.
	EXPECT_FALSE(appTaggedElementGrowthAllowed(R, 0x3FFFFFFF, 0, 4));
	FArchive Unsized;
	EXPECT_TRUE(appTaggedElementGrowthAllowed(Unsized, 1000, 0, 16));
	// Without a stream size to compare with, a fixed limit holds, and an index equal to it is
	// already refused.
	EXPECT_FALSE(appTaggedElementGrowthAllowed(Unsized, PROPTAG_MAX_GROWN_ELEMENTS, 0, 1));
	EXPECT_FALSE(appTaggedElementGrowthAllowed(Unsized, 8 << 20, 0, 16));
}
