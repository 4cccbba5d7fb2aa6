#include "replication/Replica/StationJob.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/Operation.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"
#include "replication/Transport/ConnectionManager.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/RUDPTransport.h"

namespace Replication {

namespace {
// An operation that needed the station, run once it is connected.
class JobExecuteDelayedOperation : public Job {
public:
    JobExecuteDelayedOperation(ObjectStore& store, Operation* operation)
        : Job(u"JobExecuteDelayedOperation"), m_store(store), m_operation(operation) {}
    ~JobExecuteDelayedOperation() override { delete m_operation; }
    void Execute() override {
        ReplicatedObject* target = nullptr;
        {
            ScopedLock guard(CallContext::GetStoreLock());
            const ROHandle handle = m_operation->GetTargetHandle();
            target = m_store.Contains(handle) ? m_store.Find(handle) : nullptr;
            if (target && !target->AddReference()) target = nullptr;
        }
        if (target) {
            target->ApplyOperation(*m_operation);
            target->ReleaseReference();
        }
        SetState(Complete);
    }

private:
    ObjectStore& m_store;
    Operation* m_operation;
};
}  // namespace

StationJob::StationJob(const WChar* name, StationManager& manager, ROHandle station)
    : StepSequenceJob(name), m_manager(manager), m_station(station), m_cancelRequested(false), m_released(false) {
    m_traceArgument = 0x4000;
}

StationJob::~StationJob() { ReleaseFromManager(); }

void StationJob::ReleaseFromManager() {
    if (m_released) return;
    m_released = true;
    m_manager.StationJobEnded(this);
}

JobConnectStation::JobConnectStation(StationManager& manager, ROHandle station)
    : StationJob(u"JobConnectStation", manager, station), m_use(&manager, u"JobConnectStation"), m_found(nullptr),
      m_handshake(REPL_RESULT(ResultCode::Success)), m_completing(false), m_connection(new CallContext), m_incomingLeft(0),
      m_fetch(nullptr), m_urlCall(nullptr) {
    m_techniques.push_back(Step{REPL_STEP(JobConnectStation, TryConnectViaUndelete)});
    m_techniques.push_back(Step{REPL_STEP(JobConnectStation, TryConnectViaInitialEndPoint)});
    m_techniques.push_back(Step{REPL_STEP(JobConnectStation, TryConnectViaIncomingEndPoint)});
    m_techniques.push_back(Step{REPL_STEP(JobConnectStation, TryConnectViaURLs)});
    m_techniques.push_back(Step{REPL_STEP(JobConnectStation, TryWaitingForIncomingEndPoint)});
    if (manager.IsDepartedStation(station)) SetStep(REPL_STEP(JobConnectStation, ConnectionFailed));
    else SetStep(REPL_STEP(JobConnectStation, SelectConnectionTechnique));
}

JobConnectStation::~JobConnectStation() {
    if (m_fetch) m_fetch->CancelAndRelease(CallOutcome::ErrorStationNotReached);
    if (m_connection) m_connection->Release();
    if (m_urlCall) m_urlCall->CancelAndRelease(CallOutcome::ErrorStationNotReached);
    ForgetFoundEndPoint();
    for (Job* job : m_waiting) {
        job->SetState(Complete);
        job->Release();
    }
    m_waiting.clear();
}

void JobConnectStation::BeforeStep() {
    if (GetStepName()) m_trace.push_back(GetStepName());
    if (m_completing) return;
    const uint32 state = GetManager().GetState();
    if (state == SystemComponent::Terminating || state == SystemComponent::TerminatingInUse || IsCancelRequested())
        SetStep(REPL_STEP(JobConnectStation, ConnectionCancelled));
}

void JobConnectStation::AddWaitingJob(Job* job) {
    if (!job) return;
    job->AddRef();
    m_waiting.push_back(job);
}

void JobConnectStation::AddWaitingOperation(const Operation& operation) {
    Operation* copy = operation.Clone();
    if (!copy) return;
    Job* job = new JobExecuteDelayedOperation(GetManager().GetProtocol().GetStore(), copy);
    job->SetState(Suspended);
    m_waiting.push_back(job);
}

void JobConnectStation::ForgetFoundEndPoint() {
    if (m_found) m_found->GiveBack();
    m_found = nullptr;
}

void JobConnectStation::SelectConnectionTechnique() {
    if (m_techniques.empty()) {
        SetStep(REPL_STEP(JobConnectStation, ConnectionFailed));
        return;
    }
    const Step next = m_techniques.front();
    m_techniques.erase(m_techniques.begin());
    SetStep(next);
}

void JobConnectStation::TryConnectViaUndelete() {
    Station* station = Station::Find(GetManager().GetProtocol().GetStore(), GetStation());
    if (!station || station->IsEndPointFaulty()) {
        SetStep(REPL_STEP(JobConnectStation, SelectConnectionTechnique));
        return;
    }
    switch (station->GetState()) {
    case StationState::JoiningSession:
    case StationState::Participating:
        if (station->IsConnected()) SetStep(REPL_STEP(JobConnectStation, CompleteConnection));
        else SetStep(REPL_STEP(JobConnectStation, SelectConnectionTechnique));
        return;
    case StationState::CreatingSession:
        // The creator is still making the session: look again shortly.
        WaitFor(IncomingRetryMs);
        return;
    default: SetStep(REPL_STEP(JobConnectStation, ConnectionFailed)); return;
    }
}

void JobConnectStation::TryConnectViaInitialEndPoint() {
    StationManager& manager = GetManager();
    RUDPEndPoint* initial = manager.GetInitialEndPoint();
    if (manager.GetInitialStation() == GetStation() && initial && initial->IsConnected()) {
        initial->Acquire();
        m_found = initial;
        SetStep(REPL_STEP(JobConnectStation, CompleteConnection));
        return;
    }
    SetStep(REPL_STEP(JobConnectStation, SelectConnectionTechnique));
}

void JobConnectStation::TryConnectViaIncomingEndPoint() {
    m_incomingLeft = IncomingAttempts;
    SetStep(REPL_STEP(JobConnectStation, TryConnectViaIncomingEndPointImpl));
}

void JobConnectStation::TryWaitingForIncomingEndPoint() {
    m_incomingLeft = WaitingAttempts;
    SetStep(REPL_STEP(JobConnectStation, TryConnectViaIncomingEndPointImpl));
}

void JobConnectStation::TryConnectViaIncomingEndPointImpl() {
    if (m_incomingLeft) --m_incomingLeft;
    RUDPTransport* transport = GetManager().GetTransport();
    RUDPEndPoint* incoming = transport ? transport->FindEndPointByPID(GetStation().GetValue()) : nullptr;
    if (!incoming || !incoming->IsAccepted()) {
        RetryIncomingOrNext();
        return;
    }
    incoming->Acquire();
    m_found = incoming;
    // An end point that finished its handshake already is the connection.
    if (incoming->IsConnected()) {
        SetStep(REPL_STEP(JobConnectStation, CompleteConnection));
        return;
    }
    Message data;
    data.AddUInt32(GetManager().GetProtocol().GetLocalStation().GetValue()).AddUInt32(GetStation().GetValue());
    m_handshake = REPL_RESULT(ResultCode::Success);
    AddRef();
    SetState(Suspended);
    SetStep(REPL_STEP(JobConnectStation, ProcessIncomingConnectionResult));
    const Result started = incoming->Connect(data.GetBuffer(), nullptr, &JobConnectStation::OnHandshake, this, ConnectionTimeoutMs);
    if (started.IsSuccess()) return;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (GetState() == Suspended) SetState(Running);
    }
    Release();
    ForgetFoundEndPoint();
    RetryIncomingOrNext();
}

