/*
 * Admits one joining station on behalf of the session, or turns it away. The steps check this
 * station and the joiner's authentication, create a station object for the joiner, ask the
 * approval hook, connect, send the welcome, publish the object and hand its mastership to the
 * joiner, then wait for it to become Participating. Until it is published the object belongs to
 * the job through m_pendingStation; afterwards it is looked up by the handle in m_station.
 * BeforeStep guards the chain and diverts it to JoinFailed, while JoinDenied is the ending that
 * sends the joiner an answer.
 */
#include "replication/Replica/JobProcessJoinRequest.h"

#include "replication/Core/SystemComponent.h"
#include "replication/Replica/JoinSessionOperation.h"
#include "replication/Replica/SessionContext.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"
#include "replication/Transport/RUDPEndPoint.h"

#include <string_view>

namespace Replication {

JobProcessJoinRequest::JobProcessJoinRequest(ReplicaProtocol& protocol, RUDPEndPoint* endPoint,
                                             const AuthenticationInfo& authentication,
                                             const StationIdentification& identification)
    : StepSequenceJob(u"JobProcessJoinRequest"), m_link(protocol.GetLink()), m_endPoint(endPoint),
      m_authentication(authentication), m_identification(identification), m_connectFailed(false),
      m_participatingReached(false) {
    if (m_endPoint) m_endPoint->Acquire();
    // Whether the use was granted is remembered, because the destructor may call EndUse only for a
    // use that was obtained.
    m_coreUse = protocol.GetJoinProcessing().TryUse();
    SetStep(REPL_STEP(JobProcessJoinRequest, ReceivedRequest));
}

JobProcessJoinRequest::~JobProcessJoinRequest() {
    // Still set only if the job ends before the object was published. The station's end point
    // reference goes back first, then the object's main reference.
    if (m_pendingStation) {
        if (RUDPEndPoint* endPoint = m_pendingStation->DetachEndPoint()) endPoint->GiveBack();
        m_pendingStation->ReleaseMainReference();
    }
    delete m_join;
    if (m_endPoint) m_endPoint->GiveBack();
    if (m_coreUse)
        if (ReplicaProtocol* protocol = GetProtocol()) protocol->GetJoinProcessing().EndUse();
    m_link->Release();
}

ReplicaProtocol* JobProcessJoinRequest::GetProtocol() const { return m_link->Get(); }

// Searches the store only, so it returns null while the station is still pending.
Station* JobProcessJoinRequest::FindStation() const {
    ReplicaProtocol* protocol = GetProtocol();
    return protocol && m_station.GetValue() ? Station::Find(protocol->GetStore(), m_station) : nullptr;
}

// Sends the job to JoinFailed when the protocol or a usable end point is missing; the steps rely
// on this and use both without a test of their own. The two ending steps are exempt, or a denial
// would be replaced by a failure before it was sent. They are recognised by name, so renaming
// either step means changing the text here too.
void JobProcessJoinRequest::BeforeStep() {
    const WChar* step = GetStepName();
    const bool ending = step && (step == std::u16string_view(u"JobProcessJoinRequest::JoinFailed") ||
                                 step == std::u16string_view(u"JobProcessJoinRequest::JoinDenied"));
    if (ending) return;
    ReplicaProtocol* protocol = GetProtocol();
    if (!protocol || !m_endPoint || m_endPoint->IsFaulty()) SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
    else if (!m_participatingReached && JoinProcessingEnded(*protocol)) SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
}

bool JobProcessJoinRequest::JoinProcessingEnded(ReplicaProtocol& protocol) {
    // A station that never took part in a session has its join processing
    // not yet started: it answers with a denial, so that the joiner learns
    // at once it asked the wrong station; a leaving one answers nothing.
    SystemComponent& joins = protocol.GetJoinProcessing();
    return !joins.IsReady() && joins.GetState() != SystemComponent::Uninitialized;
}

void JobProcessJoinRequest::ReceivedRequest() {
    // A refused use is not a failure by itself: when join processing was never started, the job
    // goes on to CheckStationState, which can answer with a denial.
    if (!m_coreUse && JoinProcessingEnded(*GetProtocol())) SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
    else SetStep(REPL_STEP(JobProcessJoinRequest, CheckStationState));
}

void JobProcessJoinRequest::CheckStationState() {
    ReplicaProtocol& protocol = *GetProtocol();
    const Station* local = Station::Find(protocol.GetStore(), protocol.GetLocalStation());
    if (!Session::AcceptsJoins(protocol) || !local || !(local->GetFlags() & ReplicatedObject::InStore) ||
        local->GetState() != StationState::Participating) {
        SetStep(REPL_STEP(JobProcessJoinRequest, JoinDenied));
        return;
    }
    SetStep(REPL_STEP(JobProcessJoinRequest, AuthenticateRequest));
}

void JobProcessJoinRequest::AuthenticateRequest() {
    ReplicaProtocol& protocol = *GetProtocol();
    const AuthenticationInfo own = AuthenticationInfo::Own(protocol.GetJoinOptions());
    // No run-time extension exists in this layer: a joiner that wants its
    // data cannot be served.
    if (!AuthenticationInfo::Accepts(own, m_authentication, ReplicaProtocol::AcceptedJoinOptions) ||
        (m_authentication.joinOptions & AuthenticationInfo::WantsRunTimeData)) {
        SetStep(REPL_STEP(JobProcessJoinRequest, JoinDenied));
        return;
    }
    SetStep(REPL_STEP(JobProcessJoinRequest, CreateStation));
}

void JobProcessJoinRequest::CreateStation() {
    ReplicaProtocol& protocol = *GetProtocol();
    ObjectStore& store = protocol.GetStore();
    IDGenerator* generator = IDGenerator::Find(store, Station::GetClassID());
    uint32 id = 0;
    // No ID at the moment is not an error. Nothing has been created yet, so the whole step can be
    // repeated after RetryMs.
    if (!generator || !generator->GetID(protocol, id, 0) || id == 0) {
        WaitFor(RetryMs);
        return;
    }
    Station* station = Station::Create(store, id);
    if (!station) {
        SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
        return;
    }
    m_station = station->GetHandle();
    // The token served the join's checks; the station object goes everywhere.
    station->SetIdentification(m_identification.WithoutToken());
    // WaitForParticipating reads this state as a join still under way; any other state except
    // Participating makes it fail the join.
    station->SetStateQuietly(StationState::JoiningSession);
    station->AddURL(m_endPoint->GetURL().GetURL());
    m_endPoint->SetPID(m_station.GetValue());
    // Kept outside the store until the welcome went out; the job holds it.
    m_pendingStation = station;
    SetStep(REPL_STEP(JobProcessJoinRequest, ApproveJoinOperation));
}

// Repeats itself while the hook answers RetryLater, so the operation is created once and the hook
// sees the same one each time. The token is kept during the retries and wiped from the operation
// and the job once a decision falls.
void JobProcessJoinRequest::ApproveJoinOperation() {
    if (!m_join) m_join = new JoinSessionOperation(m_station, m_pendingStation, m_identification);
    Session::RunJoinApprovalHook(*GetProtocol(), *m_join);
    switch (m_join->GetDecision()) {
    case JoinSessionOperation::RetryLater:
        WaitFor(m_join->GetRetryDelay());
        break;
    case JoinSessionOperation::Denied:
        m_join->ForgetToken();
        m_identification.token = String(u"");
        SetStep(REPL_STEP(JobProcessJoinRequest, JoinDenied));
        break;
    // Any decision other than RetryLater or Denied lets the join go on.
    default:
        m_join->ForgetToken();
        m_identification.token = String(u"");
        SetStep(REPL_STEP(JobProcessJoinRequest, InitiateConnection));
        break;
    }
}

void JobProcessJoinRequest::InitiateConnection() {
    if (m_endPoint->IsConnected()) {
        SetStep(REPL_STEP(JobProcessJoinRequest, CompleteConnection));
        return;
    }
    ReplicaProtocol& protocol = *GetProtocol();
    Message data;
    // The counterpart of the two zeros the joiner sent: this station's handle, then the one
    // assigned to the joiner.
    data.AddUInt32(protocol.GetLocalStation().GetValue()).AddUInt32(m_station.GetValue());
    m_connectFailed = false;
    // Chosen before Connect, because OnConnected changes the step only on failure; after a success
    // the job wakes in CompleteConnection.
    SetStep(REPL_STEP(JobProcessJoinRequest, CompleteConnection));
    // This reference belongs to the callback and keeps the job alive until OnConnected releases
    // it. If Connect does not start, it is released below instead.
    AddRef();
    SetState(Suspended);
    const Result started = m_endPoint->Connect(data.GetBuffer(), nullptr, &JobProcessJoinRequest::OnConnected, this,
                                               ConnectionTimeoutMs);
    if (started.IsSuccess()) return;
    {
        // OnConnected tests for Suspended under the same lock, so only one side takes the job out
        // of that state.
        ScopedLock guard(CallContext::GetStoreLock());
        if (GetState() == Suspended) SetState(Running);
    }
    Release();
    SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
}

void JobProcessJoinRequest::OnConnected(RUDPEndPoint*, const Result& result, void* context) {
    auto* job = static_cast<JobProcessJoinRequest*>(context);
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (job->GetState() == Suspended) {
            // The step is changed before the state, since a job that is Ready may be run at once.
            if (!result.IsSuccess()) job->SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
            job->SetState(Ready);
        }
    }
    // Released after the lock's scope has ended, as this may be the last reference and destroy the
    // job.
    job->Release();
}

