#include "AddressChecker.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/RefCountedObject.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/WaterMark.h"
#include "replication/Core/Time.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace Replication;
using ReplicationTest::Narrow;

namespace {
std::size_t g_lastRequest = 0;
void* g_lastBlock = nullptr;
int g_releases = 0;
void* g_lastReleased = nullptr;

void* RecordingAllocate(std::size_t bytes) {
    g_lastRequest = bytes;
    g_lastBlock = std::malloc(bytes);
    return g_lastBlock;
}
void RecordingRelease(void* header) {
    ++g_releases;
    g_lastReleased = header;
    std::free(header);
}

// Restores the C runtime heap whatever a test did.
struct HookReset {
    ~HookReset() { MemoryManager::SetAllocationFunctions(nullptr, nullptr); }
};

TEST(ReplicationMemory, DefaultManagerIsNamedAndLasts) {
    MemoryManager* manager = MemoryManager::GetDefaultMemoryManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Narrow(manager->GetName()), "Default memory manager");
    EXPECT_EQ(MemoryManager::GetDefaultMemoryManager(), manager);
    ASSERT_NE(manager->GetWaterMark(), nullptr);
    EXPECT_EQ(WaterMark::Find(u"Default memory manager"), manager->GetWaterMark());
}

struct SizeCase { std::size_t request; std::size_t obtained; };
class ReplicationMemorySizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ReplicationMemorySizes, BlockIsRoundedWithHeaderAndSlack) {
    HookReset reset;
    ASSERT_TRUE(MemoryManager::SetAllocationFunctions(RecordingAllocate, RecordingRelease));
    void* p = MemoryManager::Allocate(GetParam().request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_lastRequest, GetParam().obtained);
    EXPECT_EQ(static_cast<unsigned char*>(p) - static_cast<unsigned char*>(g_lastBlock),
              static_cast<std::ptrdiff_t>(MemoryManager::HeaderSize));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
    MemoryManager::Free(p);
}

// The header is one fundamental alignment (16 bytes here) so that user
// areas stay aligned; the rounding and 4 bytes of slack are kept.
INSTANTIATE_TEST_SUITE_P(Cases, ReplicationMemorySizes,
                         ::testing::Values(SizeCase{0, MemoryManager::HeaderSize + 4},
                                           SizeCase{5, 8 + MemoryManager::HeaderSize + 4},
                                           SizeCase{8, 8 + MemoryManager::HeaderSize + 4},
                                           SizeCase{9, 12 + MemoryManager::HeaderSize + 4}));

TEST(ReplicationMemory, BlockIsFreedByTheReleaseFunctionCurrentAtAllocation) {
    HookReset reset;
    g_releases = 0;
    ASSERT_TRUE(MemoryManager::SetAllocationFunctions(RecordingAllocate, RecordingRelease));
    void* hooked = MemoryManager::Allocate(32);
    void* header = g_lastBlock;
    ASSERT_TRUE(MemoryManager::SetAllocationFunctions(nullptr, nullptr));
    void* plain = MemoryManager::Allocate(32);
    MemoryManager::Free(plain);
    EXPECT_EQ(g_releases, 0);
    MemoryManager::Free(hooked);
    EXPECT_EQ(g_releases, 1);
    EXPECT_EQ(g_lastReleased, header);
}

TEST(ReplicationMemory, FreeingNullDoesNothingAndForeignPointersAreRefused) {
    g_releases = 0;
    MemoryManager::Free(nullptr);
    EXPECT_EQ(g_releases, 0);
    alignas(16) unsigned char fake[64] = {};
    SystemError::ClearLastError();
    MemoryManager::Free(fake + MemoryManager::HeaderSize);
    EXPECT_EQ(SystemError::GetLastError(), 0xE0000001u);
}

