// The reliable transport of one stream type (scheme "rudp") over a datagram
// transport: the connection table, the stateless answer to handshakes, the
// signature check of every packet, connectionless USER packets, the
// time-out queue that drives retransmission and keep-alive, and the options.
#pragma once

#include "replication/Core/SocketAddress.h"
#include "replication/Core/Time.h"
#include "replication/Core/WaterMark.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/TimeoutQueue.h"
#include "replication/Transport/Transport.h"

#include <map>
#include <vector>

namespace Replication {

class Core;
class MutexPrimitive;
class PacketIn;
class PacketOut;
class RUDPEndPoint;
class StationURL;
class TransportSignatureGenerator;

class RUDPTransport : public Transport, public StreamHandler {
public:
    enum Option : uint32 {
        MaxTransmissions = 257, SilenceTimeout = 259, KeepAliveInterval = 260, WindowSize = 262
    };
    static constexpr uint32 DefaultMaxTransmissions = 20;
    static constexpr uint32 DefaultKeepAliveInterval = 1000;
    static constexpr uint32 DefaultSilenceTimeout = 5000;
    static constexpr uint32 DefaultWindowSize = 8;
    static constexpr uint32 MaxWindowSize = 4096;
    // Whatever the process-wide limit says, no transport keeps more end
    // points than this, nor more than PerAddressLimit for one peer address.
    static constexpr uint32 HardConnectionLimit = 1024;
    static constexpr uint32 PerAddressLimit = 16;
    // Stateless handshake answers per second of the layer's clock.
    static constexpr uint32 SynAnswersPerSecond = 256;

    RUDPTransport(uint8 streamType, RootTransport* underlying);
    ~RUDPTransport() override;

    // StreamHandler: the datagram transport's calls.
    bool Deliver(uint16 localPort, uint8 remoteStreamID, PacketIn* packet) override { return ReceivePacket(localPort, remoteStreamID, packet); }
    void Service() override;

    bool ReceivePacket(uint16 localPort, uint8 peerStreamID, PacketIn* packet);
    bool CanHandleURL(const StationURL& url) const override { return Transport::CanHandleURL(url); }
    const WChar* GetSchemeName() const override { return u"rudp"; }
    // Registers the stream with the datagram transport (the network's one
    // when none was given) and opens its default port when none is open.
    Result Start() override;
    Result Stop() override;
    void ForgetListeners(const TransportListener* listener, const EndPointListener* endPointListener) override;

    void AcquireEndPoint(RUDPEndPoint* endPoint);
    // Finds or creates the end point of the URL's address and "sid" on the
    // default port and raises its count of users; null when the URL does not
    // resolve.
    RUDPEndPoint* GetEndPoint(const StationURL& url);
    RUDPEndPoint* FindEndPointByCID(uint32 cid);
    RUDPEndPoint* FindEndPointByPID(uint32 pid);
    RUDPEndPoint* FindEndPoint(const SocketAddress& peer, uint8 peerStreamID);
    void ReleaseEndPoint(RUDPEndPoint* endPoint);
    // Moves an end point without users that is not accepted to the retired
    // list (deleted at the next service).
    void Retire(RUDPEndPoint* endPoint);

    Result SendUser(const StationURL& url, Buffer* payload);
    Result SendUserToLocal(const StationURL* url, Buffer* payload);
    bool TestFeature(uint32 number) const { return number >= 1 && number <= 7 && number != 5; }
    Result SetOption(uint32 number, const uint32* value);
    Result GetOption(uint32 number, uint32* value) const;
    uint32 GetOption(uint32 number) const;
    uint32 GetInterfaceCount();
    StationURL GetURL(uint32 number);

    // Used by end points and by the transport itself.
    bool SendPacket(uint16 localPort, uint8 peerStreamID, PacketOut* packet);
    uint32 Sign(const SocketAddress& peer);
    TimeoutQueue& GetTimeoutQueue() { return m_timeouts; }
    MutexPrimitive& GetLock();
    uint16 GetDefaultPort() const;
    uint32 GetMaxDatagramSize() const;
    uint32 GetEndPointCount() const { return static_cast<uint32>(m_table.size()); }
    uint32 GetRetiredCount() const { return static_cast<uint32>(m_retired.size()); }
    WaterMark& GetConnections() { return m_connections; }

    // The process-wide limit on accepted connections, -1 for none.
    static void SetConnectionLimit(int32 limit);
    static int32 GetConnectionLimit();

private:
    struct Key {
        SocketAddress address;
        uint8 streamID;
        bool operator<(const Key& other) const {
            if (address < other.address) return true;
            if (other.address < address) return false;
            return streamID < other.streamID;
        }
    };
    using Table = std::map<Key, RUDPEndPoint*, std::less<Key>, LayerAllocator<std::pair<const Key, RUDPEndPoint*>>>;

    RUDPEndPoint* FindOrCreate(const SocketAddress& peer, uint8 peerStreamID, uint16 localPort, bool forPeer);
    RUDPEndPoint* Accept(const SocketAddress& peer, PacketIn* packet, uint16 localPort, uint8 peerStreamID);
    void AnswerSyn(uint16 localPort, uint8 peerStreamID, PacketIn* packet, uint32 signature);
    void Hand(RUDPEndPoint* endPoint, PacketIn* packet);
    void ServiceTimeouts();
    void DeleteRetired();
    uint32 CountForAddress(const SocketAddress& peer) const;

    TimeoutQueue m_timeouts;
    Table m_table;
    std::vector<RUDPEndPoint*, LayerAllocator<RUDPEndPoint*>> m_retired;
    Time m_lastService;
    uint32 m_maxTransmissions;
    uint32 m_keepAliveInterval;
    uint32 m_silenceTimeout;
    uint32 m_windowSize;
    WaterMark m_connections;
    TransportSignatureGenerator* m_signatures;
    Core* m_core;
    bool m_registered;
    bool m_ownsPort;
    uint16 m_port;
    uint64 m_synWindowStart;
    uint32 m_synAnswers;
};

}  // namespace Replication
