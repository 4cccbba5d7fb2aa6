// Fuzz entry for the transport's readers of peer data. Byte 0 picks the
// reader, the rest is what a peer sent:
//   0, 1  a datagram through PacketIn::FromBuffer (1: the checksum byte is
//         made right first, so mutations reach the header rules and the
//         payload decoder), with the LZO payload transform;
//   2     a bit stream read through every reader, length-prefixed buffers
//         included;
//   3     a station URL (UTF-16, little-endian) queried, edited and turned
//         into a peer address;
//   4     a received message payload through the LZO-decoding pipeline.
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Transport/BitStream.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/PacketTransform.h"
#include "replication/Transport/StationURL.h"
#include "replication/Transport/TransportProtocol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Replication;

namespace {
void ReadPacket(const uint8_t* data, size_t size, bool fixChecksum) {
    static PacketCompression* lzo = new PacketCompression;
    Buffer* datagram = new Buffer(static_cast<uint32>(size + 1));
    datagram->WriteAt(data, static_cast<uint32>(size), 0);
    const uint8 seed = Network::SharedChecksumSeed;
    if (fixChecksum && size > 0) datagram->GetData()[size - 1] = datagram->Checksum8(static_cast<uint32>(size - 1), seed);
    PacketIn packet;
    const bool compressed = size > 0 && (data[0] >> 4) == Network::CompressedStreamType;
    if (packet.FromBuffer(*datagram, seed, compressed ? lzo : nullptr)) {
        packet.DecodePayload();
        (void)packet.GetTraceSize();
        (void)packet.GetConnectionSignature();
    }
    datagram->Release();
}

void ReadBits(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const uint8_t program = data[0];
    Buffer* received = new Buffer(static_cast<uint32>(size));
    received->WriteAt(data + 1, static_cast<uint32>(size - 1), 0);
    BitStream stream(received);
    received->Release();
    stream.SeekBit(program & 7);
    for (int step = 0; step < 16 && !stream.HasOverflowed(); ++step) {
        switch (((program >> 3) + step) & 3) {
        case 0: { bool b; stream.ReadBit(b); break; }
        case 1: { uint32 v; stream.Read32(v); break; }
        case 2: { Buffer b(4); stream.ReadBuffer(b); break; }
        default: { BitStream inner; stream.ReadBitStream(inner); uint8 bytes[3]; inner.ReadBits(bytes, 19); break; }
        }
    }
}

void ReadURL(const uint8_t* data, size_t size) {
    std::vector<WChar> text(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2) text[i / 2] = static_cast<WChar>(data[i] | data[i + 1] << 8);
    StationURL url(text.data());
    (void)url.IsValid();
    (void)url.GetTransportType();
    (void)url.GetPort();
    (void)url.GetParamCount(1);
    WChar value[16];
    url.GetParamName(0, value, 16, 0);
    url.GetParamValue(u"address", value, 16, 0);
    uint8 bytes[8];
    url.GetParamAsBytes(u"key", bytes, sizeof(bytes));
    SocketAddress peer;
    url.ToPeerSocketAddress(peer);
    StationURL edited(url);
    edited.SetPort(9103);
    edited.AddParam(u"k", u"v", 1);
    edited.RemoveParam(u"address", 0);
    edited.SetTransportType(2);
}
void ReadMessage(const uint8_t* data, size_t size) {
    static PacketCompression* lzo = new PacketCompression;
    TransportProtocol protocol;
    protocol.SetCompression(lzo);
    Buffer* received = new Buffer(static_cast<uint32>(size + 1));
    received->WriteAt(data, static_cast<uint32>(size), 0);
    Message* message = protocol.PacketToMessage(*received);
    if (message) {
        uint32 v;
        message->ExtractUInt32(v);
        TransportProtocol::DeleteMessage(message);
    }
    received->Release();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 5) {
    case 0: ReadPacket(data + 1, size - 1, false); break;
    case 1: ReadPacket(data + 1, size - 1, true); break;
    case 2: ReadBits(data + 1, size - 1); break;
    case 3: ReadURL(data + 1, size - 1); break;
    default: ReadMessage(data + 1, size - 1); break;
    }
    return 0;
}
