#include "core/Base/DynamicArray.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Malloc.h"
#include "core/Base/Strings.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	// Records the tag of every allocation while installed as GMalloc.
	class FTagRecorder : public FMallocAnsi
	{
	public:
		FTagRecorder() : Previous(GMalloc) { GMalloc = this; }
		~FTagRecorder() override { GMalloc = Previous; }
		void* Malloc(SIZE_T Size, const TCHAR* Tag) override { Record(Tag); return FMallocAnsi::Malloc(Size, Tag); }
		void* Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) override
		{
			if (!Ptr) // the base forwards a fresh block to Malloc, which records it
				return FMallocAnsi::Realloc(Ptr, Size, Tag);
			Record(Tag);
			return FMallocAnsi::Realloc(Ptr, Size, Tag);
		}
		// Plain storage: recording must not allocate (operator new may route here).
		const TCHAR* Tags[64] = {};
		INT NumTags = 0;

	private:
		void Record(const TCHAR* Tag)
		{
			if (Tag && std::u16string_view(Tag) != u"new" && NumTags < 64)
				Tags[NumTags++] = Tag;
		}
		FMalloc* Previous;
	};

	// Exposes the raw fields so that the tests can set up a given count and capacity.
	class FArrayProbe : public TArray<INT>
	{
	public:
		void SetUp(INT Num, INT Max)
		{
			Empty(Max);
			Add(Num);
			for (INT i = 0; i < Num; ++i) (*this)[i] = i;
		}
	};

	std::vector<BYTE> Bytes(const TArray<BYTE>& A) { return std::vector<BYTE>(A.begin(), A.end()); }
}

TEST(DynamicArray, GrowthCapacitiesOfOneAtATimeAppends)
{
	TArray<INT> A;
	EXPECT_EQ(A.GetData(), nullptr);
	EXPECT_EQ(A.Num(), 0);
	EXPECT_EQ(A.Max(), 0);
	// Capacity after each append, and the counts at which it changes.
	const INT Expected[][2] = { { 1, 3 }, { 4, 7 }, { 8, 13 }, { 14, 21 }, { 22, 32 }, { 33, 47 }, { 48, 68 } };
	INT Next = 0;
	for (INT n = 1; n <= 68; ++n)
	{
		const INT OldMax = A.Max();
		A.AddItem(n);
		if (Next < 7 && n == Expected[Next][0])
		{
			EXPECT_EQ(A.Max(), Expected[Next][1]) << n;
			++Next;
		}
		else
		{
			EXPECT_EQ(A.Max(), OldMax) << n;
		}
	}
	EXPECT_EQ(Next, 7);
	for (INT i = 0; i < A.Num(); ++i)
		EXPECT_EQ(A[i], i + 1);
}

TEST(DynamicArray, ShrinkRuleOfRemove)
{
	struct FShrinkCase { INT Num, Max, Index, Count, ElementSize; INT ExpectedMax; const char* What; };
	const FShrinkCase Cases[] = {
		{ 10, 60, 0, 5, 4, 60, "slack 55 is not above 64" },
		{ 10, 60, 0, 10, 4, 0, "emptying frees the block" },
		{ 100, 200, 0, 1, 4, 99, "3x99 < 400 and slack 101 > 64" },
		{ 150, 200, 0, 1, 4, 200, "3x149 >= 400 and 204 bytes of slack" },
		{ 50, 66, 0, 0, 4, 66, "count 0 does nothing" },
		{ 0, 300, 0, 0, 4, 300, "count 0 does nothing, even with large slack" },
		{ 100, 116, 99, 1, 1024, 116, "16 KB of slack but only 16 elements" },
		{ 1, 17, 0, 1, 1024, 0, "emptying frees even with little slack" },
		{ 190, 260, 10, 1, 1024, 189, "slack over 16 KB and over 64 elements" },
	};
	for (const FShrinkCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FArray B;
		B.Empty(C.ElementSize, C.Max);
		B.Add(C.Num, C.ElementSize);
		ASSERT_EQ(B.Num(), C.Num);
		ASSERT_EQ(B.Max(), C.Max);
		B.Remove(C.Index, C.Count, C.ElementSize);
		EXPECT_EQ(B.Num(), C.Num - C.Count);
		EXPECT_EQ(B.Max(), C.ExpectedMax);
		if (C.ExpectedMax == 0)
		{
			EXPECT_EQ(B.GetData(), nullptr);
		}
	}
}

