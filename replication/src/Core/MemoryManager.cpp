// Default memory manager: C runtime heap blocks with a release header.
#include "replication/Core/MemoryManager.h"

#include "AddressChecker.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/WaterMark.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Replication {

namespace {

constexpr uint32 kHeaderMagic = 0x524C4D4Du;

struct BlockHeader {
    uint32 releaseIndex;   // index into the release table; 0 = C runtime heap
    uint32 magic;          // catches frees of pointers the layer never handed out
    uint32 spareTotal;     // the bytes obtained, for a block its thread may keep when freed; else 0
};
static_assert(sizeof(BlockHeader) <= MemoryManager::HeaderSize, "header too large");

std::atomic<MemoryManager::AllocationFunction> g_allocate{nullptr};
std::atomic<uint32> g_currentRelease{0};
std::atomic<MemoryManager::ReleaseFunction> g_releaseTable[MemoryManager::MaxReleaseFunctions];
std::atomic<uint32> g_releaseCount{1};

std::atomic<bool> g_creating{false};

// Blocks are counted on every call without the clock; the watermark's
// average is brought up to date once per this many operations of a thread.
constexpr uint32 kOperationsPerSample = 256;

// The default manager counts its blocks per thread: each thread keeps its
// share in a slot of its own, changed with plain stores, and the watermark
// adds the slots up when it is read. A thread looks at the total only when
// its own share reaches a new high or low (or the watermark was reset), so
// a thread that frees what it allocates touches no shared cache line and
// makes no atomic read-modify-write. A slot left by a thread keeps its
// share for the next thread that takes it.
constexpr uint32 kThreadSlots = 64;
struct alignas(64) ThreadSlot {
    std::atomic<int32> share{0};
    std::atomic<bool> taken{false};
};
ThreadSlot g_threadSlots[kThreadSlots];
std::atomic<uint32> g_slotsUsed{0};      // one past the highest slot ever taken
std::atomic<uint32> g_shareRestarts{0};  // resets of the watermark

int32 AddWrapping(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(a) + static_cast<uint32>(b));
}

class ThreadShares final : public WaterMark::OutsideCount {
public:
    constexpr ThreadShares() = default;
    int32 Get() const override {
        int32 total = 0;
        const uint32 used = g_slotsUsed.load(std::memory_order_acquire);
        for (uint32 i = 0; i < used; ++i) total = AddWrapping(total, g_threadSlots[i].share.load(std::memory_order_relaxed));
        return total;
    }
    void Restart() override { g_shareRestarts.fetch_add(1, std::memory_order_relaxed); }
};
constinit ThreadShares g_threadShares;

// A thread keeps freed blocks aside, one of up to 256 bytes and one of 1 to
// 4 KB (each the last one it freed of another size than the one kept), and
// hands each out again for its next request of the same size. A fresh
// message's block (its buffer object and a kilobyte of storage) is just past
// the sizes the C library keeps per thread, and a trip through that
// library's shared bins costs as much as filling the message; a text read
// from a message and dropped again asks for the same small block over and
// over, and a round trip through even the library's own per-thread cache
// costs as much as reading the text. The counts never see a spare: a block
// kept aside was counted freed, and is counted again when it is handed out.
// Only blocks of the C runtime heap made while no allocation function was
// set are kept, so an installed hook sees every block it made come back to
// it; the spares go back to the heap when their thread ends.
constexpr std::size_t kSmallSpareLargest = 256;
constexpr std::size_t kSpareSmallest = 1025;
constexpr std::size_t kSpareLargest = 4096;

// This thread's slot and the extremes of its share since it last looked.
// Trivially destructible, so it can be read at any point of the thread's
// exit; the slot goes back when SlotReturn is destroyed.
struct ThreadCounter {
    int32 slot = -1;
    bool gone = false;   // the thread is ending: count on the shared value, keep no spare
    bool returnArmed = false;   // SlotReturn will run at this thread's exit
    int32 high = 0;
    int32 low = 0;
    uint32 restarts = 0;
    uint32 operations = 0;   // this thread's count toward the next sample
    struct Spare {
        void* block = nullptr;   // a freed block kept for reuse (its header first)
        uint32 total = 0;        // the bytes obtained for it; 0 while there is none
    };
    Spare spares[2];             // a small block and one of 1 to 4 KB
};
thread_local ThreadCounter t_counter;

struct SlotReturn {
    bool armed = false;
    ~SlotReturn() {
        ThreadCounter& t = t_counter;
        if (t.slot >= 0) g_threadSlots[t.slot].taken.store(false, std::memory_order_release);
        t.slot = -1;
        t.gone = true;
        for (ThreadCounter::Spare& spare : t.spares) {
            if (spare.block) {
                AddressChecker::MarkUsable(spare.block, spare.total);
                std::free(spare.block);
            }
            spare.block = nullptr;
            spare.total = 0;
        }
    }
};
thread_local SlotReturn t_slotReturn;

