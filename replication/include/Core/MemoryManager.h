// The layer's memory manager: every block of the layer comes from here and
// carries a header naming (by index) the release function that frees it.
#pragma once

#include "replication/Core/Types.h"
#include "replication/Core/CriticalSection.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace Replication {

class WaterMark;

class MemoryManager {
public:
    using AllocationFunction = void* (*)(std::size_t bytes);
    using ReleaseFunction = void (*)(void* header);

    // The header in front of every user area. It is as large as the
    // strictest fundamental alignment so that user areas stay aligned for
    // any type; it stores an index into the table of release functions
    // (0 = the C runtime heap), never a function pointer.
    static constexpr std::size_t HeaderSize = alignof(std::max_align_t);
    static constexpr uint32 MaxReleaseFunctions = 16;

    explicit MemoryManager(const WChar* name);
    virtual ~MemoryManager();
    virtual void BeginOperation();
    virtual void EndOperation();

    const WChar* GetName() const { return m_name; }
    // Counts the blocks this manager has out. Current is exact whenever no
    // thread is counting; high and low are exact while one thread at a time
    // counts (the default manager's, counted per thread, are across threads
    // the totals its threads saw at their own new highs and lows). The
    // average is sampled every few hundred operations of a thread and
    // whenever SampleWaterMark is called.
    WaterMark* GetWaterMark() const { return m_waterMark; }
    void SampleWaterMark();

    // The process's default manager, made on first use; null while it is
    // being made (allocations then run without a manager).
    // Always inline: every allocation and free of the layer asks for it.
    [[gnu::always_inline]] static MemoryManager* GetDefaultMemoryManager() {
        MemoryManager* existing = s_default.load(std::memory_order_acquire);
        return existing ? existing : MakeDefaultMemoryManager();
    }

    static void* Allocate(MemoryManager* manager, std::size_t size);
    static void Free(MemoryManager* manager, void* pointer);

    // Shorthands on the default manager, always inline as it is.
    [[gnu::always_inline]] static void* Allocate(std::size_t size) { return Allocate(GetDefaultMemoryManager(), size); }
    [[gnu::always_inline]] static void Free(void* pointer) {
        if (pointer) Free(GetDefaultMemoryManager(), pointer);
    }

    // Tracked allocation: the source name and line are accepted for
    // diagnostics.
    static void* AllocateTracked(std::size_t size, const WChar* source, int line);
    static void FreeTracked(void* pointer);

    // Process-wide allocation settings; nothing in the system sets them, so
    // the C runtime heap is used. A null allocation function restores the C
    // runtime heap; the release function is entered in the table and its
    // index stored in the headers of the blocks made while it is current.
    // Returns false when the table is full.
    static bool SetAllocationFunctions(AllocationFunction allocate, ReleaseFunction release);

    // Total bytes obtained from the allocation function for a request.
    static std::size_t BlockSizeFor(std::size_t size);

private:
    static MemoryManager* MakeDefaultMemoryManager();
    void CountBlocks(int32 change);
    // False when this thread has no slot to count in (see the source).
    bool CountOnThisThread(int32 change);

    static std::atomic<MemoryManager*> s_default;

    const WChar* m_name;
    WaterMark* m_waterMark;
    MutexPrimitive m_lock;
    bool m_countsPerThread = false;   // the default manager's blocks are counted per thread
};

// Allocator for the standard containers the layer uses.
template <typename T>
struct LayerAllocator {
    using value_type = T;
    LayerAllocator() noexcept = default;
    template <typename U> LayerAllocator(const LayerAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T) / 2) throw std::bad_alloc();
        void* p = MemoryManager::Allocate(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { MemoryManager::Free(p); }
    template <typename U> bool operator==(const LayerAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const LayerAllocator<U>&) const noexcept { return false; }
};

// Base of the layer's heap objects: their operator new and delete route to
// the default memory manager, inline as the shorthands they call are (a
// message's buffer comes and goes with every message). A failed allocation
// yields null and the constructor is skipped.
class RootObject {
public:
    static void* operator new(std::size_t size) noexcept { return MemoryManager::Allocate(size); }
    static void* operator new(std::size_t size, const WChar*, int) noexcept { return MemoryManager::Allocate(size); }
    static void* operator new[](std::size_t size) noexcept { return MemoryManager::Allocate(size); }
    static void operator delete(void* pointer) noexcept { MemoryManager::Free(pointer); }
    static void operator delete(void* pointer, const WChar*, int) noexcept { MemoryManager::Free(pointer); }
    static void operator delete[](void* pointer) noexcept { MemoryManager::Free(pointer); }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
};

// Layer allocation of a plain object.
#define REPL_NEW new (REPL_SOURCE_FILE, __LINE__)

}  // namespace Replication