TEST(DynamicArray, ReserveMakesRoomAndKeepsTheElements)
{
	struct FReserveCase { INT Num, Max, Reserve; INT ExpectedMax; const char* What; };
	const FReserveCase Cases[] = {
		{ 5, 7, 100, 100, "grows to exactly the count asked for" },
		{ 5, 7, 7, 7, "a count the capacity holds changes nothing" },
		{ 5, 40, 6, 40, "never shrinks" },
		{ 0, 0, 0, 0, "nothing asked of an empty array allocates nothing" },
		{ 0, 0, -3, 0, "a negative count is nothing" },
		{ 0, 0, 9, 9, "an empty array gets its block" },
	};
	for (const FReserveCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FArrayProbe A;
		A.SetUp(C.Num, C.Max);
		A.Reserve(C.Reserve);
		EXPECT_EQ(A.Num(), C.Num);
		EXPECT_EQ(A.Max(), C.ExpectedMax);
		for (INT i = 0; i < C.Num; ++i) EXPECT_EQ(A[i], i);
		if (!C.ExpectedMax) { EXPECT_EQ(A.GetData(), nullptr); }
		// Appends up to the capacity reserved keep the block where it is.
		const INT* Before = A.GetData();
		while (A.Num() < C.ExpectedMax) A.AddItem(A.Num());
		EXPECT_EQ(A.GetData(), Before);
	}
}

TEST(DynamicArray, RemoveKeepsOrderAndMovesElementsDown)
{
	FArrayProbe A;
	A.SetUp(10, 10);
	A.Remove(2, 3);
	const INT Expected[] = { 0, 1, 5, 6, 7, 8, 9 };
	ASSERT_EQ(A.Num(), 7);
	for (INT i = 0; i < 7; ++i)
		EXPECT_EQ(A[i], Expected[i]);
}

TEST(DynamicArray, InsertOpensAGap)
{
	TArray<INT> A;
	for (INT i = 0; i < 5; ++i) A.AddItem(i);
	A.InsertZeroed(2, 2);
	A.InsertItem(9, 0);
	A.InsertItem(7, A.Num());
	const INT Expected[] = { 9, 0, 1, 0, 0, 2, 3, 4, 7 };
	ASSERT_EQ(A.Num(), 9);
	for (INT i = 0; i < 9; ++i)
		EXPECT_EQ(A[i], Expected[i]) << i;
}

TEST(DynamicArray, ItemOperations)
{
	TArray<INT> A;
	for (INT V : { 5, 3, 3, 7, 3, 5 }) A.AddItem(V);
	EXPECT_EQ(A.AddUniqueItem(7), 3);
	EXPECT_EQ(A.Num(), 6);
	EXPECT_EQ(A.AddUniqueItem(8), 6);
	EXPECT_EQ(A.RemoveItem(3), 3); // adjacent duplicates too
	const INT Expected[] = { 5, 7, 5, 8 };
	ASSERT_EQ(A.Num(), 4);
	for (INT i = 0; i < 4; ++i) EXPECT_EQ(A[i], Expected[i]);
	EXPECT_EQ(A.RemoveItem(42), 0);
	EXPECT_EQ(A.FromEnd(), 8);
	EXPECT_EQ(A.FromEnd(1), 5);
	EXPECT_EQ(A.Pop(), 8);
	EXPECT_EQ(A.Num(), 3);
	EXPECT_TRUE(A.IndexInRange(2));
	EXPECT_FALSE(A.IndexInRange(3));
	EXPECT_FALSE(A.IndexInRange(-1));
	EXPECT_EQ(A.FindItemIndex(7), 1);
	EXPECT_EQ(A.FindItemIndex(1), INDEX_NONE);
	// An item that lives inside the array itself stays valid across the growth.
	for (INT i = 0; i < 20; ++i) A.AddItem(A[0]);
	EXPECT_EQ(A.Last(), 5);
	A.Empty(5);
	EXPECT_EQ(A.Num(), 0);
	EXPECT_EQ(A.Max(), 5);
	A.Empty();
	EXPECT_EQ(A.GetData(), nullptr);
}

