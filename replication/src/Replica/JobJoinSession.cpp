/*
 * Takes a station into a session through another station: it connects, sends a join request, waits
 * for the answer and then for the objects it needs, and reports the outcome to the caller's
 * context. Each step names its successor with SetStep and returns; waiting means polling with
 * WaitFor or staying Suspended until a call context completes. The answer comes from outside the
 * chain: the job registers as the protocol's pending join, and DeliverWelcome sets m_status, which
 * WaitForResponse polls. A denial, or a failure while an end point is held, goes through the
 * disconnect steps before CompleteJob.
 */
#include "replication/Replica/JobJoinSession.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/IDGenerator.h"

#include "replication/Core/Message.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionClock.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"
#include "replication/Replica/WellKnownHandle.h"
#include "replication/Transport/ConnectionManager.h"
#include "replication/Transport/RUDPEndPoint.h"

namespace Replication {

JobJoinSession::JobJoinSession(ReplicaProtocol& protocol, const StationURLList& urls, CallContext* caller)
    : StepSequenceJob(u"JobJoinSession"), m_link(protocol.GetLink()), m_urls(urls), m_master(nullptr), m_status(NoAnswer),
      m_caller(caller), m_connection(new CallContext), m_disconnection(new CallContext), m_outcome(Pending) {
    for (StationURL& url : m_urls) {
        // Only a port of 0 is replaced, so an explicit port stays; stream and SID become 1
        // whatever the caller's URL said.
        if (url.GetPort() == 0) url.SetPort(Network::GetDefaultPort());
        url.SetStream(1);
        url.SetSID(1);
    }
    if (m_caller) m_caller->AddRef();
    protocol.SetPendingJoin(this);
    SetStep(REPL_STEP(JobJoinSession, InitiateConnection));
}

JobJoinSession::~JobJoinSession() {
    // A call still in progress is cancelled before its context is released: the connect call was
    // given the address of m_master and must not outlast this job.
    for (CallContext* call : {m_connection, m_disconnection}) {
        if (call->GetState() == CallContext::CallInProgress) call->Cancel();
        call->Release();
    }
    // Another job may have registered itself in the meantime; only this job's own registration may
    // be cleared.
    if (ReplicaProtocol* protocol = GetProtocol())
        if (protocol->GetPendingJoin() == this) protocol->SetPendingJoin(nullptr);
    // After a successful join the job still holds its end point and gives it back here. With
    // m_closing set the transport disposes of it, and giving it back as well would release it
    // twice.
    if (m_master && !m_closing) m_master->GiveBack();
    if (m_caller) m_caller->Release();
    m_link->Release();
}

ReplicaProtocol* JobJoinSession::GetProtocol() const { return m_link->Get(); }

void JobJoinSession::InitiateConnection() {
    ReplicaProtocol* protocol = GetProtocol();
    ConnectionManager* connections = protocol ? protocol->GetStationManager().GetConnectionManager() : nullptr;
    // Reset comes before the checks below, so a failed start leaves no old result in the context.
    m_connection->Reset();
    // Who this station is (none yet) and whom it believes it reaches (it
    // does not know the master's handle yet).
    Message data;
    data.AddUInt32(0).AddUInt32(0);
    if (!connections || m_urls.empty() ||
        !connections->ConnectEndPoint(m_connection, data.GetBuffer(), nullptr, m_urls, &m_master, ConnectionTimeoutMs)) {
        SetStep(REPL_STEP(JobJoinSession, JoinFailed));
        return;
    }
    // The job must be Suspended before the continuation is registered, so that a completion
    // arriving at once finds it waiting. If registration is refused, nothing will wake the job, so
    // it returns itself to Running and goes to the same step.
    SetState(Suspended);
    if (!ContinueWhenCallCompletes(m_connection, REPL_STEP(JobJoinSession, ProcessConnectionResult))) {
        SetState(Running);
        SetStep(REPL_STEP(JobJoinSession, ProcessConnectionResult));
    }
}

void JobJoinSession::ProcessConnectionResult() {
    // Success alone is not enough: the later steps use m_master without a null test, so the end
    // point must have been delivered too.
    if (m_connection->GetState() == CallContext::CallSuccess && m_master) SetStep(REPL_STEP(JobJoinSession, SendGetParticipantsRequest));
    else SetStep(REPL_STEP(JobJoinSession, JoinFailed));
}

void JobJoinSession::SendGetParticipantsRequest() {
    // A joining station of this layer asks the master for nothing but
    // admission.
    SetStep(REPL_STEP(JobJoinSession, SendJoinRequest));
}

void JobJoinSession::SendJoinRequest() {
    ReplicaProtocol* protocol = GetProtocol();
    // Cleared before the request goes out; clearing it after Send could wipe out an answer that
    // had already arrived.
    m_status = NoAnswer;
    if (!protocol) {
        SetStep(REPL_STEP(JobJoinSession, JoinFailed));
        return;
    }
    Message* request = protocol->CreateJoinRequestMessage();
    const bool sent = m_master->Send(*request->GetBuffer(), RUDPEndPoint::SendReliable).IsSuccess();
    // The message is released whether or not it was sent, which is why the result of Send is kept
    // in a variable first.
    ReplicaProtocol::ReleaseMessage(request);
    if (sent) SetStep(REPL_STEP(JobJoinSession, WaitForResponse));
    else SetStep(REPL_STEP(JobJoinSession, JoinFailed));
}

// Polls m_status every ResponsePollMs while it is NoAnswer. The wait ends without an answer when
// the end point loses its connection or the number of steps run exceeds ResponseLimit.
void JobJoinSession::WaitForResponse() {
    switch (m_status) {
    case NoAnswer:
        if (!m_master->IsConnected() || GetStepsRun() > ResponseLimit) SetStep(REPL_STEP(JobJoinSession, JoinFailed));
        else WaitFor(ResponsePollMs);
        return;
    case Welcome: SetStep(REPL_STEP(JobJoinSession, ProcessWelcome)); return;
    case 2:
    case 3: SetStep(REPL_STEP(JobJoinSession, JoinDenied)); return;
    default:
        // A participant phase (4) or codes this layer does not send: the
        // join cannot go on.
        SetStep(REPL_STEP(JobJoinSession, JoinFailed));
        return;
    }
}

// Runs outside the step chain and records what the welcome brought. It has no effect when the
// protocol is gone or no end point has been obtained yet.
void JobJoinSession::DeliverWelcome(ROHandle assigned, ROHandle master) {
    ReplicaProtocol* protocol = GetProtocol();
    if (!protocol || !m_master) return;
    m_assigned = assigned;
    m_masterStation = master;
    protocol->SetLocalStation(assigned);
    // The connection was opened with 0 for the master's handle, so the end point gets its real
    // identity only now.
    m_master->SetPID(master.GetValue());
    protocol->GetStationManager().SetInitialEndPoint(master, m_master);
    // Set last: WaitForResponse moves on as soon as it reads Welcome, and the handles and the end
    // point must be in place by then.
    m_status = Welcome;
}

void JobJoinSession::ProcessWelcome() { SetStep(REPL_STEP(JobJoinSession, WaitForJoinTermination)); }

// Rechecks everything from the top on each poll, so a condition that held earlier and no longer
// does is noticed. It counts no attempts: the step is left through success, a lost connection, a
// vanished protocol or a faulty component.
void JobJoinSession::WaitForJoinTermination() {
    ReplicaProtocol* protocol = GetProtocol();
    if (!protocol || !m_master->IsConnected()) {
        SetStep(REPL_STEP(JobJoinSession, JoinFailed));
        return;
    }
    ObjectStore& store = protocol->GetStore();
    if (Session::GetLocalRole(store) == Session::NoRole) {
        WaitFor(ResponsePollMs);
        return;
    }
    // The session's components, the clock's among them, come to Ready as
    // far as they can; one that fails ends the join.
    if (SystemComponentGroup* session = Session::GetSessionComponentGroup()) {
        const uint32 state = session->GetState();
        if (state == SystemComponent::Faulty) {
            SetStep(REPL_STEP(JobJoinSession, JoinFailed));
            return;
        }
        // Initialize is called again on each poll until the group is Ready or ReadyInUse.
        if (state != SystemComponent::Ready && state != SystemComponent::ReadyInUse) {
            session->Initialize();
            WaitFor(ResponsePollMs);
            return;
        }
    }
    // Everything a participating station needs: the session's objects, its
    // own station object, the connection to the station it joined through,
    // and the session's time.
    if (!WellKnownHandle::AllIn(store) ||
        !SessionClock::IsReadyToJoin(store) ||
        !Station::Find(store, protocol->GetLocalStation()) ||
        protocol->GetStationManager().ConnectStation(m_masterStation) != StationManager::Usable || !HasEveryGenerator(store)) {
        // The conditions are tested in order and stop at the first that is unmet, so
        // ConnectStation is called only once the well-known objects, the clock and the local
        // station object are there.
        WaitFor(ResponsePollMs);
        return;
    }
    SetStep(REPL_STEP(JobJoinSession, JoinSuccess));
}

// Unregistered class IDs are skipped. With GetCount() at 4 and class 2 unregistered, only classes
// 1 and 3 need a generator in the store.
bool JobJoinSession::HasEveryGenerator(const ObjectStore& store) {
    // The object that describes a class is its ID generator: until each is
    // here, this station could not name a new object of that class. Class 0
    // names classes and has no objects of its own.
    for (uint32 id = ROClass::DescriptorClassID + 1; id < ROClassesTable::GetCount(); ++id)
        if (ROClassesTable::GetClass(id) && !IDGenerator::Find(store, id)) return false;
    return true;
}

void JobJoinSession::JoinSuccess() {
    m_outcome = Result(Joined);
    SetStep(REPL_STEP(JobJoinSession, CompleteJob));
}

void JobJoinSession::JoinFailed() {
    m_outcome = Result(Failed);
    // Without an end point, as after a failed connect, there is nothing to close.
    if (m_master) SetStep(REPL_STEP(JobJoinSession, InitiateDisconnect));
    else SetStep(REPL_STEP(JobJoinSession, CompleteJob));
}

void JobJoinSession::JoinDenied() {
    m_outcome = Result(Denied);
    SetStep(REPL_STEP(JobJoinSession, InitiateDisconnect));
}

void JobJoinSession::InitiateDisconnect() {
    ReplicaProtocol* protocol = GetProtocol();
    ConnectionManager* connections = protocol ? protocol->GetStationManager().GetConnectionManager() : nullptr;
    m_disconnection->Reset();
    // The next step is chosen first, so each way out of this method, early returns included, leads
    // to CompleteDisconnect.
    SetStep(REPL_STEP(JobJoinSession, CompleteDisconnect));
    if (!connections || !m_master || !connections->DisconnectEndPoint(m_disconnection, m_master)) return;
    // The transport retires a closed end point itself: this job's use of
    // it ends with the closing.
    m_closing = true;
    if (m_disconnection->GetState() != CallContext::CallInProgress) return;
    SetState(Suspended);
    // The step is already set, so a refused continuation only needs the job to be running again.
    if (!ContinueWhenCallCompletes(m_disconnection, REPL_STEP(JobJoinSession, CompleteDisconnect))) SetState(Running);
}

void JobJoinSession::CompleteDisconnect() {
    // An end point is either closed by the transport or given back here, not both. Clearing
    // m_master keeps the destructor from giving it back again.
    if (m_master && !m_closing) m_master->GiveBack();
    m_master = nullptr;
    SetStep(REPL_STEP(JobJoinSession, CompleteJob));
}

void JobJoinSession::CompleteJob() {
    ReplicaProtocol* protocol = GetProtocol();
    if (protocol && protocol->GetPendingJoin() == this) protocol->SetPendingJoin(nullptr);
    SetState(Complete);
    if (!m_caller) return;
    if (m_outcome.GetCode() == Joined && protocol) {
        // The station becomes Participating before the caller's context is completed, so code
        // woken by CallSuccess already finds the new state. The joined station's
        // WaitForParticipating step waits for this same state.
        if (Station* local = Station::Find(protocol->GetStore(), protocol->GetLocalStation()))
            local->SetState(*protocol, StationState::Participating);
        m_caller->SetStateAndOutcome(CallContext::CallSuccess, Result(Joined));
    } else {
        m_caller->SetStateAndOutcome(CallContext::CallFailure, m_outcome);
    }
}

}  // namespace Replication
