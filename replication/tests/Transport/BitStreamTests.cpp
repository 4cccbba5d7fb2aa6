/*
 * Pins down the byte-level behaviour of the byte array and the bit stream by comparing whole
 * buffers with literal bytes. The byte array cases cover hex text, resizing and random fill. The
 * stream cases write values, move the cursor back with SeekBit and read them again, since reads
 * and writes share one position. A failed read shows in two places, the return value and an
 * overflow flag that outlives later good reads. Length-prefixed buffers are tried both with honest
 * prefixes and with ones that claim more than is there.
 */
#include "replication/Core/Buffer.h"
#include "replication/Core/Platform.h"
#include "replication/Transport/BitStream.h"
#include "replication/Transport/ByteArray.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Replication;
using namespace ReplicationTest;
using ReplicationTest::Narrow;

namespace {
}  // namespace

TEST(ReplicationByteArray, HexTextBothWays) {
    const uint8 raw[] = {0x00, 0x1F, 0xAB};
    ByteArray bytes(raw, 3);
    EXPECT_EQ(Narrow(bytes.ToString()), "001fab");
    EXPECT_EQ(ByteArray(String(u"001fab")), bytes);
    // Three digits make one byte: "ab" gives 0xAB and the unpaired "c" is dropped rather than
    // padded into a second byte.
    ByteArray odd(String(u"abc"));
    ASSERT_EQ(odd.GetSize(), 1u);
    EXPECT_EQ(odd.GetData()[0], 0xAB);
    // Upper-case digits read as their lower-case forms.
    EXPECT_EQ(ByteArray(String(u"001FAB")), bytes);
    EXPECT_EQ(Narrow(ByteArray().ToString()), "");
    EXPECT_EQ(ByteArray(), ByteArray(String(u"")));
    EXPECT_EQ(ByteArray().GetData(), nullptr);
    ByteArray grown(raw, 2);
    // Growing from 2 to 4 keeps 00 1F and fills the new tail with zeros.
    grown.Resize(4);
    const uint8 expected[] = {0x00, 0x1F, 0x00, 0x00};
    EXPECT_EQ(grown, ByteArray(expected, 4));
    EXPECT_NE(grown, bytes);
}

TEST(ReplicationByteArray, RandomIsRepeatableAndSecureRandomIsNot) {
    Platform::SeedRandom(77);
    const ByteArray first = ByteArray::Random(16);
    // Seeding again with the same number restarts the sequence, so the second 16 bytes must repeat
    // the first.
    Platform::SeedRandom(77);
    EXPECT_EQ(ByteArray::Random(16), first);
    ByteArray a, b;
    ASSERT_TRUE(ByteArray::SecureRandom(32, a));
    ASSERT_TRUE(ByteArray::SecureRandom(32, b));
    EXPECT_EQ(a.GetSize(), 32u);
    EXPECT_NE(a, b);
}

TEST(ReplicationBitStream, BitsAreWrittenMostSignificantFirst) {
    BitStream s;
    s.WriteBit(true);
    s.WriteBit(false);
    s.WriteBit(true);
    // Bits 1, 0, 1 fill the byte from the top: 1010 0000 is 0xA0, while the length stays 3 bits.
    EXPECT_EQ(BytesOf(s.GetBuffer()), (std::vector<uint8>{0xA0}));
    EXPECT_EQ(s.GetLength(), 3u);
    const uint8 ff = 0xFF;
    s.WriteBytes(&ff, 1);
    // The eight ones start at bit 3, so five finish the first byte (1011 1111) and three open the
    // next (1110 0000).
    EXPECT_EQ(BytesOf(s.GetBuffer()), (std::vector<uint8>{0xBF, 0xE0}));
    EXPECT_EQ(s.GetLength(), 11u);

    BitStream twelve;
    const uint8 abcd[] = {0xAB, 0xCD};
    twelve.WriteBits(abcd, 12);
    EXPECT_EQ(BytesOf(twelve.GetBuffer()), (std::vector<uint8>{0xAB, 0xC0}));

    BitStream typed;
    typed.Write16(0x1234).Write32(0xA1B2C3D4u);
    // Bits go in from the top of a byte, but multi-byte values go in lowest byte first: 0x1234
    // becomes 34 12.
    EXPECT_EQ(BytesOf(typed.GetBuffer()), (std::vector<uint8>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}));
    const uint64 wide[] = {0x0102030405060708ull};
    typed.WriteArray64(wide, 1);
    EXPECT_EQ(typed.GetLength(), 112u);
    // Byte 6 follows the 2 and 4 bytes written before, so it holds the low byte of the 64-bit
    // value.
    EXPECT_EQ(typed.GetBuffer()->GetData()[6], 0x08);
}

