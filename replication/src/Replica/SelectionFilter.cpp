#include "replication/Replica/SelectionFilter.h"

#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/WellKnownHandle.h"

namespace Replication {

bool SelectionFilter::Accepts(const ReplicatedObject& object) const { return AcceptsHandle(object.GetHandle()); }

namespace {

// The handles of one class: (C, 0) up to the last handle before (C + 1, 0).
uint32 FirstOfClass(uint32 classID) { return ROHandle(classID, 0).GetValue(); }
uint32 LastOfClass(uint32 classID) {
    return static_cast<uint32>((static_cast<uint64>(classID + 1) << ROHandle::ObjectBits) - 1);
}

class ExactClassFilter final : public SelectionFilter {
public:
    explicit ExactClassFilter(uint32 classID) : m_classID(classID) {}
    bool AcceptsHandle(ROHandle handle) const override { return handle.GetClassID() == m_classID; }
    uint32 GetFirstHandle() const override { return FirstOfClass(m_classID); }
    uint32 GetLastHandle() const override { return LastOfClass(m_classID); }
    bool DecidesByHandle() const override { return true; }

private:
    uint32 m_classID;
};

class KindOfClassFilter final : public SelectionFilter {
public:
    explicit KindOfClassFilter(uint32 classID) : m_classID(classID), m_first(LastHandle), m_last(0), m_asked(0), m_answer(false) {
        // The classes register at start-up; the range is taken once, over
        // every class of the table that is a kind of this one.
        const uint32 count = ROClassesTable::GetCount();
        for (uint32 id = 0; id < count; ++id) {
            const ROClass* cls = ROClassesTable::GetClass(id);
            if (!cls || !cls->IsAKindOf(classID)) continue;
            if (FirstOfClass(id) < m_first) m_first = FirstOfClass(id);
            if (LastOfClass(id) > m_last) m_last = LastOfClass(id);
        }
        if (m_first > m_last) m_first = m_last = 0;
    }
    bool AcceptsHandle(ROHandle handle) const override {
        // Walks meet many objects of one class in a row.
        const uint32 id = handle.GetClassID();
        if (id != m_asked || m_asked == 0) {
            const ROClass* cls = ROClassesTable::GetClass(id);
            m_asked = id;
            m_answer = cls && cls->IsAKindOf(m_classID);
        }
        return m_answer;
    }
    uint32 GetFirstHandle() const override { return m_first; }
    uint32 GetLastHandle() const override { return m_last; }
    bool DecidesByHandle() const override { return true; }

private:
    uint32 m_classID;
    uint32 m_first;
    uint32 m_last;
    mutable uint32 m_asked;
    mutable bool m_answer;
};

class ConstantFilter final : public SelectionFilter {
public:
    explicit ConstantFilter(bool pass) : m_pass(pass) {}
    bool AcceptsHandle(ROHandle) const override { return m_pass; }
    uint32 GetLastHandle() const override { return m_pass ? LastHandle : 0; }
    bool DecidesByHandle() const override { return true; }

private:
    bool m_pass;
};

// Holds its operands for as long as it lives.
class CombinedFilter : public SelectionFilter {
public:
    CombinedFilter(SelectionFilter& a, SelectionFilter* b) : m_a(a), m_b(b) {
        m_a.AddRef();
        if (m_b) m_b->AddRef();
    }
    ~CombinedFilter() override {
        m_a.Release();
        if (m_b) m_b->Release();
    }
    bool DecidesByHandle() const override { return m_a.DecidesByHandle() && (!m_b || m_b->DecidesByHandle()); }

protected:
    SelectionFilter& m_a;
    SelectionFilter* m_b;
};

class OrFilter final : public CombinedFilter {
public:
    OrFilter(SelectionFilter& a, SelectionFilter& b) : CombinedFilter(a, &b) {}
    bool AcceptsHandle(ROHandle h) const override { return m_a.AcceptsHandle(h) || m_b->AcceptsHandle(h); }
    bool Accepts(const ReplicatedObject& o) const override { return m_a.Accepts(o) || m_b->Accepts(o); }
    uint32 GetFirstHandle() const override {
        const uint32 a = m_a.GetFirstHandle(), b = m_b->GetFirstHandle();
        return a < b ? a : b;
    }
    uint32 GetLastHandle() const override {
        const uint32 a = m_a.GetLastHandle(), b = m_b->GetLastHandle();
        return a > b ? a : b;
    }
};

class AndFilter final : public CombinedFilter {
public:
    AndFilter(SelectionFilter& a, SelectionFilter& b) : CombinedFilter(a, &b) {}
    bool AcceptsHandle(ROHandle h) const override { return m_a.AcceptsHandle(h) && m_b->AcceptsHandle(h); }
    bool Accepts(const ReplicatedObject& o) const override { return m_a.Accepts(o) && m_b->Accepts(o); }
    uint32 GetFirstHandle() const override {
        const uint32 a = m_a.GetFirstHandle(), b = m_b->GetFirstHandle();
        return a > b ? a : b;
    }
    uint32 GetLastHandle() const override {
        const uint32 a = m_a.GetLastHandle(), b = m_b->GetLastHandle();
        return a < b ? a : b;
    }
};

class NotFilter final : public CombinedFilter {
public:
    explicit NotFilter(SelectionFilter& a) : CombinedFilter(a, nullptr) {}
    // A filter that needs the object says nothing of the handle alone.
    bool AcceptsHandle(ROHandle h) const override { return !m_a.DecidesByHandle() || !m_a.AcceptsHandle(h); }
    bool Accepts(const ReplicatedObject& o) const override { return !m_a.Accepts(o); }
};

class RoleFilter final : public SelectionFilter {
public:
    RoleFilter(const ObjectStore& store, bool masters) : m_store(store), m_masters(masters) {}
    bool Accepts(const ReplicatedObject& o) const override {
        return m_masters ? o.IsADuplicationMaster(m_store.GetLocalStation()) : o.IsADuplica(m_store.GetLocalStation());
    }

private:
    const ObjectStore& m_store;
    bool m_masters;
};

class WellKnownFilter final : public SelectionFilter {
public:
    explicit WellKnownFilter(bool wellKnown) : m_wellKnown(wellKnown) {}
    bool Accepts(const ReplicatedObject& o) const override { return WellKnownHandle::IsWellKnown(o.GetHandle()) == m_wellKnown; }

private:
    bool m_wellKnown;
};

class SystemObjectFilter final : public SelectionFilter {
public:
    explicit SystemObjectFilter(bool system) : m_system(system) {}
    bool Accepts(const ReplicatedObject& o) const override { return o.IsSystemObject() == m_system; }

private:
    bool m_system;
};

}  // namespace

SelectionFilter* SelectionFilter::ExactClass(uint32 classID) { return new ExactClassFilter(classID); }
SelectionFilter* SelectionFilter::ClassAndDescendants(uint32 classID) { return new KindOfClassFilter(classID); }
SelectionFilter* SelectionFilter::All() { return new ConstantFilter(true); }
SelectionFilter* SelectionFilter::None() { return new ConstantFilter(false); }
SelectionFilter* SelectionFilter::Or(SelectionFilter& a, SelectionFilter& b) { return new OrFilter(a, b); }
SelectionFilter* SelectionFilter::And(SelectionFilter& a, SelectionFilter& b) { return new AndFilter(a, b); }
SelectionFilter* SelectionFilter::Not(SelectionFilter& a) { return new NotFilter(a); }
SelectionFilter* SelectionFilter::Masters(const ObjectStore& store) { return new RoleFilter(store, true); }
SelectionFilter* SelectionFilter::Replicas(const ObjectStore& store) { return new RoleFilter(store, false); }
SelectionFilter* SelectionFilter::WellKnown(bool wellKnown) { return new WellKnownFilter(wellKnown); }
SelectionFilter* SelectionFilter::SystemObjects(bool system) { return new SystemObjectFilter(system); }

}  // namespace Replication
