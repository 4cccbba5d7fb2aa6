/*
 * Checks how TransportProtocol turns a Message into wire bytes and back: first plain, then
 * compressed and encrypted, then with input it has to refuse by returning null. Each test builds
 * its own protocol on the stack and hands it the transforms it needs by pointer. Messages go back
 * through DeleteMessage and heap buffers through Release, so a conversion never takes over the
 * object it was given.
 */
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Transport/EncryptionAlgorithm.h"
#include "replication/Transport/PacketTransform.h"
#include "replication/Transport/TransportProtocol.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Replication;

namespace {
// The length header is updated after the last value is added, since it has to cover them all. The
// caller owns the result and gives it to DeleteMessage.
Message* TextMessage(uint32 repeats) {
    Message* m = TransportProtocol::CreateMessage();
    for (uint32 i = 0; i < repeats; ++i) m->AddUInt32(0x11223344u);
    m->UpdateLengthHeader();
    return m;
}

// The accessor takes no arguments, so the protocol it returns has to be reachable from namespace
// scope.
TransportProtocol* g_protocol = nullptr;
TransportProtocol* Installed() { return g_protocol; }
}  // namespace

TEST(ReplicationTransportProtocol, PlainFramingIsTheMessageAndASeedZeroChecksum) {
    TransportProtocol protocol;
    Message* m = TextMessage(2);
    Buffer* wire = protocol.MessageToPacket(*m);
    ASSERT_NE(wire, nullptr);
    ASSERT_EQ(wire->GetSize(), m->GetBuffer()->GetSize() + 1);
    EXPECT_TRUE(wire->VerifyChecksum(0));
    Message* back = protocol.PacketToMessage(*wire);
    ASSERT_NE(back, nullptr);
    uint32 v = 0;
    EXPECT_TRUE(back->ExtractUInt32(v));
    EXPECT_EQ(v, 0x11223344u);
    TransportProtocol::DeleteMessage(back);
    wire->GetData()[2] ^= 0x40;
    EXPECT_EQ(protocol.PacketToMessage(*wire), nullptr);
    wire->Release();
    TransportProtocol::DeleteMessage(m);
}

TEST(ReplicationTransportProtocol, CompressionAndEncryptionRoundTrip) {
    TransportProtocol protocol;
    PacketCompression lzo;
    RC4Encryption rc4;
    protocol.SetCompression(&lzo);
    protocol.SetEncryption(&rc4);
    Message* m = TextMessage(300);
    Buffer* wire = protocol.MessageToPacket(*m);
    ASSERT_NE(wire, nullptr);
    // 300 values are 1200 bytes of payload; a wire size under 200 shows that compression really
    // ran, which the round trip alone would not.
    EXPECT_LT(wire->GetSize(), 200u);
    Message* back = protocol.PacketToMessage(*wire);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetBuffer()->Equals(*m->GetBuffer()));
    TransportProtocol::DeleteMessage(back);
    wire->Release();
    TransportProtocol::DeleteMessage(m);
}

TEST(ReplicationTransportProtocol, HostileBuffersGiveNoMessage) {
    TransportProtocol protocol;
    PacketCompression lzo;
    protocol.SetCompression(&lzo);
    // A length header that does not match, with a right checksum.
    Buffer* lying = new Buffer(16);
    // Read as a little-endian count, the first four bytes announce 80 where only two bytes follow.
    const uint8 bytes[] = {0x50, 0, 0, 0, 1, 2};
    lying->WriteAt(bytes, 6, 0);
    lying->AppendChecksum(0);
    lzo.EncodeInPlace(*lying);
    EXPECT_EQ(protocol.PacketToMessage(*lying), nullptr);
    lying->Release();
    // More than a message may be once decompressed.
    Buffer* bomb = new Buffer(16);
    std::vector<uint8> zeros(TransportProtocol::MaxMessageSize + 100, 0);
    Buffer big(static_cast<uint32>(zeros.size()));
    big.WriteAt(zeros.data(), static_cast<uint32>(zeros.size()), 0);
    lzo.Encode(big, *bomb);
    EXPECT_EQ(protocol.PacketToMessage(*bomb), nullptr);
    bomb->Release();
    Buffer empty(4);
    EXPECT_EQ(protocol.PacketToMessage(empty), nullptr);
}

TEST(ReplicationTransportProtocol, InstalledAccessorAndByteSwapping) {
    TransportProtocol protocol;
    g_protocol = &protocol;
    TransportProtocol::InstallAccessor(&Installed);
    EXPECT_EQ(TransportProtocol::GetInstance(), &protocol);
    // g_protocol keeps the address of this test's local protocol, so the accessor must not stay
    // installed after the test.
    TransportProtocol::InstallAccessor(nullptr);
    EXPECT_EQ(TransportProtocol::GetInstance(), nullptr);
    TransportProtocol::EnableByteSwapping();
    EXPECT_TRUE(Message::IsByteSwapping());
    TransportProtocol::DisableByteSwapping();
    EXPECT_FALSE(Message::IsByteSwapping());
}
