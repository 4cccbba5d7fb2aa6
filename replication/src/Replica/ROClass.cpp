#include "replication/Replica/ROClass.h"

#include "replication/Replica/DataSet.h"
#include "replication/Replica/RootRO.h"

#include "replication/Core/CriticalSection.h"
#include "replication/Core/Log.h"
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

uint32 LocalIDCounter::Generate() {
    if (m_next > m_last) return NoID;
    return static_cast<uint32>(m_next++);
}

ROClass::ROClass(const WChar* name, const ROClass* base, int32 firstID)
    : m_name(name), m_base(base), m_firstID(firstID), m_classID(ROHandle::MaxClassID + 1) {
    InitializeIDGenerator();
}

ROClass::~ROClass() {
    if (m_classID <= ROHandle::MaxClassID) ROClassesTable::Unregister(*this);
    for (auto& entry : m_dataSets) delete entry.second;
}

DataSetDescriptor* ROClass::RegisterDataSet(uint8 dataSetID) {
    DataSetDescriptor*& descriptor = m_dataSets[dataSetID];
    if (!descriptor) descriptor = new DataSetDescriptor();
    return descriptor;
}

DataSetDescriptor* ROClass::FindDataSet(uint8 dataSetID) const {
    for (const ROClass* cls = this; cls; cls = cls->m_base) {
        auto it = cls->m_dataSets.find(dataSetID);
        if (it != cls->m_dataSets.end()) return it->second;
    }
    return nullptr;
}

void ROClass::WriteDataSets(const ReplicatedObject& object, ROHandle station, Message& message) const {
    (void)station;
    for (const ROClass* cls = this; cls; cls = cls->m_base)
        for (const auto& entry : cls->m_dataSets) entry.second->WriteContent(object, entry.first, message);
}

bool ROClass::ReadDataSets(ReplicatedObject& object, Message& message) const {
    for (const ROClass* cls = this; cls; cls = cls->m_base)
        for (const auto& entry : cls->m_dataSets)
            if (!entry.second->ReadContent(object, entry.first, message)) return false;
    return true;
}

bool ROClass::ReadDataSet(ReplicatedObject& object, Message& message, uint8 dataSetID) const {
    const DataSetDescriptor* descriptor = FindDataSet(dataSetID);
    return descriptor && descriptor->ReadUpdate(object, dataSetID, message);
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
    // The methods of every object take their IDs before any class's own.
    RootRO::GenerateMethodIDs();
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

bool ROClassesTable::RegisterAt(ROClass& cls, uint32 id) {
    RootRO::GenerateMethodIDs();
    ClassTable& table = Table();
    CriticalSection::Enter(table.lock);
    bool ok = id != ROClass::DescriptorClassID && id <= ROHandle::MaxClassID;
    if (ok && id < table.classes.size() && table.classes[id] != nullptr) ok = table.classes[id] == &cls;
    if (ok) {
        if (table.classes.size() <= id) table.classes.resize(id + 1, nullptr);
        table.classes[id] = &cls;
        cls.m_classID = id;
    }
    CriticalSection::Leave(table.lock);
    if (!ok) REPL_SIGNAL(ResultCode::ParameterOutOfRange);
    return ok;
}

bool ROClassesTable::RegisterOnce(ROClass& cls) { return GetClass(cls.GetClassID()) == &cls || Register(cls); }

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

ROClass* ROClassesTable::GetDOClass(uint32 id) {
    ROClass* cls = GetClass(id);
    if (!cls) Log::PrintEvent(4, u"ROClass for class ID %x cannot be found.", id);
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
