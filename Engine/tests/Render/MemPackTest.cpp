// The memory pack: best fit with the newest of equal chunks first, merging on
// release, the downward slide of the defragmenters, and the misuses it refuses.
#include "engine/Render/MemPack.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Malloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Hands the pack a block at a chosen distance past a 256-byte boundary, so
	// every offset in the tests is known; other requests go to the real heap.
	class FSkewedHeap : public FMalloc
	{
	public:
		alignas(256) BYTE Buffer[8192 + 256];
		INT Skew = 0;
		FMalloc* Next = nullptr;
		UBOOL Refuse = 0;
		void* Malloc(SIZE_T Size, const TCHAR* Tag) override
		{
			if (Tag && appStrcmp(Tag, TEXT("FMemPack")) == 0)
				return Refuse || Size > 8192 ? nullptr : Buffer + Skew;
			return Next->Malloc(Size, Tag);
		}
		void* Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) override { return Next->Realloc(Ptr, Size, Tag); }
		void Free(void* Ptr) override
		{
			if (Ptr != Buffer + Skew) Next->Free(Ptr);
		}
	};

	struct FPackTest : ::testing::Test
	{
		FSkewedHeap Heap;
		FMalloc* Saved = nullptr;
		void SetUp() override { Saved = GMalloc; Heap.Next = Saved; GMalloc = &Heap; }
		void TearDown() override { GMalloc = Saved; }
		INT At(const FMemPack& P, const void* Block) { return Block ? static_cast<INT>(static_cast<const BYTE*>(Block) - P.Base) : -1; }
	};
}

TEST_F(FPackTest, FirstChunkStartsAtTheAlignment)
{
	struct FCase { INT Skew; INT Size; INT FirstFree; INT Largest; } Cases[] = {
		{0, 4096, 0, 4096},
		{3, 4096, 125, 3971},
		{128, 1000, 0, 1000},
		{200, 100, 56, 44},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Skew);
		Heap.Skew = C.Skew;
		FMemPack P;
		ASSERT_TRUE(P.Init(C.Size, 128, 1));
		EXPECT_EQ(P.TotalSize, C.Size);
		EXPECT_EQ(At(P, P.LowestFree()), C.FirstFree);
		EXPECT_EQ(P.LargestFree(), C.Largest);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(P.LowestFree()) % 128, 0u);
	}
}