void JobConnectStation::OnHandshake(RUDPEndPoint*, const Result& result, void* context) {
    auto* job = static_cast<JobConnectStation*>(context);
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (job->GetState() == Suspended) {
            job->m_handshake = result;
            job->SetState(Ready);
        }
    }
    job->Release();
}

void JobConnectStation::ProcessIncomingConnectionResult() {
    if (m_handshake.IsSuccess() && m_found && m_found->IsConnected()) {
        SetStep(REPL_STEP(JobConnectStation, CompleteConnection));
        return;
    }
    ForgetFoundEndPoint();
    RetryIncomingOrNext();
}

void JobConnectStation::RetryIncomingOrNext() {
    if (m_incomingLeft > 0) {
        SetStep(REPL_STEP(JobConnectStation, TryConnectViaIncomingEndPointImpl));
        WaitFor(IncomingRetryMs);
        return;
    }
    SetStep(REPL_STEP(JobConnectStation, SelectConnectionTechnique));
}

void JobConnectStation::TryConnectViaURLs() {
    if (GetManager().GetStationURLs(GetStation(), m_urls)) SetStep(REPL_STEP(JobConnectStation, PrepareURLs));
    else SetStep(REPL_STEP(JobConnectStation, RetrieveURLs));
}

void JobConnectStation::RetrieveURLs() {
    ReplicaProtocol& protocol = GetManager().GetProtocol();
    if (!Session::GetInstance(protocol.GetStore())) {
        SetStep(REPL_STEP(JobConnectStation, SelectConnectionTechnique));
        return;
    }
    if (m_urlCall) m_urlCall->Release();
    m_urls.clear();
    m_urlCall = Session::PrepareRetrieveURLs(protocol, GetStation(), &m_urls);
    m_urlCall->ClearROFlags(ROCallContext::Synchronous);
    m_urlCall->SetROFlags(ROCallContext::MasterWithoutMigration | ROCallContext::ToMaster);
    if (!m_urlCall->Call()) {
        SetStep(REPL_STEP(JobConnectStation, ConnectionFailed));
        return;
    }
    SetStep(REPL_STEP(JobConnectStation, WaitForURLs));
}

