// The layer's locks. Every lock is recursive; in the single-threaded mode
// every CriticalSection operation is skipped.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

namespace Shim { struct LockImpl; }

// Owns one operating-system lock; a copy gets a lock of its own.
class MutexPrimitive {
public:
    MutexPrimitive();
    MutexPrimitive(const MutexPrimitive&);
    MutexPrimitive& operator=(const MutexPrimitive&) { return *this; }
    ~MutexPrimitive();
    void Enter();
    void Leave();
private:
    Shim::LockImpl* m_lock;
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
