// MutexPrimitive over the platform's recursive lock.
#include "replication/Core/CriticalSection.h"

#include "Platform/PlatformShim.h"

#include <atomic>

namespace Replication {

bool CriticalSection::s_singleThreaded = false;

namespace {
// The ranked locks the thread holds, innermost last. Deeper nesting than this
// is not checked (and never happens in the layer).
struct HeldLock {
    const MutexPrimitive* lock;
    LockRank rank;
};
constexpr uint32 MaxHeldRanks = 16;
thread_local HeldLock t_held[MaxHeldRanks];
thread_local uint32 t_heldCount = 0;
std::atomic<uint32> g_orderViolations{0};

void NoteEntered(const MutexPrimitive* lock, LockRank rank) {
    const uint32 held = t_heldCount < MaxHeldRanks ? t_heldCount : MaxHeldRanks;
    // Entering a lock the thread holds already never waits (every lock is
    // recursive), whatever was taken since.
    bool again = false;
    for (uint32 i = 0; i < held && !again; ++i) again = t_held[i].lock == lock;
    for (uint32 i = 0; i < held && !again; ++i)
        if (t_held[i].rank > rank) {
            g_orderViolations.fetch_add(1);
            break;
        }
    if (t_heldCount < MaxHeldRanks) t_held[t_heldCount] = HeldLock{lock, rank};
    ++t_heldCount;
}

void NoteLeft(const MutexPrimitive* lock) {
    if (!t_heldCount) return;
    if (t_heldCount > MaxHeldRanks) {
        --t_heldCount;
        return;
    }
    // Locks are left innermost first, but the entry of this lock is removed
    // wherever it sits so that an out-of-order release keeps the list right.
    for (uint32 i = t_heldCount; i-- > 0;)
        if (t_held[i].lock == lock) {
            for (uint32 j = i + 1; j < t_heldCount; ++j) t_held[j - 1] = t_held[j];
            --t_heldCount;
            return;
        }
}
}  // namespace

MutexPrimitive::MutexPrimitive(LockRank rank) : m_lock(Shim::CreateLock()), m_rank(rank) {}
MutexPrimitive::MutexPrimitive(const MutexPrimitive& other) : m_lock(Shim::CreateLock()), m_rank(other.m_rank) {}
MutexPrimitive::~MutexPrimitive() { Shim::DestroyLock(m_lock); }

void MutexPrimitive::Enter() {
    Shim::EnterLock(m_lock);
    if (m_rank != LockRank::Unranked) NoteEntered(this, m_rank);
}

void MutexPrimitive::Leave() {
    if (m_rank != LockRank::Unranked) NoteLeft(this);
    Shim::LeaveLock(m_lock);
}

uint32 MutexPrimitive::GetOrderViolations() { return g_orderViolations.load(); }

}  // namespace Replication
