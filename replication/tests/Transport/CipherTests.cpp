#include "replication/Core/Buffer.h"
#include "replication/Transport/EncryptionAlgorithm.h"
#include "replication/Transport/KeyedMD5Checksum.h"
#include "replication/Transport/TransportSignatureGenerator.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Replication;
using namespace ReplicationTest;

// The HMAC-MD5 cases of RFC 2202 whose keys lie within 8..64 bytes.
TEST(ReplicationKeyedMD5, PublishedVectors) {
    std::vector<uint8> key4;
    for (uint8 i = 1; i <= 25; ++i) key4.push_back(i);
    const struct {
        std::vector<uint8> key;
        std::vector<uint8> data;
        const char* digest;
    } cases[] = {
        {std::vector<uint8>(16, 0x0b), {'H', 'i', ' ', 'T', 'h', 'e', 'r', 'e'}, "9294727a3638bb1c13f48ef8158bfc9d"},
        {std::vector<uint8>(16, 0xaa), std::vector<uint8>(50, 0xdd), "56be34521d144c88dbb8c733f0e8b3f6"},
        {key4, std::vector<uint8>(50, 0xcd), "697eaf0aca3a3aea3a75164746ffaa79"},
    };
    for (const auto& c : cases) {
        KeyedMD5Checksum hmac;
        ASSERT_TRUE(hmac.SetKey(ByteArray(c.key.data(), static_cast<uint32>(c.key.size()))));
        Buffer* data = BufferOf(c.data);
        Buffer out(16);
        ASSERT_TRUE(hmac.Compute(*data, out));
        EXPECT_EQ(HexOf(out.GetData(), out.GetSize()), c.digest);
        data->Release();
    }
}

TEST(ReplicationKeyedMD5, KeyLengthsOutsideTheRangeKeepTheOldKey) {
    KeyedMD5Checksum hmac;
    const std::vector<uint8> good(8, 1), short7(7, 2), long65(65, 3), max64(64, 4);
    ASSERT_TRUE(hmac.SetKey(ByteArray(good.data(), 8)));
    EXPECT_FALSE(hmac.SetKey(ByteArray(short7.data(), 7)));
    EXPECT_FALSE(hmac.SetKey(ByteArray(long65.data(), 65)));
    EXPECT_EQ(hmac.GetKey(), ByteArray(good.data(), 8));
    EXPECT_TRUE(hmac.SetKey(ByteArray(max64.data(), 64)));
}

TEST(ReplicationRC4, KeystreamStartsAfreshAtEveryCall) {
    RC4Encryption rc4;
    const std::vector<uint8> key = {1, 2, 3, 4, 5};
    ASSERT_TRUE(rc4.SetKey(ByteArray(key.data(), 5)));
    Buffer* zeros = BufferOf(std::vector<uint8>(16, 0));
    ASSERT_EQ(rc4.EncryptInPlace(*zeros), 0);
    // The 40-bit key vector of RFC 6229 at offset 0.
    EXPECT_EQ(HexOf(zeros->GetData(), 16), "b2396305f03dc027ccc3524a0a1118a8");
    ASSERT_EQ(rc4.DecryptInPlace(*zeros), 0);
    EXPECT_EQ(HexOf(zeros->GetData(), 16), std::string(32, '0'));
    zeros->Release();

    const std::string secret = "Secret";
    ASSERT_TRUE(rc4.SetKey(ByteArray(secret.data(), 6)));
    const std::string plain = "Attack at dawn";
    Buffer* text = BufferOf(std::vector<uint8>(plain.begin(), plain.end()));
    Buffer out(4);
    ASSERT_EQ(rc4.Encrypt(*text, out), 0);
    EXPECT_EQ(HexOf(out.GetData(), out.GetSize()), "45a01f645fc35b383552544b9bf5");
    Buffer again(4);
    ASSERT_EQ(rc4.Encrypt(*text, again), 0);   // the same keystream from its first byte
    EXPECT_TRUE(out.Equals(again));
    text->Release();
}

TEST(ReplicationRC4, KeysDefaultsAndErrorText) {
    RC4Encryption rc4;
    EXPECT_EQ(rc4.GetKey(), RC4Encryption::GetDefaultKey());
    EXPECT_EQ(rc4.GetKey().GetSize(), 5u);
    const std::vector<uint8> k4(4, 1), k5(5, 2), k64(64, 3), k65(65, 4);
    EXPECT_FALSE(rc4.SetKey(ByteArray(k4.data(), 4)));
    EXPECT_FALSE(rc4.SetKey(ByteArray(k65.data(), 65)));
    EXPECT_TRUE(rc4.SetKey(ByteArray(k5.data(), 5)));
    EXPECT_TRUE(rc4.SetKey(ByteArray(k64.data(), 64)));
    const ByteArray original = RC4Encryption::GetDefaultKey();
    RC4Encryption::SetDefaultKey(ByteArray(k5.data(), 5));
    EXPECT_EQ(RC4Encryption().GetKey(), ByteArray(k5.data(), 5));
    RC4Encryption::SetDefaultKey(original);
    WChar text[17];
    EXPECT_FALSE(rc4.GetErrorText(text, 16));
    ASSERT_TRUE(rc4.GetErrorText(text, 17));
    EXPECT_EQ(ReplicationTest::Narrow(text), "Encryption Error");
}

TEST(ReplicationSignatures, StableWithinAGeneratorAndApartBetweenThem) {
    TransportSignatureGenerator one, two;
    ASSERT_TRUE(one.IsKeyed());
    const uint32 a = one.Sign(0x7F000001u, 9103);
    EXPECT_EQ(one.Sign(0x7F000001u, 9103), a);
    EXPECT_NE(one.Sign(0x7F000001u, 9104), a);
    EXPECT_NE(one.Sign(0x7F000002u, 9103), a);
    EXPECT_NE(two.Sign(0x7F000001u, 9103), a);   // 1 in 2^32 to collide by chance
}
