#include "core/Base/Malloc.h"
#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
	FMallocWindows& Pooled()
	{
		static FMallocWindows* M = [] { auto* P = new FMallocWindows(); P->Init(); return P; }();
		return *M;
	}
}

TEST(Malloc, FortyNineSizeClasses)
{
	const SIZE_T Expected[FMallocWindows::POOL_COUNT] = {
		8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448,
		512, 640, 768, 896, 1024, 1280, 1536, 1792, 2048, 2560, 3072, 3584, 4096, 5120, 6144, 7168, 8192,
		10240, 12288, 14336, 16384, 20480, 24576, 28672, 32768 };
	for (INT i = 0; i < FMallocWindows::POOL_COUNT; ++i)
		EXPECT_EQ(FMallocWindows::BlockSizeOfClass(i), Expected[i]) << i;
	// Requests map to the first class that fits.
	const std::pair<SIZE_T, SIZE_T> Requests[] = { {0, 8}, {1, 8}, {8, 8}, {9, 10}, {17, 20}, {21, 24}, {1000, 1024}, {32768, 32768}, {32769, 0} };
	for (const auto& R : Requests)
		EXPECT_EQ(Pooled().PooledSizeFor(R.first), R.second) << R.first;
}

TEST(Malloc, PoolsAreMadeAndReturnedWithTheirBlocks)
{
	FMallocWindows M;
	M.Init();
	const SIZE_T Size = 1500; // class 1536: 42 blocks per 64 KB pool
	const INT PerPool = 65536 / 1536;
	std::vector<void*> Blocks;
	for (INT i = 0; i < PerPool; ++i)
		Blocks.push_back(M.Malloc(Size, TEXT("test")));
	EXPECT_EQ(M.PoolCountFor(Size), 1);
	Blocks.push_back(M.Malloc(Size, TEXT("test")));
	EXPECT_EQ(M.PoolCountFor(Size), 2);
	// Every block is distinct, inside a pool and writable.
	for (size_t i = 0; i < Blocks.size(); ++i)
	{
		EXPECT_TRUE(M.Owns(Blocks[i]));
		std::memset(Blocks[i], static_cast<int>(i), Size);
	}
	for (size_t i = 0; i < Blocks.size(); ++i)
		EXPECT_EQ(static_cast<BYTE*>(Blocks[i])[Size - 1], static_cast<BYTE>(i));
	// Freeing the last taken block of a pool gives its memory back.
	M.Free(Blocks.back());
	Blocks.pop_back();
	EXPECT_EQ(M.PoolCountFor(Size), 1);
	// Freed blocks are reused before a new pool is made.
	void* Again = M.Malloc(Size, TEXT("test"));
	M.Free(Blocks[3]);
	void* Reused = M.Malloc(Size, TEXT("test"));
	EXPECT_EQ(Reused, Blocks[3]);
	Blocks[3] = Reused;
	M.Free(Again);
	for (void* B : Blocks) M.Free(B);
	EXPECT_EQ(M.PoolCountFor(Size), 0);
	EXPECT_FALSE(M.Owns(Blocks[0]));
}

TEST(Malloc, LargeBlocksComeFromTheSystemInPages)
{
	FMallocWindows M;
	M.Init();
	const SIZE_T Page = plat::PageSize();
	void* Pooled = M.Malloc(32768, TEXT("test"));
	EXPECT_EQ(M.LargeSystemBytes(Pooled), 0u);
	EXPECT_EQ(M.PoolCountFor(32768), 1);
	void* Large = M.Malloc(32769, TEXT("test"));
	EXPECT_EQ(M.LargeSystemBytes(Large), (32769 + Page - 1) / Page * Page);
	if (Page == 4096) { EXPECT_EQ(M.LargeSystemBytes(Large), 36864u); }
	EXPECT_EQ(reinterpret_cast<PTRINT>(Large) % 65536, 0u);
	M.Free(Large);
	EXPECT_FALSE(M.Owns(Large));
	M.Free(Pooled);
}

TEST(Malloc, GivenBackLargeBlocksAreReusedForRequestsOfAboutTheirSize)
{
	const SIZE_T Page = plat::PageSize();
	const SIZE_T Budget = FMallocWindows::KEPT_LARGE_BUDGET;
	struct Case { SIZE_T Freed, Asked; bool Reused; };
	const Case Cases[] = {
		{ 400000, 400000, true },      // the same size
		{ 400000, 380000, true },      // a little smaller
		{ 400000, 300000, false },     // would waste more than a quarter
		{ 400000, 500000, false },     // too small
		{ 100000, 32769, false },      // far too big for the request
		{ Budget / 4, Budget / 4, true },                // the largest block kept
		{ Budget / 4 + Page, Budget / 4 + Page, false }, // beyond it: back to the system
	};
	for (const Case& C : Cases)
	{
		FMallocWindows M;
		M.Init();
		BYTE* Freed = static_cast<BYTE*>(M.Malloc(C.Freed, TEXT("test")));
		const SIZE_T FreedBytes = M.LargeSystemBytes(Freed);
		// Memory fresh from the system reads zero: a marker that survives
		// shows the very block came back.
		Freed[0] = 0x5A;
		M.Free(Freed);
		EXPECT_FALSE(M.Owns(Freed));
		BYTE* Asked = static_cast<BYTE*>(M.Malloc(C.Asked, TEXT("test")));
		const bool Reused = Asked == Freed && Asked[0] == 0x5A;
		EXPECT_EQ(Reused, C.Reused) << C.Freed << " then " << C.Asked;
		EXPECT_TRUE(M.Owns(Asked));
		// A reused block keeps its pages, so it may grow into them in place.
		EXPECT_EQ(M.LargeSystemBytes(Asked), Reused ? FreedBytes : (C.Asked + Page - 1) / Page * Page);
		Asked[C.Asked - 1] = 2;
		M.Free(Asked);
	}
}

