// Base of the layer's reference-counted objects: a 16-bit count starting at
// 1. Every change is one atomic step on the count itself, so holders on
// different threads never share a lock.
#pragma once

#include "replication/Core/MemoryManager.h"

#include <atomic>

namespace Replication {

class RefCountedObject : public RootObject {
public:
    RefCountedObject() : m_refCount(1) {}
    RefCountedObject(const RefCountedObject&) : RootObject(), m_refCount(1) {}
    RefCountedObject& operator=(const RefCountedObject&) { return *this; }
    virtual ~RefCountedObject() = default;

    // Inline, so that calls on a final class (a message's buffer) cost no
    // call beyond the atomic step.
    virtual RefCountedObject* AddRef() {
        uint16 count = m_refCount.load(std::memory_order_relaxed);
        // A count that would wrap would free the object under its users: it
        // stays at its largest value.
        while (count != 0xFFFF &&
               !m_refCount.compare_exchange_weak(count, static_cast<uint16>(count + 1), std::memory_order_relaxed)) {}
        return this;
    }
    // Destroys the object when the count was 1.
    virtual void Release() {
        if (DropReference()) delete this;
    }
    uint16 GetRefCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    // One holder fewer; true when it was the last, whose caller destroys the
    // object (a final class through its own type, with no virtual call).
    bool DropReference() {
        // Acquire on every read of the count: the last holder sees everything
        // the others did before they let go, before the object goes.
        uint16 count = m_refCount.load(std::memory_order_acquire);
        for (;;) {
            if (count <= 1) return true;
            if (m_refCount.compare_exchange_weak(count, static_cast<uint16>(count - 1), std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
                return false;
        }
    }

private:
    std::atomic<uint16> m_refCount;
};

}  // namespace Replication
