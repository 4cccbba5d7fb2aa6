#include "replication/Replica/IDGenerator.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Station.h"

namespace Replication {

namespace {

uint16 RangeMethodID() { return MethodIDGenerator::GenerateID(u"RequestIDRangeFromMaster"); }

// The range travels as m_uiFirst then m_uiLast.
class RangeDataProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        const auto& g = static_cast<const IDGenerator&>(object);
        message.AddUInt32(g.GetMasterFirst()).AddUInt32(g.GetMasterLast());
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        uint32 first = 0, last = 0;
        if (!message.ExtractUInt32(first) || !message.ExtractUInt32(last)) return false;
        static_cast<IDGenerator&>(object).SetMasterFields(first, last);
        return true;
    }
};

}  // namespace

IDGeneratorClass::IDGeneratorClass(const ROClass* base) : ROClass(u"IDGenerator", base), m_rangeID(RangeMethodID()) {
    RegisterDataSet(IDGenerator::MasterRange)->SetUpdateProtocol(new RangeDataProtocol);
}

ReplicatedObject* IDGeneratorClass::CreateDO(ROHandle handle) const { return new IDGenerator(handle); }

bool IDGeneratorClass::CallMethod(Replication::CallMethod& call) const {
    auto* generator = static_cast<IDGenerator*>(call.GetTarget());
    uint32 size = 0;
    if (call.GetMethodID() != m_rangeID || !generator || !call.GetParameters().ExtractUInt32(size)) return false;
    uint32 first = 0, last = 0;
    // A station asks for one block at a time: a larger ask would drain the
    // class's ID space and stall every later join.
    if (size > IDGenerator::BlockSize) size = IDGenerator::BlockSize;
    generator->ServeRange(call.GetProtocol(), size, first, last);
    call.GetResponseMessage()->AddUInt32(first).AddUInt32(last);
    return true;
}

uint32 IDGeneratorClass::GetMethodRoleFlags(uint16 methodID) const {
    return methodID == m_rangeID ? CallMethod::MasterRequired : 0;
}

bool IDGeneratorClass::ExtractCallResult(RMCContext& context, Message& response) const {
    if (context.GetMethodID() != m_rangeID) return false;
    uint32 first = 0, last = 0;
    if (!response.ExtractUInt32(first) || !response.ExtractUInt32(last)) return false;
    // A block that runs backwards or past the ID space is no block.
    if (first > last || last > ROHandle::LastObjectID + 1) first = last = 0;
    *static_cast<uint32*>(context.GetReturnBuffer(0)) = first;
    *static_cast<uint32*>(context.GetReturnBuffer(1)) = last;
    return true;
}

IDGenerator::IDGenerator(ROHandle handle) : ReplicatedObject(handle) {}

IDGenerator::~IDGenerator() {
    if (m_rangeCall) m_rangeCall->Release();
}

uint32 IDGenerator::GetClassID() { return CoreClasses::IDGeneratorClassID; }

ROHandle IDGenerator::HandleFor(uint32 classID) { return ROHandle(GetClassID(), classID); }

IDGenerator* IDGenerator::Find(const ObjectStore& store, uint32 classID) {
    const ROHandle handle = HandleFor(classID);
    return store.Contains(handle) ? static_cast<IDGenerator*>(store.Find(handle)) : nullptr;
}

IDGenerator* IDGenerator::CreateFor(ReplicaProtocol& protocol, uint32 classID, uint32 first) {
    ObjectStore& store = protocol.GetStore();
    auto* generator = static_cast<IDGenerator*>(ReplicatedObject::CreateImpl(GetClassID(), classID, store));
    if (!generator) return nullptr;
    if (!generator->Publish(store)) {
        generator->ReleaseMainReference();
        return nullptr;
    }
    generator->SetMasterRange(protocol, first, ROHandle::LastObjectID);
    return generator;
}

