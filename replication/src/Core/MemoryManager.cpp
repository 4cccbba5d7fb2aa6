// Default memory manager: C runtime heap blocks with a release header.
#include "replication/Core/MemoryManager.h"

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
};
static_assert(sizeof(BlockHeader) <= MemoryManager::HeaderSize, "header too large");

std::atomic<MemoryManager::AllocationFunction> g_allocate{nullptr};
std::atomic<uint32> g_currentRelease{0};
std::atomic<MemoryManager::ReleaseFunction> g_releaseTable[MemoryManager::MaxReleaseFunctions];
std::atomic<uint32> g_releaseCount{1};

std::atomic<MemoryManager*> g_default{nullptr};
std::atomic<bool> g_creating{false};

// Blocks are counted on every call without the clock; the watermark's
// average is brought up to date once per this many operations of a thread.
constexpr uint32 kOperationsPerSample = 256;
thread_local uint32 t_operations = 0;

}  // namespace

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

MemoryManager* MemoryManager::GetDefaultMemoryManager() {
    MemoryManager* existing = g_default.load(std::memory_order_acquire);
    if (existing) return existing;
    bool expected = false;
    if (!g_creating.compare_exchange_strong(expected, true)) return nullptr;
    void* place = Allocate(nullptr, sizeof(MemoryManager));
    if (!place) return nullptr;   // the flag stays set: no manager from now on
    MemoryManager* made = new (place) MemoryManager(u"Default memory manager");
    g_default.store(made, std::memory_order_release);
    return made;
}

std::size_t MemoryManager::BlockSizeFor(std::size_t size) {
    return ((size + 3) & ~static_cast<std::size_t>(3)) + HeaderSize + 4;
}

void* MemoryManager::Allocate(MemoryManager* manager, std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - 64) return nullptr;
    const std::size_t total = BlockSizeFor(size);
    AllocationFunction allocate = g_allocate.load();
    const uint32 releaseIndex = g_currentRelease.load();
    void* block = allocate ? allocate(total) : std::malloc(total);
    if (!block) return nullptr;
    // The header belongs to this call alone until the pointer is returned,
    // so writing it needs no lock.
    auto* header = static_cast<BlockHeader*>(block);
    header->releaseIndex = releaseIndex;
    header->magic = kHeaderMagic;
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
    if (release) release(block); else std::free(block);
    if (manager) manager->CountBlocks(-1);
}

void MemoryManager::CountBlocks(int32 change) {
    if (!m_waterMark) return;
    m_waterMark->Count(change);
    if (++t_operations % kOperationsPerSample != 0) return;
    BeginOperation();
    m_waterMark->SampleAverage();
    EndOperation();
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

// ---- RootObject ----------------------------------------------------------------
void* RootObject::operator new(std::size_t size) noexcept { return MemoryManager::Allocate(size); }
void* RootObject::operator new(std::size_t size, const WChar*, int) noexcept { return MemoryManager::Allocate(size); }
void* RootObject::operator new[](std::size_t size) noexcept { return MemoryManager::Allocate(size); }
void RootObject::operator delete(void* pointer) noexcept { MemoryManager::Free(pointer); }
void RootObject::operator delete(void* pointer, const WChar*, int) noexcept { MemoryManager::Free(pointer); }
void RootObject::operator delete[](void* pointer) noexcept { MemoryManager::Free(pointer); }

}  // namespace Replication
