/*
 * Carries remote calls between a client-side protocol object and its server-side counterpart,
 * either over an end point or directly within the process. BeginCall registers the context and
 * writes its call ID, then SendRequest sends the message or hands it to CallLocally. Both routes
 * come back through ProcessResponse, which matches the call ID to the pending context and settles
 * it. m_sentTo remembers which end point each remote call went to, so that an answer from
 * elsewhere is ignored. The caller's identity comes from SetEndPoint or SetLocalCaller.
 */
#include "replication/Transport/Protocol.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Core/InstanceTable.h"
#include "replication/Core/Log.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/EndPoint.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/CallProtocolMethod.h"
#include "replication/Transport/ProtocolRequestBroker.h"
#include "replication/Transport/ServerProtocol.h"
#include "DispatchLock.h"

namespace Replication {

const WChar Protocol::ClassName[] = u"Protocol";

namespace {
PseudoGlobalVariable<uint32>& LocalStation() {
    static PseudoGlobalVariable<uint32> station(0);
    return station;
}
// Stops at the first difference or at the end of a, so a mere prefix does not match: "Proto"
// against "Protocol" ends by comparing the terminator with 'c'.
bool SameText(const WChar* a, const WChar* b) {
    for (; *a && *a == *b; ++a, ++b) {}
    return *a == *b;
}
}  // namespace

uint32 Protocol::GetLocalStationID() { return LocalStation().Get(); }
void Protocol::SetLocalStationID(uint32 id) { LocalStation().Set(id); }

Protocol::Protocol(uint32 flags)
    : SystemComponent(u"<unknown>"), m_id(0), m_sendChannel(nullptr), m_owner(nullptr), m_flags(flags),
      m_currentEndPoint(nullptr), m_localCaller(false), m_callerPID(0), m_callerCID(0),
      m_lastError(ResultCode::Success) {}

Protocol::~Protocol() {
    // The side is no longer known here (the derived part is gone): forget by identity.
    if (m_owner) m_owner->ForgetProtocol(this);
}

bool Protocol::IsAKindOf(const WChar* className) const {
    return className && (SameText(className, ClassName) || SystemComponent::IsAKindOf(className));
}

bool Protocol::BeginInitialization() {
    if (HasFlags(RegisterOnInitialize)) {
        // An owner that is already set takes precedence over the instance-wide broker. Having no
        // broker at all is not an error here.
        ProtocolRequestBroker* broker = m_owner ? m_owner : ProtocolRequestBroker::GetInstance();
        if (broker) broker->RegisterProtocol(this);
    }
    return true;
}

bool Protocol::BeginTermination() {
    if (HasFlags(RegisterOnInitialize) && m_owner) m_owner->UnregisterProtocol(this);
    return true;
}

uint32 Protocol::GetCallingStation() const {
    if (m_callerCID != 0) return m_callerCID;
    // A message from a peer whose station is not known yet must not pass for
    // one of our own.
    if (m_currentEndPoint) return 0;
    return GetLocalStationID();
}

void Protocol::ReportError(const Result& result) {
    m_lastError = result;
    Log::PrintEvent(3, u"Protocol %d: a response could not be read (0x%x)", m_id, result.GetCode());
}

void Protocol::SetEndPoint(EndPoint* endPoint) {
    // A local call delivers its response with a null end point; returning here keeps the local
    // caller's identity through that step. A real end point ends local mode.
    if (m_localCaller && !endPoint) return;
    m_localCaller = false;
    m_currentEndPoint = endPoint;
    m_callerPID = endPoint ? endPoint->GetPID() : 0;
    m_callerCID = endPoint ? endPoint->GetCID() : 0;
}

void Protocol::SetLocalCaller(uint32 pid, uint32 cid) {
    m_localCaller = true;
    m_currentEndPoint = nullptr;
    m_callerPID = pid;
    m_callerCID = cid;
}

// The receiver reads the call ID directly after the key byte, so the request must hold just the
// key when this is called, and arguments are added afterwards. If registration fails the context
// is settled as failed.
bool Protocol::BeginCall(Message& request, CallContext* context) {
    if (!context || !context->Start()) return false;
    if (!context->Register()) {
        context->SetStateAndOutcome(CallContext::CallFailure, REPL_RESULT(ResultCode::Failure));
        return false;
    }
    request.AddUInt32(context->GetCallID());
    return true;
}

void Protocol::SetCallResult(const Result& result) {
    if (m_owner && m_owner->GetCurrentContext()) m_owner->GetCurrentContext()->SetResult(result);
}

// Writes the single byte 1 for success, or 0 followed by the 32-bit code for failure. ReadResult
// depends on this layout.
void Protocol::WriteResult(Message& message, const Result& result) {
    if (result.IsSuccess()) {
        message.AddByte(1);
        return;
    }
    message.AddByte(0);
    message.AddUInt32(result.GetCode());
}

Result Protocol::ReadResult(Message& message) {
    uint8 outcome = 0;
    if (!message.ExtractByte(outcome)) return REPL_RESULT(ResultCode::Failure);
    if (outcome != 0) return REPL_RESULT(ResultCode::Success);
    uint32 code = ResultCode::Failure;
    if (!message.ExtractUInt32(code)) return REPL_RESULT(ResultCode::Failure);
    // A peer's code that claims success with outcome 0 still reads as a failure.
    return Result(static_cast<int32>(code) >= 0 ? ResultCode::Failure : code, REPL_SOURCE_FILE, __LINE__);
}

// Writes the result, then the call ID, then the payload, in the order ProcessResponse reads them.
// The payload is itself a Message, so its own header is skipped, and a failed call carries no
// payload.
void Protocol::WriteResponse(Message& response, const Result& result, uint32 callID, const Message* payload) {
    WriteResult(response, result);
    response.AddUInt32(callID);
    if (!result.IsSuccess() || !payload || !payload->GetBuffer()) return;
    const Buffer* bytes = payload->GetBuffer();
    if (bytes->GetSize() > Message::HeaderSize)
        response.AddBytes(bytes->GetData() + Message::HeaderSize, bytes->GetSize() - Message::HeaderSize);
}

// Expects the key byte to have been read already. A response without a readable call ID is
// dropped, since no context can be found for it.
void Protocol::ProcessResponse(Message& response, EndPoint* endPoint) {
    TraceState(0);
    SetEndPoint(endPoint);
    const Result outcome = ReadResult(response);
    uint32 callID = 0;
    if (!response.ExtractUInt32(callID)) return;
    Core* core = Core::GetCurrent();
    CallContext* context = core && core->GetPendingCalls() ? core->GetPendingCalls()->Find(callID) : nullptr;
    if (!context || context->GetState() != CallContext::CallInProgress) {
        if (endPoint) {
            // The call is no longer waiting, so the answer is too late. Its m_sentTo entry is
            // removed only if the answer comes from the end point that was asked.
            auto stale = m_sentTo.find(callID);
            if (stale != m_sentTo.end() && stale->second == endPoint) m_sentTo.erase(stale);
        }
        return;
    }
    // Only the end point the call went to may answer it.
    auto sent = m_sentTo.find(callID);
    const bool wentOut = sent != m_sentTo.end();
    // Turns away a peer answering a call that was made locally, a local answer to a call that was
    // sent out, and an answer from the wrong peer. The context stays in progress in these cases.
    if (wentOut != (endPoint != nullptr) || (wentOut && sent->second != endPoint)) return;
    if (wentOut) m_sentTo.erase(sent);
    if (outcome.IsSuccess()) {
        // Results are stored before the state changes, so whoever sees CallSuccess finds them in
        // place.
        ExtractResults(response, context);
        context->SetStateAndOutcome(CallContext::CallSuccess, REPL_RESULT(ResultCode::Success));
    } else {
        context->SetStateAndOutcome(CallContext::CallFailure, outcome);
    }
}

// Each path that returns false after the null check leaves the context settled, so nobody is left
// waiting for an answer that will not come.
bool Protocol::SendRequest(CallContext* context, Message& request) {
    if (!context) return false;
    if (!m_owner) {
        context->SetStateAndOutcome(CallContext::CallFailure, REPL_RESULT(ResultCode::Failure));
        return false;
    }
    if (m_localCaller) return CallLocally(context, request);
    if (m_sendChannel && request.GetBuffer()) {
        context->SetTargetStation(m_sendChannel->GetCID());
        const Result sent = m_sendChannel->Send(*request.GetBuffer(), RUDPEndPoint::SendReliable);
        if (sent.IsSuccess()) {
            // Keeps the map bounded by dropping its first entry, since calls that are never
            // answered would otherwise stay in it.
            if (m_sentTo.size() >= MaxCallsInFlight) m_sentTo.erase(m_sentTo.begin());
            m_sentTo[context->GetCallID()] = m_sendChannel;
            return true;
        }
    }
    context->SetStateAndOutcome(CallContext::CallFailure, REPL_RESULT(ResultCode::Failure));
    return false;
}

bool Protocol::CallLocally(CallContext* context, Message& request) {
    // The top bit of the key selects the server side: ID 5 is looked up as 0x85.
    Protocol* server = m_owner->FindProtocol(static_cast<uint8>(m_id | 0x80));
    if (!server) {
        context->SetStateAndOutcome(CallContext::CallFailure, REPL_RESULT(ResultCode::Failure));
        return false;
    }
    Result result = REPL_RESULT(ResultCode::Failure);
    {
        // Held from the dispatch until the reply has been processed, the same lock under which
        // HandleMessage handles responses from peers.
        ScopedLock guard(ProtocolDispatchLock());
        if (!server->GetOwner()) server->SetOwner(m_owner);
        Buffer* bytes = request.GetBuffer();
        Message wrapped(bytes);
        uint8 key = 0;
        // HandleLocalRequest starts reading at the call ID, so the key byte must be consumed
        // first.
        wrapped.ExtractByte(key);
        Message response;
        if (m_localCaller) server->SetLocalCaller(m_callerPID, m_callerCID);
        bool respond = false;
        result = server->GetOwner()->HandleLocalRequest(server, wrapped, response, respond);
        if (respond) {
            Buffer* answer = response.GetBuffer();
            // Wraps the response buffer afresh for reading. A local response has no key byte, so
            // ProcessResponse can start at the result.
            Message reply(answer);
            ProcessResponse(reply, nullptr);
        }
    }
    if (result.IsSuccess()) return true;
    // The reply may already have settled the context with a more exact outcome; only a call still
    // in progress is failed here.
    if (context->GetState() == CallContext::CallInProgress)
        context->SetStateAndOutcome(CallContext::CallFailure, REPL_RESULT(ResultCode::Failure));
    return false;
}

}  // namespace Replication
