// The upper layers' handle on connections: the transports that accept on
// the station's behalf, the decision on each incoming request (through an
// optional application callback that may answer with data), the listener
// installed on every end point, and asynchronous connects and disconnects
// bound to call contexts.
#pragma once

#include "replication/Core/SystemComponent.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/Transport.h"

#include <atomic>

namespace Replication {

class CallContext;
class EndPointListener;
class RUDPEndPoint;

class ConnectionManager : public TransportListener {
public:
    // (context, request payload, response of capacity 1024, end point) -> accept.
    using AcceptCallback = bool (*)(void* context, Buffer* request, Buffer* response, RUDPEndPoint* endPoint);
    static constexpr uint32 DisconnectTimeout = 5000;
    // Connection jobs in flight at once; more are refused.
    static constexpr uint32 MaxPendingConnects = 64;

    explicit ConnectionManager(EndPointListener* endPointListener = nullptr);
    ~ConnectionManager() override;
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    void AddTransport(Transport* transport, uint8 position = 0);
    RUDPEndPoint* GetEndPoint(const StationURL& url);
    void SetAcceptCallback(AcceptCallback callback, void* context) {
        m_accept = callback;
        m_acceptContext = context;
    }
    void SetAccepting(bool on) { m_accepting = on; }
    bool IsAccepting() const { return m_accepting; }
    void SetEndPointListener(EndPointListener* listener) { m_endPointListener = listener; }
    // Before the manager and its end-point listener are deleted while its
    // transports stay up: nothing arriving on them reaches either any more.
    void DetachFromTransports();
    EndPointListener* GetEndPointListener() const { return m_endPointListener; }

    void OnUserPacket(Transport* transport, Buffer* payload, const StationURL& sender) override;
    bool OnConnectionRequest(Transport* transport, const StationURL& sender, Buffer* payload,
                             RefCountedObject* endPoint) override;

    // The connected end point is stored in *slot when the call succeeds.
    bool ConnectEndPoint(CallContext* context, Buffer* payload, Buffer* response, const StationURLList& urls,
                         RUDPEndPoint** slot, uint32 timeoutMs);
    bool DisconnectEndPoint(CallContext* context, RUDPEndPoint* endPoint);
    bool DisconnectEndPointAndWait(RUDPEndPoint* endPoint);

    SystemComponent* GetComponent() const;
    TransportList& GetTransports();
    uint32 GetInstance() const { return m_instance; }
    void JobEnded() { --m_pendingConnects; }

private:
    static void OnDisconnected(RUDPEndPoint* endPoint, const Result& result, void* context);

    class Component;
    uint32 m_instance;
    Component* m_component;
    AcceptCallback m_accept;
    void* m_acceptContext;
    bool m_accepting;
    EndPointListener* m_endPointListener;
    std::atomic<uint32> m_pendingConnects;
};

}  // namespace Replication
