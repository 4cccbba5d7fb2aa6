#include "replication/Transport/Packet.h"

#include "replication/Core/Buffer.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/PacketTransform.h"

namespace Replication {

namespace {
void PutLittleEndian(uint8* out, uint32 value, uint32 width) {
    for (uint32 i = 0; i < width; ++i) out[i] = static_cast<uint8>(value >> (8 * i));
}

uint32 GetLittleEndian(const uint8* in, uint32 width) {
    uint32 value = 0;
    for (uint32 i = 0; i < width; ++i) value |= static_cast<uint32>(in[i]) << (8 * i);
    return value;
}

uint8 SeedFor(uint8 streamType, PacketTransform*& transform) {
    Network* network = Network::GetCurrent();
    if (!network) {
        transform = nullptr;
        return Network::SharedChecksumSeed;
    }
    transform = network->GetPayloadTransform(streamType);
    return network->GetChecksumSeed(streamType);
}
}  // namespace

Packet::~Packet() { SetPayload(nullptr); }

void Packet::SetPayload(Buffer* payload) {
    if (payload) payload->AddRef();
    if (m_payload) m_payload->Release();
    m_payload = payload;
}

uint32 Packet::GetTraceSize() const { return (m_payload ? m_payload->GetSize() : 0) + TraceOverhead; }

uint32 Packet::HeaderSize(uint8 type) {
    if (type == PacketType::SYN || type == PacketType::CONNECT) return BaseHeaderSize + 4;
    if (type == PacketType::DATA) return BaseHeaderSize + 1;
    return BaseHeaderSize;
}

void PacketTimer::Arm() { m_nextDue = Time::GetLayerTime().PlusMilliseconds(static_cast<int32>(m_period & 0x7FFFFFFF)); }

void PacketTimer::SetDeadline(uint32 ms) {
    m_deadline = Time(Time::GetLayerTime().GetValue() + ms);
}

bool PacketTimer::IsDue() const { return Time::GetLayerTime() > m_nextDue; }

bool PacketTimer::IsExpired() const { return m_deadline.GetValue() != 0 && Time::GetLayerTime() > m_deadline; }

PacketOut::PacketOut(RefCountedObject* owner, uint8 type, uint8 flags, Buffer* payload)
    : m_timer(nullptr), m_owner(owner), m_sendCount(0) {
    SetType(type);
    AddFlags(flags);
    SetPayload(payload);
    if (flags & PacketFlag::NeedAck) m_timer = new PacketTimer;
}

PacketOut::~PacketOut() { delete m_timer; }

bool PacketOut::ToBuffer(Buffer& target) const {
    PacketTransform* transform = nullptr;
    const uint8 seed = SeedFor(GetStreamType(), transform);
    return ToBuffer(target, seed, transform);
}

bool PacketOut::ToBuffer(Buffer& target, uint8 seed, PacketTransform* transform) const {
    uint8 header[14];
    header[0] = m_source;
    header[1] = m_destination;
    header[2] = m_typeAndFlags;
    header[3] = m_sessionID;
    PutLittleEndian(header + 4, m_packetSignature, 4);
    PutLittleEndian(header + 8, m_sequenceID, 2);
    uint32 length = BaseHeaderSize;
    if (GetType() == PacketType::SYN || GetType() == PacketType::CONNECT) {
        PutLittleEndian(header + length, m_connectionSignature, 4);
        length += 4;
    } else if (GetType() == PacketType::DATA) {
        header[length++] = m_fragmentID;
    }
    if (!target.WriteAt(header, length, Buffer::AtEnd)) return false;
    if (m_payload) {
        if (transform) {
            Buffer encoded(m_payload->GetSize() + 64);
            if (!transform->Encode(*m_payload, encoded) || !target.Append(encoded)) return false;
        } else if (!target.Append(*m_payload)) {
            return false;
        }
    }
    return target.AppendChecksum(seed);
}

PacketIn::PacketIn() { m_payload = new Buffer(1024); }

bool PacketIn::FromBuffer(const Buffer& received) {
    if (received.GetSize() == 0) return false;
    PacketTransform* transform = nullptr;
    const uint8 seed = SeedFor(static_cast<uint8>(received.GetData()[0] >> 4), transform);
    return FromBuffer(received, seed, transform);
}

bool PacketIn::FromBuffer(const Buffer& received, uint8 seed, PacketTransform* transform) {
    const uint32 size = received.GetSize();
    if (size == 0 || !m_payload) return false;
    uint8 header[14];
    if (!received.ReadAt(header, BaseHeaderSize, 0)) return false;
    const uint8 type = static_cast<uint8>(header[2] & 0x07);
    uint32 headerLength = BaseHeaderSize;
    uint32 connectionSignature = 0;
    uint8 fragment = 0;
    if (type == PacketType::SYN || type == PacketType::CONNECT) {
        if (!received.ReadAt(header + headerLength, 4, headerLength)) return false;
        connectionSignature = GetLittleEndian(header + headerLength, 4);
        headerLength += 4;
    } else if (type == PacketType::DATA) {
        if (!received.ReadAt(&fragment, 1, headerLength)) return false;
        headerLength += 1;
    }
    if (!received.VerifyChecksum(seed)) return false;
    const uint32 body = size - 1;
    if (body < headerLength) return false;

    Buffer* payload = new Buffer(1024);
    if (!payload) return false;
    if (!payload->WriteAt(received.GetData() + headerLength, body - headerLength, 0)) {
        payload->Release();
        return false;
    }
    m_source = header[0];
    m_destination = header[1];
    m_typeAndFlags = header[2];
    m_sessionID = header[3];
    m_packetSignature = GetLittleEndian(header + 4, 4);
    m_sequenceID = static_cast<uint16>(GetLittleEndian(header + 8, 2));
    m_connectionSignature = connectionSignature;
    m_fragmentID = fragment;
    m_payload->Release();
    m_payload = payload;
    m_pendingTransform = transform && payload->GetSize() != 0 ? transform : nullptr;
    return true;
}

bool PacketIn::DecodePayload() {
    PacketTransform* transform = m_pendingTransform;
    m_pendingTransform = nullptr;
    if (!transform || !m_payload) return true;
    return transform->DecodeInPlace(*m_payload, MaxDecodedPayload);
}

}  // namespace Replication
