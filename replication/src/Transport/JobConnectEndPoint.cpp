#include "replication/Transport/JobConnectEndPoint.h"

#include "DispatchLock.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/ConnectionManager.h"
#include "replication/Transport/NATTraversalAgent.h"
#include "replication/Transport/RUDPEndPoint.h"

namespace Replication {

namespace {
NATTraversalAgent* Agent() {
    Network* network = Network::GetCurrent();
    return network ? network->GetNATTraversalAgent() : nullptr;
}
CallContext* FindCall(uint32 id) {
    Core* core = Core::GetCurrent();
    return core && core->GetPendingCalls() ? core->GetPendingCalls()->Find(id) : nullptr;
}
}  // namespace

JobConnectEndPoint::JobConnectEndPoint(ConnectionManager* manager, uint32 callID, Buffer* payload, Buffer* response,
                                       const StationURLList& urls, RUDPEndPoint** slot, Time deadline)
    : StepSequenceJob(u"JobConnectEndPoint"), m_use(manager->GetComponent(), u"JobConnectEndPoint"), m_endPoint(nullptr),
      m_connectionResult(ResultCode::Success), m_manager(manager), m_deadline(deadline), m_perURLTimeout(0),
      m_current(0), m_ownContext(new CallContext), m_callID(callID), m_payload(payload), m_response(response),
      m_urls(urls), m_slot(slot) {
    if (m_payload) m_payload->AddRef();
    if (m_response) m_response->AddRef();
    m_techniques.push_back(Step{REPL_STEP(JobConnectEndPoint, TryConnectViaURLs)});
    SetStep(REPL_STEP(JobConnectEndPoint, SortURLs));
    if (!m_urls.empty()) {
        const uint32 left = deadline.GetValue() == 0 ? 0xFFFFFFFFu : Time::TimeUntil(deadline);
        m_perURLTimeout = left / static_cast<uint32>(m_urls.size());
    }
}

JobConnectEndPoint::~JobConnectEndPoint() {
    if (m_endPoint) m_endPoint->GiveBack();
    if (m_payload) m_payload->Release();
    if (m_response) m_response->Release();
    m_urls.clear();
    m_techniques.clear();
    if (m_ownContext) m_ownContext->Release();
    if (m_manager) m_manager->JobEnded();
}

void JobConnectEndPoint::BeforeStep() {
    if (!FindCall(m_callID)) SetStep(REPL_STEP(JobConnectEndPoint, ConnectionCancelled));
}

void JobConnectEndPoint::SortURLs() {
    if (Network* network = Network::GetCurrent()) network->OrderURLsForConnection(m_urls);
    m_current = 0;
    SetStep(REPL_STEP(JobConnectEndPoint, SelectConnectionTechnique));
}

void JobConnectEndPoint::SelectConnectionTechnique() {
    if (m_techniques.empty()) {
        SetStep(REPL_STEP(JobConnectEndPoint, ConnectionFailed));
        return;
    }
    const Step next = m_techniques.front();
    m_techniques.erase(m_techniques.begin());
    SetStep(next);
}

void JobConnectEndPoint::TryConnectViaURLs() {
    m_current = 0;
    SetStep(REPL_STEP(JobConnectEndPoint, TestCurrentURL));
}

void JobConnectEndPoint::TestCurrentURL() {
    if (m_current >= m_urls.size()) {
        SetStep(REPL_STEP(JobConnectEndPoint, SelectConnectionTechnique));
        return;
    }
    const int32 type = m_urls[m_current].GetType();
    if (Agent() && (type & 3) == 3) SetStep(REPL_STEP(JobConnectEndPoint, PrepareNATTraversal));
    else SetStep(REPL_STEP(JobConnectEndPoint, TryCurrentURL));
}

void JobConnectEndPoint::PrepareNATTraversal() {
    if (NATTraversalAgent* agent = Agent()) agent->PrepareNATTraversal(m_urls[m_current]);
    SetStep(REPL_STEP(JobConnectEndPoint, TryCurrentURL));
}

bool JobConnectEndPoint::UpdateCurrentURL() {
    NATTraversalAgent* agent = Agent();
    if (!agent || m_current >= m_urls.size()) return false;
    StationURL updated;
    if (!agent->GetUpdatedURL(m_urls[m_current], updated)) return false;
    if (updated.GetPort() == m_urls[m_current].GetPort()) return false;
    m_urls[m_current].SetPort(updated.GetPort());
    return true;
}

void JobConnectEndPoint::ForgetEndPoint() {
    if (m_endPoint) m_endPoint->GiveBack();
    m_endPoint = nullptr;
}

void JobConnectEndPoint::TryCurrentURL() {
    UpdateCurrentURL();
    m_endPoint = m_manager->GetEndPoint(m_urls[m_current]);
    if (!m_endPoint) {
        ++m_current;
        SetStep(REPL_STEP(JobConnectEndPoint, TestCurrentURL));
        return;
    }
    m_connectionResult = m_endPoint->Connect(m_payload, m_response, &OnConnected, this, m_perURLTimeout);
    if (m_connectionResult.IsSuccess()) {
        AddRef();
        SetState(Suspended);
        SetStep(REPL_STEP(JobConnectEndPoint, ProcessConnectionResult));
        return;
    }
    ForgetEndPoint();
    ++m_current;
    SetStep(REPL_STEP(JobConnectEndPoint, TestCurrentURL));
}

void JobConnectEndPoint::OnConnected(RUDPEndPoint*, const Result& result, void* context) {
    auto* job = static_cast<JobConnectEndPoint*>(context);
    ScopedLock guard(ProtocolDispatchLock());
    if (job->GetState() != Suspended) return;
    job->m_connectionResult = result;
    job->SetState(Ready);
    job->Release();
}

void JobConnectEndPoint::ProcessConnectionResult() {
    if (m_connectionResult.IsSuccess()) {
        SetStep(REPL_STEP(JobConnectEndPoint, ConnectionSucceeded));
        return;
    }
    ForgetEndPoint();
    if (Agent()) {
        SetStep(REPL_STEP(JobConnectEndPoint, CheckForUpdatedURL));
        return;
    }
    ++m_current;
    SetStep(REPL_STEP(JobConnectEndPoint, TestCurrentURL));
}

void JobConnectEndPoint::CheckForUpdatedURL() {
    if (!UpdateCurrentURL()) ++m_current;
    SetStep(REPL_STEP(JobConnectEndPoint, TestCurrentURL));
}

void JobConnectEndPoint::Finish(uint32 state, uint32 code) {
    if (CallContext* call = FindCall(m_callID)) call->SetStateAndOutcome(state, Result(code, REPL_SOURCE_FILE, __LINE__));
    SetState(Complete);
}

void JobConnectEndPoint::ConnectionSucceeded() {
    const int32 cid = m_urls[m_current].GetCID();
    if (cid != 0) m_endPoint->SetCID(static_cast<uint32>(cid));
    // The caller now holds the end point's use.
    if (m_slot) *m_slot = m_endPoint;
    else m_endPoint->GiveBack();
    m_endPoint = nullptr;
    Finish(CallContext::CallSuccess, ResultCode::Success);
}

void JobConnectEndPoint::ConnectionFailed() { Finish(CallContext::CallFailure, ResultCode::EndPointWrongState); }

void JobConnectEndPoint::ConnectionCancelled() { Finish(CallContext::CallCancelled, ResultCode::CallCancelledStationGone); }

}  // namespace Replication