TEST(Malloc, KeptLargeBlocksStayWithinTheBudget)
{
	FMallocWindows M;
	M.Init();
	// Sixteen blocks of a quarter of the budget each: only the last four
	// given back can still be kept, the older ones went back to the system.
	const SIZE_T Size = FMallocWindows::KEPT_LARGE_BUDGET / 4;
	std::vector<BYTE*> Blocks;
	for (INT i = 0; i < 16; ++i) Blocks.push_back(static_cast<BYTE*>(M.Malloc(Size, TEXT("test"))));
	for (INT i = 0; i < 16; ++i)
	{
		Blocks[i][0] = static_cast<BYTE>(i + 1);
		M.Free(Blocks[i]);
	}
	INT Kept = 0;
	std::vector<BYTE*> Again;
	for (INT i = 0; i < 16; ++i)
	{
		BYTE* B = static_cast<BYTE*>(M.Malloc(Size, TEXT("test")));
		for (INT j = 12; j < 16; ++j)
			if (B == Blocks[j] && B[0] == j + 1) ++Kept;
		for (INT j = 0; j < 12; ++j) EXPECT_FALSE(B == Blocks[j] && B[0] == j + 1) << "block " << j << " was kept over the budget";
		Again.push_back(B);
	}
	EXPECT_EQ(Kept, 4);
	for (BYTE* B : Again) M.Free(B);
}

TEST(Malloc, ReallocMovesOnlyWhenTheRulesSay)
{
	FMallocWindows M;
	M.Init();
	struct Case { SIZE_T From, To; bool Moves; };
	const Case Cases[] = {
		{ 20, 24, true },        // another class
		{ 17, 20, false },       // same class
		{ 20, 17, false },       // 17 still maps to the 20-byte class
		{ 100, 40, true },       // shrinks into a smaller class
		{ 300000, 250000, false },// large, shrinks by less than a third
		{ 300000, 100000, true }, // large, shrinks by more than a third
		{ 300000, 400000, true }, // large, grows beyond its pages
		{ 40000, 32000, false },  // large, within a third of its pages
		{ 40000, 20000, true },   // large to pooled
	};
	for (const Case& C : Cases)
	{
		BYTE* Ptr = static_cast<BYTE*>(M.Malloc(C.From, TEXT("test")));
		const SIZE_T Keep = C.From < C.To ? C.From : C.To;
		for (SIZE_T i = 0; i < Keep; ++i) Ptr[i] = static_cast<BYTE>(i * 7);
		BYTE* New = static_cast<BYTE*>(M.Realloc(Ptr, C.To, TEXT("test")));
		EXPECT_EQ(New != Ptr, C.Moves) << C.From << " -> " << C.To;
		bool Same = true;
		for (SIZE_T i = 0; i < Keep; ++i) Same &= New[i] == static_cast<BYTE>(i * 7);
		EXPECT_TRUE(Same) << C.From << " -> " << C.To;
		M.Free(New);
	}
	EXPECT_EQ(M.Realloc(nullptr, 0, TEXT("test")), nullptr);
	void* P = M.Realloc(nullptr, 10, TEXT("test"));
	EXPECT_TRUE(M.Owns(P));
	EXPECT_EQ(M.Realloc(P, 0, TEXT("test")), nullptr);
	EXPECT_FALSE(M.Owns(P));
}

TEST(Malloc, BlocksFromTheCLibraryAreRecognised)
{
	FMallocWindows M;
	M.Init();
	void* Foreign = std::malloc(64);
	EXPECT_FALSE(M.Owns(Foreign));
	Foreign = M.Realloc(Foreign, 128, TEXT("test"));
	ASSERT_NE(Foreign, nullptr);
	M.Free(Foreign);
	M.Free(nullptr);
}

TEST(Malloc, SixteenByteSizesLandOnSixteenByteBoundaries)
{
	FMallocWindows M;
	M.Init();
	for (SIZE_T Size = 16; Size <= 32768; Size += 16 * 37)
	{
		void* P = M.Malloc(Size, TEXT("test"));
		void* Q = M.Malloc(Size, TEXT("test"));
		EXPECT_EQ(reinterpret_cast<PTRINT>(P) % 16, 0u) << Size;
		EXPECT_EQ(reinterpret_cast<PTRINT>(Q) % 16, 0u) << Size;
		M.Free(P);
		M.Free(Q);
	}
}

TEST(Malloc, RecentlyFreedBlocksAreReusedFirst)
{
	FMallocWindows M;
	M.Init();
	// The most recently freed block of a class comes back first, then the one before it.
	void* A = M.Malloc(100, TEXT("test"));
	void* B = M.Malloc(100, TEXT("test"));
	void* C = M.Malloc(100, TEXT("test"));
	M.Free(A);
	M.Free(C);
	EXPECT_EQ(M.Malloc(110, TEXT("test")), C);
	EXPECT_EQ(M.Malloc(100, TEXT("test")), A);
	// The same holds once the blocks went back to their pool.
	M.Free(B);
	EXPECT_EQ(M.PoolCountFor(100), 1);
	EXPECT_EQ(M.Malloc(100, TEXT("test")), B);
	M.Free(A);
	M.Free(B);
	M.Free(C);
}

