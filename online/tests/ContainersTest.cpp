#include "online/clPointerDeque.h"
#include "online/clPointerList.h"
#include "online/clPointerMap.h"

#include <gtest/gtest.h>

namespace
{
// Counts live instances so that tests see which elements were deleted.
struct FTracked : public virtual ExtAlloc::OverrideAllocOperators
{
	static int Live;
	int Value;
	explicit FTracked(int InValue) : Value(InValue) { ++Live; }
	~FTracked() { --Live; }
};
int FTracked::Live = 0;

struct FAllocCounter
{
	static int Mallocs, Frees;
	static const char* LastTag;
	static void* Malloc(size_t Size, const char* Tag)
	{
		++Mallocs;
		LastTag = Tag;
		return std::malloc(Size);
	}
	static void* Realloc(void* Block, size_t Size, const char* Tag)
	{
		LastTag = Tag;
		return std::realloc(Block, Size);
	}
	static void Free(void* Block)
	{
		++Frees;
		std::free(Block);
	}
};
int FAllocCounter::Mallocs = 0;
int FAllocCounter::Frees = 0;
const char* FAllocCounter::LastTag = nullptr;

class ContainersTest : public ::testing::Test
{
protected:
	void SetUp() override { FTracked::Live = 0; }
	void TearDown() override { EXPECT_EQ(FTracked::Live, 0); }
};

TEST(ExtAllocTest, HooksReachTheInstalledAllocatorWithTags)
{
	static const clAllocatorTable Table = {&FAllocCounter::Malloc, &FAllocCounter::Realloc, &FAllocCounter::Free};
	ExtAlloc_SetAllocator(&Table);
	FAllocCounter::Mallocs = FAllocCounter::Frees = 0;
	{
		auto* List = new clPointerList<FTracked>();
		List->push_back(new FTracked(1));
		List->push_back(new FTracked(2));
		EXPECT_STREQ(FAllocCounter::LastTag, "[KIVANET] -> ExtAlloc_Malloc()");
		delete List;
	}
	void* Block = ExtAlloc_Malloc(8);
	Block = ExtAlloc_Realloc(Block, 64);
	EXPECT_STREQ(FAllocCounter::LastTag, "[KIVANET] -> ExtAlloc_Realloc()");
	ExtAlloc_Free(Block);
	// The list object, two nodes and two elements, then the block.
	EXPECT_EQ(FAllocCounter::Mallocs, 6);
	EXPECT_EQ(FAllocCounter::Frees, 6);
	ExtAlloc_SetAllocator(nullptr);
	EXPECT_NE(ExtAlloc_GetAllocator(), &Table);
}

TEST_F(ContainersTest, ListClearDeletesElementsAndSkipsNull)
{
	clPointerList<FTracked> List;
	List.push_back(new FTracked(1));
	List.push_back(nullptr);
	List.push_back(new FTracked(3));
	EXPECT_EQ(FTracked::Live, 2);
	List.Clear();
	EXPECT_TRUE(List.empty());
	EXPECT_EQ(FTracked::Live, 0);
	List.PopFront(); // empty: nothing happens
	List.PopBack();
}

TEST_F(ContainersTest, ListPopAndEraseDeleteWhatLeaves)
{
	clPointerList<FTracked> List;
	for (int I = 0; I < 6; ++I)
		List.push_back(new FTracked(I));
	List.PopFront();
	List.PopBack();
	EXPECT_EQ(FTracked::Live, 4);
	EXPECT_EQ(List.front()->Value, 1);
	EXPECT_EQ(List.back()->Value, 4);
	auto Next = List.Erase(List.begin());
	EXPECT_EQ((*Next)->Value, 2);
	auto Last = std::next(List.begin(), 2);
	auto Returned = List.Erase(List.begin(), Last);
	EXPECT_EQ(Returned, Last);
	ASSERT_EQ(List.size(), 1u);
	EXPECT_EQ(List.front()->Value, 4);
	EXPECT_EQ(FTracked::Live, 1);
	// The standard removal does not delete.
	FTracked* Kept = List.front();
	List.pop_front();
	EXPECT_EQ(FTracked::Live, 1);
	delete Kept;
}

TEST_F(ContainersTest, MapEraseForms)
{
	clPointerMap<int, FTracked> Map;
	for (int I = 0; I < 5; ++I)
		Map[I] = new FTracked(I);
	Map.Erase(42); // absent key: unchanged
	EXPECT_EQ(Map.size(), 5u);
	EXPECT_EQ(Map.Erase(Map.end()), Map.end());
	EXPECT_EQ(Map.size(), 5u);
	Map.Erase(2);
	EXPECT_EQ(Map.size(), 4u);
	EXPECT_EQ(FTracked::Live, 4);
	auto After = Map.Erase(Map.find(1));
	EXPECT_EQ(After->first, 3);
	EXPECT_EQ(Map.Erase(Map.find(3), Map.end()), 2u);
	EXPECT_EQ(Map.size(), 1u);
	EXPECT_EQ(Map.Erase(Map.begin(), Map.end()), 1u);
	EXPECT_TRUE(Map.empty());
	Map[7] = new FTracked(7);
	Map.Clear();
	EXPECT_EQ(FTracked::Live, 0);
	Map[8] = new FTracked(8); // the destructor deletes it
}

TEST_F(ContainersTest, DequeDestructorDeletesElements)
{
	{
		clPointerDeque<FTracked> Deque;
		Deque.push_back(new FTracked(1));
		Deque.push_front(new FTracked(0));
		EXPECT_EQ(FTracked::Live, 2);
	}
	EXPECT_EQ(FTracked::Live, 0);
}
} // namespace
