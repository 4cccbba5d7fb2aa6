#include "replication/Replica/ReplicaProtocol.h"

#include "replication/Core/SystemComponent.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Job.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/ChangeDupSet.h"
#include "replication/Replica/AuthenticationInfo.h"
#include "replication/Replica/JobJoinSession.h"
#include "replication/Replica/JobProcessFault.h"
#include "replication/Replica/JobProcessJoinRequest.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/WellKnownHandle.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/RootRO.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationConnectionManager.h"
#include "replication/Replica/StationJob.h"
#include "replication/Replica/StationManager.h"
#include "replication/Transport/EndPoint.h"
#include "replication/Transport/RUDPEndPoint.h"

namespace Replication {

namespace {
// One received message on its way through the scheduler.
// With an end point, a join message on a connection that serves no station yet.
class JobProcessMessage : public Job {
public:
    JobProcessMessage(ProtocolLink* link, Message* message, RUDPEndPoint* endPoint = nullptr)
        : Job(u"JobProcessMessage"), m_link(link), m_message(message), m_endPoint(endPoint) {
        if (m_endPoint) m_endPoint->Acquire();
    }
    ~JobProcessMessage() override {
        ReplicaProtocol::ReleaseMessage(m_message);
        if (m_endPoint) m_endPoint->GiveBack();
        m_link->Release();
    }
    void Execute() override {
        ReplicaProtocol* protocol = m_link->Get();
        if (protocol && m_message) {
            if (m_endPoint) protocol->ProcessJoinMessage(*m_message, m_endPoint);
            else if (!protocol->ProcessMessage(*m_message)) m_message = nullptr;
        }
        SetState(Complete);
    }

private:
    ProtocolLink* m_link;
    Message* m_message;
    RUDPEndPoint* m_endPoint;
};
}  // namespace

ReplicaProtocol::ReplicaProtocol(ObjectStore& store)
    : m_store(store), m_everyStation(*this), m_stations(new StationManager(*this)), m_session(new SessionContext), m_dropped(0),
      m_link(new ProtocolLink(this)) {
    m_joinProcessing = new SystemComponent(u"Join processing");
    m_faultProcessing = new SystemComponent(u"Fault processing");
    m_faultProcessing->Initialize();
    m_store.SetProtocol(this);
    m_store.GetOperationDispatcher().Register(&m_everyStation);
    BundlingPolicy::AddFlusher(this);
}

ReplicaProtocol::~ReplicaProtocol() {
    BundlingPolicy::RemoveFlusher(this);
    m_store.GetOperationDispatcher().Unregister(&m_everyStation);
    if (m_store.GetProtocol() == this) m_store.SetProtocol(nullptr);
    // Messages still queued, and postponed calls, find no protocol now.
    {
        ScopedLock guard(CallContext::GetStoreLock());
        m_link->Cut();
    }
    m_link->Release();
    m_calls.EndAllCalls();
    m_calls.UnregisterAll();
    m_stations->Release();
    delete m_session;
    m_joinProcessing->Release();
    m_faultProcessing->Release();
}

ProtocolLink* ReplicaProtocol::GetLink() const {
    m_link->AddRef();
    return m_link;
}

ROHandle ReplicaProtocol::GetLocalStation() const { return m_store.GetLocalStation(); }

void ReplicaProtocol::SetLocalStation(ROHandle station) {
    m_store.SetLocalStation(station);
    if (auto* connections = dynamic_cast<StationConnectionManager*>(m_stations->GetConnectionManager()))
        connections->SetLocalStation(station);
}

ROHandle ReplicaProtocol::GetStationOf(const EndPoint* endPoint) const {
    if (!endPoint) return ROHandle();
    const ROHandle station(endPoint->GetPID());
    if (station.GetClassID() != Station::GetClassID() || station.GetObjectID() == 0 || station == GetLocalStation())
        return ROHandle();
    // A peer names its station when it connects; the name holds only while
    // no other end point serves that station.
    Station* object = Station::Find(m_store, station);
    RUDPEndPoint* serving = object ? object->GetEndPoint() : nullptr;
    if (serving && serving != endPoint) return ROHandle();
    return station;
}

bool ReplicaProtocol::IsReachable(ROHandle station) const {
    if (station.GetValue() == 0) return false;
    if (station == GetLocalStation()) return true;
    Station* object = Station::Find(m_store, station);
    return object && object->IsConnected();
}

std::vector<uint32> ReplicaProtocol::GetOtherStations() const {
    std::vector<uint32> out;
    for (Station* station : Station::All(m_store))
        if (!(station->GetHandle() == GetLocalStation()) && station->IsConnected()) out.push_back(station->GetHandle().GetValue());
    return out;
}

void ReplicaProtocol::FlushAllBundles() {
    for (Station* station : Station::All(m_store))
        if (!(station->GetHandle() == GetLocalStation())) station->FlushBundle();
}

void ReplicaProtocol::DataReceived(EndPoint* endPoint, Buffer* message) {
    if (message) ProcessPacket(endPoint, *message);
}

void ReplicaProtocol::EndPointFaulted(EndPoint* endPoint, uint8 reason) {
    (void)reason;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        m_participants.UnregisterParticipant(endPoint);
    }
    const ROHandle station = GetStationOf(endPoint);
    if (station.GetValue() != 0) StartFaultProcessing(station);
}

