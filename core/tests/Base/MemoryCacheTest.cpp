#include "core/Base/MemoryCache.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
	// A block aligned well beyond any alignment the tests ask for.
	struct alignas(1024) FBlock
	{
		BYTE Bytes[4096];
	};

	struct FRecordingError : FOutputDeviceError
	{
		std::string Text;
		void Serialize(const TCHAR* Msg, EName) override
		{
			Text = coretest::Narrow(Msg);
			throw FCriticalErrorUnwind();
		}
		void HandleError() override {}
	};

	struct MemoryCache : ::testing::Test
	{
		FBlock Block;
		FMemoryCache Cache;
		FRecordingError Error;
		FOutputDeviceError* OldError = nullptr;
		void SetUp() override { OldError = GError; GError = &Error; }
		void TearDown() override { Cache.Exit(1); GError = OldError; }

		BYTE* Mem() { return Block.Bytes; }
		BYTE* Make(QWORD Id, INT Size, INT Alignment = 1, bool Unlock = true)
		{
			FCacheItem* Item = nullptr;
			BYTE* Data = Cache.Create(Id, Item, Size, Alignment);
			if (Unlock) Item->Unlock();
			return Data;
		}
		bool Has(QWORD Id)
		{
			FCacheItem* Item = nullptr;
			if (!Cache.Get(Id, Item)) return false;
			Item->Unlock();
			return true;
		}
		// The spans of the linear list as (offset, id) pairs, sentinel excluded.
		std::vector<std::pair<INT, QWORD>> Spans()
		{
			std::vector<std::pair<INT, QWORD>> Out;
			for (FCacheItem* Item = Cache.GetFirst(); Item != Cache.GetLast(); Item = Item->LinearNext)
				Out.emplace_back(static_cast<INT>(Item->Data - Mem()), Item->Id);
			return Out;
		}
		using SpanList = std::vector<std::pair<INT, QWORD>>;
	};
}

TEST_F(MemoryCache, InitLaysOutOneFreeSpanAndTheSentinel)
{
	Cache.Init(1000, 16, Mem());
	EXPECT_EQ(Spans(), (SpanList{ { 0, 0 } }));
	EXPECT_EQ(Cache.GetFirst()->GetSize(), 1000);
	EXPECT_EQ(Cache.GetLast()->Data, Mem() + 1000);
	EXPECT_EQ(Cache.GetLast()->Segment, 1);
	EXPECT_EQ(Cache.CountUnusedItems(), 14);

	Cache.Init(1000, 16, Mem(), 300);
	EXPECT_EQ(Spans(), (SpanList{ { 0, 0 }, { 300, 0 }, { 600, 0 }, { 900, 0 } }));
	EXPECT_EQ(Cache.GetLast()->Segment, 4);
}

TEST_F(MemoryCache, CreateSplitsAfterAndBeforeTheEntry)
{
	Cache.Init(4096, 32, Mem());
	// An aligned start needs no gap; the rest becomes a free span.
	EXPECT_EQ(Make(1, 100, 8, false), Mem());
	EXPECT_EQ(Spans(), (SpanList{ { 0, 1 }, { 100, 0 } }));

	// Aligned start 300 bytes into the span: the gap becomes its own free span.
	Cache.Init(4096, 32, Mem());
	Make(1, 212, 1, false);
	EXPECT_EQ(Make(2, 100, 512, false), Mem() + 512);
	EXPECT_EQ(Spans(), (SpanList{ { 0, 1 }, { 212, 0 }, { 512, 2 }, { 612, 0 } }));

	// With a gap of 200 bytes the gap stays inside the entry.
	Cache.Init(4096, 32, Mem());
	Make(1, 312, 1, false);
	EXPECT_EQ(Make(2, 100, 512, false), Mem() + 512);
	EXPECT_EQ(Spans(), (SpanList{ { 0, 1 }, { 312, 2 }, { 612, 0 } }));
	FCacheItem* Item = nullptr;
	EXPECT_EQ(Cache.Get(2, Item, 512), Mem() + 512);
	EXPECT_EQ(Item->Data, Mem() + 312);

	// Without spare records nothing is split off.
	Cache.Init(4096, 2, Mem());
	Make(1, 100, 8, false);
	EXPECT_EQ(Spans(), (SpanList{ { 0, 1 } }));
}

TEST_F(MemoryCache, EvictsTheRunWithTheLowestDecayedCost)
{
	Cache.Init(1000, 16, Mem());
	Make(1, 400);
	Make(2, 400);
	for (INT i = 0; i < 20; i++)
	{
		EXPECT_TRUE(Has(1)); // entry 1 stays in use, entry 2 ages
		Cache.Tick();
	}
	FCacheItem* Item = nullptr;
	ASSERT_TRUE(Cache.Get(1, Item));
	Item->Unlock();
	EXPECT_EQ(Item->Cost, 400);
	ASSERT_TRUE(Cache.Get(2, Item));
	Item->Unlock();
	EXPECT_LT(Item->Cost, 400);

	EXPECT_EQ(Make(3, 400), Mem() + 400);
	EXPECT_TRUE(Has(1));
	EXPECT_FALSE(Has(2));
	EXPECT_TRUE(Has(3));
}