TEST(DynamicArray, CopyAndAssignment)
{
	TArray<INT> A;
	for (INT i = 0; i < 10; ++i) A.AddItem(i * i);
	TArray<INT> B(A);
	EXPECT_EQ(B.Num(), 10);
	EXPECT_EQ(B.Max(), 10);
	TArray<INT> C;
	C.AddItem(1);
	C = A;
	EXPECT_EQ(C.Num(), 10);
	EXPECT_EQ(C.Max(), 10);
	for (INT i = 0; i < 10; ++i) EXPECT_EQ(C[i], i * i);
	TArray<INT>& Same = C;
	C = Same;
	EXPECT_EQ(C.Num(), 10);

	TArray<FString> S;
	S.AddItem(TEXT("one"));
	S.AddItem(TEXT("two"));
	TArray<FString> T(S);
	S[0] = TEXT("changed");
	EXPECT_TRUE(T[0] == TEXT("one"));
	T = S;
	EXPECT_TRUE(T[0] == TEXT("changed"));
	T.Remove(0);
	EXPECT_TRUE(T[0] == TEXT("two"));
}

TEST(DynamicArray, AllocationTagsNameTheElementType)
{
	std::vector<std::u16string> Tags;
	{
		FTagRecorder Recorder;
		TArray<INT> I; I.AddItem(1);
		TArray<BYTE> B; B.AddItem(1);
		TArray<DWORD> D; D.AddItem(1);
		TArray<QWORD> Q; Q.AddItem(1);
		TArray<ANSICHAR> A; A.AddItem('a');
		FString S(TEXT("x"));
		struct FPlain { INT X; };
		TArray<FPlain> P; P.AddItem(FPlain{ 1 });
		FSArray F; F.Add(2, 4); F.Remove(0, 2, 4);
		for (INT i = 0; i < Recorder.NumTags; ++i)
			Tags.emplace_back(Recorder.Tags[i]);
	}
	const std::u16string Expected[] = { u"FArray::INT", u"FArray::BYTE", u"FArray::DWORD", u"FArray::QWORD", u"FArray::ANSICHAR",
		u"FArray::_WORD", u"FArray", u"FSArray", u"FSArray" };
	ASSERT_GE(Tags.size(), std::size(Expected));
	for (size_t i = 0; i < std::size(Expected); ++i)
		EXPECT_EQ(Tags[i], Expected[i]) << i;
}

TEST(DynamicArray, FSArrayIsAlwaysExactlySized)
{
	FSArray A;
	EXPECT_EQ(A.Add(3, 4), 0);
	EXPECT_EQ(A.Add(2, 4), 3);
	EXPECT_EQ(A.Num(), 5);
	INT* P = static_cast<INT*>(A.GetData());
	for (INT i = 0; i < 5; ++i) P[i] = i;
	A.Remove(1, 2, 4);
	EXPECT_EQ(A.Num(), 3);
	P = static_cast<INT*>(A.GetData());
	EXPECT_EQ(P[0], 0);
	EXPECT_EQ(P[1], 3);
	EXPECT_EQ(P[2], 4);
	A.Remove(0, 3, 4);
	EXPECT_EQ(A.GetData(), nullptr);
}

TEST(DynamicArray, SerialisedFormsOfPlainElements)
{
	struct FCase { std::vector<INT> Values; std::vector<BYTE> Stored; };
	const FCase Cases[] = {
		{ {}, { 0x00 } },
		{ { 1 }, { 0x01, 1, 0, 0, 0 } },
		{ { -2, 0x01020304 }, { 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1 } },
	};
	for (const FCase& C : Cases)
	{
		TArray<INT> A;
		for (INT V : C.Values) A.AddItem(V);
		FBufferArchive W;
		W << A;
		EXPECT_EQ(Bytes(W.Buffer), C.Stored);

		TArray<INT> L;
		L.AddItem(99);
		FMemoryReader R(W.Buffer);
		R << L;
		EXPECT_FALSE(R.IsError());
		ASSERT_EQ(L.Num(), static_cast<INT>(C.Values.size()));
		EXPECT_EQ(L.Max(), L.Num());
		for (INT i = 0; i < L.Num(); ++i) EXPECT_EQ(L[i], C.Values[i]);
		if (C.Values.empty())
		{
			EXPECT_EQ(L.GetData(), nullptr);
		}
	}
	// Count bytes are reported before the data.
	TArray<_WORD> Words;
	Words.AddItem(1);
	FArchiveCountMem Mem;
	Mem << Words;
	EXPECT_EQ(Mem.GetNum(), 2u);
	EXPECT_EQ(Mem.GetMax(), 6u);
}