TEST(Malloc, EmptiedPoolsAreKeptWithinTheBudget)
{
	FMallocWindows M;
	M.Init();
	// One pool of the 1536-byte class, filled and emptied: it is kept, and
	// its memory serves the class again instead of a fresh mapping.
	const SIZE_T Size = 1500;
	const INT PerPool = 65536 / 1536;
	std::vector<void*> Blocks;
	for (INT i = 0; i < PerPool; ++i) Blocks.push_back(M.Malloc(Size, TEXT("test")));
	const BYTE* PoolBase = static_cast<BYTE*>(Blocks[0]) - reinterpret_cast<PTRINT>(Blocks[0]) % 65536;
	for (void* B : Blocks) M.Free(B);
	EXPECT_EQ(M.PoolCountFor(Size), 0);
	EXPECT_EQ(M.KeptPoolCountFor(Size), 1);
	EXPECT_FALSE(M.Owns(Blocks[0]));
	BYTE* Again = static_cast<BYTE*>(M.Malloc(Size, TEXT("test")));
	EXPECT_GE(Again, PoolBase);
	EXPECT_LT(Again, PoolBase + 65536);
	EXPECT_EQ(M.KeptPoolCountFor(Size), 0);
	EXPECT_EQ(M.PoolCountFor(Size), 1);
	M.Free(Again);

	// Many pools of the 32768-byte class (two blocks each) emptied at once:
	// only the budget's worth stays mapped.
	const INT Pools = static_cast<INT>(3 * FMallocWindows::EMPTY_POOL_BUDGET / 65536);
	Blocks.clear();
	for (INT i = 0; i < 2 * Pools; ++i) Blocks.push_back(M.Malloc(32768, TEXT("test")));
	EXPECT_EQ(M.PoolCountFor(32768), Pools);
	for (void* B : Blocks) M.Free(B);
	EXPECT_EQ(M.PoolCountFor(32768), 0);
	const INT Kept = M.KeptPoolCountFor(32768);
	EXPECT_GE(Kept, 1);
	EXPECT_LE(static_cast<SIZE_T>(Kept + 1) * 65536, FMallocWindows::EMPTY_POOL_BUDGET);
	EXPECT_LT(Kept, Pools);
	// With the budget used up, another class still keeps its first emptied pool.
	void* Small = M.Malloc(24, TEXT("test"));
	M.Free(Small);
	EXPECT_EQ(M.PoolCountFor(24), 0);
	EXPECT_EQ(M.KeptPoolCountFor(24), 1);
}

TEST(Malloc, BatchesHandOutEveryBlockOnce)
{
	// Blocks are handed out from fresh runs, from the cache's list and from runs
	// given back by flushes, in every order: each live block must be distinct,
	// keep what is written into it, and all pools empty at the end.
	const SIZE_T Sizes[] = { 8, 100, 1500, 4096, 32768 };
	for (SIZE_T Size : Sizes)
	{
		FMallocWindows M;
		M.Init();
		const INT PerPool = static_cast<INT>(65536 / M.PooledSizeFor(Size));
		std::vector<BYTE*> Live;
		std::set<BYTE*> Distinct;
		DWORD Seed = 99u;
		for (INT Step = 0; Step < 3 * PerPool + 40; ++Step)
		{
			Seed = Seed * 1664525u + 1013904223u;
			if (!Live.empty() && (Seed >> 28) < 5)
			{
				const size_t At = (Seed >> 8) % Live.size();
				const BYTE Mark = static_cast<BYTE>(reinterpret_cast<PTRINT>(Live[At]) >> 3);
				EXPECT_EQ(Live[At][0], Mark);
				EXPECT_EQ(Live[At][Size - 1], Mark);
				Distinct.erase(Live[At]);
				M.Free(Live[At]);
				Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(At));
			}
			else
			{
				BYTE* B = static_cast<BYTE*>(M.Malloc(Size, TEXT("test")));
				const BYTE Mark = static_cast<BYTE>(reinterpret_cast<PTRINT>(B) >> 3);
				B[0] = Mark;
				B[Size - 1] = Mark;
				ASSERT_TRUE(Distinct.insert(B).second) << Size << " step " << Step;
				Live.push_back(B);
			}
			// Now and then the thread's cache goes back to the pools.
			if ((Seed >> 24) % 16 == 0) M.PoolCountFor(Size);
		}
		EXPECT_GE(M.PoolCountFor(Size), static_cast<INT>((Live.size() + PerPool - 1) / PerPool));
		for (BYTE* B : Live)
		{
			EXPECT_EQ(B[Size - 1], static_cast<BYTE>(reinterpret_cast<PTRINT>(B) >> 3));
			M.Free(B);
		}
		EXPECT_EQ(M.PoolCountFor(Size), 0) << Size;
	}
}

