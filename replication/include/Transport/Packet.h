// RUDP packets in memory: the header fields as on the wire, the payload, the
// peer and the transport's bookkeeping. PacketOut serialises itself,
// PacketIn parses and checks a received datagram.
#pragma once

#include "replication/Core/RefCountedObject.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Core/Time.h"

namespace Replication {

class Buffer;
class PacketTransform;

namespace PacketType {
constexpr uint8 SYN = 0;
constexpr uint8 CONNECT = 1;
constexpr uint8 DATA = 2;
constexpr uint8 DISCONNECT = 3;
constexpr uint8 PING = 4;
constexpr uint8 USER = 5;
constexpr uint8 ACK = 6;
constexpr uint8 RESET = 7;
}  // namespace PacketType

namespace PacketFlag {
constexpr uint8 Ack = 0x08;
constexpr uint8 Reliable = 0x10;
constexpr uint8 NeedAck = 0x20;
constexpr uint8 V = 0x80;
}  // namespace PacketFlag

class Packet : public RefCountedObject {
public:
    static constexpr uint32 BaseHeaderSize = 10;
    static constexpr uint32 TraceOverhead = 16;

    uint8 GetSource() const { return m_source; }
    void SetSource(uint8 v) { m_source = v; }
    uint8 GetDestination() const { return m_destination; }
    void SetDestination(uint8 v) { m_destination = v; }
    uint8 GetStreamType() const { return static_cast<uint8>(m_source >> 4); }
    uint8 GetType() const { return static_cast<uint8>(m_typeAndFlags & 0x07); }
    void SetType(uint8 type) { m_typeAndFlags = static_cast<uint8>(type & 0x07); }
    uint8 GetFlags() const { return static_cast<uint8>(m_typeAndFlags & 0xF8); }
    void AddFlags(uint8 flags) { m_typeAndFlags |= static_cast<uint8>(flags & 0xF8); }
    void ClearFlags(uint8 flags) { m_typeAndFlags &= static_cast<uint8>(~(flags & 0xF8)); }
    bool HasFlag(uint8 flag) const { return (m_typeAndFlags & flag & 0xF8) != 0; }
    uint8 GetTypeAndFlags() const { return m_typeAndFlags; }
    uint8 GetSessionID() const { return m_sessionID; }
    void SetSessionID(uint8 v) { m_sessionID = v; }
    uint32 GetPacketSignature() const { return m_packetSignature; }
    void SetPacketSignature(uint32 v) { m_packetSignature = v; }
    uint16 GetSequenceID() const { return m_sequenceID; }
    void SetSequenceID(uint16 v) { m_sequenceID = v; }
    uint32 GetConnectionSignature() const { return m_connectionSignature; }
    void SetConnectionSignature(uint32 v) { m_connectionSignature = v; }
    uint8 GetFragmentID() const { return m_fragmentID; }
    void SetFragmentID(uint8 v) { m_fragmentID = v; }
    Buffer* GetPayload() const { return m_payload; }
    const SocketAddress& GetPeerAddress() const { return m_peer; }
    void SetPeerAddress(const SocketAddress& peer) { m_peer = peer; }
    Time GetTime() const { return m_time; }
    void SetTime(Time t) { m_time = t; }
    uint16 GetLocalPort() const { return m_localPort; }
    void SetLocalPort(uint16 port) { m_localPort = port; }
    Packet* GetNext() const { return m_next; }
    void SetNext(Packet* next) { m_next = next; }
    // The payload's size plus 16 (16 without a payload).
    uint32 GetTraceSize() const;
    // Header length of a packet of this type: 14 for SYN and CONNECT, 11
    // for DATA, else 10.
    static uint32 HeaderSize(uint8 type);

protected:
    Packet() = default;
    ~Packet() override;
    void SetPayload(Buffer* payload);

    uint8 m_source = 0;
    uint8 m_destination = 0;
    uint8 m_typeAndFlags = 0;
    uint8 m_sessionID = 0;
    uint32 m_packetSignature = 0;
    uint16 m_sequenceID = 0;
    uint32 m_connectionSignature = 0;
    uint8 m_fragmentID = 0;
    Buffer* m_payload = nullptr;
    SocketAddress m_peer;
    Time m_time;
    uint16 m_localPort = 0;
    Packet* m_next = nullptr;
};

// Retransmission timing of a packet that waits for its acknowledgement.
// Every comparison is strict: a timer is due only after its time.
class PacketTimer : public RootObject {
public:
    uint32 GetPeriod() const { return m_period; }
    void SetPeriod(uint32 ms) { m_period = ms; }
    Time GetNextDue() const { return m_nextDue; }
    Time GetDeadline() const { return m_deadline; }
    void Arm();
    void SetDeadline(uint32 ms);
    void SetDeadlineAt(Time deadline) { m_deadline = deadline; }
    void SetNextDue(Time due) { m_nextDue = due; }
    bool IsDue() const;
    bool IsExpired() const;
    bool IsLaterThan(const PacketTimer& other) const { return other.m_nextDue > m_nextDue; }

private:
    uint32 m_period = 0;
    Time m_nextDue;
    Time m_deadline;
};

class PacketOut : public Packet {
public:
    // Takes a reference on the payload; a packet that needs an
    // acknowledgement gets a timer.
    PacketOut(RefCountedObject* owner, uint8 type, uint8 flags, Buffer* payload);
    ~PacketOut() override;

    // Uses the seed and payload transform of the packet's stream type held
    // by the current instance's network.
    bool ToBuffer(Buffer& target) const;
    bool ToBuffer(Buffer& target, uint8 seed, PacketTransform* transform) const;
    uint16 IncrementSendCount() { return ++m_sendCount; }
    uint16 GetSendCount() const { return m_sendCount; }
    RefCountedObject* GetOwner() const { return m_owner; }
    PacketTimer* GetTimer() const { return m_timer; }

private:
    PacketTimer* m_timer;
    RefCountedObject* m_owner;
    uint16 m_sendCount;
};

class PacketIn : public Packet {
public:
    // Payloads that a transform decodes are cut off beyond this size.
    static constexpr uint32 MaxDecodedPayload = 65536;

    PacketIn();
    // False for an invalid datagram (empty, short, wrong checksum, payload
    // that does not decode); nothing of it is kept then.
    // A payload of a stream type with a transform is kept as it came: the
    // receiver decodes it with DecodePayload only once the packet's
    // signature has been checked, so nothing a stranger sends is
    // decompressed.
    bool FromBuffer(const Buffer& received);
    bool FromBuffer(const Buffer& received, uint8 seed, PacketTransform* transform);
    // False (the payload then empty) when the payload does not decode; true
    // when it did or there was nothing to decode.
    bool DecodePayload();
    bool IsPayloadEncoded() const { return m_pendingTransform != nullptr; }

private:
    PacketTransform* m_pendingTransform = nullptr;
};

}  // namespace Replication