void JobProcessJoinRequest::CompleteConnection() {
    // Checked again because the connection can be lost between the callback and this step.
    if (!m_endPoint->IsConnected()) {
        SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
        return;
    }
    // A second reference, for the station object; the job keeps its own until the destructor.
    // DetachEndPoint hands the station's one back when the object is dropped.
    m_endPoint->Acquire();
    m_pendingStation->SetEndPoint(m_endPoint);
    SetStep(REPL_STEP(JobProcessJoinRequest, WelcomeStation));
}

void JobProcessJoinRequest::WelcomeStation() {
    ReplicaProtocol& protocol = *GetProtocol();
    if (m_join) protocol.GetSessionContext().RunJoinBeginHook(*m_join);
    Message* welcome = ReplicaProtocol::CreateJoinResponseMessage(WelcomeCode);
    // The assigned handle comes first and the master's second, the order in which the joiner's
    // DeliverWelcome takes them.
    welcome->AddUInt32(m_station.GetValue()).AddUInt32(protocol.GetLocalStation().GetValue());
    protocol.GetStationManager().WriteStationURLs(*welcome);
    const bool sent = m_pendingStation->SendMessage(protocol, *welcome, ReplicaProtocol::Reliable);
    ReplicaProtocol::ReleaseMessage(welcome);
    // If sending fails, Publish is not tried. Either way m_pendingStation stays set, so JoinFailed
    // disposes of the object directly and not through the store.
    if (!sent || !m_pendingStation->Publish(protocol.GetStore())) {
        SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
        return;
    }
    // The store holds it now.
    m_pendingStation = nullptr;
    SetStep(REPL_STEP(JobProcessJoinRequest, MigrateStation));
}

