// Base of the layer's reference-counted objects: a 16-bit count starting at
// 1, changed under one process-wide lock (skipped single-threaded).
#pragma once

#include "replication/Core/MemoryManager.h"

namespace Replication {

class RefCountedObject : public RootObject {
public:
    RefCountedObject() : m_refCount(1) {}
    RefCountedObject(const RefCountedObject&) : RootObject(), m_refCount(1) {}
    RefCountedObject& operator=(const RefCountedObject&) { return *this; }
    virtual ~RefCountedObject() = default;

    virtual RefCountedObject* AddRef();
    // Destroys the object when the count was 1.
    virtual void Release();
    // Read under the lock that AddRef and Release take.
    uint16 GetRefCount() const;

private:
    // The process-wide lock of every reference count.
    static MutexPrimitive& GetReferenceLock();
    uint16 m_refCount;
};

}  // namespace Replication
