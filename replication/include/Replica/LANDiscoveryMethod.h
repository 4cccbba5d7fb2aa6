// The LAN discovery method: a search broadcasts a request on the discovery
// port, and the station that masters the session answers it with the
// description of its session. Every datagram is a Message with the MD5
// digest of its bytes behind it, the whole enciphered with the discovery
// key. Nothing in it is secret: it only tells who hosts what. Anyone can
// ask, and a request of a few bytes draws a whole description, so answers
// are rationed; and since anyone can answer too, a found session is joined
// at the address its answer came from, whatever address it names.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/Types.h"
#include "replication/Replica/SessionDiscovery.h"
#include "replication/Transport/EncryptionAlgorithm.h"
#include "replication/Transport/RootTransport.h"

#include <vector>

namespace Replication {

class Buffer;
class Message;
class SocketAddress;

class LANDiscoveryMethod : public DiscoveryMethod, public StreamHandler {
public:
    static constexpr uint16 DiscoveryPort = 9100;
    static constexpr uint8 StreamType = 6;
    static constexpr uint8 StreamID = 1;
    static constexpr uint32 Request = 1;
    static constexpr uint32 Response = 2;
    static constexpr uint32 DigestSize = 16;
    // Where requests go: every host of the local network.
    static constexpr uint32 BroadcastAddress = 0xFFFFFFFFu;
    // Within each window of the layer's clock, at most so many answers go
    // to one sender address (whatever its ports) and to all senders.
    static constexpr uint64 AnswerWindowMs = 1000;
    static constexpr uint32 AnswersPerSender = 4;
    static constexpr uint32 AnswersPerWindow = 32;

    // Listens on the discovery port of the transport, which every station
    // of the machine shares, or on any free one when that cannot be had
    // (the station then still searches and hears answers, but not the
    // requests of others). Without a transport, or
    // when neither can be had, the method does not listen.
    explicit LANDiscoveryMethod(RootTransport* transport, uint16 port = DiscoveryPort);
    ~LANDiscoveryMethod() override;

    const WChar* GetName() const override { return u"LAN"; }
    void StartSearch() override;
    bool Datagram(uint32 context, const Buffer& payload, const StationURL& sender) override;

    bool Deliver(uint16 localPort, uint8 remoteStreamID, PacketIn* packet) override;
    void Service() override {}

    bool IsListening() const { return m_listening; }
    uint16 GetPort() const { return m_port; }
    uint32 GetCurrentRequestID() const { return m_requestID; }
    // Where searches broadcast to (host order), and on which port; a
    // machine without a broadcast route (a loopback-only host) sends to
    // a loopback address instead.
    void SetSearchDestination(uint32 address, uint16 port) { m_searchAddress = address; m_searchPort = port; }

    // The datagram forms: a Message with its digest, enciphered. Decode
    // answers null for a datagram whose digest or length does not hold.
    Buffer* Encode(const Message& message);
    Message* Decode(const Buffer& datagram);

private:
    struct Answered {
        uint32 address;
        uint32 count;
    };
    void Handle(Message& message, const SocketAddress& from);
    bool SendTo(const Message& message, uint32 address, uint16 port, uint16 from);
    // Counts the answer when the sender's and the window's budgets allow it.
    bool MayAnswer(uint32 address);

    RootTransport* m_transport;
    RC4Encryption m_cipher;
    uint16 m_port;
    bool m_listening = false;
    bool m_ownsPort = false;
    uint32 m_requestID = 0;
    uint32 m_searchAddress = BroadcastAddress;
    uint16 m_searchPort = DiscoveryPort;
    // Requests arrive from the transport and from the connection manager.
    MutexPrimitive m_answerLock;
    uint64 m_windowStart = 0;
    uint32 m_answersInWindow = 0;
    // Only senders answered in this window: never more than AnswersPerWindow.
    std::vector<Answered, LayerAllocator<Answered>> m_answered;
};

}  // namespace Replication
