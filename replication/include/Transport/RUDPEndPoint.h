// One side of one reliable connection: the handshake, numbered and
// acknowledged packets inside a sliding window with retransmission, ordered
// delivery with reassembly of fragments, keep-alive, silence detection and
// the orderly close.
#pragma once

#include "replication/Core/SocketAddress.h"
#include "replication/Core/Time.h"
#include "replication/Transport/EndPoint.h"
#include "replication/Transport/RUDPDispatchQueue.h"
#include "replication/Transport/RUDPSlidingWindow.h"
#include "replication/Transport/RoundTripEstimator.h"

namespace Replication {

class Buffer;
class PacketIn;
class PacketOut;
class RUDPTransport;
class RUDPEndPoint;

class RUDPEndPoint : public EndPoint {
public:
    enum State : uint32 { NotConnected = 0, Connecting = 1, Connected = 2, Disconnecting = 3, Faulty = 4 };
    // Called once when a pending connect or disconnect ends.
    using CompletionCallback = void (*)(RUDPEndPoint* endPoint, const Result& result, void* context);
    static constexpr uint32 NoTimeout = 0xFFFFFFFFu;
    static constexpr uint32 LongestTimeout = 10000000;
    static constexpr uint32 DisconnectPeriod = 500;
    static constexpr uint32 WaitStep = 50;
    // The retransmission period never starts below this: a round trip
    // measured as 0 ms on a fast link would otherwise spend every
    // transmission within as many timer passes, and once the link slows no
    // packet is acknowledged before it is sent again, so no sample could
    // ever raise the estimate.
    static constexpr uint32 MinRetransmissionTimeout = 20;
    // Send option bits.
    static constexpr uint32 SendReliable = 1;
    static constexpr uint32 SendFlagV = 2;
    // A message being joined from fragments may grow to this size; a longer
    // one is dropped, so a peer cannot make us hold unbounded memory.
    static constexpr uint32 MaxMessageSize = 1u << 20;
    // Fault reasons.
    static constexpr uint8 FaultSessionChanged = 0;
    // A reliable packet used all its transmissions: what follows it could
    // never be delivered in order, so the connection is given up.
    static constexpr uint8 FaultUndelivered = 1;
    static constexpr uint8 FaultSilence = 2;

    RUDPEndPoint(RUDPTransport* transport, const StationURL& url, const SocketAddress& peer, uint16 localPort);

    void Acquire() override;
    void GiveBack() override;
    bool IsNotConnected() const { return m_state == NotConnected; }
    bool IsConnecting() const { return m_state == Connecting; }
    bool IsConnected() const { return m_state == Connected; }
    bool IsDisconnecting() const { return m_state == Disconnecting; }
    bool IsFaulty() const { return m_state == Faulty; }
    bool IsAccepted() const { return m_accepted; }
    void SetAccepted() { m_accepted = true; }
    void ClearAccepted() { m_accepted = false; }
    uint32 GetState() const { return m_state; }
    static const WChar* GetStateName(uint32 state);
    // 259 silence time-out, 260 keep-alive interval.
    bool SetOption(uint32 number, uint32 value);
    bool GetOption(uint32 number, uint32& value) const;
    uint32 GetLastRoundTrip() const { return m_rtt.GetLastSample(); }
    uint32 GetSmoothedRoundTrip() const { return m_rtt.GetSmoothed(); }
    uint32 GetRetransmissionTimeout() const { return m_rtt.GetTimeout(); }

    // timeoutMs NoTimeout waits up to LongestTimeout. Without a callback the
    // call waits for the outcome.
    Result Connect(Buffer* payload, Buffer* response, CompletionCallback callback, void* context, uint32 timeoutMs);
    Result Disconnect(CompletionCallback callback, void* context, uint32 timeoutMs);
    Result Send(const Buffer& message, uint32 options) override;

    // Called by the transport under its lock.
    void HandlePacket(PacketIn* packet);
    void OnTimeout(PacketOut* packet);

    uint16 GetLocalPort() const { return m_localPort; }
    uint8 GetPeerStreamID() const { return m_peerStreamID; }
    const SocketAddress& GetPeerAddress() const { return m_peer; }
    uint8 GetSessionID() const { return m_sessionID; }
    uint8 GetPeerSessionID() const { return m_peerSessionID; }
    uint32 GetOutgoingSignature() const { return m_outgoingSignature; }
    // For tests: the reliable numbering of both directions goes on from
    // `first`, so the 16-bit wrap comes after a few packets instead of
    // 65,536. Both ends of a connection are given the same number while
    // nothing is in flight; refused (false) while anything is held.
    bool RenumberForTest(uint16 first);
    // For tests that stand an end point in for a connection without a
    // handshake: it takes the state as if the transport had set it.
    void SetStateForTest(uint32 state) { SetState(state); }
    const RUDPSlidingWindow& GetWindow() const { return m_window; }
    const RUDPDispatchQueue& GetDispatchQueue() const { return m_dispatch; }
    bool HasKeepAlive() const { return m_keepAlive != nullptr; }
    RUDPTransport* GetRUDPTransport() const;

protected:
    ~RUDPEndPoint() override;

private:
    struct PendingOperation {
        Buffer* response = nullptr;
        Buffer* payload = nullptr;
        CompletionCallback callback = nullptr;
        void* context = nullptr;
    };

    void SendPacket(PacketOut* packet);
    void SendNext();
    void Transmit(PacketOut* packet);
    void OnAcknowledge(PacketIn* ack);
    void Deliver(PacketIn* packet);
    void DeliverInOrder();
    void StartKeepAlive();
    void StopKeepAlive();
    void KeepAlive();
    void Fault(uint8 reason);
    void SetState(uint32 state);
    void ClearPending();
    // What an earlier connection left: a new one shares nothing with it.
    void StartAfresh();
    void DropReassembly();
    // Pumps the transport until the state leaves `state` or the deadline.
    void WaitWhile(uint32 state, Time deadline);
    uint32 GetMaxTransmissions() const;

    uint32 m_state = NotConnected;
    bool m_accepted = false;
    uint16 m_localPort;
    uint8 m_peerStreamID;
    SocketAddress m_peer;
    RUDPDispatchQueue m_dispatch;
    RUDPSlidingWindow m_window;
    PacketOut* m_keepAlive = nullptr;
    PacketOut* m_syn = nullptr;
    bool m_connectSent = false;
    RoundTripEstimator m_rtt;
    Time m_lastSend;
    Time m_lastReceive;
    uint16 m_nextUnreliable = 0;
    uint16 m_expectedUnreliable = 0;
    Buffer* m_reassembly = nullptr;
    uint8 m_nextFragment = 1;
    // After a broken message, fragments are skipped up to its last one.
    bool m_skipToEnd = false;
    uint32 m_silenceTimeout;
    uint32 m_keepAliveInterval;
    uint32 m_outgoingSignature = 0;
    uint8 m_peerSessionID = 0;
    uint8 m_sessionID;
    PendingOperation m_pending;
    // What the acceptance answered; repeated requests get the same answer.
    Buffer* m_connectResponse = nullptr;
};

}  // namespace Replication