TEST_F(MemoryCache, RunsNeverCrossSegmentsOrLockedEntries)
{
	Cache.Init(1000, 16, Mem(), 500);
	Make(1, 300);                 // segment 0, cost 300, then 200 free
	EXPECT_EQ(Make(2, 250), Mem() + 500); // the free segment 1 is cheaper
	Make(3, 250);                 // fills segment 1
	// The free 200 bytes of segment 0 plus entry 2 would hold 400 for a cost of 250,
	// but they lie in two segments: entry 1 goes instead.
	EXPECT_EQ(Make(4, 400), Mem());
	EXPECT_FALSE(Has(1));
	EXPECT_TRUE(Has(2));
	EXPECT_TRUE(Has(3));

	// Locked entries are never evicted: with everything locked nothing fits.
	FCacheItem* Item = nullptr;
	ASSERT_TRUE(Cache.Get(2, Item));
	ASSERT_TRUE(Cache.Get(3, Item));
	ASSERT_TRUE(Cache.Get(4, Item));
	EXPECT_EQ(Make(5, 100), Mem() + 400); // the rest of segment 0 still serves
	EXPECT_THROW(Make(6, 150), FCriticalErrorUnwind);
	EXPECT_NE(Error.Text.find("150 bytes"), std::string::npos) << Error.Text;
	EXPECT_NE(Error.Text.find("1000"), std::string::npos) << Error.Text;
	// Larger than a segment.
	EXPECT_THROW(Make(7, 600), FCriticalErrorUnwind);
}

TEST_F(MemoryCache, GetLocksOnEveryHitAndCostStaysApart)
{
	Cache.Init(1000, 16, Mem());
	FCacheItem* Item = nullptr;
	Cache.Create(7, Item, 100, 8);
	FCacheItem* Found = nullptr;
	EXPECT_EQ(Cache.Get(7, Found), Mem()); // through the last-result shortcut
	EXPECT_EQ(Found, Item);
	Cache.Tick(); // clears the shortcut
	EXPECT_EQ(Cache.Get(7, Found), Mem()); // through the hash chain
	EXPECT_EQ(Item->LockCount, 3);
	EXPECT_EQ(Item->Cost, 100);
	EXPECT_EQ(Item->Time, 1);
	EXPECT_EQ(Cache.Get(8, Found), nullptr);

	// A held entry does not lose its lock when its cost decays.
	for (INT i = 0; i < 200; i++) Cache.Tick();
	EXPECT_TRUE(Item->IsLocked());
	EXPECT_LT(Item->Cost, 100);
	Item->Unlock();
	Item->Unlock();
	Item->Unlock();
	Item->Unlock(); // one too many is harmless
	EXPECT_EQ(Item->LockCount, 0);
	Cache.Flush(7);
	EXPECT_FALSE(Has(7));
	EXPECT_EQ(Spans(), (SpanList{ { 0, 0 } }));
}

TEST_F(MemoryCache, FlushAllMasksAndLockedEntries)
{
	Cache.Init(2000, 32, Mem(), 1000);
	const QWORD Ids[] = { 0x0101, 0x0102, 0x0201, 0x1000000101ull, 0x0301 };
	for (QWORD Id : Ids) Make(Id, 100);
	// Masks compare the low half only.
	Cache.Flush(0x0100, 0xFF00);
	EXPECT_FALSE(Has(0x0101));
	EXPECT_FALSE(Has(0x0102));
	EXPECT_FALSE(Has(0x1000000101ull));
	EXPECT_TRUE(Has(0x0201));
	EXPECT_TRUE(Has(0x0301));

	// A locked entry flushed by id can no longer be found but keeps its space...
	FCacheItem* Held = nullptr;
	ASSERT_TRUE(Cache.Get(0x0201, Held));
	Cache.Flush(0x0201);
	EXPECT_FALSE(Has(0x0201));
	EXPECT_EQ(Held->Id, 0x0201u);
	// ...and later flushes do not unhash it a second time, whatever shares its chain.
	Make(0x0201, 50); // same id, same chain, a new entry
	Cache.Flush(0x0001, 0x00FF);
	Held->Unlock();
	Cache.Flush(0, 12345);
	// Everything unlocked is gone and each segment is one free span again.
	EXPECT_EQ(Spans(), (SpanList{ { 0, 0 }, { 1000, 0 } }));
	EXPECT_EQ(Cache.CountUnusedItems(), 32 - 3);
}

TEST_F(MemoryCache, CostsDecayEveryTickOnceTheTimeWraps)
{
	Cache.Init(4096, 16, Mem());
	for (INT i = 0; i < 65536; i++) Cache.Tick();
	FCacheItem* Item = nullptr;
	Cache.Create(1, Item, 1024, 8);
	Item->Unlock();
	EXPECT_EQ(Item->Time, 0); // 65536 in 16 bits
	Cache.Tick();
	EXPECT_EQ(Item->Cost, 1024 - 32);

	TCHAR Text[256];
	Cache.Status(Text, 256);
	const std::string Status = coretest::Narrow(Text);
	EXPECT_EQ(Status.rfind("Gets=0000 (", 0), 0u) << Status;
	EXPECT_NE(Status.find(" Crts=001 ("), std::string::npos) << Status;
	EXPECT_NE(Status.find(" Fresh=000K Stale=000K Items=000 Tick="), std::string::npos) << Status;
	Cache.Status(Text, 256);
	EXPECT_NE(coretest::Narrow(Text).find(" Crts=000 ("), std::string::npos);
	FOutputDeviceNull Null;
	EXPECT_FALSE(Cache.Exec(TEXT("FLUSH"), Null));
}

TEST_F(MemoryCache, HashUsesTheLowHalf)
{
	EXPECT_EQ(FMemoryCache::HashIndex(0x0), 0u);
	EXPECT_EQ(FMemoryCache::HashIndex(0xFFFFFFFF00000001ull), 1u);
	// Lo ^ Lo>>12 ^ Lo>>24 with logical shifts.
	EXPECT_EQ(FMemoryCache::HashIndex(0x80000000u), (0x80000000u ^ 0x80000u ^ 0x80u) & 16383u);
	EXPECT_EQ(FMemoryCache::HashIndex(0x12345678u), (0x12345678u ^ 0x12345u ^ 0x12u) & 16383u);
}