TEST(Malloc, AtTheBudgetsEdgeIdlePoolsOfOtherClassesMakeRoom)
{
	FMallocWindows M;
	M.Init();
	// The 32768-byte class empties the budget's worth of pools (two blocks each).
	const INT Pools = static_cast<INT>(FMallocWindows::EMPTY_POOL_BUDGET / 65536);
	std::vector<void*> Blocks;
	for (INT i = 0; i < 2 * Pools; ++i) Blocks.push_back(M.Malloc(32768, TEXT("test")));
	for (void* B : Blocks) M.Free(B);
	const INT IdleBefore = M.KeptPoolCountFor(32768);
	EXPECT_EQ(static_cast<SIZE_T>(IdleBefore) * 65536, FMallocWindows::EMPTY_POOL_BUDGET);
	// The 16384-byte class then fills and empties three pools again and again:
	// its pools are kept, the idle class giving back down to half the budget,
	// and the kept pools never pass the budget.
	for (INT Round = 0; Round < 4; ++Round)
	{
		Blocks.clear();
		for (INT i = 0; i < 12; ++i) Blocks.push_back(M.Malloc(16384, TEXT("test")));
		EXPECT_EQ(M.PoolCountFor(16384), 3);
		for (void* B : Blocks) M.Free(B);
		EXPECT_EQ(M.PoolCountFor(16384), 0);
		EXPECT_EQ(M.KeptPoolCountFor(16384), 3) << Round;
		const INT Idle = M.KeptPoolCountFor(32768);
		EXPECT_GE(Idle, 1);
		EXPECT_LE(static_cast<SIZE_T>(Idle + 3) * 65536, FMallocWindows::EMPTY_POOL_BUDGET);
		EXPECT_LE(static_cast<SIZE_T>(Idle) * 65536, FMallocWindows::EMPTY_POOL_BUDGET / 2) << Round;
	}
}

TEST(Malloc, ThreadsAllocateAndFreeEachOthersBlocks)
{
	FMallocWindows M;
	M.Init();
	// Each worker allocates blocks of mixed sizes (pooled and large), fills them
	// with its own pattern, frees half itself and hands the other half to the
	// next worker, which checks and frees them. Every pattern must survive, and
	// once the workers are gone no pool holds a block.
	enum { WORKERS = 4, ROUNDS = 4000 };
	struct FHandOff { std::mutex Lock; std::vector<std::pair<BYTE*, SIZE_T>> Blocks; };
	FHandOff HandOff[WORKERS];
	std::atomic<INT> Bad{ 0 };
	std::atomic<INT> Finished{ 0 };
	auto Check = [&](BYTE* Block, SIZE_T Bytes)
	{
		const BYTE Mark = static_cast<BYTE>(Bytes * 31 + 7);
		for (SIZE_T i = 0; i < Bytes; ++i)
			if (Block[i] != Mark) { ++Bad; break; }
		M.Free(Block);
	};
	auto Worker = [&](INT Id)
	{
		DWORD Seed = 12345u + static_cast<DWORD>(Id) * 7919u;
		std::vector<std::pair<BYTE*, SIZE_T>> Mine;
		for (INT Round = 0; Round < ROUNDS; ++Round)
		{
			Seed = Seed * 1664525u + 1013904223u;
			SIZE_T Bytes = 1 + (Seed >> 8) % 2000;
			if (Round % 97 == 0) Bytes = 40000 + (Seed >> 8) % 30000;
			BYTE* Block = static_cast<BYTE*>(M.Malloc(Bytes, TEXT("test")));
			std::memset(Block, static_cast<BYTE>(Bytes * 31 + 7), Bytes);
			if (Round & 1)
			{
				std::lock_guard<std::mutex> Guard(HandOff[(Id + 1) % WORKERS].Lock);
				HandOff[(Id + 1) % WORKERS].Blocks.emplace_back(Block, Bytes);
			}
			else
				Mine.emplace_back(Block, Bytes);
			if (Mine.size() > 64)
			{
				Check(Mine.front().first, Mine.front().second);
				Mine.erase(Mine.begin());
			}
			if (Round % 16 == 0)
			{
				std::vector<std::pair<BYTE*, SIZE_T>> Given;
				{
					std::lock_guard<std::mutex> Guard(HandOff[Id].Lock);
					Given.swap(HandOff[Id].Blocks);
				}
				for (auto& G : Given) Check(G.first, G.second);
			}
		}
		for (auto& B : Mine) Check(B.first, B.second);
		++Finished;
	};
	std::vector<std::thread> Threads;
	for (INT i = 0; i < WORKERS; ++i) Threads.emplace_back(Worker, i);
	for (std::thread& T : Threads) T.join();
	ASSERT_EQ(Finished.load(), WORKERS);
	for (FHandOff& H : HandOff)
		for (auto& G : H.Blocks) Check(G.first, G.second);
	EXPECT_EQ(Bad.load(), 0);
	for (INT i = 0; i < FMallocWindows::POOL_COUNT; ++i)
		EXPECT_EQ(M.PoolCountFor(FMallocWindows::BlockSizeOfClass(i)), 0) << FMallocWindows::BlockSizeOfClass(i);
}

