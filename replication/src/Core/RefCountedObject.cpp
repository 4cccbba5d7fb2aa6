#include "replication/Core/RefCountedObject.h"

#include "replication/Core/CriticalSection.h"

namespace Replication {

namespace {
MutexPrimitive& ReferenceLock() {
    static MutexPrimitive* lock = new (MemoryManager::Allocate(sizeof(MutexPrimitive))) MutexPrimitive();
    return *lock;
}
}  // namespace

RefCountedObject* RefCountedObject::AddRef() {
    ScopedLock guard(ReferenceLock());
    // A count that would wrap would free the object under its users.
    if (m_refCount != 0xFFFF) ++m_refCount;
    return this;
}

void RefCountedObject::Release() {
    bool destroy;
    {
        ScopedLock guard(ReferenceLock());
        destroy = m_refCount <= 1;
        if (!destroy) --m_refCount;
    }
    if (destroy) delete this;
}

}  // namespace Replication
