// Base of every replicated object: its handle and its two reference counts,
// a strong one that keeps it alive and a total one that also counts the
// sets and weak holders that only watch it.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Replica/ROHandle.h"

namespace Replication {

namespace ROCodes {
constexpr uint32 ObjectNotFound = 0xA0030004u;
constexpr uint32 MismatchedTypes = 0xE003000Cu;
}  // namespace ROCodes

class ReplicatedObject : public RootObject {
public:
    explicit ReplicatedObject(ROHandle handle) : m_handle(handle), m_strong(0), m_total(0) {}
    virtual ~ReplicatedObject() = default;
    ReplicatedObject(const ReplicatedObject&) = delete;
    ReplicatedObject& operator=(const ReplicatedObject&) = delete;

    ROHandle GetHandle() const { return m_handle; }

    // A new object starts with no reference: whoever keeps it takes one.
    // Each answers false (InvalidOperation signalled) instead of letting a
    // 16-bit count wrap, which would free the object under its holders.
    bool AddReference();
    bool AddWeakReference();
    bool ReleaseWeakReference();
    // Destroys the object when the last strong reference goes.
    void ReleaseReference();

    uint16 GetStrongCount() const;
    uint16 GetTotalCount() const;

    // The hooks that generated classes fill; the base answers 0 and does nothing.
    virtual int32 OnDuplicaCreated() { return 0; }
    virtual int32 OnDuplicaDeleted() { return 0; }

private:
    ROHandle m_handle;
    uint16 m_strong;
    uint16 m_total;
};

// A handle that expects its object to be of a given class (or derived).
class RORef {
public:
    RORef(ROHandle target, uint32 expectedClassID) : m_target(target), m_expected(expectedClassID) {}
    ROHandle GetTarget() const { return m_target; }
    // False with ObjectNotFound signalled when object is null, with
    // MismatchedTypes when its class is not of the expected kind.
    bool CheckTarget(const ReplicatedObject* object) const;
private:
    ROHandle m_target;
    uint32 m_expected;
};

}  // namespace Replication