void JobConnectStation::WaitForURLs() {
    if (m_urlCall && m_urlCall->GetState() == CallContext::CallInProgress) {
        WaitFor(URLPollMs);
        return;
    }
    // Whatever the answer, the list as it stands is tried.
    SetStep(REPL_STEP(JobConnectStation, PrepareURLs));
}

void JobConnectStation::PrepareURLs() {
    for (StationURL& url : m_urls) {
        url.SetStream(1);
        url.SetSID(1);
    }
    SetStep(REPL_STEP(JobConnectStation, DirectConnectViaURLs));
}

void JobConnectStation::DirectConnectViaURLs() {
    ConnectionManager* connections = GetManager().GetConnectionManager();
    if (m_connection->GetState() != CallContext::CallInProgress) m_connection->Reset();
    ForgetFoundEndPoint();
    Message data;
    data.AddUInt32(GetManager().GetProtocol().GetLocalStation().GetValue()).AddUInt32(GetStation().GetValue());
    if (!connections || m_urls.empty() ||
        !connections->ConnectEndPoint(m_connection, data.GetBuffer(), nullptr, m_urls, &m_found, ConnectionTimeoutMs)) {
        SetStep(REPL_STEP(JobConnectStation, SelectConnectionTechnique));
        return;
    }
    SetState(Suspended);
    if (!ContinueWhenCallCompletes(m_connection, REPL_STEP(JobConnectStation, ProcessConnectionResult))) {
        SetState(Running);
        SetStep(REPL_STEP(JobConnectStation, ProcessConnectionResult));
    }
}