void ArmSlotReturn(ThreadCounter& t) {
    t_slotReturn.armed = true;   // registers the return at thread exit
    t.returnArmed = true;
}

// The block this thread kept aside in a place (0: the small block, 1: the
// one of 1 to 4 KB), when it was obtained for exactly total bytes; else
// null. Each place is reached at a fixed offset in the thread's storage (an
// index computed at run time costs an address computation on every call).
template <uint32 Place>
[[gnu::always_inline]] inline void* TakeSpareFrom(std::size_t total) {
    ThreadCounter::Spare& spare = t_counter.spares[Place];
    if (spare.total != total) return nullptr;
    void* block = spare.block;
    AddressChecker::MarkUsable(block, spare.total);
    spare.block = nullptr;
    spare.total = 0;
    return block;
}

// Keeps a freed block of the C runtime heap aside; false when it is not one
// to keep (spareTotal 0) or this thread already keeps one of its size. A
// kept block of another size goes back to the heap, so that the spare
// follows the size the thread frees now.
template <uint32 Place>
[[gnu::always_inline]] inline bool KeepSpareIn(void* block, uint32 spareTotal) {
    ThreadCounter& t = t_counter;
    ThreadCounter::Spare& spare = t.spares[Place];
    if (spare.total == spareTotal || t.gone) return false;
    if (spare.block) {
        AddressChecker::MarkUsable(spare.block, spare.total);
        std::free(spare.block);
    }
    if (!t.returnArmed) ArmSlotReturn(t);
    spare.block = block;
    spare.total = spareTotal;
    // The header stays readable, so that freeing the block again is refused
    // as before; the rest reads as freed memory to the address checker.
    AddressChecker::MarkUnusable(static_cast<unsigned char*>(block) + MemoryManager::HeaderSize,
                                 spareTotal - MemoryManager::HeaderSize);
    return true;
}

[[gnu::always_inline]] inline bool KeepSpare(void* block, uint32 spareTotal) {
    if (spareTotal == 0) return false;
    return spareTotal > kSmallSpareLargest ? KeepSpareIn<1>(block, spareTotal) : KeepSpareIn<0>(block, spareTotal);
}

bool TakeThreadSlot(ThreadCounter& t) {
    if (t.gone) return false;
    for (uint32 i = 0; i < kThreadSlots; ++i) {
        bool expected = false;
        if (g_threadSlots[i].taken.load(std::memory_order_relaxed) ||
            !g_threadSlots[i].taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
            continue;
        uint32 used = g_slotsUsed.load(std::memory_order_relaxed);
        while (used < i + 1 && !g_slotsUsed.compare_exchange_weak(used, i + 1, std::memory_order_release)) {}
        if (!t.returnArmed) ArmSlotReturn(t);
        t.slot = static_cast<int32>(i);
        t.high = t.low = g_threadSlots[i].share.load(std::memory_order_relaxed);
        t.restarts = g_shareRestarts.load(std::memory_order_relaxed);
        return true;
    }
    return false;
}

}  // namespace

std::atomic<MemoryManager*> MemoryManager::s_default{nullptr};

MemoryManager::MemoryManager(const WChar* name) : m_name(name), m_waterMark(nullptr) {
    void* place = Allocate(nullptr, sizeof(WaterMark));
    if (place) m_waterMark = new (place) WaterMark(name, 60000);
}

MemoryManager::~MemoryManager() {
    if (m_waterMark) {
        m_waterMark->~WaterMark();
        Free(nullptr, m_waterMark);
    }
}

void MemoryManager::BeginOperation() { CriticalSection::Enter(m_lock); }
void MemoryManager::EndOperation() { CriticalSection::Leave(m_lock); }

MemoryManager* MemoryManager::MakeDefaultMemoryManager() {
    MemoryManager* existing = s_default.load(std::memory_order_acquire);
    if (existing) return existing;
    bool expected = false;
    if (!g_creating.compare_exchange_strong(expected, true)) return nullptr;
    void* place = Allocate(nullptr, sizeof(MemoryManager));
    if (!place) return nullptr;   // the flag stays set: no manager from now on
    MemoryManager* made = new (place) MemoryManager(u"Default memory manager");
    // The default manager lives to the end of the process, as the slots do.
    if (made->m_waterMark) {
        made->m_waterMark->SetOutsideCount(&g_threadShares);
        made->m_countsPerThread = true;
    }
    s_default.store(made, std::memory_order_release);
    return made;
}

