#include "replication/Transport/ConnectionManager.h"

#include "DispatchLock.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Core/InstanceTable.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/JobConnectEndPoint.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/RUDPTransport.h"

#include <cstdint>

namespace Replication {

class ConnectionManager::Component : public SystemComponent {
public:
    explicit Component(ConnectionManager* owner) : SystemComponent(u"ConnectionManager"), owner(owner) {}
    ConnectionManager* owner;
    TransportList transports;
};

namespace {
}  // namespace

ConnectionManager::ConnectionManager(EndPointListener* endPointListener)
    : m_instance(InstanceTable::GetCurrentContext()), m_component(new Component(this)), m_accept(nullptr),
      m_acceptContext(nullptr), m_accepting(false), m_endPointListener(endPointListener), m_pendingConnects(0) {
    if (m_component) m_component->ChangeState(SystemComponent::Ready, true);
}

ConnectionManager::~ConnectionManager() {
    if (!m_component) return;
    while (Transport* t = m_component->transports.GetAt(0)) m_component->transports.Remove(t);
    m_component->Release();
    m_component = nullptr;
}

void ConnectionManager::DetachFromTransports() {
    if (m_component)
        for (uint32 i = 0; Transport* t = m_component->transports.GetAt(i); ++i) t->ForgetListeners(this, m_endPointListener);
    m_endPointListener = nullptr;
}

TransportList& ConnectionManager::GetTransports() { return m_component->transports; }
SystemComponent* ConnectionManager::GetComponent() const { return m_component; }

void ConnectionManager::AddTransport(Transport* transport, uint8 position) {
    if (!transport || !m_component) return;
    transport->SetListener(this);
    m_component->transports.Add(transport, position);
}

RUDPEndPoint* ConnectionManager::GetEndPoint(const StationURL& url) {
    if (!m_component) return nullptr;
    Transport* transport = m_component->transports.FindByURL(url);
    if (!transport) return nullptr;
    RUDPEndPoint* endPoint = static_cast<RUDPTransport*>(transport)->GetEndPoint(url);
    if (endPoint && m_endPointListener && endPoint->GetListener() != m_endPointListener)
        endPoint->SetListener(m_endPointListener);
    return endPoint;
}

void ConnectionManager::OnUserPacket(Transport*, Buffer*, const StationURL&) {}

bool ConnectionManager::OnConnectionRequest(Transport*, const StationURL&, Buffer* payload, RefCountedObject* endPoint) {
    if (!m_accepting) return false;
    auto* ep = static_cast<RUDPEndPoint*>(endPoint);
    if (m_accept) {
        Buffer* response = new Buffer(1024);
        if (!response) return false;
        const bool accepted = m_accept(m_acceptContext, payload, response, ep);
        if (accepted && payload) payload->Assign(*response);
        response->Release();
        if (!accepted) return false;
    }
    if (m_endPointListener && ep->GetListener() != m_endPointListener) ep->SetListener(m_endPointListener);
    return true;
}

bool ConnectionManager::ConnectEndPoint(CallContext* context, Buffer* payload, Buffer* response, const StationURLList& urls,
                                        RUDPEndPoint** slot, uint32 timeoutMs) {
    ScopedLock guard(ProtocolDispatchLock());
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!context || !scheduler || context->GetState() == CallContext::CallInProgress) return false;
    // A caller that floods connects is refused before anything is queued.
    if (m_pendingConnects.load() >= MaxPendingConnects) return false;
    if (!context->Start()) return false;
    if (!context->Register()) {
        context->SetStateAndOutcome(CallContext::CallFailure, REPL_RESULT(ResultCode::Failure));
        return false;
    }
    const Time deadline = timeoutMs == 0xFFFFFFFFu ? Time(0) : Time(Time::GetLayerTime().GetValue() + timeoutMs);
    JobConnectEndPoint* job = new JobConnectEndPoint(this, context->GetCallID(), payload, response, urls, slot, deadline);
    if (!job) return false;
    ++m_pendingConnects;
    scheduler->QueueJob(job);
    return true;
}

void ConnectionManager::OnDisconnected(RUDPEndPoint* endPoint, const Result& result, void* context) {
    ScopedLock guard(ProtocolDispatchLock());
    const uint32 callID = static_cast<uint32>(reinterpret_cast<std::uintptr_t>(context));
    Core* core = Core::GetCurrent();
    CallContext* call = core && core->GetPendingCalls() ? core->GetPendingCalls()->Find(callID) : nullptr;
    if (call)
        call->SetStateAndOutcome(result.IsSuccess() ? CallContext::CallSuccess : CallContext::CallFailure, result);
    endPoint->GiveBack();
}

bool ConnectionManager::DisconnectEndPoint(CallContext* context, RUDPEndPoint* endPoint) {
    ScopedLock guard(ProtocolDispatchLock());
    if (!context || !endPoint || !context->Start()) return false;
    if (!context->Register()) {
        context->SetStateAndOutcome(CallContext::CallFailure, REPL_RESULT(ResultCode::Failure));
        return false;
    }
    void* id = reinterpret_cast<void*>(static_cast<std::uintptr_t>(context->GetCallID()));
    const Result started = endPoint->Disconnect(&OnDisconnected, id, DisconnectTimeout);
    if (!started.IsSuccess()) {
        context->SetStateAndOutcome(CallContext::CallFailure, started);
        return false;
    }
    return true;
}

bool ConnectionManager::DisconnectEndPointAndWait(RUDPEndPoint* endPoint) {
    CallContext* context = new CallContext;
    if (!context) return false;
    bool ok = DisconnectEndPoint(context, endPoint);
    if (ok) ok = context->Wait(0xFFFFFFFFu) && context->GetState() == CallContext::CallSuccess;
    context->Release();
    return ok;
}

}  // namespace Replication
