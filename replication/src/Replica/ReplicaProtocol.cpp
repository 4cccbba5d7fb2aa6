#include "replication/Replica/ReplicaProtocol.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Job.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Transport/EndPoint.h"
#include "replication/Transport/RUDPEndPoint.h"

namespace Replication {

namespace {
// One received message on its way through the scheduler.
class JobProcessMessage : public Job {
public:
    JobProcessMessage(ProtocolLink* link, Message* message) : Job(u"JobProcessMessage"), m_link(link), m_message(message) {}
    ~JobProcessMessage() override {
        ReplicaProtocol::ReleaseMessage(m_message);
        m_link->Release();
    }
    void Execute() override {
        ReplicaProtocol* protocol = m_link->Get();
        if (protocol && m_message && !protocol->ProcessMessage(*m_message)) m_message = nullptr;
        SetState(Complete);
    }

private:
    ProtocolLink* m_link;
    Message* m_message;
};
}  // namespace

ReplicaProtocol::ReplicaProtocol(ObjectStore& store) : m_store(store), m_dropped(0), m_link(new ProtocolLink(this)) {}

ReplicaProtocol::~ReplicaProtocol() {
    // Messages still queued, and postponed calls, find no protocol now.
    {
        ScopedLock guard(CallContext::GetStoreLock());
        m_link->Cut();
    }
    m_link->Release();
    m_calls.EndAllCalls();
    m_calls.UnregisterAll();
}

ProtocolLink* ReplicaProtocol::GetLink() const {
    m_link->AddRef();
    return m_link;
}

ROHandle ReplicaProtocol::GetLocalStation() const { return m_store.GetLocalStation(); }

bool ReplicaProtocol::BindStation(ROHandle station, EndPoint* endPoint) {
    if (station.GetValue() == 0 || !endPoint || station == GetLocalStation()) return false;
    ScopedLock guard(CallContext::GetStoreLock());
    if (m_endPoints.count(station.GetValue())) return false;
    for (const auto& entry : m_endPoints)
        if (entry.second == endPoint) return false;
    m_endPoints[station.GetValue()] = endPoint;
    return true;
}

void ReplicaProtocol::UnbindStation(ROHandle station) {
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (m_endPoints.erase(station.GetValue()) == 0) return;
    }
    m_calls.CancelCallsToStation(station);
}

EndPoint* ReplicaProtocol::GetEndPoint(ROHandle station) const {
    ScopedLock guard(CallContext::GetStoreLock());
    auto it = m_endPoints.find(station.GetValue());
    return it == m_endPoints.end() ? nullptr : it->second;
}

ROHandle ReplicaProtocol::GetStationOf(const EndPoint* endPoint) const {
    ScopedLock guard(CallContext::GetStoreLock());
    for (const auto& entry : m_endPoints)
        if (entry.second == endPoint) return ROHandle(entry.first);
    return ROHandle();
}

bool ReplicaProtocol::IsReachable(ROHandle station) const {
    return station.GetValue() != 0 && (station == GetLocalStation() || GetEndPoint(station) != nullptr);
}

std::vector<uint32> ReplicaProtocol::GetOtherStations() const {
    ScopedLock guard(CallContext::GetStoreLock());
    std::vector<uint32> out;
    for (const auto& entry : m_endPoints) out.push_back(entry.first);
    return out;
}

void ReplicaProtocol::DataReceived(EndPoint* endPoint, Buffer* message) {
    if (message) ProcessPacket(endPoint, *message);
}

void ReplicaProtocol::EndPointFaulted(EndPoint* endPoint, uint8 reason) {
    (void)reason;
    EndPointDisconnected(endPoint);
}

void ReplicaProtocol::EndPointDisconnected(EndPoint* endPoint) {
    const ROHandle station = GetStationOf(endPoint);
    if (station.GetValue() != 0) UnbindStation(station);
}

void ReplicaProtocol::ProcessPacket(EndPoint* endPoint, const Buffer& packet) {
    // A copy: the sender may keep writing its own message (a call kept to be sent again).
    Buffer* copy = new Buffer(packet.GetSize() + 1);
    copy->WriteAt(packet.GetData(), packet.GetSize(), 0);
    Message* message = new Message(copy);
    copy->Release();
    if (!message->IsValid()) {
        ++m_dropped;
        ReleaseMessage(message);
        return;
    }
    const ROHandle source = endPoint ? GetStationOf(endPoint) : GetLocalStation();
    QueueMessage(message, source, endPoint, false);
}

void ReplicaProtocol::QueueMessage(Message* message, ROHandle source, EndPoint* endPoint, bool atFront) {
    (void)endPoint;
    if (!message) return;
    message->SetTime(Time::GetLayerTime());
    message->SetSourceStation(source.GetValue());
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!scheduler) {
        if (ProcessMessage(*message)) ReleaseMessage(message);
        return;
    }
    scheduler->QueueJob(new JobProcessMessage(GetLink(), message), atFront);
}

bool ReplicaProtocol::ProcessMessage(Message& message) {
    if (m_store.AreROsTerminated()) return true;
    uint8 kind = 0;
    if (!message.ExtractByte(kind)) {
        ++m_dropped;
        return true;
    }
    if (m_store.IsRestricted()) {
        switch (kind) {
        case CALL_OUTCOME: case RMC_CALL: case RMC_RESPONSE: case BUNDLE: case ROPROTOCOL: case EOS: break;
        default: kind = IGNORE; break;
        }
    }
    return HandleMessage(message, kind);
}

