#include "replication/Core/RefCountedObject.h"

namespace Replication {

uint16 RefCountedObject::GetRefCount() const { return m_refCount.load(std::memory_order_acquire); }

RefCountedObject* RefCountedObject::AddRef() {
    uint16 count = m_refCount.load(std::memory_order_relaxed);
    // A count that would wrap would free the object under its users: it
    // stays at its largest value.
    while (count != 0xFFFF &&
           !m_refCount.compare_exchange_weak(count, static_cast<uint16>(count + 1), std::memory_order_relaxed)) {}
    return this;
}

void RefCountedObject::Release() {
    // Acquire on every read of the count: the last holder sees everything
    // the others did before they let go, before the object goes.
    uint16 count = m_refCount.load(std::memory_order_acquire);
    for (;;) {
        if (count <= 1) {
            delete this;
            return;
        }
        if (m_refCount.compare_exchange_weak(count, static_cast<uint16>(count - 1), std::memory_order_acq_rel,
                                             std::memory_order_acquire))
            return;
    }
}

}  // namespace Replication