void ReplicaProtocol::EndPointDisconnected(EndPoint* endPoint) {
    {
        ScopedLock guard(CallContext::GetStoreLock());
        m_participants.UnregisterParticipant(endPoint);
    }
    const ROHandle station = GetStationOf(endPoint);
    if (station.GetValue() != 0 && Station::Find(m_store, station)) m_stations->DisconnectStation(station);
}

void ReplicaProtocol::StartFaultProcessing(ROHandle station) {
    if (station.GetValue() == 0 || station == GetLocalStation()) return;
    auto* job = new JobProcessFault(GetLink(), station);
    if (job->ShouldAbort(*this)) {
        job->Release();
        return;
    }
    if (Scheduler* scheduler = Scheduler::GetCurrent()) {
        // The station's other faults and what its departure sets off reach
        // this station first.
        job->WaitFor(JobProcessFault::FirstRunDelayMs);
        scheduler->QueueJob(job);
        return;
    }
    job->SetState(Job::Running);
    job->Execute();
    job->Release();
}

void ReplicaProtocol::ReleaseSystemReferences(ROHandle station) {
    m_calls.CancelCallsToStation(station);
    std::vector<ReplicatedObject*> objects;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        const ObjectMap& all = m_store.GetAll();
        for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key)) objects.push_back(all.Find(key));
    }
    for (ReplicatedObject* object : objects) {
        ScopedLock guard(CallContext::GetStoreLock());
        if (!object->IsInDuplicationSet(station)) continue;
        if (object->IsADuplicationMaster(GetLocalStation()) && !m_calls.IsCallOutstanding(object->GetHandle(), ROHandle())) {
            ChangeDupSet remove(*this, GetLocalStation(), object->GetHandle(), station, false, true);
            object->ApplyOperation(remove);
        } else {
            object->RemoveFromDuplicationSet(station);
        }
    }
    if (m_stations->GetInitialStation() == station) m_stations->ClearInitialEndPoint();
}

void ReplicaProtocol::RemoveStationObject(Station& station) {
    if (station.IsLocal(GetLocalStation())) return;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (!(station.GetFlags() & ReplicatedObject::InStore)) return;
        m_store.Remove(station.GetHandle());
    }
    station.ReleaseMainReference();
}

void ReplicaProtocol::QueueLocalEOS(ROHandle station) {
    Message* message = CreateMessage(EOS);
    message->AddUInt32(station.GetValue());
    QueueMessage(message, GetLocalStation(), nullptr, false);
}