TEST(ReplicationMemory, LayerObjectsComeFromTheManager) {
    struct Counted : RefCountedObject { int value = 7; };
    HookReset reset;
    ASSERT_TRUE(MemoryManager::SetAllocationFunctions(RecordingAllocate, RecordingRelease));
    g_releases = 0;
    Counted* c = new Counted;
    EXPECT_EQ(g_lastRequest, MemoryManager::BlockSizeFor(sizeof(Counted)));
    EXPECT_EQ(c->GetRefCount(), 1);
    c->AddRef();
    c->Release();
    EXPECT_EQ(g_releases, 0);
    c->Release();
    EXPECT_EQ(g_releases, 1);
}

// A thread keeps a freed block of up to 256 bytes and one of 1 to 4 KB for
// its next request of the same size. Whatever was freed before, every request gets a block it can fill to
// its last byte (the address checker of the test build reports any byte past
// a block), and the two blocks' bytes never mix.
struct ReuseCase { std::size_t first; std::size_t second; };
class ReplicationMemoryReuse : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(ReplicationMemoryReuse, EveryRequestGetsABlockOfItsOwnSize) {
    const ReuseCase c = GetParam();
    for (int round = 0; round < 3; ++round) {
        auto* a = static_cast<unsigned char*>(MemoryManager::Allocate(c.first));
        ASSERT_NE(a, nullptr);
        std::memset(a, 0xA5, c.first);
        auto* keep = static_cast<unsigned char*>(MemoryManager::Allocate(c.second));
        ASSERT_NE(keep, nullptr);
        std::memset(keep, 0x3C, c.second);
        MemoryManager::Free(a);
        auto* b = static_cast<unsigned char*>(MemoryManager::Allocate(c.second));
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b, keep);
        std::memset(b, 0x5A, c.second);
        for (std::size_t i = 0; i < c.second; ++i) ASSERT_EQ(keep[i], 0x3C) << i;
        MemoryManager::Free(keep);
        MemoryManager::Free(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplicationMemoryReuse,
                         ::testing::Values(ReuseCase{1064, 1064},   // a fresh message's block
                                           ReuseCase{1061, 1064},   // the same block size
                                           // one size class up: past the first block's slack
                                           ReuseCase{1064, 1072}, ReuseCase{4068, 4076},
                                           ReuseCase{2000, 3000}, ReuseCase{3000, 2000}, ReuseCase{24, 1064}, ReuseCase{1064, 24},
                                           ReuseCase{4076, 8000},
                                           // small blocks, and both sides of the small ones' bound
                                           ReuseCase{24, 24}, ReuseCase{24, 200}, ReuseCase{200, 240},
                                           ReuseCase{240, 200}));

// A freed block reads as freed memory to the address checker, whether the
// heap has it back or its thread keeps it; handed out again it is usable.
TEST(ReplicationMemory, FreedBlocksReadAsFreedToTheAddressChecker) {
    if (!AddressChecker::Present) GTEST_SKIP() << "built without the address checker";
    for (std::size_t size : {24u, 1000u, 1064u, 2000u, 4072u, 5000u}) {
        void* p = MemoryManager::Allocate(size);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(AddressChecker::AnyUnusable(p, size)) << size;
        MemoryManager::Free(p);
        EXPECT_TRUE(AddressChecker::AnyUnusable(p, size)) << size;
        EXPECT_TRUE(AddressChecker::AnyUnusable(static_cast<unsigned char*>(p) + size - 1, 1)) << size;
        void* q = MemoryManager::Allocate(size);
        ASSERT_NE(q, nullptr);
        EXPECT_FALSE(AddressChecker::AnyUnusable(q, size)) << size;
        MemoryManager::Free(q);
    }
}

// Blocks kept for reuse are counted freed, and counted again when handed out.
TEST(ReplicationMemory, WaterMarkCountsKeptBlocksAsFreed) {
    WaterMark* mark = MemoryManager::GetDefaultMemoryManager()->GetWaterMark();
    ASSERT_NE(mark, nullptr);
    for (std::size_t size : {24u, 1064u, 3000u}) {
        const int32 before = mark->GetCurrent();
        for (int round = 0; round < 3; ++round) {
            void* a = MemoryManager::Allocate(size);
            void* b = MemoryManager::Allocate(size);
            EXPECT_EQ(mark->GetCurrent(), before + 2) << size;
            MemoryManager::Free(a);
            EXPECT_EQ(mark->GetCurrent(), before + 1) << size;
            MemoryManager::Free(b);
            EXPECT_EQ(mark->GetCurrent(), before) << size;
        }
    }
}

// An installed hook obtains every block asked for while it is set, even when
// the thread keeps a block of that size, and frees every block it made.
TEST(ReplicationMemory, AnInstalledHookSeesEveryBlockItMadeComeBack) {
    HookReset reset;
    for (std::size_t size : {24u, 1064u, 3000u}) {
        ASSERT_TRUE(MemoryManager::SetAllocationFunctions(nullptr, nullptr));
        MemoryManager::Free(MemoryManager::Allocate(size));   // kept by this thread where it may be
        ASSERT_TRUE(MemoryManager::SetAllocationFunctions(RecordingAllocate, RecordingRelease));
        g_releases = 0;
        g_lastBlock = nullptr;
        auto* p = static_cast<unsigned char*>(MemoryManager::Allocate(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(g_lastRequest, MemoryManager::BlockSizeFor(size)) << size;
        EXPECT_EQ(p - MemoryManager::HeaderSize, g_lastBlock) << size;
        MemoryManager::Free(p);
        EXPECT_EQ(g_releases, 1) << size;
        EXPECT_EQ(g_lastReleased, p - MemoryManager::HeaderSize) << size;
        // Made under the hook, freed after it was taken away: still the hook's.
        p = static_cast<unsigned char*>(MemoryManager::Allocate(size));
        ASSERT_TRUE(MemoryManager::SetAllocationFunctions(nullptr, nullptr));
        MemoryManager::Free(p);
        EXPECT_EQ(g_releases, 2) << size;
    }
}

// A block kept by a thread goes back to the heap when the thread ends (the
// leak checker of the test run reports it otherwise), and a freed block may
// be kept by a thread other than the one that made it.
TEST(ReplicationMemory, BlocksKeptByEndedThreadsAreGivenBack) {
    WaterMark* mark = MemoryManager::GetDefaultMemoryManager()->GetWaterMark();
    const int32 before = mark->GetCurrent();
    void* made = MemoryManager::Allocate(1064);
    for (int t = 0; t < 4; ++t) {
        std::thread worker([&] {
            if (made) MemoryManager::Free(made);
            made = nullptr;
            MemoryManager::Free(MemoryManager::Allocate(2000 + t));
            MemoryManager::Free(MemoryManager::Allocate(24 + t));
        });
        worker.join();
    }
    EXPECT_EQ(mark->GetCurrent(), before);
}

std::atomic<uint64> g_clockNow{1000};
std::atomic<int> g_clockReads{0};
const Time::ClockSource g_countingClock{[] { ++g_clockReads; return g_clockNow.load(); },
                                        [](uint32 ms) { g_clockNow += ms; }};
struct CountingClock {
    CountingClock() { g_clockReads = 0; Time::SetClockSource(&g_countingClock); }
    ~CountingClock() { Time::SetClockSource(nullptr); }
};

// The manager's watermark counts blocks out, exactly, without reading the
// clock on each call; its average moves when it is sampled.
TEST(ReplicationMemory, WaterMarkCountsBlocksWithoutTheClock) {
    CountingClock clock;
    MemoryManager manager(u"Counted manager");
    WaterMark* mark = manager.GetWaterMark();
    ASSERT_NE(mark, nullptr);
    std::vector<void*> blocks;
    g_clockReads = 0;
    for (int i = 0; i < 1000; ++i) blocks.push_back(MemoryManager::Allocate(&manager, 24));
    EXPECT_EQ(mark->GetCurrent(), 1000);
    EXPECT_EQ(mark->GetHigh(), 1000);
    for (int i = 0; i < 400; ++i) MemoryManager::Free(&manager, blocks[i]);
    EXPECT_EQ(mark->GetCurrent(), 600);
    EXPECT_EQ(mark->GetHigh(), 1000);
    EXPECT_EQ(mark->GetLow(), 0);
    // 1400 operations: a few samples, never one read per call.
    EXPECT_LE(g_clockReads.load(), 1400 / 256 + 1);

    // Half a period later the sampled average is halfway to 600.
    mark->Reset(600);
    g_clockNow += 30000;
    manager.SampleWaterMark();
    EXPECT_FLOAT_EQ(mark->GetExactAverage(), 600.0f);
    for (int i = 400; i < 1000; ++i) MemoryManager::Free(&manager, blocks[i]);
    g_clockNow += 30000;
    manager.SampleWaterMark();
    EXPECT_FLOAT_EQ(mark->GetExactAverage(), 300.0f);
    EXPECT_EQ(mark->GetCurrent(), 0);
    EXPECT_EQ(mark->GetHigh(), 600);
    EXPECT_EQ(mark->GetLow(), 0);
}

// Threads allocating and freeing at once lose no count (no lock is taken).
TEST(ReplicationMemory, WaterMarkStaysExactAcrossThreads) {
    MemoryManager manager(u"Shared manager");
    WaterMark* mark = manager.GetWaterMark();
    constexpr int kThreads = 4, kBlocks = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            std::vector<void*> mine;
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < kBlocks; ++i) mine.push_back(MemoryManager::Allocate(&manager, 8 + i % 64));
                for (void* p : mine) MemoryManager::Free(&manager, p);
                mine.clear();
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mark->GetCurrent(), 0);
    EXPECT_GE(mark->GetHigh(), kBlocks);
    EXPECT_LE(mark->GetHigh(), kThreads * kBlocks);
    EXPECT_EQ(mark->GetLow(), 0);
}

TEST(ReplicationLocks, LocksAreRecursive) {
    MutexPrimitive lock;
    CriticalSection::Enter(lock);
    CriticalSection::Enter(lock);
    CriticalSection::Leave(lock);
    CriticalSection::Leave(lock);
    std::atomic<bool> entered{false};
    std::thread other([&] { CriticalSection::Enter(lock); entered = true; CriticalSection::Leave(lock); });
    other.join();
    EXPECT_TRUE(entered);
}

TEST(ReplicationLocks, SingleThreadedModeSkipsEveryLock) {
    MutexPrimitive lock;
    lock.Enter();   // held by this thread, unconditionally
    std::atomic<bool> passed{false};
    CriticalSection::SetSingleThreaded(true);
    std::thread other([&] { CriticalSection::Enter(lock); passed = true; CriticalSection::Leave(lock); });
    other.join();
    CriticalSection::SetSingleThreaded(false);
    EXPECT_TRUE(passed);
    std::atomic<bool> blocked{true};
    std::atomic<bool> asking{false};
    std::thread third([&] { asking = true; CriticalSection::Enter(lock); blocked = false; CriticalSection::Leave(lock); });
    // However the threads are scheduled, the held lock must keep the other
    // thread out until it is left: blocked can only turn false too early.
    while (!asking) std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_TRUE(blocked);
    lock.Leave();
    third.join();
    EXPECT_FALSE(blocked);
}

TEST(ReplicationLocks, CopiedMutexHasItsOwnLock) {
    MutexPrimitive a;
    a.Enter();
    MutexPrimitive b(a);
    std::atomic<bool> got{false};
    std::thread other([&] { b.Enter(); got = true; b.Leave(); });
    other.join();
    EXPECT_TRUE(got);
    a.Leave();
}
}  // namespace
