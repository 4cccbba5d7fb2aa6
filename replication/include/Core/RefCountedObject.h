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

    virtual RefCountedObject* AddRef();
    // Destroys the object when the count was 1.
    virtual void Release();
    uint16 GetRefCount() const;

private:
    std::atomic<uint16> m_refCount;
};

}  // namespace Replication
