/*
 * Routes incoming protocol messages to the protocol objects registered under a one-byte key, whose
 * top bit marks the server side and whose low seven bits hold the ID. DataReceived queues a job
 * for each message, and HandleMessage then either dispatches a request and sends back the answer,
 * or passes a response to the client protocol. A broker may have a parent, from which FindProtocol
 * clones protocols on first use. The table is guarded by the dispatch lock, which must be
 * re-entrant because several methods call one another while holding it. Local calls enter through
 * HandleLocalRequest instead.
 */
#include "replication/Transport/ProtocolRequestBroker.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallerIdentityStack.h"
#include "replication/Core/Core.h"
#include "replication/Core/InstanceTable.h"
#include "replication/Core/Log.h"
#include "replication/Core/LogLineHeader.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/EndPoint.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/CallProtocolMethod.h"
#include "replication/Transport/JobProcessProtocolMessage.h"
#include "replication/Transport/Protocol.h"
#include "replication/Transport/ServerProtocol.h"
#include "DispatchLock.h"

#include <atomic>

namespace Replication {

namespace {
PseudoGlobalVariable<ProtocolRequestBroker*>& InstanceBroker() {
    static PseudoGlobalVariable<ProtocolRequestBroker*> broker(nullptr);
    return broker;
}

CallerIdentityStack* Identities() {
    Core* core = Core::GetCurrent();
    return core ? core->GetCallerIdentities() : nullptr;
}
uint32 CurrentCID() {
    CallerIdentityStack* s = Identities();
    return s ? s->TopCID() : 0;
}
uint32 CurrentPID() {
    CallerIdentityStack* s = Identities();
    return s ? s->TopPID() : 0;
}
std::atomic<bool> g_hooksInstalled{false};

}  // namespace

// Threads with a current scheduler use that scheduler's lock; all others share one static lock.
// Two threads exclude each other only if they resolve to the same one.
MutexPrimitive& ProtocolDispatchLock() {
    static MutexPrimitive fallback;
    Scheduler* scheduler = Scheduler::GetCurrent();
    return scheduler ? scheduler->GetDispatchLock() : fallback;
}

void ProtocolRequestBroker::InstallInstance(ProtocolRequestBroker* broker) { InstanceBroker().Set(broker); }
ProtocolRequestBroker* ProtocolRequestBroker::GetInstance() { return InstanceBroker().Get(); }
void ProtocolRequestBroker::SetCIDHook(uint32 (*hook)()) { LogLineHeader::SetConnectionCallback(hook); }
void ProtocolRequestBroker::SetPIDHook(uint32 (*hook)()) { LogLineHeader::SetPrincipalCallback(hook); }

ProtocolRequestBroker::ProtocolRequestBroker(ProtocolRequestBroker* parent)
    : m_currentEndPoint(nullptr), m_observer(nullptr), m_parent(parent) {
    // The log hooks are process-wide, so the atomic exchange lets just the first broker install
    // them.
    if (!g_hooksInstalled.exchange(true)) {
        SetCIDHook(&CurrentCID);
        SetPIDHook(&CurrentPID);
    }
}

ProtocolRequestBroker::~ProtocolRequestBroker() {
    m_contexts.clear();
    // Protocols can outlive the broker. Clearing their owner keeps ~Protocol from calling
    // ForgetProtocol on a destroyed object.
    for (auto& entry : m_table)
        if (entry.second->GetOwner() == this) entry.second->SetOwner(nullptr);
    m_table.clear();
    if (GetInstance() == this) InstallInstance(nullptr);
}

// Server ID 5 becomes 0x85 and client ID 5 stays 0x05. IDs must fit in seven bits, as the mask
// drops the rest.
void ProtocolRequestBroker::WriteProtocolKey(Message& message, uint8 id, uint8 side) {
    message.AddByte(static_cast<uint8>((id & 0x7F) | (side == 1 ? 0x80 : 0)));
}

bool ProtocolRequestBroker::RegisterProtocol(Protocol* protocol) {
    if (!protocol) return false;
    ScopedLock guard(ProtocolDispatchLock());
    if (protocol->GetOwner() != this) protocol->SetOwner(this);
    // emplace leaves an existing entry alone, so the first protocol registered under a key stays
    // and the second is refused.
    if (!m_table.emplace(protocol->GetKey(), protocol).second) {
        protocol->TraceState(1);
        return false;
    }
    return true;
}

bool ProtocolRequestBroker::AddProtocol(Protocol* protocol, uint8 id) {
    if (!protocol) return false;
    protocol->SetID(id);
    protocol->SetFlags(Protocol::RegisterOnInitialize);
    return RegisterProtocol(protocol);
}

void ProtocolRequestBroker::UnregisterProtocol(Protocol* protocol) {
    if (!protocol) return;
    ScopedLock guard(ProtocolDispatchLock());
    auto it = m_table.find(protocol->GetKey());
    // Another protocol may hold this key, for instance when this one was refused at registration;
    // that entry must not be erased.
    if (it == m_table.end() || it->second != protocol) {
        protocol->TraceState(1);
        return;
    }
    m_table.erase(it);
}

// Compares pointers instead of looking up the key, because ~Protocol calls this when the side, and
// with it the key, can no longer be told.
void ProtocolRequestBroker::ForgetProtocol(Protocol* protocol) {
    ScopedLock guard(ProtocolDispatchLock());
    for (auto it = m_table.begin(); it != m_table.end();) {
        if (it->second == protocol) it = m_table.erase(it);
        else ++it;
    }
}

// Looks here first, then asks the parent, which may in turn ask its own. What the parent finds is
// cloned and registered here, so later lookups get the same clone and its state is separate from
// the parent's object.
Protocol* ProtocolRequestBroker::FindProtocol(uint8 key) {
    ScopedLock guard(ProtocolDispatchLock());
    auto it = m_table.find(key);
    if (it != m_table.end()) return it->second;
    if (!m_parent) return nullptr;
    Protocol* original = m_parent->FindProtocol(key);
    if (!original) return nullptr;
    Protocol* clone = original->Clone();
    if (!clone) {
        original->TraceState(1);
        return nullptr;
    }
    // The clone needs the original's ID, or it would be registered under a different key than the
    // one being looked up.
    if (clone->GetID() == 0) clone->SetID(original->GetID());
    if (!RegisterProtocol(clone)) return nullptr;
    return clone;
}

bool ProtocolRequestBroker::ImportServerProtocols() {
    if (!m_parent) return true;
    ScopedLock guard(ProtocolDispatchLock());
    for (auto& entry : m_parent->m_table) {
        Protocol* original = entry.second;
        // Client protocols are not imported, and a key already present keeps its protocol.
        if (original->GetSide() != Protocol::ServerSide || m_table.count(entry.first)) continue;
        Protocol* clone = original->Clone();
        if (!clone) {
            original->TraceState(1);
            continue;
        }
        if (clone->GetID() == 0) clone->SetID(original->GetID());
        RegisterProtocol(clone);
    }
    return true;
}

void ProtocolRequestBroker::DataReceived(EndPoint* endPoint, Buffer* message) {
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!scheduler || !message) return;
    // Limits how much work one peer can queue. A request over the limit is refused at once on this
    // thread, so that its caller does not wait for an answer.
    if (endPoint && endPoint->GetQueuedMessages() >= MaxQueuedPerEndPoint) {
        AnswerWithFailure(endPoint, message, ResultCode::OperationDenied);
        return;
    }
    JobProcessProtocolMessage* job = new JobProcessProtocolMessage(this, endPoint, message);
    if (job) scheduler->QueueJob(job);
}