// Pools are carved from mappings of several 64 KB slots at once. Each pool
// keeps a slot to itself (its blocks are found by their slot), pools smaller
// than a slot included, and slots given back can be made into pools again.
TEST(Malloc, PoolsTakeSlotsOfTheirOwnFromSharedMappings)
{
	FMallocWindows M;
	M.Init();
	// 20000 bytes: class 20480, three blocks to a pool of 60 KB; 1500 bytes:
	// class 1536, 42 to a pool. Enough pools of each for several mappings.
	const struct { SIZE_T Size; INT PerPool; } Classes[] = { { 20000, 3 }, { 1500, 65536 / 1536 } };
	const INT Pools = 40;
	for (INT Round = 0; Round < 2; ++Round)
	{
		SCOPED_TRACE(Round);
		std::vector<std::pair<void*, INT>> Blocks;
		for (INT p = 0; p < Pools; ++p)
			for (INT c = 0; c < 2; ++c)
				for (INT b = 0; b < Classes[c].PerPool; ++b)
					Blocks.push_back({ M.Malloc(Classes[c].Size, TEXT("test")), c });
		for (const auto& Case : Classes) EXPECT_EQ(M.PoolCountFor(Case.Size), Pools);
		// No slot holds blocks of two classes or more blocks than one pool has.
		std::map<PTRINT, std::pair<INT, INT>> Slots;
		for (size_t i = 0; i < Blocks.size(); ++i)
		{
			const PTRINT At = reinterpret_cast<PTRINT>(Blocks[i].first);
			const INT c = Blocks[i].second;
			auto& Slot = Slots.try_emplace(At >> 16, c, 0).first->second;
			EXPECT_EQ(Slot.first, c);
			++Slot.second;
			EXPECT_LE(Slot.second, Classes[c].PerPool);
			EXPECT_LE(static_cast<SIZE_T>(At & 0xFFFF) + Classes[c].Size, SIZE_T(65536));
			std::memset(Blocks[i].first, static_cast<int>(i), Classes[c].Size);
		}
		EXPECT_EQ(Slots.size(), static_cast<size_t>(2 * Pools));
		for (size_t i = 0; i < Blocks.size(); ++i)
		{
			const BYTE* B = static_cast<const BYTE*>(Blocks[i].first);
			EXPECT_EQ(B[0], static_cast<BYTE>(i));
			EXPECT_EQ(B[Classes[Blocks[i].second].Size - 1], static_cast<BYTE>(i));
		}
		for (const auto& B : Blocks) M.Free(B.first);
		for (const auto& Case : Classes) EXPECT_EQ(M.PoolCountFor(Case.Size), 0);
		EXPECT_FALSE(M.Owns(Blocks.back().first));
	}
}

// A class's first pool takes pages only where its blocks are written: a
// class of a few blocks must not hold a whole slot of resident memory.
TEST(Malloc, AClassFirstPoolIsNotFaultedInAhead)
{
	FMallocWindows M;
	M.Init();
	const long Page = sysconf(_SC_PAGESIZE);
	ASSERT_GT(Page, 0);
	const SIZE_T SlotPages = 65536 / static_cast<SIZE_T>(Page);
	// One block each of a few classes, every one a class's first pool.
	for (const SIZE_T Size : { SIZE_T(100), SIZE_T(600), SIZE_T(3000) })
	{
		SCOPED_TRACE(Size);
		void* Block = M.Malloc(Size, TEXT("test"));
		ASSERT_NE(Block, nullptr);
		std::memset(Block, 0x5A, Size);
		void* Slot = reinterpret_cast<void*>(reinterpret_cast<PTRINT>(Block) & ~PTRINT(0xFFFF));
		std::vector<unsigned char> Resident(SlotPages);
		ASSERT_EQ(mincore(Slot, 65536, Resident.data()), 0);
		SIZE_T Count = 0;
		for (unsigned char R : Resident) Count += R & 1;
		// The pool's record of free blocks and the block itself.
		EXPECT_LE(Count, SIZE_T(3));
		EXPECT_EQ(static_cast<BYTE*>(Block)[Size - 1], 0x5A);
		M.Free(Block);
	}
}

namespace
{
	// Resident pages of [At, At + Bytes), At on a page boundary.
	SIZE_T ResidentPages(const void* At, SIZE_T Bytes)
	{
		const SIZE_T Page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
		std::vector<unsigned char> Resident((Bytes + Page - 1) / Page);
		if (mincore(const_cast<void*>(At), Bytes, Resident.data()) != 0) return 0;
		SIZE_T Count = 0;
		for (unsigned char R : Resident) Count += R & 1;
		return Count;
	}
}