void JobConnectStation::ProcessConnectionResult() {
    if (m_connection->GetState() == CallContext::CallSuccess && m_found) {
        SetStep(REPL_STEP(JobConnectStation, CompleteConnection));
        return;
    }
    ForgetFoundEndPoint();
    SetStep(REPL_STEP(JobConnectStation, SelectConnectionTechnique));
}

void JobConnectStation::CompleteConnection() {
    m_completing = true;
    StationManager& manager = GetManager();
    Station* station = manager.AttachConnectedStation(GetStation(), m_found);
    if (!station) {
        SetStep(REPL_STEP(JobConnectStation, ConnectionFailed));
        return;
    }
    // The station object holds the end point's use now.
    if (m_found) m_found = nullptr;
    ReleaseFromManager();
    std::vector<Job*> waiting;
    waiting.swap(m_waiting);
    for (Job* job : waiting) {
        job->SetState(Ready);
        job->SetState(Running);
        job->Execute();
        job->Release();
    }
    SetStep(REPL_STEP(JobConnectStation, ConnectOrphanStation));
}

void JobConnectStation::ConnectOrphanStation() {
    ReplicaProtocol& protocol = GetManager().GetProtocol();
    Station* station = Station::Find(protocol.GetStore(), GetStation());
    if (!station) {
        SetStep(REPL_STEP(JobConnectStation, ConnectionFailed));
        return;
    }
    // Already complete: nothing to fetch.
    if (!(station->GetFlags() & ReplicatedObject::AwaitingState)) {
        SetStep(REPL_STEP(JobConnectStation, ConnectionSucceeded));
        return;
    }
    if (m_fetch) m_fetch->Release();
    ROHandle target = GetStation();
    if (target.GetObjectID() == 0) {
        REPL_SIGNAL(ResultCode::InvalidOperation);
        target = ROHandle();
    }
    m_fetch = new FetchContext(protocol, target, target);
    m_fetch->SetTargetStation(target);
    m_fetch->SetTimeout(StationFetchTimeoutMs);
    if (!m_fetch->Call()) {
        SetStep(REPL_STEP(JobConnectStation, ConnectionFailed));
        return;
    }
    m_completing = false;
    SetState(Suspended);
    if (!ContinueWhenCallCompletes(m_fetch, REPL_STEP(JobConnectStation, ProcessConnectOrphanResult))) {
        SetState(Running);
        SetStep(REPL_STEP(JobConnectStation, ProcessConnectOrphanResult));
    }
}

void JobConnectStation::ProcessConnectOrphanResult() {
    if (m_fetch && m_fetch->GetState() == CallContext::CallSuccess) SetStep(REPL_STEP(JobConnectStation, ConnectionSucceeded));
    else SetStep(REPL_STEP(JobConnectStation, ConnectOrphanStation));
}

void JobConnectStation::ConnectionSucceeded() { SetState(Complete); }

void JobConnectStation::ConnectionCancelled() { ConnectionFailed(); }

void JobConnectStation::ConnectionFailed() {
    if (m_fetch && m_fetch->GetState() == CallContext::CallInProgress)
        m_fetch->Complete(CallContext::CallCancelled, CallOutcome::ErrorStationNotReached);
    for (Job* job : m_waiting) {
        job->SetState(Complete);
        job->Release();
    }
    m_waiting.clear();
    SetState(Complete);
    StationManager& manager = GetManager();
    ReleaseFromManager();
    if (Station::Find(manager.GetProtocol().GetStore(), GetStation())) manager.DisconnectStation(GetStation());
}

JobDisconnectStation::JobDisconnectStation(StationManager& manager, ROHandle station)
    : StationJob(u"JobDisconnectStation", manager, station), m_object(nullptr), m_endPoint(nullptr) {
    ScopedLock guard(CallContext::GetStoreLock());
    Station* object = Station::Find(manager.GetProtocol().GetStore(), station);
    if (object && object->AddReference()) m_object = object;
    SetStep(REPL_STEP(JobDisconnectStation, Init));
}

