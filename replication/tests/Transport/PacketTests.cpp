/*
 * Checks packets at byte level: an outgoing packet is written to a buffer with a checksum seed and
 * an optional transform, and the bytes are compared or read back through an incoming packet. With
 * a transform, reading has two stages, since the payload stays encoded until DecodePayload is
 * called. Buffers made by BufferOf are counted references that the code here releases itself. The
 * timer test drives a manual clock, so its results do not depend on real time.
 */
#include "replication/Core/Buffer.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/PacketTransform.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Replication;
using namespace ReplicationTest;

namespace {
constexpr uint8 Seed = Network::SharedChecksumSeed;

std::vector<uint8> WireBytes(const PacketOut& packet, uint8 seed = Seed, PacketTransform* transform = nullptr) {
    Buffer out(64);
    EXPECT_TRUE(packet.ToBuffer(out, seed, transform));
    return std::vector<uint8>(out.GetData(), out.GetData() + out.GetSize());
}


uint8 Sum(const std::vector<uint8>& bytes, uint8 seed) {
    Buffer* b = BufferOf(bytes);
    const uint8 sum = b->Checksum8(b->GetSize(), seed);
    b->Release();
    return sum;
}
}  // namespace

TEST(ReplicationPacket, WireLayoutPerType) {
    Buffer* payload = BufferOf(std::vector<uint8>{0xAA, 0xBB});
    PacketOut data(nullptr, PacketType::DATA, PacketFlag::Reliable | PacketFlag::NeedAck, payload);
    data.SetSource(0x1F);
    data.SetDestination(0x12);
    data.SetSessionID(7);
    data.SetPacketSignature(0x11223344u);
    data.SetSequenceID(0xBEEF);
    data.SetConnectionSignature(0x99999999u);   // never carried by DATA
    data.SetFragmentID(3);
    // Four single bytes come first, then the little-endian fields. The third byte, 0x32, packs the
    // type in its low three bits (2, DATA) and the two flags above them (0x30). DATA adds one
    // fragment byte after the ten common ones, and the checksum over everything before it comes
    // last.
    std::vector<uint8> expected = {0x1F, 0x12, 0x32, 7, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 3, 0xAA, 0xBB};
    expected.push_back(Sum(expected, Seed));
    EXPECT_EQ(WireBytes(data), expected);
    EXPECT_NE(data.GetTimer(), nullptr);
    EXPECT_EQ(data.GetTraceSize(), 18u);

    PacketOut syn(nullptr, PacketType::SYN, 0, nullptr);
    EXPECT_EQ(WireBytes(syn).size(), 15u);   // the connection signature even when 0
    EXPECT_EQ(syn.GetTimer(), nullptr);
    PacketOut empty(nullptr, PacketType::DATA, 0, nullptr);
    // Ten common bytes, the fragment byte and the checksum make 12. The types below have no extra
    // field and stop at 11, while the four signature bytes bring a SYN to 15.
    EXPECT_EQ(WireBytes(empty).size(), 12u);
    for (uint8 type : {PacketType::PING, PacketType::DISCONNECT, PacketType::USER}) {
        PacketOut bare(nullptr, type, PacketFlag::Ack, nullptr);
        EXPECT_EQ(WireBytes(bare).size(), 11u);
    }
    payload->Release();
}

TEST(ReplicationPacket, FlagsNeverTouchTheType) {
    // 0xF8 covers the five bits above the type. The constructor strips them from the type
    // argument, so the one flag left is the one passed as flags. AddFlags and ClearFlags must keep
    // to the same five bits.
    PacketOut p(nullptr, PacketType::CONNECT | 0xF8, PacketFlag::V, nullptr);
    EXPECT_EQ(p.GetType(), PacketType::CONNECT);
    EXPECT_EQ(p.GetFlags(), PacketFlag::V);
    p.AddFlags(0xFF);
    EXPECT_EQ(p.GetType(), PacketType::CONNECT);
    p.ClearFlags(0xFF);
    EXPECT_EQ(p.GetTypeAndFlags(), PacketType::CONNECT);
}