uint32 ReplicaProtocol::DuplicateOnEveryStation(ReplicatedObject& object) {
    uint32 added = 0;
    if (!object.IsADuplicationMaster(GetLocalStation())) return 0;
    for (Station* station : Station::All(m_store)) {
        if (station->GetHandle() == GetLocalStation() || object.IsInDuplicationSet(station->GetHandle())) continue;
        if (!station->AcceptsObject(object) || !station->IsConnected()) continue;
        if (AddDuplicaLocation(object, station->GetHandle())) ++added;
    }
    return added;
}

bool ReplicaProtocol::GoesToEveryStation(const ReplicatedObject& object) {
    return WellKnownHandle::IsWellKnown(object.GetHandle()) || object.DuplicateOnEveryStation();
}

void ReplicaProtocol::StationChanged(Station& station) {
    const ROHandle local = GetLocalStation();
    const ROHandle handle = station.GetHandle();
    if (handle == local || !station.IsADuplica(local)) return;
    // The session master pairs a participant that masters its own object
    // with every other participant.
    if (Session::GetLocalRole(m_store) == Session::MasterRole && station.GetState() == StationState::Participating &&
        station.GetMasterStation() == handle) {
        for (Station* other : Station::All(m_store)) {
            if (other == &station || other->GetHandle() == local || !other->IsADuplica(local) ||
                other->GetState() != StationState::Participating)
                continue;
            RootRO::AddDuplicaLocation(*this, station, local, other->GetHandle(), false, ROHandle());
            RootRO::AddDuplicaLocation(*this, *other, local, handle, false, ROHandle());
        }
    }
    if (!station.IsConnected()) return;
    std::vector<ReplicatedObject*> served;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        const ObjectMap& all = m_store.GetAll();
        for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key)) {
            ReplicatedObject* object = all.Find(key);
            if (object && object->IsADuplicationMaster(local) && GoesToEveryStation(*object) &&
                !object->IsInDuplicationSet(handle) && station.AcceptsObject(*object))
                served.push_back(object);
        }
    }
    for (ReplicatedObject* object : served) AddDuplicaLocation(*object, handle);
}

uint32 ReplicaProtocol::PrepareStation(ROHandle station, bool refuseLeaving, JobConnectStation** connection) {
    if (connection) *connection = nullptr;
    if (station == GetLocalStation()) return StationManager::Usable;
    Station* object = Station::Find(m_store, station);
    if (refuseLeaving && object && (object->IsLeaving() || object->IsEndPointFaulty())) return StationManager::CannotConnect;
    if (object && (object->GetFlags() & ReplicatedObject::MainReference) && object->IsConnected()) return StationManager::Usable;
    const uint32 state = m_stations->ConnectStation(station);
    if (state != StationManager::Connecting) return state;
    StationJob* pending = m_stations->GetStationJob(station);
    if (!pending || !pending->IsConnectionJob()) return StationManager::CannotConnect;
    if (connection) *connection = static_cast<JobConnectStation*>(pending);
    return StationManager::Connecting;
}

bool ReplicaProtocol::AdmitFromStation(ROHandle source, Job* job) {
    JobConnectStation* connection = nullptr;
    const uint32 state = PrepareStation(source, false, &connection);
    if (state == StationManager::Usable) return true;
    if (state == StationManager::Connecting) {
        job->SetState(Job::Suspended);
        connection->AddWaitingJob(job);
        return false;
    }
    ++m_dropped;
    return false;
}

