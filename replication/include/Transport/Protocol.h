// One half of a remote-call protocol, identified by a 7-bit ID: the client
// side sends requests and reads their responses, the server side (see
// ServerProtocol) runs the called methods. Both are system components.
#pragma once

#include "replication/Core/SystemComponent.h"

#include <map>

namespace Replication {

class CallContext;
class EndPoint;
class Message;
class ProtocolRequestBroker;

class Protocol : public SystemComponent {
public:
    enum Flags : uint32 { RegisterOnInitialize = 1, DispatchWithoutLock = 2 };
    static const WChar ClassName[];
    static constexpr uint8 ServerSide = 1;
    static constexpr uint8 ClientSide = 0;

    explicit Protocol(uint32 flags);
    ~Protocol() override;

    const WChar* GetClassName() const override { return ClassName; }
    bool IsAKindOf(const WChar* className) const override;
    void ClassHook() override {}
    void TraceState(uint32) override {}
    bool BeginInitialization() override;
    bool BeginTermination() override;

    virtual uint8 GetSide() const = 0;
    virtual void EndPointDisconnected(EndPoint* endPoint) { (void)endPoint; }
    virtual void EndPointFaulted(EndPoint* endPoint, uint8 reason) { (void)endPoint; (void)reason; }
    // A new protocol of the same class for another broker, or null.
    virtual Protocol* Clone() { return nullptr; }
    // Client side: reads the results of a successful call into the context.
    virtual void ExtractResults(Message& response, CallContext* context) { (void)response; (void)context; }

    uint8 GetID() const { return m_id; }
    void SetID(uint8 id) { m_id = static_cast<uint8>(id & 0x7F); }
    uint8 GetKey() const { return static_cast<uint8>(m_id | (GetSide() == ServerSide ? 0x80 : 0)); }
    uint32 GetFlags() const { return m_flags; }
    void SetFlags(uint32 bits) { m_flags |= bits; }
    void ClearFlags(uint32 bits) { m_flags &= ~bits; }
    bool HasFlags(uint32 bits) const { return (m_flags & bits) == bits; }
    EndPoint* GetSendChannel() const { return m_sendChannel; }
    void SetSendChannel(EndPoint* channel) { m_sendChannel = channel; }
    ProtocolRequestBroker* GetOwner() const { return m_owner; }
    void SetOwner(ProtocolRequestBroker* owner) { m_owner = owner; }
    EndPoint* GetCurrentEndPoint() const { return m_currentEndPoint; }
    bool IsLocalCaller() const { return m_localCaller; }
    uint32 GetCallerPID() const { return m_callerPID; }
    uint32 GetCallerCID() const { return m_callerCID; }

    // The caller's station: its CID; for an in-process caller without one,
    // the local station. A remote caller whose station is not known yet is
    // reported as 0, never as the local station.
    uint32 GetCallingStation() const;
    void ReportError(const Result& result);
    void SetEndPoint(EndPoint* endPoint);
    void SetLocalCaller(uint32 pid, uint32 cid);
    bool BeginCall(Message& request, CallContext* context);
    bool SendRequest(CallContext* context, Message& request);
    void ProcessResponse(Message& response, EndPoint* endPoint);
    void SetCallResult(const Result& result);
    Result GetLastReportedError() const { return m_lastError; }
    // Calls sent to end points and not answered yet are remembered up to this many.
    static constexpr uint32 MaxCallsInFlight = 4096;

    static void WriteResult(Message& message, const Result& result);
    static Result ReadResult(Message& message);
    // The result form, the call ID and, on success only, the payload's values.
    static void WriteResponse(Message& response, const Result& result, uint32 callID, const Message* payload);

    // The per-instance ID of the local station (0 while there is none).
    static uint32 GetLocalStationID();
    static void SetLocalStationID(uint32 id);

private:
    bool CallLocally(CallContext* context, Message& request);

    uint8 m_id;
    EndPoint* m_sendChannel;
    ProtocolRequestBroker* m_owner;
    uint32 m_flags;
    EndPoint* m_currentEndPoint;
    bool m_localCaller;
    uint32 m_callerPID;
    uint32 m_callerCID;
    Result m_lastError;
    // Where each call in flight went; only that end point may answer it.
    std::map<uint32, EndPoint*, std::less<uint32>, LayerAllocator<std::pair<const uint32, EndPoint*>>> m_sentTo;
};

}  // namespace Replication
