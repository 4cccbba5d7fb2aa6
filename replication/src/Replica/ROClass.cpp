#include "replication/Replica/ROClass.h"

#include "replication/Core/CriticalSection.h"
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"

#include <vector>

namespace Replication {

namespace {
} // namespace

// The class-descriptor class holds ID 0, so class handles name it.
struct ClassTable {
    ClassTable() : descriptor(u"ROClass", nullptr) {
        descriptor.m_classID = ROClass::DescriptorClassID;
        classes.reserve(ROClassesTable::GrowBy);
        classes.push_back(&descriptor);
    }
    // The descriptor leaves quietly: the table is going with it.
    ~ClassTable() { descriptor.m_classID = ROHandle::MaxClassID + 1; }
    MutexPrimitive lock;
    ROClass descriptor;
    std::vector<ROClass*> classes;
};

namespace {
// Created on first use, so registration from static constructors never meets
// an unbuilt table.
ClassTable& Table() {
    static ClassTable table;
    return table;
}
bool SameName(const WChar* a, const WChar* b) {
    while (*a && *a == *b) { ++a; ++b; }
    return *a == *b;
}
}  // namespace

uint32 IDGenerator::Generate() {
    if (m_next > m_last) return NoID;
    return static_cast<uint32>(m_next++);
}

ROClass::ROClass(const WChar* name, const ROClass* base, int32 firstID)
    : m_name(name), m_base(base), m_firstID(firstID), m_classID(ROHandle::MaxClassID + 1) {
    InitializeIDGenerator();
}

ROClass::~ROClass() {
    if (m_classID <= ROHandle::MaxClassID) ROClassesTable::Unregister(*this);
}

bool ROClass::IsAKindOf(uint32 id) const {
    for (const ROClass* cls = this; cls; cls = cls->m_base)
        if (cls->m_classID == id) return true;
    return false;
}

bool ROClass::InitializeIDGenerator() {
    const uint32 first = m_firstID == -1 ? 1u : static_cast<uint32>(m_firstID);
    if (m_firstID < -1 || first > ROHandle::LastObjectID) {
        REPL_SIGNAL(ResultCode::ParameterOutOfRange);
        return false;
    }
    m_ids.SetRange(first, ROHandle::LastObjectID);
    return true;
}

bool ROClassesTable::Register(ROClass& cls) {
    ClassTable& table = Table();
    CriticalSection::Enter(table.lock);
    // A class entered twice would keep a stale second ID after it leaves.
    if (cls.m_classID < table.classes.size() && table.classes[cls.m_classID] == &cls) {
        CriticalSection::Leave(table.lock);
        return true;
    }
    bool ok = table.classes.size() <= ROHandle::MaxClassID;
    if (ok) {
        if (table.classes.size() == table.classes.capacity()) table.classes.reserve(table.classes.size() + GrowBy);
        cls.m_classID = static_cast<uint32>(table.classes.size());
        table.classes.push_back(&cls);
    }
    CriticalSection::Leave(table.lock);
    if (!ok) REPL_SIGNAL(ResultCode::ParameterOutOfRange);
    return ok;
}

void ROClassesTable::Unregister(ROClass& cls) {
    ClassTable& table = Table();
    CriticalSection::Enter(table.lock);
    if (cls.m_classID < table.classes.size() && table.classes[cls.m_classID] == &cls) {
        table.classes[cls.m_classID] = nullptr;
        // Trailing free slots go, so IDs stay dense for the next registration.
        while (!table.classes.empty() && !table.classes.back()) table.classes.pop_back();
    }
    cls.m_classID = ROHandle::MaxClassID + 1;
    CriticalSection::Leave(table.lock);
}

ROClass* ROClassesTable::GetClass(uint32 id) {
    ClassTable& table = Table();
    CriticalSection::Enter(table.lock);
    ROClass* cls = id < table.classes.size() ? table.classes[id] : nullptr;
    CriticalSection::Leave(table.lock);
    return cls;
}

uint32 ROClassesTable::GetCount() {
    ClassTable& table = Table();
    CriticalSection::Enter(table.lock);
    const uint32 count = static_cast<uint32>(table.classes.size());
    CriticalSection::Leave(table.lock);
    return count;
}

ROClass* ROClassesTable::FindByName(const WChar* name) {
    ClassTable& table = Table();
    CriticalSection::Enter(table.lock);
    ROClass* found = nullptr;
    for (ROClass* cls : table.classes)
        if (cls && SameName(cls->GetClassName(), name)) { found = cls; break; }
    CriticalSection::Leave(table.lock);
    return found;
}

}  // namespace Replication
