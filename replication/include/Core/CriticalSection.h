// The layer's locks. Every lock is recursive; in the single-threaded mode
// every CriticalSection operation is skipped.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

namespace Shim { struct LockImpl; }

// Puts the layer's locks that meet on one thread in one order: a thread that
// holds a ranked lock only takes locks of the same or a higher rank. The
// dispatch lock comes first; then the locks of the application above the
// layer that the layer's jobs reach through its hooks (they run under the
// dispatch lock); the facade's process-wide lock is taken last, under
// nothing it could wait for. Unranked locks are not checked.
enum class LockRank : uint8 { Unranked = 0, Dispatch = 1, Application = 2, Facade = 3 };

// Owns one operating-system lock; a copy gets a lock of its own (and its rank).
class MutexPrimitive {
public:
    explicit MutexPrimitive(LockRank rank = LockRank::Unranked);
    MutexPrimitive(const MutexPrimitive&);
    MutexPrimitive& operator=(const MutexPrimitive&) { return *this; }
    ~MutexPrimitive();
    void Enter();
    void Leave();
    // How often, process-wide, a thread took a ranked lock below one it held:
    // each is a deadlock waiting for the right interleaving.
    static uint32 GetOrderViolations();
private:
    Shim::LockImpl* m_lock;
    LockRank m_rank;
};

class CriticalSection {
public:
    static void Enter(MutexPrimitive& lock) { if (!s_singleThreaded) lock.Enter(); }
    static void Leave(MutexPrimitive& lock) { if (!s_singleThreaded) lock.Leave(); }
    // Set once by the facade start-up when the thread-safety option is off.
    static void SetSingleThreaded(bool on) { s_singleThreaded = on; }
    static bool IsSingleThreaded() { return s_singleThreaded; }
private:
    static bool s_singleThreaded;
};

class ScopedLock {
public:
    explicit ScopedLock(MutexPrimitive& lock) : m_lock(lock) { CriticalSection::Enter(m_lock); }
    ~ScopedLock() { CriticalSection::Leave(m_lock); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
private:
    MutexPrimitive& m_lock;
};

}  // namespace Replication