void ReplicaProtocol::ProcessPacket(EndPoint* endPoint, const Buffer& packet) {
    // A copy: the sender may keep writing its own message (a call kept to be sent again).
    Buffer* copy = new Buffer(packet.GetSize() + 1);
    copy->WriteAt(packet.GetData(), packet.GetSize(), 0);
    Message* message = new Message(copy);
    copy->Release();
    const ROHandle source = endPoint ? GetStationOf(endPoint) : GetLocalStation();
    auto* rudp = dynamic_cast<RUDPEndPoint*>(endPoint);
    // Join messages go by their end point: the joiner has no station yet,
    // and the joiner's way to its master may already name the master
    // (its connection handshake does) before the welcome is read.
    const uint8 kind = packet.GetSize() > Message::HeaderSize ? packet.GetData()[Message::HeaderSize] : static_cast<uint8>(IGNORE);
    if (message->IsValid() && rudp &&
        (kind == JOIN_REQUEST || kind == JOIN_RESPONSE || kind == GET_PARTICIPANTS_REQUEST || kind == GET_PARTICIPANTS_RESPONSE)) {
        message->SetTime(Time::GetLayerTime());
        Scheduler* scheduler = Scheduler::GetCurrent();
        if (!scheduler) {
            ProcessJoinMessage(*message, rudp);
            ReleaseMessage(message);
            return;
        }
        scheduler->QueueJob(new JobProcessMessage(GetLink(), message, rudp), false);
        return;
    }
    if (!message->IsValid() || source.GetValue() == 0) {
        ++m_dropped;
        ReleaseMessage(message);
        return;
    }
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
    Job* job = new JobProcessMessage(GetLink(), message);
    // Messages from a station that is still being connected wait for it.
    if (source == GetLocalStation() || atFront) {
        scheduler->QueueJob(job, atFront);
        return;
    }
    if (AdmitFromStation(source, job)) scheduler->QueueJob(job, atFront);
    else job->Release();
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

Message* ReplicaProtocol::CreateJoinRequestMessage() const {
    Message* message = CreateMessage(JOIN_REQUEST);
    AuthenticationInfo::Own(GetJoinOptions()).Write(*message);
    m_session->GetLocalIdentification().Write(*message);
    return message;
}

Message* ReplicaProtocol::CreateJoinResponseMessage(uint8 code) {
    Message* message = CreateMessage(JOIN_RESPONSE);
    message->AddByte(code);
    return message;
}

bool ReplicaProtocol::ProcessJoinMessage(Message& message, RUDPEndPoint* endPoint) {
    uint8 kind = 0;
    if (m_store.AreROsTerminated() || !endPoint || !message.ExtractByte(kind)) return false;
    if (kind == JOIN_REQUEST) {
        AuthenticationInfo authentication;
        StationIdentification identification;
        if (!authentication.Read(message) || !identification.Read(message) || m_store.IsRestricted()) {
            ++m_dropped;
            return false;
        }
        Scheduler* scheduler = Scheduler::GetCurrent();
        if (!scheduler) return false;
        scheduler->QueueJob(new JobProcessJoinRequest(*this, endPoint, authentication, identification), false);
        return true;
    }
    if (kind == GET_PARTICIPANTS_REQUEST) return AnswerParticipantsRequest(message, endPoint);
    uint8 code = 0;
    if (kind == GET_PARTICIPANTS_RESPONSE) {
        std::vector<StationURLList> lists;
        bool accepted = false;
        if (!m_pendingJoin || m_pendingJoin->GetMasterEndPoint() != endPoint || !message.ExtractBool(accepted) ||
            (accepted && !ParticipationManager::ReadParticipantLists(message, lists))) {
            ++m_dropped;
            return false;
        }
        // This layer's joins have no participant phase to go on with: an
        // accepted list ends the join as failed, a refusal as refused.
        m_pendingJoin->SetJoinStatus(accepted ? JobJoinSession::ParticipantsAccepted : JobJoinSession::ParticipantsRefused);
        return true;
    }
    // Only the end point this station's own join goes through answers it.
    if (kind != JOIN_RESPONSE || !m_pendingJoin || m_pendingJoin->GetMasterEndPoint() != endPoint || !message.ExtractByte(code)) {
        ++m_dropped;
        return false;
    }
    if (code != JobProcessJoinRequest::WelcomeCode) {
        m_pendingJoin->SetJoinStatus(code);
        return true;
    }
    uint32 assigned = 0, master = 0;
    if (!message.ExtractUInt32(assigned) || !message.ExtractUInt32(master) || ROHandle(assigned).GetClassID() != Station::GetClassID() ||
        ROHandle(master).GetClassID() != Station::GetClassID() || ROHandle(assigned).GetObjectID() == 0 ||
        ROHandle(master).GetObjectID() == 0 || assigned == master || !m_stations->ReadStationURLs(message)) {
        ++m_dropped;
        return false;
    }
    m_pendingJoin->DeliverWelcome(ROHandle(assigned), ROHandle(master));
    return true;
}

bool ReplicaProtocol::AnswerParticipantsRequest(Message& request, RUDPEndPoint* endPoint) {
    Message* answer = CreateMessage(GET_PARTICIPANTS_RESPONSE);
    {
        ScopedLock guard(CallContext::GetStoreLock());
        const bool accepts = !m_store.IsRestricted() && Session::AcceptsJoins(*this);
        answer->AddBool(accepts);
        if (accepts) {
            m_participants.WriteParticipants(*answer, endPoint);
            if (!m_participants.RegisterParticipant(endPoint, request)) ++m_dropped;
        }
    }
    endPoint->Send(*answer->GetBuffer(), RUDPEndPoint::SendReliable);
    ReleaseMessage(answer);
    return true;
}

Message* ReplicaProtocol::CreateDeleteMessage(ROHandle object) {
    Message* message = CreateMessage(DELETE);
    message->AddUInt32(object.GetValue());
    return message;
}

Message* ReplicaProtocol::CreateActionMessage(ROHandle object, uint16 methodID) {
    Message* message = CreateMessage(ACTION);
    message->AddValues(object.GetValue(), methodID);
    return message;
}

Message* ReplicaProtocol::CreateCallOutcomeMessage(uint16 callID, uint32 outcome) {
    Message* message = CreateMessage(CALL_OUTCOME);
    message->AddValues(callID, static_cast<int32>(outcome));
    return message;
}

Message* ReplicaProtocol::CreateRMCCallMessage(RMCContext& call) {
    if (m_calls.RegisterCall(call) == 0) return nullptr;
    Message* message = CreateMessage(RMC_CALL);
    message->AddValues(call.GetRMCID(), call.GetROFlags(), call.GetCallerStation().GetValue(),
                       call.GetTargetObject().GetValue(), call.GetMethodID());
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
    message->AddValues(fetch.GetRMCID(), fetch.GetTargetObject().GetValue(), GetLocalStation().GetValue());
    return message;
}

void ReplicaProtocol::ReleaseMessage(Message* message) { delete message; }

bool ReplicaProtocol::Send(ROHandle station, const Message& message, uint32 reliability) {
    if (station.GetValue() == 0) return false;
    if (station == GetLocalStation()) {
        Buffer* bytes = message.GetBuffer();
        if (!bytes) return false;
        ProcessPacket(nullptr, *bytes);
        return true;
    }
    Station* object = Station::Find(m_store, station);
    return object && object->SendMessage(*this, message, reliability);
}

uint32 ReplicaProtocol::UpdateDataSet(ReplicatedObject& object, uint8 dataSetID) {
    const ROClass* cls = ROClassesTable::GetClass(object.GetHandle().GetClassID());
    DataSetDescriptor* descriptor = cls ? cls->FindDataSet(dataSetID) : nullptr;
    DataSetUpdateProtocol* members = descriptor ? descriptor->GetUpdateProtocol() : nullptr;
    if (!members || !object.IsADuplicationMaster(GetLocalStation())) return 0;
    const uint64 time = Time::GetStampTime().GetValue();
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

bool ReplicaProtocol::DeleteObject(ReplicatedObject& object) { return object.Delete(m_store); }

ReplicatedObject* ReplicaProtocol::FindObject(ROHandle handle) const {
    ScopedLock guard(CallContext::GetStoreLock());
    return m_store.Contains(handle) ? m_store.Find(handle) : nullptr;
}

}  // namespace Replication