TEST(ReplicationPacket, ReadBackAndEverySingleBitFlipIsRefused) {
    Buffer* payload = BufferOf(std::vector<uint8>{1, 2, 3, 4, 5});
    PacketOut out(nullptr, PacketType::CONNECT, PacketFlag::Reliable, payload);
    out.SetSource(0x15);
    out.SetDestination(0x13);
    out.SetSequenceID(42);
    out.SetConnectionSignature(0xCAFEF00Du);
    const std::vector<uint8> wire = WireBytes(out);
    Buffer* received = BufferOf(wire);
    PacketIn in;
    ASSERT_TRUE(in.FromBuffer(*received, Seed, nullptr));
    EXPECT_EQ(in.GetType(), PacketType::CONNECT);
    EXPECT_EQ(in.GetSequenceID(), 42);
    EXPECT_EQ(in.GetConnectionSignature(), 0xCAFEF00Du);
    ASSERT_NE(in.GetPayload(), nullptr);
    EXPECT_TRUE(in.GetPayload()->Equals(*payload));
    for (std::size_t bit = 0; bit < wire.size() * 8; ++bit) {
        std::vector<uint8> damaged = wire;
        // Bit 19, for example, is bit 3 of byte 2. The loop covers the header, the payload and the
        // checksum byte itself.
        damaged[bit / 8] ^= static_cast<uint8>(1u << (bit % 8));
        Buffer* b = BufferOf(damaged);
        PacketIn bad;
        EXPECT_FALSE(bad.FromBuffer(*b, Seed, nullptr)) << bit;
        b->Release();
    }
    PacketIn other;
    EXPECT_FALSE(other.FromBuffer(*received, static_cast<uint8>(Seed + 1), nullptr));   // another seed
    received->Release();
    payload->Release();
}

TEST(ReplicationPacket, ShortDatagramsAreInvalid) {
    for (std::size_t n = 0; n <= 14; ++n) {
        // A well-formed checksum over n bytes of a SYN: too short below 15.
        std::vector<uint8> bytes(n, 0);
        // With a correct checksum, the length is what remains to refuse. An empty datagram has no
        // byte to hold a checksum, and n - 1 would wrap around.
        if (n) bytes[n - 1] = Sum(std::vector<uint8>(bytes.begin(), bytes.end() - 1), Seed);
        Buffer* b = BufferOf(bytes);
        PacketIn in;
        EXPECT_FALSE(in.FromBuffer(*b, Seed, nullptr)) << n;
        b->Release();
    }
    // The smallest valid PING: ten header bytes and the checksum. Its payload is an empty buffer,
    // not null.
    std::vector<uint8> ping(10, 0);
    ping[2] = PacketType::PING;
    ping.push_back(Sum(ping, Seed));
    Buffer* b = BufferOf(ping);
    PacketIn in;
    EXPECT_TRUE(in.FromBuffer(*b, Seed, nullptr));
    EXPECT_EQ(in.GetPayload()->GetSize(), 0u);
    b->Release();
}

TEST(ReplicationPacketCompression, FlagByteAndRoundTrip) {
    PacketCompression lzo;
    ASSERT_TRUE(lzo.IsAvailable());
    Buffer zeros(1024), packed(16), back(16);
    std::vector<uint8> z(1000, 0);
    zeros.WriteAt(z.data(), 1000, 0);
    ASSERT_TRUE(lzo.Encode(zeros, packed));
    EXPECT_EQ(packed.GetData()[0], 1);
    EXPECT_LT(packed.GetSize(), 100u);
    ASSERT_TRUE(lzo.Decode(packed, back, 4096));
    EXPECT_TRUE(back.Equals(zeros));
    EXPECT_GT(lzo.GetCompressionRatio(), 0.0f);
    EXPECT_LT(lzo.GetCompressionRatio(), 0.1f);

    Buffer tiny(8), stored(4);
    tiny.WriteAt("abc", 3, 0);
    ASSERT_TRUE(lzo.Encode(tiny, stored));
    // Three bytes gain nothing from compression, so they are kept as they are behind a flag of 0:
    // 1 + 3 = 4 bytes.
    EXPECT_EQ(stored.GetSize(), 4u);
    EXPECT_EQ(stored.GetData()[0], 0);
    // A flag byte other than 1 means stored.
    stored.GetData()[0] = 7;
    Buffer copy(4);
    ASSERT_TRUE(lzo.Decode(stored, copy, 4096));
    EXPECT_TRUE(copy.Equals(tiny));
}

