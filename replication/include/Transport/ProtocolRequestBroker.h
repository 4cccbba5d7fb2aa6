// The table of an instance's protocols and the listener of its end points:
// every received protocol message becomes a job that routes requests to
// server sides and responses to client sides, answers requests for unknown
// protocols, and tells the protocols of faulted or closed end points.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Core/Result.h"
#include "replication/Transport/EndPointListener.h"

#include <map>
#include <vector>

namespace Replication {

class Buffer;
class CallProtocolMethod;
class EndPoint;
class Message;
class Protocol;

// Told before and after each message the broker handles.
class BrokerObserver {
public:
    virtual ~BrokerObserver() = default;
    // True to be told when the message was handled.
    virtual bool BeforeMessage(EndPoint* endPoint) = 0;
    virtual void AfterMessage(EndPoint* endPoint) = 0;
};

class ProtocolRequestBroker : public RootObject, public EndPointListener {
public:
    // Postponed requests are tried again at most this many times, so a
    // method that postpones for ever cannot keep a message alive.
    static constexpr uint32 MaxAttempts = 64;
    // Received messages of one end point waiting for their jobs at once: a
    // peer cannot make the scheduler hold more. A request past it is refused
    // with a failure response (0xE000001C).
    static constexpr uint32 MaxQueuedPerEndPoint = 256;

    explicit ProtocolRequestBroker(ProtocolRequestBroker* parent = nullptr);
    ~ProtocolRequestBroker() override;
    ProtocolRequestBroker(const ProtocolRequestBroker&) = delete;
    ProtocolRequestBroker& operator=(const ProtocolRequestBroker&) = delete;

    void DataReceived(EndPoint* endPoint, Buffer* message) override;
    void EndPointFaulted(EndPoint* endPoint, uint8 reason) override;
    void EndPointDisconnected(EndPoint* endPoint) override;

    bool RegisterProtocol(Protocol* protocol);
    bool AddProtocol(Protocol* protocol, uint8 id);
    void UnregisterProtocol(Protocol* protocol);
    // Removes every entry of the protocol, whatever its key (for its destruction).
    void ForgetProtocol(Protocol* protocol);
    // Missing here, a protocol of the parent is cloned and registered.
    Protocol* FindProtocol(uint8 key);
    Protocol* FindProtocolBySide(uint8 id, uint8 side) { return FindProtocol(static_cast<uint8>((id & 0x7F) | (side == 1 ? 0x80 : 0))); }
    bool ImportServerProtocols();
    void HandleMessage(CallProtocolMethod* context, EndPoint* endPoint, Buffer* buffer);
    static void WriteProtocolKey(Message& message, uint8 id, uint8 side);
    // Answers the request in `buffer` (nothing when it is none) with a
    // failure of the code, so its caller learns at once.
    static void AnswerWithFailure(EndPoint* endPoint, Buffer* buffer, uint32 code);

    // The context of the call being executed (null outside a call).
    CallProtocolMethod* GetCurrentContext() const { return m_contexts.empty() ? nullptr : m_contexts.back(); }
    void PushContext(CallProtocolMethod* context) { m_contexts.push_back(context); }
    void PopContext() { if (!m_contexts.empty()) m_contexts.pop_back(); }
    EndPoint* GetCurrentEndPoint() const { return m_currentEndPoint; }
    void SetObserver(BrokerObserver* observer) { m_observer = observer; }
    ProtocolRequestBroker* GetParent() const { return m_parent; }
    uint32 GetProtocolCount() const { return static_cast<uint32>(m_table.size()); }
    // Runs a request without an end point (an in-process call); the response
    // carries no key byte. Returns the call's result.
    Result HandleLocalRequest(Protocol* server, Message& request, Message& response, bool& respond);

    // The instance's broker, for protocols that register themselves.
    static void InstallInstance(ProtocolRequestBroker* broker);
    static ProtocolRequestBroker* GetInstance();
    // Replace the caller-identity hooks of log lines.
    static void SetCIDHook(uint32 (*hook)());
    static void SetPIDHook(uint32 (*hook)());

private:
    void DispatchRequest(uint8 key, Message& request, Message& response, bool& respond, EndPoint* endPoint);
    void Notify(EndPoint* endPoint, bool faulted, uint8 reason);

    std::map<uint8, Protocol*, std::less<uint8>, LayerAllocator<std::pair<const uint8, Protocol*>>> m_table;
    EndPoint* m_currentEndPoint;
    BrokerObserver* m_observer;
    ProtocolRequestBroker* m_parent;
    std::vector<CallProtocolMethod*, LayerAllocator<CallProtocolMethod*>> m_contexts;
};

}  // namespace Replication
