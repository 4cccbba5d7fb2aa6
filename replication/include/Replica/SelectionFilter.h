// Which objects of the store a walk visits: a test on the handle alone, a
// test on the object, and the lowest and highest handles that can pass, so
// that a walk starts and stops at them. Filters are reference counted and
// combine with and, or and not.
#pragma once

#include "replication/Core/RefCountedObject.h"
#include "replication/Replica/ROHandle.h"

namespace Replication {

class ObjectStore;
class ReplicatedObject;

class SelectionFilter : public RefCountedObject {
public:
    static constexpr uint32 LastHandle = 0xFFFFFFFFu;

    // Whether an object of this handle can pass; a filter that needs the
    // object to decide answers true here.
    virtual bool AcceptsHandle(ROHandle handle) const { (void)handle; return true; }
    virtual bool Accepts(const ReplicatedObject& object) const;
    virtual uint32 GetFirstHandle() const { return 0; }
    virtual uint32 GetLastHandle() const { return LastHandle; }
    // Whether the handle test alone decides (a negation may then invert it).
    virtual bool DecidesByHandle() const { return false; }
    bool Contains(uint32 handle) const { return handle >= GetFirstHandle() && handle <= GetLastHandle(); }

    // Each maker answers a new filter holding one reference, the caller's.
    // The combining ones take references of their own on their operands.
    static SelectionFilter* ExactClass(uint32 classID);
    // The class and every class of the table that derives from it.
    static SelectionFilter* ClassAndDescendants(uint32 classID);
    static SelectionFilter* All();
    static SelectionFilter* None();
    static SelectionFilter* Or(SelectionFilter& a, SelectionFilter& b);
    static SelectionFilter* And(SelectionFilter& a, SelectionFilter& b);
    static SelectionFilter* Not(SelectionFilter& a);
    // Roles against the store's local station at the time of the test.
    static SelectionFilter* Masters(const ObjectStore& store);
    static SelectionFilter* Replicas(const ObjectStore& store);
    static SelectionFilter* WellKnown(bool wellKnown);
    static SelectionFilter* SystemObjects(bool system);
};

}  // namespace Replication