// Prefaulted memory is resident before anything is written to it, serves the
// next pools of any class and the large blocks that fit, and takes in the
// pools made before it; what it hands out is ordinary memory of the allocator.
TEST(Malloc, PrefaultedMemoryIsResidentAndServesPoolsAndLargeBlocks)
{
	FMallocWindows M;
	M.Init();
	const SIZE_T Page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
	const SIZE_T SlotPages = 65536 / Page;
	// A class's first pool, made before: only the pages written are resident.
	BYTE* Early = static_cast<BYTE*>(M.Malloc(3000, TEXT("test")));
	ASSERT_NE(Early, nullptr);
	std::memset(Early, 0x11, 3000);
	const BYTE* EarlySlot = reinterpret_cast<const BYTE*>(reinterpret_cast<PTRINT>(Early) & ~PTRINT(0xFFFF));
	ASSERT_LT(ResidentPages(EarlySlot, 65536), SlotPages);
	EXPECT_EQ(M.PrefaultedBytes(), SIZE_T(0));

	const SIZE_T Ready = M.Prefault((SIZE_T(8) << 20) + 1);
	ASSERT_GE(Ready, SIZE_T(8) << 20);
	// Whole large pages.
	EXPECT_EQ(Ready % plat::LargePageSize(), SIZE_T(0));
	EXPECT_EQ(M.PrefaultedBytes(), Ready);
	EXPECT_EQ(ResidentPages(EarlySlot, 65536), SlotPages);
	EXPECT_EQ(Early[2999], 0x11);

	// A small request never serves a larger one: the memory stays as it is.
	EXPECT_EQ(M.Prefault(SIZE_T(1) << 20), Ready);
	EXPECT_EQ(M.Prefault(0), Ready);
	// A size that wraps when rounded up changes nothing.
	EXPECT_EQ(M.Prefault(~SIZE_T(0)), Ready);
	EXPECT_EQ(M.PrefaultedBytes(), Ready);

	// A new class's first pool and a large block, both resident before any write.
	BYTE* Small = static_cast<BYTE*>(M.Malloc(600, TEXT("test")));
	ASSERT_NE(Small, nullptr);
	const BYTE* SmallSlot = reinterpret_cast<const BYTE*>(reinterpret_cast<PTRINT>(Small) & ~PTRINT(0xFFFF));
	EXPECT_EQ(ResidentPages(SmallSlot, 65536), SlotPages);
	const SIZE_T LargeBytes = (SIZE_T(1) << 20) + 100;
	BYTE* Large = static_cast<BYTE*>(M.Malloc(LargeBytes, TEXT("test")));
	ASSERT_NE(Large, nullptr);
	EXPECT_EQ(reinterpret_cast<PTRINT>(Large) % 65536, PTRINT(0));
	EXPECT_EQ(ResidentPages(Large, LargeBytes), (LargeBytes + Page - 1) / Page);
	// The pool took a slot, the large block whole slots.
	EXPECT_EQ(M.PrefaultedBytes(), Ready - 65536 - (SIZE_T(17) << 16));
	EXPECT_GE(M.LargeSystemBytes(Large), LargeBytes);
	std::memset(Small, 0x22, 600);
	std::memset(Large, 0x33, LargeBytes);
	EXPECT_TRUE(M.Owns(Small));
	EXPECT_TRUE(M.Owns(Large));

	// A large block the ready memory cannot hold comes from the system.
	const SIZE_T Before = M.PrefaultedBytes();
	BYTE* Huge = static_cast<BYTE*>(M.Malloc(Before + (SIZE_T(1) << 20), TEXT("test")));
	ASSERT_NE(Huge, nullptr);
	EXPECT_EQ(M.PrefaultedBytes(), Before);
	Huge[Before] = 1;
	M.Free(Huge);

	// A larger request replaces what is left; blocks handed out stay.
	const SIZE_T Again = M.Prefault(SIZE_T(16) << 20);
	EXPECT_GE(Again, SIZE_T(16) << 20);
	EXPECT_EQ(M.PrefaultedBytes(), Again);
	EXPECT_EQ(Small[599], 0x22);
	EXPECT_EQ(Large[LargeBytes - 1], 0x33);
	M.Free(Large);
	M.Free(Small);
	M.Free(Early);
	EXPECT_FALSE(M.Owns(Large));
	// Memory taken from the ready memory and given back does not come back to it.
	EXPECT_EQ(M.PrefaultedBytes(), Again);
}

// A free finds a pooled block's class from its pool's granule: at every
// class's edge the block freed must come back to a request of its own
// class, and a request one byte larger (another class) must not get it.
TEST(Malloc, AFreedBlockGoesBackToItsOwnClassAtEveryEdge)
{
	FMallocWindows M;
	M.Init();
	for (INT i = 0; i < FMallocWindows::POOL_COUNT; ++i)
	{
		const SIZE_T Size = FMallocWindows::BlockSizeOfClass(i);
		SCOPED_TRACE(Size);
		BYTE* Block = static_cast<BYTE*>(M.Malloc(Size, TEXT("test")));
		std::memset(Block, 0x5A, Size);
		M.Free(Block);
		BYTE* Again = static_cast<BYTE*>(M.Malloc(Size, TEXT("test")));
		EXPECT_EQ(Again, Block);
		M.Free(Again);
		if (Size < FMallocWindows::MAX_POOLED_SIZE)
		{
			BYTE* Larger = static_cast<BYTE*>(M.Malloc(Size + 1, TEXT("test")));
			EXPECT_NE(Larger, Block);
			EXPECT_EQ(M.PooledSizeFor(Size + 1), FMallocWindows::BlockSizeOfClass(i + 1));
			M.Free(Larger);
		}
		else
		{
			BYTE* Large = static_cast<BYTE*>(M.Malloc(Size + 1, TEXT("test")));
			EXPECT_NE(M.LargeSystemBytes(Large), 0u);
			M.Free(Large);
			// The large block went to the thread's keeping, not to a class.
			EXPECT_EQ(M.Malloc(Size, TEXT("test")), Block);
			M.Free(Block);
		}
	}
	for (INT i = 0; i < FMallocWindows::POOL_COUNT; ++i)
		EXPECT_EQ(M.PoolCountFor(FMallocWindows::BlockSizeOfClass(i)), 0) << FMallocWindows::BlockSizeOfClass(i);
}