void JobProcessJoinRequest::MigrateStation() {
    Station* station = FindStation();
    // The station is at once the object moved and the destination: the joiner becomes master of
    // its own station object. From then on the joiner changes its state, and this job only
    // watches.
    if (!station || !GetProtocol()->EmigrateTo(*station, m_station)) {
        SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
        return;
    }
    SetStep(REPL_STEP(JobProcessJoinRequest, DuplicateOnSessionMaster));
}

void JobProcessJoinRequest::DuplicateOnSessionMaster() {
    // This layer processes joins on the session master only: it holds the
    // joiner's object as soon as the mastership moved.
    SetStep(REPL_STEP(JobProcessJoinRequest, WaitForParticipating));
}

void JobProcessJoinRequest::WaitForParticipating() {
    // From here BeforeStep no longer fails the join because join processing ends; a faulty end
    // point or a missing protocol still does.
    m_participatingReached = true;
    const Station* station = FindStation();
    // A station object that has left the store counts as Unknown and so ends in JoinFailed.
    const uint16 state = station ? station->GetState() : StationState::Unknown;
    if (state == StationState::JoiningSession) WaitFor(RetryMs);
    else if (state == StationState::Participating) SetStep(REPL_STEP(JobProcessJoinRequest, AddStationToSession));
    else SetStep(REPL_STEP(JobProcessJoinRequest, JoinFailed));
}

void JobProcessJoinRequest::AddStationToSession() { SetStep(REPL_STEP(JobProcessJoinRequest, JoinSuccess)); }

void JobProcessJoinRequest::JoinSuccess() {
    if (m_join)
        if (ReplicaProtocol* protocol = GetProtocol()) protocol->GetSessionContext().RunJoinEndHook(*m_join);
    SetState(Complete);
}

// A pending station is released directly, since the store does not know it. A published one is
// deleted only while this station is its master; after the migration it is left alone.
void JobProcessJoinRequest::DeleteStation() {
    ReplicaProtocol* protocol = GetProtocol();
    if (m_pendingStation) {
        if (RUDPEndPoint* endPoint = m_pendingStation->DetachEndPoint()) endPoint->GiveBack();
        m_pendingStation->ReleaseMainReference();
        m_pendingStation = nullptr;
    } else if (Station* station = FindStation(); station && protocol) {
        if (station->IsADuplicationMaster(protocol->GetLocalStation())) station->Delete(protocol->GetStore());
    }
    m_station = ROHandle();
}

// The denial goes out through the job's own end point, so it works even when no station object was
// created.
void JobProcessJoinRequest::JoinDenied() {
    Message* denial = ReplicaProtocol::CreateJoinResponseMessage(DeniedCode);
    if (m_endPoint) m_endPoint->Send(*denial->GetBuffer(), RUDPEndPoint::SendReliable);
    ReplicaProtocol::ReleaseMessage(denial);
    DeleteStation();
    SetState(Complete);
}

// Sends nothing: the joiner notices through a lost connection or its own response limit.
void JobProcessJoinRequest::JoinFailed() {
    DeleteStation();
    SetState(Complete);
}

}  // namespace Replication
