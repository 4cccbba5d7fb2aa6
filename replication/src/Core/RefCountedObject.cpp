#include "replication/Core/RefCountedObject.h"

#include "replication/Core/CriticalSection.h"

namespace Replication {

MutexPrimitive& RefCountedObject::GetReferenceLock() {
    static MutexPrimitive* lock = new (MemoryManager::Allocate(sizeof(MutexPrimitive))) MutexPrimitive();
    return *lock;
}

uint16 RefCountedObject::GetRefCount() const {
    ScopedLock guard(GetReferenceLock());
    return m_refCount;
}

RefCountedObject* RefCountedObject::AddRef() {
    ScopedLock guard(GetReferenceLock());
    // A count that would wrap would free the object under its users.
    if (m_refCount != 0xFFFF) ++m_refCount;
    return this;
}

void RefCountedObject::Release() {
    bool destroy;
    {
        ScopedLock guard(GetReferenceLock());
        destroy = m_refCount <= 1;
        if (!destroy) --m_refCount;
    }
    if (destroy) delete this;
}

}  // namespace Replication