TEST_F(FPackTest, BadBudgetsAndRefusedHeaps)
{
	struct FCase { const char* What; INT Size; UBOOL Refuse; UBOOL Ok; } Cases[] = {
		{"negative", -4096, 0, 0},
		{"zero", 0, 0, 0},
		{"heap refuses", 4096, 1, 0},
		{"plain", 4096, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Heap.Refuse = C.Refuse;
		FMemPack P;
		EXPECT_EQ(P.Init(C.Size, 128, 1), C.Ok);
		EXPECT_EQ(P.Base != nullptr, C.Ok != 0);
		// A pack without memory serves nothing.
		EXPECT_EQ(P.Malloc(128) != nullptr, C.Ok != 0);
	}
}

TEST_F(FPackTest, BestFitTakesTheNewestOfEqualChunks)
{
	FMemPack P;
	ASSERT_TRUE(P.Init(4096, 128, 1));
	void* B[8];
	for (void*& Block : B) Block = P.Malloc(256);
	// Holes of 256 at 0, 512 and 1024 (entered in that order) and one from 1536 to the end.
	P.Free(B[0]);
	P.Free(B[2]);
	P.Free(B[4]);
	P.Free(B[6]);
	P.Free(B[7]);
	EXPECT_EQ(P.FreeChunkCount(), 4);
	EXPECT_EQ(P.NumLiveBlocks, 3);
	EXPECT_EQ(P.UsedBytes, 768);
	// The newest equal hole goes first, then the next newest.
	EXPECT_EQ(At(P, P.Malloc(256)), 1024);
	EXPECT_EQ(At(P, P.Malloc(200)), 512);
	// An exact fit leaves no empty chunk behind.
	EXPECT_EQ(At(P, P.Malloc(256)), 0);
	EXPECT_EQ(P.FreeChunkCount(), 1);
	EXPECT_EQ(At(P, P.LowestFree()), 1536);
	EXPECT_EQ(P.NumAllocs, 11);
}

TEST_F(FPackTest, SizesAreRoundedToTheAlignment)
{
	FMemPack P;
	ASSERT_TRUE(P.Init(4096, 128, 1));
	const INT Sizes[] = {1, 127, 128, 129, 300};
	INT Expected = 0;
	for (INT Size : Sizes)
	{
		SCOPED_TRACE(Size);
		void* Block = P.Malloc(Size);
		EXPECT_EQ(At(P, Block), Expected);
		Expected += (Size + 127) / 128 * 128;
	}
	EXPECT_EQ(P.UsedBytes, Expected);
	EXPECT_EQ(P.Malloc(0), nullptr);
	EXPECT_EQ(P.Malloc(-5), nullptr);
}

TEST_F(FPackTest, FreeingMergesWithBothNeighbours)
{
	// Four blocks A B C D and the tail; A and D free, then B and C in either order.
	for (int Order = 0; Order < 2; ++Order)
	{
		SCOPED_TRACE(Order);
		FMemPack P;
		ASSERT_TRUE(P.Init(1024, 128, 1));
		void* B[8];
		for (void*& Block : B) Block = P.Malloc(128);
		P.Free(B[1]);
		P.Free(B[4]);
		EXPECT_EQ(P.FreeChunkCount(), 2);
		P.Free(B[Order ? 3 : 2]);
		EXPECT_EQ(P.FreeChunkCount(), 2);
		P.Free(B[Order ? 2 : 3]);
		EXPECT_EQ(P.FreeChunkCount(), 1);
		EXPECT_EQ(At(P, P.LowestFree()), 128);
		EXPECT_EQ(P.LargestFree(), 512);
		// A block between two holes closes them into one.
		P.Free(B[0]);
		EXPECT_EQ(P.LargestFree(), 640);
		P.Free(B[6]);
		EXPECT_EQ(P.FreeChunkCount(), 2);
		P.Free(B[5]);
		EXPECT_EQ(P.FreeChunkCount(), 1);
		EXPECT_EQ(P.LargestFree(), 896);
	}
}

TEST_F(FPackTest, LargestChunkBoundsARequest)
{
	FMemPack P;
	ASSERT_TRUE(P.Init(1024, 128, 1));
	void* B[8];
	for (void*& Block : B) Block = P.Malloc(128);
	P.Free(B[0]);
	P.Free(B[2]);
	P.Free(B[4]);
	// 384 bytes are free, in three chunks of 128.
	EXPECT_EQ(P.Malloc(256), nullptr);
	EXPECT_EQ(P.FreeChunkCount(), 3);
	EXPECT_EQ(P.NumLiveBlocks, 5);
	EXPECT_NE(P.Malloc(128), nullptr);
}

TEST_F(FPackTest, UnknownAndRepeatedFreesAreIgnored)
{
	FMemPack P;
	ASSERT_TRUE(P.Init(1024, 128, 1));
	BYTE* A = static_cast<BYTE*>(P.Malloc(128));
	ASSERT_NE(P.Malloc(128), nullptr);
	P.Free(A);
	P.Free(A);
	P.Free(A + 128 * 2);
	P.Free(A + 1);
	int Outside = 0;
	P.Free(&Outside);
	P.Free(nullptr);
	EXPECT_EQ(P.NumLiveBlocks, 1);
	EXPECT_EQ(P.UsedBytes, 128);
	EXPECT_EQ(P.FreeChunkCount(), 2);
	// The freed bytes are handed out once, not twice.
	EXPECT_EQ(P.Malloc(128), A);
	EXPECT_NE(P.Malloc(128), A);
}

TEST_F(FPackTest, ReallocSlidesABlockDown)
{
	FMemPack P;
	ASSERT_TRUE(P.Init(1024, 128, 1));
	void* B[8];
	for (void*& Block : B) Block = P.Malloc(128);
	P.Free(B[0]);
	P.Free(B[1]);
	for (INT i = 4; i < 8; ++i) P.Free(B[i]);
	BYTE* Moving = static_cast<BYTE*>(B[2]);
	for (INT i = 0; i < 128; ++i) Moving[i] = static_cast<BYTE>(i * 7);
	BYTE* Moved = static_cast<BYTE*>(P.Realloc(Moving, 128));
	ASSERT_EQ(At(P, Moved), 0);
	for (INT i = 0; i < 128; ++i) ASSERT_EQ(Moved[i], static_cast<BYTE>(i * 7)) << i;
	// The block's old place joins the hole above the new place.
	EXPECT_EQ(P.FreeChunkCount(), 2);
	EXPECT_EQ(At(P, P.LowestFree()), 128);
	EXPECT_EQ(P.LargestFree(), 512);
	EXPECT_EQ(P.NumReallocs, 1);
	EXPECT_EQ(P.NumLiveBlocks, 2);
	EXPECT_EQ(P.UsedBytes, 256);
}

TEST_F(FPackTest, ReallocEdgeCases)
{
	FMemPack P;
	ASSERT_TRUE(P.Init(1024, 128, 1));
	EXPECT_EQ(P.Realloc(nullptr, 128), nullptr);
	void* A = P.Malloc(128);
	EXPECT_EQ(P.Realloc(A, 0), nullptr);
	EXPECT_EQ(P.NumLiveBlocks, 0);
	EXPECT_EQ(P.UsedBytes, 0);
	EXPECT_EQ(P.FreeChunkCount(), 1);

	// The lowest hole is too small for the new size: the best fit takes the block.
	void* B[8];
	for (void*& Block : B) Block = P.Malloc(128);
	P.Free(B[0]);
	for (INT i = 4; i < 8; ++i) P.Free(B[i]);
	BYTE* Grown = static_cast<BYTE*>(P.Realloc(B[2], 256));
	EXPECT_EQ(At(P, Grown), 512);
	EXPECT_EQ(P.UsedBytes, 128 + 128 + 256);

	// Nothing fits: the block keeps its place and its bytes.
	BYTE* Kept = static_cast<BYTE*>(B[1]);
	Kept[5] = 42;
	EXPECT_EQ(P.Realloc(Kept, 2048), nullptr);
	EXPECT_EQ(P.NumLiveBlocks, 3);
	EXPECT_EQ(P.UsedBytes, 128 + 128 + 256);
	EXPECT_EQ(Kept[5], 42);
	EXPECT_EQ(P.FreeChunkCount(), 3);
	EXPECT_NE(P.Malloc(128), Kept);
	EXPECT_NE(P.Malloc(128), Kept);
	P.Free(Kept);
	EXPECT_EQ(P.NumLiveBlocks, 4);
}