namespace
{
	// Large blocks allocated on the calling thread, marked, and freed in order.
	std::vector<BYTE*> FreedLargeBlocks(FMallocWindows& M, const std::vector<SIZE_T>& Sizes)
	{
		std::vector<BYTE*> Blocks;
		for (SIZE_T Size : Sizes)
		{
			Blocks.push_back(static_cast<BYTE*>(M.Malloc(Size, TEXT("test"))));
			Blocks.back()[0] = static_cast<BYTE>(Blocks.size());
		}
		for (BYTE* B : Blocks) M.Free(B);
		return Blocks;
	}

	// Which of Blocks (by index) requests of Sizes on a new thread get back.
	std::vector<INT> TakenOnAnotherThread(FMallocWindows& M, const std::vector<BYTE*>& Blocks, const std::vector<SIZE_T>& Sizes)
	{
		std::vector<INT> Taken;
		std::thread Other([&]
		{
			std::vector<BYTE*> Got;
			for (SIZE_T Size : Sizes) Got.push_back(static_cast<BYTE*>(M.Malloc(Size, TEXT("test"))));
			for (BYTE* G : Got)
				for (size_t i = 0; i < Blocks.size(); ++i)
					if (G == Blocks[i] && G[0] == static_cast<BYTE>(i + 1)) Taken.push_back(static_cast<INT>(i));
			for (BYTE* G : Got) M.Free(G);
		});
		Other.join();
		return Taken;
	}
}

// A thread keeps the large blocks it gives back, within its count and bytes;
// the ones beyond them, and blocks above half its budget, go to the shared
// keeping, where another thread finds them. The kept ones serve the thread's
// own next requests.
TEST(Malloc, AThreadKeepsTheLargeBlocksItGivesBackWithinItsBounds)
{
	const SIZE_T Budget = FMallocWindows::THREAD_LARGE_BUDGET;
	const INT Count = FMallocWindows::THREAD_LARGE_COUNT;
	struct Case { const char* What; std::vector<SIZE_T> Sizes; std::vector<INT> Shared; };
	const Case Cases[] = {
		// Six blocks of 100 KB: the thread keeps the last four.
		{ "count", std::vector<SIZE_T>(Count + 2, 100000), { 0, 1 } },
		// Three of 40% of the budget: two fit in it, the oldest goes.
		{ "bytes", std::vector<SIZE_T>(3, Budget * 2 / 5), { 0 } },
		// Above half the budget: never kept by the thread.
		{ "size", { Budget / 2 + 4096 }, { 0 } },
		// Exactly half: kept.
		{ "half", { Budget / 2 }, {} },
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FMallocWindows M;
		M.Init();
		const std::vector<BYTE*> Blocks = FreedLargeBlocks(M, C.Sizes);
		// One more request than blocks: the other thread may take every one.
		std::vector<SIZE_T> Asked = C.Sizes;
		Asked.push_back(C.Sizes.back());
		EXPECT_EQ(TakenOnAnotherThread(M, Blocks, Asked), C.Shared);
		// The rest serve this thread's next requests first, each once.
		std::set<INT> Kept;
		for (INT i = 0; i < static_cast<INT>(Blocks.size()); ++i)
			if (std::find(C.Shared.begin(), C.Shared.end(), i) == C.Shared.end()) Kept.insert(i);
		std::set<INT> Back;
		std::vector<BYTE*> Again;
		for (size_t i = 0; i < Kept.size(); ++i)
		{
			BYTE* B = static_cast<BYTE*>(M.Malloc(C.Sizes[i], TEXT("test")));
			for (size_t j = 0; j < Blocks.size(); ++j)
				if (B == Blocks[j] && B[0] == static_cast<BYTE>(j + 1)) Back.insert(static_cast<INT>(j));
			B[C.Sizes[i] - 1] = 1;
			Again.push_back(B);
		}
		EXPECT_EQ(Back, Kept);
		// (Owns gives the thread's kept blocks to the shared keeping first.)
		for (BYTE* B : Again) EXPECT_TRUE(M.Owns(B));
		for (BYTE* B : Again) M.Free(B);
	}
}

// A block a thread keeps is not handed out: no other thread sees it as a
// block, and when the thread ends its kept blocks go to the shared keeping.
TEST(Malloc, AFinishedThreadsKeptLargeBlocksGoToTheSharedKeeping)
{
	FMallocWindows M;
	M.Init();
	BYTE* Kept = nullptr;
	std::atomic<bool> OwnedWhileKept{ true };
	std::thread Worker([&]
	{
		Kept = static_cast<BYTE*>(M.Malloc(100000, TEXT("test")));
		Kept[0] = 0x77;
		M.Free(Kept);
		std::thread Looker([&] { OwnedWhileKept = M.Owns(Kept) != 0 || M.LargeSystemBytes(Kept) != 0; });
		Looker.join();
	});
	Worker.join();
	EXPECT_FALSE(OwnedWhileKept.load());
	BYTE* Again = static_cast<BYTE*>(M.Malloc(100000, TEXT("test")));
	EXPECT_TRUE(Again == Kept && Again[0] == 0x77);
	M.Free(Again);
}