JobDisconnectStation::~JobDisconnectStation() {
    if (m_endPoint) m_endPoint->GiveBack();
    if (m_object) {
        ScopedLock guard(CallContext::GetStoreLock());
        m_object->ReleaseReference();
    }
}

void JobDisconnectStation::BeforeStep() {
    if (!IsReleasedFromManager() && IsCancelRequested())
        SetStep(REPL_STEP(JobDisconnectStation, WaitForCancellationComplete));
    if (GetStepName()) m_trace.push_back(GetStepName());
}

void JobDisconnectStation::EndOfStreamReceived() {
    if (m_object) m_object->SetEOSReceived();
}

void JobDisconnectStation::Init() {
    // The local station is never taken out of its own world.
    if (!m_object || m_object->IsLocal(GetManager().GetProtocol().GetLocalStation())) {
        SetState(Complete);
        return;
    }
    SetStep(REPL_STEP(JobDisconnectStation, DeleteMainReference));
}

void JobDisconnectStation::DeleteMainReference() {
    StationManager& manager = GetManager();
    if (m_object->IsLeaving()) manager.AddDepartedStation(GetStation());
    manager.GetProtocol().RemoveStationObject(*m_object);
    SetStep(REPL_STEP(JobDisconnectStation, ReleaseSystemReferences));
}

void JobDisconnectStation::ReleaseSystemReferences() {
    GetManager().GetProtocol().ReleaseSystemReferences(GetStation());
    SetStep(REPL_STEP(JobDisconnectStation, WaitForLastReference));
}

void JobDisconnectStation::WaitForLastReference() {
    if (m_object->GetStrongCount() == 1) {
        SetStep(REPL_STEP(JobDisconnectStation, QueueEOS));
        return;
    }
    WaitFor(RetryMs);
}

void JobDisconnectStation::QueueEOS() {
    m_object->ClearEOSReceived();
    SetStep(REPL_STEP(JobDisconnectStation, WaitForEOS));
    GetManager().GetProtocol().QueueLocalEOS(GetStation());
}

void JobDisconnectStation::WaitForEOS() {
    // A terminating layer drops every message, the marker too.
    if (GetManager().GetProtocol().GetStore().AreROsTerminated() || m_object->IsEOSReceived()) {
        SetStep(REPL_STEP(JobDisconnectStation, InitiateDisconnection));
        return;
    }
    WaitFor(RetryMs);
}

void JobDisconnectStation::InitiateDisconnection() {
    m_endPoint = m_object->DetachEndPoint();
    SetStep(REPL_STEP(JobDisconnectStation, CompleteDisconnection));
    if (!m_endPoint || m_endPoint->GetRefCount() == 0 || !m_endPoint->IsConnected()) return;
    AddRef();
    SetState(Suspended);
    if (m_endPoint->Disconnect(&JobDisconnectStation::OnDisconnected, this, DisconnectTimeoutMs).IsSuccess()) return;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (GetState() == Suspended) SetState(Running);
    }
    Release();
}

void JobDisconnectStation::OnDisconnected(RUDPEndPoint*, const Result&, void* context) {
    auto* job = static_cast<JobDisconnectStation*>(context);
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (job->GetState() == Suspended) job->SetState(Ready);
    }
    job->Release();
}

void JobDisconnectStation::CompleteDisconnection() {
    if (m_endPoint) m_endPoint->GiveBack();
    m_endPoint = nullptr;
    SetState(Complete);
}

void JobDisconnectStation::WaitForCancellationComplete() {
    if (!IsReleasedFromManager()) ReleaseFromManager();
    if (m_object && (m_object->GetFlags() & ReplicatedObject::InStore)) {
        SetState(Complete);
        return;
    }
    SetStep(REPL_STEP(JobDisconnectStation, CompleteCancellation));
    WaitFor(RetryMs);
}

void JobDisconnectStation::CompleteCancellation() { SetState(Complete); }

}  // namespace Replication