TEST(DynamicArray, SerialisedFormOfSelfSerialisingElements)
{
	TArray<FString> A;
	A.AddItem(TEXT("ab"));
	A.AddItem(FString());
	A.AddItem(TEXT("\x20AC"));
	FBufferArchive W;
	W << A;
	const std::vector<BYTE> Stored = { 0x03, 0x03, 'a', 'b', 0, 0x00, 0x82, 0xAC, 0x20, 0, 0 };
	EXPECT_EQ(Bytes(W.Buffer), Stored);

	TArray<FString> L;
	L.AddItem(TEXT("old"));
	FMemoryReader R(W.Buffer);
	R << L;
	EXPECT_FALSE(R.IsError());
	ASSERT_EQ(L.Num(), 3);
	EXPECT_TRUE(L[0] == TEXT("ab"));
	EXPECT_EQ(L[1].Len(), 0);
	EXPECT_EQ(L[2][0], 0x20AC);
}

TEST(DynamicArray, HostileCountsFailCleanly)
{
	struct FCase { std::vector<BYTE> Stored; bool StringsFail; const char* What; };
	const FCase Cases[] = {
		{ { 0x81 }, true, "negative count" },
		{ { 0x7F, 0xFF, 0xFF, 0xFF, 0x0F }, true, "count far beyond the data" },
		{ { 0x03, 1, 0, 0, 0 }, false, "three integers, one present (but three valid empty strings)" },
		{ { 0x03, 0x05, 'a' }, true, "string cut short" },
		{ { 0x40 }, true, "count cut short" },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TArray<INT> I;
		FMemoryReader R1(C.Stored.data(), static_cast<INT>(C.Stored.size()));
		R1 << I;
		EXPECT_TRUE(R1.IsError());
		EXPECT_EQ(I.Num(), 0);

		TArray<FString> S;
		FMemoryReader R2(C.Stored.data(), static_cast<INT>(C.Stored.size()));
		R2 << S;
		EXPECT_EQ(!!R2.IsError(), C.StringsFail);
	}
}

TEST(DynamicArray, GrowthSaturatesAtTheLargestCount)
{
	// Growth beyond a 32-bit count never wraps into a small block.
	EXPECT_EQ(FArray::GrownMax(0x7FFFFFF0), MAXINT);
	EXPECT_EQ(FArray::GrownMax(1000), 1000 + 375 + 2);
}

TEST(DynamicArray, EveryTruncationOfANestedStoredFormFails)
{
	TArray<TArray<FString>> Nested;
	for (INT i = 0; i < 3; ++i)
	{
		TArray<FString> Inner;
		Inner.AddItem(FString::Printf(TEXT("item %i"), i));
		Inner.AddItem(TEXT("\x20AC wide"));
		Nested.AddItem(Inner);
	}
	FBufferArchive W;
	W << Nested;
	for (INT Cut = 0; Cut < W.Buffer.Num(); ++Cut)
	{
		FMemoryReader R(W.Buffer.GetData(), Cut);
		TArray<TArray<FString>> L;
		R << L;
		EXPECT_TRUE(R.IsError()) << Cut;
	}
	FMemoryReader R(W.Buffer);
	TArray<TArray<FString>> L;
	R << L;
	EXPECT_FALSE(R.IsError());
	ASSERT_EQ(L.Num(), 3);
	EXPECT_TRUE(L[2][0] == TEXT("ITEM 2"));
	EXPECT_EQ(L[1][1][0], 0x20AC);
}