TEST(ReplicationBitStream, UnalignedValuesReadBack) {
    BitStream s;
    s.WriteBool(1);
    s.Write32(0xDEADBEEFu);
    const uint32 values[] = {1, 0xFFFFFFFFu, 0x80000000u};
    s.WriteArray32(values, 3);
    s.SeekBit(0);
    uint8 flag = 0;
    ASSERT_TRUE(s.ReadBool(flag));
    EXPECT_EQ(flag, 1);
    uint32 v = 0;
    s.Read32(v);
    EXPECT_EQ(v, 0xDEADBEEFu);
    uint32 back[3] = {};
    ASSERT_TRUE(s.ReadArray32(back, 3));
    EXPECT_EQ(back[1], 0xFFFFFFFFu);
    EXPECT_EQ(back[2], 0x80000000u);
    EXPECT_FALSE(s.HasOverflowed());
    bool bit;
    // The cursor stands at the end after the array, so even a single bit is refused and raises the
    // flag.
    EXPECT_FALSE(s.ReadBit(bit));
    EXPECT_TRUE(s.HasOverflowed());
}

TEST(ReplicationBitStream, ReadsPastTheEndSetAStickyFlagAndConsumeNothing) {
    BitStream s;
    s.WriteBit(true);
    s.WriteBit(true);
    s.WriteBit(false);
    s.SeekBit(0);
    // A marker value: the refused read must leave the destination as it was.
    uint8 byte = 0x55;
    EXPECT_FALSE(s.ReadBytes(&byte, 1));
    EXPECT_TRUE(s.HasOverflowed());
    EXPECT_EQ(byte, 0x55);
    EXPECT_EQ(s.GetPosition(), 0u);
    bool bits[3];
    for (bool& b : bits) ASSERT_TRUE(s.ReadBit(b));
    EXPECT_TRUE(bits[0] && bits[1] && !bits[2]);
    EXPECT_TRUE(s.HasOverflowed());   // never cleared by a read
    s.Reset();
    EXPECT_FALSE(s.HasOverflowed());
    EXPECT_EQ(s.GetLength(), 0u);
}

TEST(ReplicationBitStream, BuffersCarryTheirLengthFirst) {
    Buffer five(8);
    const uint8 data[] = {1, 2, 3, 4, 5};
    five.WriteAt(data, 5, Buffer::AtEnd);
    BitStream s;
    s.WriteBuffer(five);
    EXPECT_EQ(BytesOf(s.GetBuffer()), (std::vector<uint8>{5, 0, 0, 0, 1, 2, 3, 4, 5}));
    s.SeekBit(0);
    // Starts smaller than the five bytes to come, so the read has to grow it.
    Buffer out(1);
    ASSERT_TRUE(s.ReadBuffer(out));
    EXPECT_TRUE(out.Equals(five));

    BitStream nested;
    nested.WriteBit(true);
    nested.WriteBuffer(five);
    // Skips the lone flag bit, so the prefix and the data are read off byte boundaries.
    nested.SeekBit(1);
    BitStream inner;
    ASSERT_TRUE(nested.ReadBitStream(inner));
    EXPECT_EQ(inner.GetLength(), 40u);
    EXPECT_EQ(BytesOf(inner.GetBuffer()), (std::vector<uint8>{1, 2, 3, 4, 5}));
}

TEST(ReplicationBitStream, HostileLengthPrefixIsRefusedBeforeAnythingIsReserved) {
    struct Case {
        std::vector<uint8> bytes;
        bool ok;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, false},   // 4 GiB claimed, 3 bytes there
        {{0x04, 0x00, 0x00, 0x00, 1, 2, 3}, false},   // one byte short
        {{0x03, 0x00, 0x00, 0x00, 1, 2, 3}, true},
        {{0x00, 0x00, 0x00, 0x00}, true},
        {{0x03, 0x00, 0x00}, false},                  // the prefix itself is cut
    };
    for (const Case& c : cases) {
        Buffer* received = new Buffer(16);
        received->WriteAt(c.bytes.data(), static_cast<uint32>(c.bytes.size()), 0);
        BitStream s(received);
        // The stream is read after the test gives up its reference, so it must not rely on the
        // test keeping the buffer alive.
        received->Release();
        Buffer out(2);
        EXPECT_EQ(s.ReadBuffer(out), c.ok);
        EXPECT_EQ(s.HasOverflowed(), !c.ok);
        EXPECT_LE(out.GetCapacity(), 16u);   // nothing reserved for a lie
    }
}

TEST(ReplicationBitStream, EqualityAndGrowth) {
    BitStream a, b;
    for (int i = 0; i < 3000; ++i) {
        a.WriteBit(i % 3 == 0);
        b.WriteBit(i % 3 == 0);
    }
    EXPECT_TRUE(a.Equals(b));
    // 3000 bits need 375 bytes.
    EXPECT_GE(a.GetBuffer()->GetCapacity(), 375u);
    b.WriteBit(false);
    EXPECT_FALSE(a.Equals(b));
    // After writing, the cursor is at the end: zero bits can still be read, one cannot.
    EXPECT_TRUE(a.CanRead(0) && !a.CanRead(1));
    a.SeekBit(0);
    EXPECT_TRUE(a.CanRead(3000) && !a.CanRead(3001));
    BitStream c;
    // A new stream has room for 8192 bits, which is 1024 bytes, before it must grow.
    EXPECT_TRUE(c.FitsWithoutGrowth(8192));
    EXPECT_FALSE(c.FitsWithoutGrowth(8193));
    c.Clear();
    EXPECT_EQ(c.GetBuffer()->GetSize(), 0u);
}