std::size_t MemoryManager::BlockSizeFor(std::size_t size) {
    return ((size + 3) & ~static_cast<std::size_t>(3)) + HeaderSize + 4;
}

// Inlined, as CountBlocks is: they run on every allocation and free.
[[gnu::always_inline]] inline bool MemoryManager::CountOnThisThread(int32 change) {
    ThreadCounter& t = t_counter;
    if (t.slot < 0 && !TakeThreadSlot(t)) return false;
    std::atomic<int32>& share = g_threadSlots[t.slot].share;
    const int32 mine = AddWrapping(share.load(std::memory_order_relaxed), change);
    share.store(mine, std::memory_order_relaxed);
    const uint32 restarts = g_shareRestarts.load(std::memory_order_relaxed);
    if (restarts != t.restarts) {
        t.restarts = restarts;
        t.high = t.low = mine;
    } else if (mine > t.high) {
        t.high = mine;
    } else if (mine < t.low) {
        t.low = mine;
    } else {
        return true;
    }
    m_waterMark->Observe(m_waterMark->GetCurrent());
    return true;
}

[[gnu::always_inline]] inline void MemoryManager::CountBlocks(int32 change) {
    if (!m_waterMark) return;
    if (!m_countsPerThread || !CountOnThisThread(change)) m_waterMark->Count(change);
    if (++t_counter.operations % kOperationsPerSample != 0) return;
    BeginOperation();
    m_waterMark->SampleAverage();
    EndOperation();
}

void* MemoryManager::Allocate(MemoryManager* manager, std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - 64) return nullptr;
    const std::size_t total = BlockSizeFor(size);
    AllocationFunction allocate = g_allocate.load();
    const uint32 releaseIndex = g_currentRelease.load();
    void* block = nullptr;
    uint32 spareTotal = 0;   // stays 0 for a block its thread may not keep
    if (!allocate && releaseIndex == 0) {
        if (total <= kSmallSpareLargest) {
            spareTotal = static_cast<uint32>(total);
            block = TakeSpareFrom<0>(total);
        } else if (total - kSpareSmallest <= kSpareLargest - kSpareSmallest) {
            spareTotal = static_cast<uint32>(total);
            block = TakeSpareFrom<1>(total);
        }
    }
    if (!block) block = allocate ? allocate(total) : std::malloc(total);
    if (!block) return nullptr;
    // The header belongs to this call alone until the pointer is returned,
    // so writing it needs no lock.
    auto* header = static_cast<BlockHeader*>(block);
    header->releaseIndex = releaseIndex;
    header->magic = kHeaderMagic;
    header->spareTotal = spareTotal;
    if (manager) manager->CountBlocks(1);
    return static_cast<unsigned char*>(block) + HeaderSize;
}

void MemoryManager::Free(MemoryManager* manager, void* pointer) {
    if (!pointer) return;
    void* block = static_cast<unsigned char*>(pointer) - HeaderSize;
    auto* header = static_cast<BlockHeader*>(block);
    const uint32 index = header->releaseIndex;
    if (header->magic != kHeaderMagic || index >= g_releaseCount.load()) {
        // Not a block of ours, or its header was overwritten: leaking it is
        // the only safe choice.
        SystemError::SignalError(REPL_SOURCE_FILE, __LINE__, 0xE0000001u, 0);
        return;
    }
    header->magic = 0;
    // Release functions are thread-safe, as allocation functions are; no
    // lock of the manager is held while one runs.
    ReleaseFunction release = index == 0 ? nullptr : g_releaseTable[index].load();
    if (release) release(block);
    else if (!KeepSpare(block, header->spareTotal)) std::free(block);
    if (manager) manager->CountBlocks(-1);
}

void MemoryManager::SampleWaterMark() {
    if (!m_waterMark) return;
    BeginOperation();
    m_waterMark->SampleAverage();
    EndOperation();
}

void* MemoryManager::AllocateTracked(std::size_t size, const WChar*, int) { return Allocate(size); }
void MemoryManager::FreeTracked(void* pointer) { Free(pointer); }

bool MemoryManager::SetAllocationFunctions(AllocationFunction allocate, ReleaseFunction release) {
    uint32 index = 0;
    if (release) {
        const uint32 count = g_releaseCount.load();
        for (uint32 i = 1; i < count; ++i)
            if (g_releaseTable[i].load() == release) index = i;
        if (index == 0) {
            if (count >= MaxReleaseFunctions) return false;
            g_releaseTable[count].store(release);
            g_releaseCount.store(count + 1);
            index = count;
        }
    }
    g_allocate.store(allocate);
    g_currentRelease.store(index);
    return true;
}

}  // namespace Replication