TEST(ReplicationPacketCompression, BombsAndDamageLeaveNothing) {
    PacketCompression lzo;
    Buffer zeros(1 << 17), packed(16);
    std::vector<uint8> z(1 << 17, 0);
    zeros.WriteAt(z.data(), static_cast<uint32>(z.size()), 0);
    ASSERT_TRUE(lzo.Encode(zeros, packed));
    ASSERT_LT(packed.GetSize(), 1024u);   // a few hundred bytes that unpack to 128 KiB
    Buffer out(16);
    // The limit has to hold during decoding, not just afterwards: the capacity check shows that
    // the output did not grow past it, and a refusal leaves the output empty.
    EXPECT_FALSE(lzo.Decode(packed, out, PacketIn::MaxDecodedPayload));
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_LE(out.GetCapacity(), PacketIn::MaxDecodedPayload);
    Buffer damaged(16);
    damaged.Assign(packed);
    // Starting at 3 spares the flag byte, so the data still counts as compressed. The limit of 1
    // << 20 is well above the 128 KiB original, so the refusal comes from the damage and not from
    // the size.
    for (uint32 i = 3; i < damaged.GetSize(); i += 5) damaged.GetData()[i] ^= 0x5A;
    EXPECT_FALSE(lzo.Decode(damaged, out, 1 << 20));
    EXPECT_EQ(out.GetSize(), 0u);
}

TEST(ReplicationPacket, CompressedPayloadsCrossTheWire) {
    PacketCompression lzo;
    std::vector<uint8> text(900, 'x');
    Buffer* payload = BufferOf(text);
    PacketOut out(nullptr, PacketType::DATA, 0, payload);
    out.SetSource(0x31);
    const std::vector<uint8> wire = WireBytes(out, Seed, &lzo);
    EXPECT_LT(wire.size(), 100u);
    Buffer* received = BufferOf(wire);
    PacketIn in;
    ASSERT_TRUE(in.FromBuffer(*received, Seed, &lzo));
    // Kept as it came until the receiver has checked who sent it.
    EXPECT_TRUE(in.IsPayloadEncoded());
    EXPECT_EQ(in.GetPayload()->GetSize(), wire.size() - Packet::HeaderSize(PacketType::DATA) - 1);
    // Takes no transform of its own and relies on the one handed to FromBuffer, so lzo has to live
    // until this point.
    ASSERT_TRUE(in.DecodePayload());
    EXPECT_FALSE(in.IsPayloadEncoded());
    EXPECT_TRUE(in.GetPayload()->Equals(*payload));
    EXPECT_TRUE(in.DecodePayload());   // nothing left to decode
    EXPECT_TRUE(in.GetPayload()->Equals(*payload));
    received->Release();
    payload->Release();
}

TEST(ReplicationPacketTimer, ComparisonsAreStrict) {
    ManualClock clock(5000);
    PacketTimer timer;
    timer.SetPeriod(250);
    timer.Arm();
    // Due at 5000 + 250. At exactly 5250 the timer is not due yet; at 5251 it is.
    EXPECT_EQ(timer.GetNextDue().GetValue(), 5250u);
    clock.Advance(250);
    EXPECT_FALSE(timer.IsDue());
    clock.Advance(1);
    EXPECT_TRUE(timer.IsDue());
    EXPECT_FALSE(timer.IsExpired());   // no deadline
    // The deadline counts from now, 5251 + 100 = 5351, and has passed at 5352.
    timer.SetDeadline(100);
    clock.Advance(100);
    EXPECT_FALSE(timer.IsExpired());
    clock.Advance(1);
    EXPECT_TRUE(timer.IsExpired());
    PacketTimer later;
    later.SetPeriod(300);
    later.Arm();
    // The first timer is due at 5250, the other at 5352 + 300 = 5652: the call is true on the one
    // that comes first.
    EXPECT_TRUE(timer.IsLaterThan(later));
    EXPECT_FALSE(later.IsLaterThan(timer));
}