// An allocator going away gives back the large blocks the destroying thread
// keeps: their memory is no longer mapped.
TEST(Malloc, AThreadsKeptLargeBlocksGoBackWithTheAllocator)
{
	const SIZE_T Bytes = 100000;
	BYTE* Block;
	SIZE_T Mapped;
	{
		FMallocWindows M;
		M.Init();
		Block = static_cast<BYTE*>(M.Malloc(Bytes, TEXT("test")));
		Mapped = M.LargeSystemBytes(Block);
		std::memset(Block, 1, Bytes);
		M.Free(Block);
		ASSERT_EQ(ResidentPages(Block, Mapped), Mapped / static_cast<SIZE_T>(sysconf(_SC_PAGESIZE)));
	}
	std::vector<unsigned char> Resident(Mapped / static_cast<SIZE_T>(sysconf(_SC_PAGESIZE)));
	errno = 0;
	EXPECT_NE(mincore(Block, Mapped, Resident.data()), 0);
	EXPECT_EQ(errno, ENOMEM);
}

// A large block reused from a thread's keeping keeps the pages it has:
// a reallocation within them stays in place, one beyond them moves.
TEST(Malloc, AReusedLargeBlockReallocatesWithinItsOwnPages)
{
	FMallocWindows M;
	M.Init();
	const SIZE_T Page = plat::PageSize();
	BYTE* First = static_cast<BYTE*>(M.Malloc(100000, TEXT("test")));
	const SIZE_T Pages = M.LargeSystemBytes(First);
	M.Free(First);
	// 90000 bytes fit the kept block's pages with less than a quarter to spare.
	BYTE* Reused = static_cast<BYTE*>(M.Malloc(90000, TEXT("test")));
	ASSERT_EQ(Reused, First);
	EXPECT_EQ(M.LargeSystemBytes(Reused), Pages);
	for (SIZE_T i = 0; i < 90000; i += 997) Reused[i] = static_cast<BYTE>(i);
	EXPECT_EQ(M.Realloc(Reused, Pages, TEXT("test")), Reused);
	BYTE* Moved = static_cast<BYTE*>(M.Realloc(Reused, Pages + Page, TEXT("test")));
	EXPECT_NE(Moved, Reused);
	bool Same = true;
	for (SIZE_T i = 0; i < 90000; i += 997) Same &= Moved[i] == static_cast<BYTE>(i);
	EXPECT_TRUE(Same);
	// Down into a pooled class: the pooled block holds what fits.
	BYTE* Pooled = static_cast<BYTE*>(M.Realloc(Moved, 3000, TEXT("test")));
	EXPECT_EQ(M.LargeSystemBytes(Pooled), 0u);
	EXPECT_EQ(M.PooledSizeFor(3000), 3072u);
	Same = true;
	for (SIZE_T i = 0; i < 3000; i += 997) Same &= Pooled[i] == static_cast<BYTE>(i);
	EXPECT_TRUE(Same);
	M.Free(Pooled);
}

// Blocks freed on another thread than the one that took them go to the
// freeing thread's cache and serve its next requests; once both threads
// are done no pool holds a block.
TEST(Malloc, ABlockFreedOnAnotherThreadServesThatThread)
{
	FMallocWindows M;
	M.Init();
	const SIZE_T Sizes[] = { 8, 24, 100, 1500, 32768 };
	for (SIZE_T Size : Sizes)
	{
		SCOPED_TRACE(Size);
		// Four: what a thread's cache holds of the largest class.
		std::vector<BYTE*> Made(4);
		std::thread Maker([&] { for (BYTE*& B : Made) { B = static_cast<BYTE*>(M.Malloc(Size, TEXT("test"))); std::memset(B, 0x3C, Size); } });
		Maker.join();
		std::thread Freer([&]
		{
			for (BYTE* B : Made) M.Free(B);
			// The last freed comes back first, in this thread.
			for (size_t i = Made.size(); i-- > 0;)
			{
				BYTE* B = static_cast<BYTE*>(M.Malloc(Size, TEXT("test")));
				EXPECT_EQ(B, Made[i]);
				// (An 8-byte block's bytes held the cache's link.)
				if (Size > sizeof(void*)) { EXPECT_EQ(B[Size - 1], 0x3C); }
			}
			for (BYTE* B : Made) M.Free(B);
		});
		Freer.join();
		EXPECT_EQ(M.PoolCountFor(Size), 0);
	}
}

// Blocks let go of in bulk leave few of them in the thread's cache, so the
// pools they came from go back: freed in an order that takes one block of
// every pool in turn, they would otherwise keep every pool alive.
TEST(Malloc, ABulkFreeLeavesFewBlocksHoldingPools)
{
	FMallocWindows M;
	M.Init();
	const SIZE_T Size = 1500; // class 1536: 42 blocks to a pool
	const INT PerPool = 65536 / 1536, Pools = 20;
	std::vector<BYTE*> Blocks;
	for (INT i = 0; i < PerPool * Pools; ++i) Blocks.push_back(static_cast<BYTE*>(M.Malloc(Size, TEXT("test"))));
	INT Live = 0;
	std::thread Counter([&] { Live = M.PoolCountFor(Size); });
	Counter.join();
	ASSERT_EQ(Live, Pools);
	// Pools in allocation order: block k of every pool, then block k + 1.
	for (INT k = 0; k < PerPool; ++k)
		for (INT p = 0; p < Pools; ++p) M.Free(Blocks[static_cast<size_t>(p * PerPool + k)]);
	// Counted on another thread, whose cache is empty: what this thread's
	// cache keeps still holds pools.
	std::thread Recount([&] { Live = M.PoolCountFor(Size); });
	Recount.join();
	EXPECT_LE(Live, Pools / 2);
	EXPECT_GE(Live, 1);
}