Message* ReplicaProtocol::CreateMessage(uint8 kind) {
    Message* message = new Message();
    message->AddByte(kind);
    return message;
}

Message* ReplicaProtocol::CreateUpdateMessage(ROHandle object, uint8 dataSetID) {
    Message* message = CreateMessage(UPDATE);
    message->AddUInt32(object.GetValue()).AddByte(dataSetID);
    return message;
}

Message* ReplicaProtocol::CreateDeleteMessage(ROHandle object) {
    Message* message = CreateMessage(DELETE);
    message->AddUInt32(object.GetValue());
    return message;
}

Message* ReplicaProtocol::CreateActionMessage(ROHandle object, uint16 methodID) {
    Message* message = CreateMessage(ACTION);
    message->AddUInt32(object.GetValue()).AddUInt16(methodID);
    return message;
}

Message* ReplicaProtocol::CreateCallOutcomeMessage(uint16 callID, uint32 outcome) {
    Message* message = CreateMessage(CALL_OUTCOME);
    message->AddUInt16(callID).AddInt32(static_cast<int32>(outcome));
    return message;
}

Message* ReplicaProtocol::CreateRMCCallMessage(RMCContext& call) {
    if (m_calls.RegisterCall(call) == 0) return nullptr;
    Message* message = CreateMessage(RMC_CALL);
    message->AddUInt16(call.GetRMCID())
        .AddUInt32(call.GetROFlags())
        .AddUInt32(call.GetCallerStation().GetValue())
        .AddUInt32(call.GetTargetObject().GetValue())
        .AddUInt16(call.GetMethodID());
    return message;
}

Message* ReplicaProtocol::CreateRMCResponseMessage(const CallMethod& operation) {
    Message* message = CreateMessage(RMC_RESPONSE);
    message->AddUInt16(operation.GetCallID());
    return message;
}

Message* ReplicaProtocol::CreateFetchMessage(ROCallContext& fetch) {
    if (m_calls.RegisterCall(fetch) == 0) return nullptr;
    Message* message = CreateMessage(FETCH);
    message->AddUInt16(fetch.GetRMCID()).AddUInt32(fetch.GetTargetObject().GetValue()).AddUInt32(GetLocalStation().GetValue());
    return message;
}

void ReplicaProtocol::ReleaseMessage(Message* message) { delete message; }

bool ReplicaProtocol::Send(ROHandle station, const Message& message, uint32 reliability) {
    if (station.GetValue() == 0) return false;
    Buffer* bytes = message.GetBuffer();
    if (!bytes) return false;
    if (station == GetLocalStation()) {
        ProcessPacket(nullptr, *bytes);
        return true;
    }
    ScopedLock guard(CallContext::GetStoreLock());
    EndPoint* endPoint = GetEndPoint(station);
    if (!endPoint) return false;
    return endPoint->Send(*bytes, reliability & Reliable ? RUDPEndPoint::SendReliable : 0).IsSuccess();
}

uint32 ReplicaProtocol::UpdateDataSet(ReplicatedObject& object, uint8 dataSetID) {
    const ROClass* cls = ROClassesTable::GetClass(object.GetHandle().GetClassID());
    DataSetDescriptor* descriptor = cls ? cls->FindDataSet(dataSetID) : nullptr;
    DataSetUpdateProtocol* members = descriptor ? descriptor->GetUpdateProtocol() : nullptr;
    if (!members || !object.IsADuplicationMaster(GetLocalStation())) return 0;
    const uint64 time = Time::GetLayerTime().GetValue();
    if (!descriptor->BeginUpdate(object, dataSetID, time)) return 0;
    if (members->HasCustomUpdate()) {
        const uint32 reached = members->CustomUpdate(object, dataSetID, time);
        descriptor->EndUpdate(object, dataSetID, time, reached);
        return reached;
    }
    std::vector<uint32, LayerAllocator<uint32>> stations;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        stations = object.GetDuplicationSet();
    }
    if (stations.empty()) return 0;
    Message* message = CreateUpdateMessage(object.GetHandle(), dataSetID);
    members->WriteMembers(object, dataSetID, time, *message, false);
    const uint32 reliability = members->IsReliable(object, dataSetID) ? Reliable : 0;
    uint32 reached = 0;
    for (uint32 station : stations) reached += Send(ROHandle(station), *message, reliability) ? 1 : 0;
    ReleaseMessage(message);
    descriptor->EndUpdate(object, dataSetID, time, reached);
    return reached;
}

bool ReplicaProtocol::DeleteObject(ReplicatedObject& object) {
    if (!object.IsADuplicationMaster(GetLocalStation())) return object.Delete(m_store);
    std::vector<uint32, LayerAllocator<uint32>> stations;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        stations = object.GetDuplicationSet();
    }
    if (!stations.empty()) {
        Message* message = CreateDeleteMessage(object.GetHandle());
        for (uint32 station : stations) Send(ROHandle(station), *message, Reliable);
        ReleaseMessage(message);
    }
    return object.Delete(m_store);
}

ReplicatedObject* ReplicaProtocol::FindObject(ROHandle handle) const {
    ScopedLock guard(CallContext::GetStoreLock());
    return m_store.Contains(handle) ? m_store.Find(handle) : nullptr;
}

}  // namespace Replication