void ProtocolRequestBroker::AnswerWithFailure(EndPoint* endPoint, Buffer* buffer, uint32 code) {
    if (!endPoint || !buffer) return;
    // Every caller holds the buffer until this returns.
    Message request(buffer, Message::Borrow);
    uint8 key = 0;
    uint32 callID = 0;
    // Only requests, with the top bit set, are answered. Answering a response with a failure could
    // set two peers replying to each other.
    if (!request.IsValid() || !request.ExtractByte(key) || !(key & 0x80) || !request.ExtractUInt32(callID)) return;
    Message response;
    // Flipping the top bit addresses the other side: a request to 0x85 is answered to 0x05.
    response.AddByte(static_cast<uint8>(key ^ 0x80));
    Protocol::WriteResponse(response, REPL_RESULT(code), callID, nullptr);
    if (response.GetBuffer()) endPoint->Send(*response.GetBuffer(), RUDPEndPoint::SendReliable);
}

void ProtocolRequestBroker::EndPointFaulted(EndPoint* endPoint, uint8 reason) { Notify(endPoint, true, reason); }
void ProtocolRequestBroker::EndPointDisconnected(EndPoint* endPoint) { Notify(endPoint, false, 0); }

void ProtocolRequestBroker::Notify(EndPoint* endPoint, bool faulted, uint8 reason) {
    // An end point without both a station and a principal is not announced to the protocols.
    if (!endPoint || endPoint->GetCID() == 0 || endPoint->GetPID() == 0) return;
    ScopedLock guard(ProtocolDispatchLock());
    CallerIdentityStack* identities = Identities();
    // A protocol may unregister itself while told; walk a copy.
    std::vector<Protocol*, LayerAllocator<Protocol*>> protocols;
    for (auto& entry : m_table) protocols.push_back(entry.second);
    for (Protocol* p : protocols) {
        // The peer's identity is on top of the stack only while a protocol is told, so log lines
        // written then carry its IDs. Each push needs its matching pop.
        if (identities) identities->Push(endPoint->GetPID(), endPoint->GetCID());
        if (faulted) p->EndPointFaulted(endPoint, reason);
        else p->EndPointDisconnected(endPoint);
        if (identities) identities->Pop();
    }
    Core* core = Core::GetCurrent();
    // Done after the protocols were told, so calls still waiting on this station do not hang.
    if (core && core->GetPendingCalls()) core->GetPendingCalls()->CancelCallsTo(endPoint->GetCID());
}