bool IDGenerator::CreateAll(ReplicaProtocol& protocol) {
    uint32 highest = 0;
    bool ok = true;
    for (uint32 id = 1; id < ROClassesTable::GetCount(); ++id) {
        ROClass* cls = ROClassesTable::GetClass(id);
        if (!cls) continue;
        highest = id;
        const uint64 next = cls->GetNextLocalID();
        const uint32 first = next > ROHandle::LastObjectID ? ROHandle::LastObjectID : static_cast<uint32>(next);
        ok = CreateFor(protocol, id, first) != nullptr && ok;
    }
    const ROClass* own = ROClassesTable::GetClass(GetClassID());
    return ok && own && own->SetIDRange(protocol, highest + 1);
}

bool ROClass::SetIDRange(ReplicaProtocol& protocol, uint32 first) const {
    IDGenerator* generator = IDGenerator::Find(protocol.GetStore(), GetClassID());
    return generator && generator->SetMasterRange(protocol, first, ROHandle::LastObjectID);
}

bool IDGenerator::IsMaster(const ReplicaProtocol& protocol) const { return IsADuplicationMaster(protocol.GetLocalStation()); }

bool IDGenerator::SetMasterRange(ReplicaProtocol& protocol, uint32 a, uint32 b) {
    ScopedLock guard(CallContext::GetStoreLock());
    if (!IsMaster(protocol)) return false;
    m_first = a < b ? a : b;
    m_last = a < b ? b : a;
    protocol.UpdateDataSet(*this, MasterRange);
    return true;
}

void IDGenerator::ServeRange(ReplicaProtocol& protocol, uint32 size, uint32& first, uint32& last) {
    first = last = 0;
    if (!IsMaster(protocol) || m_last - m_first < size || m_last < m_first) return;
    first = m_first;
    last = m_first + size;
    m_first += size;
    protocol.UpdateDataSet(*this, MasterRange);
}

bool IDGenerator::RequestNextRange(ReplicaProtocol& protocol) {
    if (IsMaster(protocol)) {
        ServeRange(protocol, BlockSize, m_nextFirst, m_nextLast);
        return m_nextFirst != m_nextLast;
    }
    if (m_rangeCall && m_rangeCall->GetState() == CallContext::CallInProgress) return true;
    if (m_rangeCall) m_rangeCall->Release();
    m_nextFirst = m_nextLast = 0;
    m_rangeCall = new RMCContext(protocol, GetHandle(), RangeMethodID());
    m_rangeCall->SetROFlags(ROCallContext::ToMaster);
    if (Message* parameters = m_rangeCall->InitCall()) parameters->AddUInt32(BlockSize);
    m_rangeCall->AddReturnValue(&m_nextFirst);
    m_rangeCall->AddReturnValue(&m_nextLast);
    return m_rangeCall->Call();
}

bool IDGenerator::TakeID(uint32& id) {
    while (m_cur == m_end) {
        if (m_nextFirst == m_nextLast) return false;
        if (m_rangeCall && m_rangeCall->GetState() != CallContext::CallSuccess && m_rangeCall->GetState() != CallContext::Available)
            return false;
        m_cur = m_nextFirst;
        m_end = m_nextLast;
        m_nextFirst = m_nextLast = 0;
    }
    id = m_cur++;
    return true;
}

bool IDGenerator::GetID(ReplicaProtocol& protocol, uint32& id, uint32 timeoutMs) {
    bool found;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        found = TakeID(id);
        if (!found || (m_end - m_cur < (BlockSize >> 2) && m_nextFirst == m_nextLast)) RequestNextRange(protocol);
    }
    if (!found) {
        if (m_rangeCall && m_rangeCall->GetState() == CallContext::CallInProgress && timeoutMs != 0) m_rangeCall->Wait(timeoutMs);
        ScopedLock guard(CallContext::GetStoreLock());
        found = TakeID(id);
    }
    if (!found) id = 0;
    return found;
}

void IDGenerator::OperationCompleted(Operation& operation) {
    MasterMove move;
    if (!ReadMasterMove(operation, move) || !(move.newMaster == move.protocol->GetLocalStation())) return;
    ReplicaProtocol* protocol = move.protocol;
    m_first = m_last - m_first > TakeOverGap ? m_first + TakeOverGap : m_last;
    // A request still addressed to the former master is of no use now.
    m_nextFirst = m_nextLast = 0;
    protocol->UpdateDataSet(*this, MasterRange);
}

}  // namespace Replication
