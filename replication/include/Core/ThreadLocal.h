// Thread-local variables of the layer: a map from thread identifier to value
// under a lock, registered so that a layer thread's values are removed when
// it ends.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/MemoryManager.h"

#include <functional>
#include <map>

namespace Replication {

// Gives each thread its own value of a variable, held in a map keyed by thread identifier with one
// lock per variable. Get, Set and Modify reach the value through Slot, which inserts a copy of the
// default on a thread's first access. The untyped base lets variables of different types be
// cleared through one interface.
class ThreadLocalVariable : public RootObject {
public:
    ThreadLocalVariable();
    virtual ~ThreadLocalVariable();
    virtual void ClearAll() = 0;
    virtual void ClearCurrentThread() = 0;

    static void Register(ThreadLocalVariable* variable);
    static void Unregister(ThreadLocalVariable* variable);
    static void ClearAllVariables();
    static void ClearCurrentThreadInAll();
    static uint32 CurrentThread();
};

template <typename T>
class ThreadLocal : public ThreadLocalVariable {
public:
    explicit ThreadLocal(const T& defaultValue = T()) : m_default(defaultValue) {
        // Creates the constructing thread's entry at once, so EntryCount starts at 1; other
        // threads get theirs on first access.
        Set(defaultValue);
    }
    ~ThreadLocal() override = default;

    T Get() {
        ScopedLock guard(m_lock);
        return Slot();
    }
    void Set(const T& value) {
        ScopedLock guard(m_lock);
        Slot() = value;
    }
    // Changes the calling thread's value in place under the lock.
    template <typename F>
    void Modify(F&& change) {
        ScopedLock guard(m_lock);
        change(Slot());
    }
    void ClearCurrentThread() override {
        ScopedLock guard(m_lock);
        // Erases the entry instead of resetting it, so the next access starts from the default:
        // with default 0, Set(5) and then this call, Get returns 0.
        m_values.erase(CurrentThread());
    }
    void ClearAll() override {
        ScopedLock guard(m_lock);
        m_values.clear();
    }
    std::size_t EntryCount() {
        ScopedLock guard(m_lock);
        return m_values.size();
    }
    bool HasEntryFor(uint32 threadId) {
        ScopedLock guard(m_lock);
        return m_values.find(threadId) != m_values.end();
    }

private:
    // The caller must hold m_lock while it uses the reference. Inserts for other threads leave it
    // valid, as map nodes do not move; erasing the entry ends it.
    T& Slot() {
        const uint32 id = CurrentThread();
        auto it = m_values.find(id);
        if (it == m_values.end()) it = m_values.emplace(id, m_default).first;
        return it->second;
    }
    using Map = std::map<uint32, T, std::less<uint32>, LayerAllocator<std::pair<const uint32, T>>>;
    T m_default;
    MutexPrimitive m_lock;
    Map m_values;
};

}  // namespace Replication