// Runs one message from start to end. The current end point is set only for the duration, and the
// observer's AfterMessage follows only if BeforeMessage returned true.
void ProtocolRequestBroker::HandleMessage(CallProtocolMethod* context, EndPoint* endPoint, Buffer* buffer) {
    m_currentEndPoint = endPoint;
    const bool tellObserver = m_observer && m_observer->BeforeMessage(endPoint);
    // The caller (the job that carries the buffer) holds it until this
    // returns, and the handlers never keep the message itself: each message
    // is read without a reference step on the buffer the transport thread
    // may be letting go of at the same time.
    Message message(buffer, Message::Borrow);
    uint8 key = 0;
    // Bytes from a peer: a wrong length header or no key byte is dropped.
    if (message.IsValid() && message.ExtractByte(key)) {
        if (key & 0x80) {
            context->BeginAttempt();
            // The handlers and DispatchRequest reach this context through GetCurrentContext, so it
            // must be pushed before dispatch and popped on the way out.
            PushContext(context);
            Message response;
            bool respond = false;
            DispatchRequest(key, message, response, respond, endPoint);
            // A postponed call is not answered here, even if a response has been built.
            if (!context->IsPostponed() && respond && endPoint && response.GetBuffer())
                endPoint->Send(*response.GetBuffer(), RUDPEndPoint::SendReliable);
            PopContext();
        } else {
            ScopedLock guard(ProtocolDispatchLock());
            // A response must reach the protocol object whose m_sentTo recorded the call, so the
            // lookup starts at the parent rather than cloning a client protocol into this broker.
            ProtocolRequestBroker* owner = m_parent ? m_parent : this;
            Protocol* client = owner->FindProtocol(key);
            if (client) client->ProcessResponse(message, endPoint);
            else Log::PrintEvent(3, u"Received a message sent to an unknown client protocol (ID %d)", key & 0x7F);
        }
    }
    if (tellObserver) m_observer->AfterMessage(endPoint);
    m_currentEndPoint = nullptr;
}

// Reads the call ID before dispatching, so the protocol sees only what follows it. Without a call
// ID no answer is possible and the request is dropped.
void ProtocolRequestBroker::DispatchRequest(uint8 key, Message& request, Message& response, bool& respond, EndPoint* endPoint) {
    Protocol* protocol = FindProtocol(key);
    if (!protocol && (key & 0x7F) == 1) {
        respond = false;
        return;
    }
    uint32 callID = 0;
    if (!request.ExtractUInt32(callID)) {
        respond = false;
        return;
    }
    Message payload;
    respond = false;
    CallProtocolMethod* context = GetCurrentContext();
    // The side is checked before the cast, since only a server-side protocol may be treated as a
    // ServerProtocol.
    if (protocol && protocol->GetSide() == Protocol::ServerSide) {
        static_cast<ServerProtocol*>(protocol)->Dispatch(request, payload, respond, endPoint);
    } else {
        Log::PrintEvent(3, u"Received a message sent to an unknown protocol (ID %d, Type %s)", key & 0x7F,
                        (key & 0x80) ? u"server" : u"client");
        // An unknown protocol still gets an answer, so the caller fails with UnknownMethod instead
        // of waiting.
        respond = true;
        if (context) context->SetResult(REPL_RESULT(ResultCode::UnknownMethod));
    }
    if (respond) {
        // A successful answer to key 0x85 is laid out as 0x05, 1, the call ID and the payload.
        response.AddByte(static_cast<uint8>(key ^ 0x80));
        Protocol::WriteResponse(response, context ? context->GetResult() : REPL_RESULT(ResultCode::Failure), callID, &payload);
    }
}

// The in-process counterpart of DispatchRequest: the key byte is already consumed, none is written
// to the response, and the end point is null. A request without a call ID returns Failure and
// leaves respond false.
Result ProtocolRequestBroker::HandleLocalRequest(Protocol* server, Message& request, Message& response, bool& respond) {
    CallProtocolMethod* context = new CallProtocolMethod;
    if (!context) return REPL_RESULT(ResultCode::Failure);
    context->BeginAttempt();
    PushContext(context);
    respond = false;
    uint32 callID = 0;
    Result result = REPL_RESULT(ResultCode::Failure);
    if (request.ExtractUInt32(callID)) {
        Message payload;
        if (server && server->GetSide() == Protocol::ServerSide) {
            static_cast<ServerProtocol*>(server)->Dispatch(request, payload, respond, nullptr);
        } else {
            respond = true;
            context->SetResult(REPL_RESULT(ResultCode::UnknownMethod));
        }
        if (respond) Protocol::WriteResponse(response, context->GetResult(), callID, &payload);
        // Copied out before Release, after which the context may be gone.
        result = context->GetResult();
    }
    PopContext();
    context->Release();
    return result;
}

}  // namespace Replication
