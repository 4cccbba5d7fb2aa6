#include "online/HashModules.h"
#include "online/KVCrypto.h"
#include "online/PRNGModule_MGF1.h"

#include "OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct FHashVector
{
	uint32_t Id;
	const char* Message;
	uint32_t Repeat;
	const char* Hex;
};

// RFC 1321 appendix A.5 and FIPS 180-1 appendices A and B (and the empty text).
const FHashVector HashVectors[] = {
	{KVCRYPTO_HASH_MD5, "", 1, "d41d8cd98f00b204e9800998ecf8427e"},
	{KVCRYPTO_HASH_MD5, "a", 1, "0cc175b9c0f1b6a831c399e269772661"},
	{KVCRYPTO_HASH_MD5, "abc", 1, "900150983cd24fb0d6963f7d28e17f72"},
	{KVCRYPTO_HASH_MD5, "message digest", 1, "f96b697d7cb7938d525a2f31aaf161d0"},
	{KVCRYPTO_HASH_MD5, "abcdefghijklmnopqrstuvwxyz", 1, "c3fcd3d76192e4007dfb496cca67e13b"},
	{KVCRYPTO_HASH_MD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1,
	 "d174ab98d277d9f5a5611c2c9f419d9f"},
	{KVCRYPTO_HASH_MD5, "1234567890", 8, "57edf4a22be3c955ac49da2e2107b67a"},
	{KVCRYPTO_HASH_SHA1, "", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
	{KVCRYPTO_HASH_SHA1, "abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
	{KVCRYPTO_HASH_SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
	 "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
	{KVCRYPTO_HASH_SHA1, "a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
	{KVCRYPTO_HASH_SHA1,
	 "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
	 1, "a49b2446a02c645bf419f995b67091253a04a259"},
	{KVCRYPTO_HASH_MD5, "a", 1000000, "7707d6ae4e027c70eea2a935c2296f21"},
};

class HashVectorTest : public ::testing::TestWithParam<FHashVector>
{
};

using OnlineTest::ToHex;

TEST_P(HashVectorTest, MatchesPublishedDigest)
{
	const FHashVector& V = GetParam();
	const uint32_t Length = static_cast<uint32_t>(std::strlen(V.Message));
	char Text[41];
	ASSERT_TRUE(KVCrypto_HashOnceHex(V.Id, V.Message, Length, Text, V.Repeat));
	EXPECT_STREQ(Text, V.Hex);
	uint8_t Digest[20];
	ASSERT_TRUE(KVCrypto_HashOnce(V.Id, V.Message, Length, Digest, V.Repeat));
	EXPECT_EQ(ToHex(Digest, std::strlen(V.Hex) / 2), V.Hex);
}

INSTANTIATE_TEST_SUITE_P(Published, HashVectorTest, ::testing::ValuesIn(HashVectors));

// Published digests of messages of several blocks, fed in pieces whose sizes
// cycle through a pattern: pieces that fill a part-filled block, pieces of
// whole blocks taken straight from the caller, and tails left buffered.
struct FChunkedCase
{
	uint32_t Id;
	std::string Message;
	std::vector<size_t> Pieces;
	const char* Hex;
};

const std::string Sha1Long =
	"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
const std::string Md5Digits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
const std::string MillionA(1000000, 'a');

const FChunkedCase ChunkedCases[] = {
	{KVCRYPTO_HASH_SHA1, Sha1Long, {1}, "a49b2446a02c645bf419f995b67091253a04a259"},
	{KVCRYPTO_HASH_SHA1, Sha1Long, {55, 1}, "a49b2446a02c645bf419f995b67091253a04a259"},
	{KVCRYPTO_HASH_SHA1, Sha1Long, {63}, "a49b2446a02c645bf419f995b67091253a04a259"},
	{KVCRYPTO_HASH_SHA1, Sha1Long, {64}, "a49b2446a02c645bf419f995b67091253a04a259"},
	{KVCRYPTO_HASH_SHA1, Sha1Long, {3, 100}, "a49b2446a02c645bf419f995b67091253a04a259"},
	{KVCRYPTO_HASH_SHA1, MillionA, {3, 130}, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
	{KVCRYPTO_HASH_SHA1, MillionA, {64, 4096, 65}, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
	{KVCRYPTO_HASH_SHA1, MillionA, {1000000}, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
	{KVCRYPTO_HASH_MD5, Md5Digits, {1}, "57edf4a22be3c955ac49da2e2107b67a"},
	{KVCRYPTO_HASH_MD5, Md5Digits, {7, 64}, "57edf4a22be3c955ac49da2e2107b67a"},
	{KVCRYPTO_HASH_MD5, Md5Digits, {65}, "57edf4a22be3c955ac49da2e2107b67a"},
	{KVCRYPTO_HASH_MD5, MillionA, {3, 130}, "7707d6ae4e027c70eea2a935c2296f21"},
	{KVCRYPTO_HASH_MD5, MillionA, {1000000}, "7707d6ae4e027c70eea2a935c2296f21"},
};

class ChunkedHashTest : public ::testing::TestWithParam<FChunkedCase>
{
};

TEST_P(ChunkedHashTest, PiecesGiveThePublishedDigest)
{
	const FChunkedCase& C = GetParam();
	KVHashHandle Handle = KVCrypto_HashCreate(C.Id);
	ASSERT_NE(Handle, nullptr);
	size_t At = 0;
	for (size_t Piece = 0; At < C.Message.size(); ++Piece)
	{
		const size_t Want = C.Pieces[Piece % C.Pieces.size()];
		const size_t Take = Want < C.Message.size() - At ? Want : C.Message.size() - At;
		ASSERT_TRUE(KVCrypto_HashUpdate(Handle, C.Message.data() + At, static_cast<uint32_t>(Take)));
		At += Take;
	}
	char Text[41];
	ASSERT_TRUE(KVCrypto_HashFinalHex(Handle, Text));
	EXPECT_STREQ(Text, C.Hex);
	// The same module hashes again from scratch after a reset.
	ASSERT_TRUE(KVCrypto_HashReset(Handle));
	ASSERT_TRUE(KVCrypto_HashUpdate(Handle, C.Message.data(), static_cast<uint32_t>(C.Message.size())));
	ASSERT_TRUE(KVCrypto_HashFinalHex(Handle, Text));
	EXPECT_STREQ(Text, C.Hex);
	KVCrypto_HashRelease(Handle);
}

INSTANTIATE_TEST_SUITE_P(Published, ChunkedHashTest, ::testing::ValuesIn(ChunkedCases));

struct FCountingAllocator
{
	static int Calls;
	static void* Malloc(size_t Size, const char*)
	{
		++Calls;
		return std::malloc(Size);
	}
	static void* Realloc(void* Block, size_t Size, const char*)
	{
		++Calls;
		return std::realloc(Block, Size);
	}
	static void Free(void* Block) { std::free(Block); }
};
int FCountingAllocator::Calls = 0;

TEST(HashModuleTest, DigestsOnTheStackTouchNoAllocator)
{
	static const clAllocatorTable Table = {&FCountingAllocator::Malloc, &FCountingAllocator::Realloc,
	                                       &FCountingAllocator::Free};
	ExtAlloc_SetAllocator(&Table);
	FCountingAllocator::Calls = 0;
	uint8_t Md5Out[16], Sha1Out[20];
	{
		HashModule_SHA1 Sha1("abc", 3);
		HashModule_MD5 Md5("abc", 3);
		MD5::Digest("abc", 3, Md5Out);
		Sha1.Reset();
		Sha1.Update(Sha1Long.data(), static_cast<uint32_t>(Sha1Long.size()));
		Sha1.Final();
		Sha1.GetDigest(Sha1Out);
	}
	const int Calls = FCountingAllocator::Calls;
	ExtAlloc_SetAllocator(nullptr);
	EXPECT_EQ(Calls, 0);
	EXPECT_EQ(ToHex(Md5Out, 16), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_EQ(ToHex(Sha1Out, 20), "a49b2446a02c645bf419f995b67091253a04a259");
}

TEST(HashModuleTest, FinalisationRulesAndRegistry)
{
	EXPECT_EQ(KVCrypto_HashCreate(2), nullptr);
	EXPECT_EQ(KVCrypto_HashRegistrySize(), -1);

	KVHashHandle A = KVCrypto_HashCreate(KVCRYPTO_HASH_SHA1);
	ASSERT_NE(A, nullptr);
	EXPECT_EQ(KVCrypto_HashRegistrySize(), 1);
	KVHashHandle B = KVCrypto_HashCreate(KVCRYPTO_HASH_SHA1);
	EXPECT_EQ(KVCrypto_HashRegistrySize(), 2);

	uint8_t Digest[20];
	EXPECT_TRUE(KVCrypto_HashUpdate(A, "abc", 3));
	EXPECT_TRUE(KVCrypto_HashUpdate(A, "x", 1, 0)); // zero repeats: nothing hashed
	EXPECT_TRUE(KVCrypto_HashFinal(A, Digest));
	EXPECT_EQ(ToHex(Digest, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
	EXPECT_FALSE(KVCrypto_HashFinal(A, Digest));
	EXPECT_FALSE(KVCrypto_HashUpdate(A, "x", 1));
	EXPECT_FALSE(KVCrypto_HashUpdate(A, "x", 1, 0));
	EXPECT_TRUE(KVCrypto_HashReset(A));
	char Text[41];
	EXPECT_TRUE(KVCrypto_HashFinalHex(A, Text));
	EXPECT_STREQ(Text, "da39a3ee5e6b4b0d3255bfef95601890afd80709");

	EXPECT_FALSE(KVCrypto_HashUpdate(nullptr, "x", 1));
	EXPECT_FALSE(KVCrypto_HashFinal(nullptr, Digest));

	KVCrypto_HashRelease(A);
	EXPECT_EQ(KVCrypto_HashRegistrySize(), 1);
	KVCrypto_HashRelease(B);
	EXPECT_EQ(KVCrypto_HashRegistrySize(), -1);

	// Releasing null deletes every live module (the sanitizer sees no leak).
	KVCrypto_HashCreate(KVCRYPTO_HASH_MD5);
	KVCrypto_HashCreate(KVCRYPTO_HASH_SHA1);
	EXPECT_EQ(KVCrypto_HashRegistrySize(), 2);
	KVCrypto_HashRelease(nullptr);
	EXPECT_EQ(KVCrypto_HashRegistrySize(), -1);
}

TEST(HashModuleTest, DigestGettersNeedFinalisationAndBufferConstructorFinalises)
{
	HashModule_MD5 Open;
	uint8_t Digest[16];
	char Hex[33];
	EXPECT_FALSE(Open.GetDigest(Digest));
	EXPECT_FALSE(Open.GetDigestHex(Hex));
	EXPECT_EQ(Open.GetDigestSize(), 16u);
	EXPECT_EQ(Open.GetHexDigestSize(), 33u);

	HashModule_MD5 Once("abc", 3);
	EXPECT_TRUE(Once.IsFinalised());
	ASSERT_TRUE(Once.GetDigestHex(Hex));
	EXPECT_STREQ(Hex, "900150983cd24fb0d6963f7d28e17f72");

	FILE* File = std::tmpfile();
	ASSERT_NE(File, nullptr);
	std::string Big(3000, 'a');
	std::fwrite(Big.data(), 1, Big.size(), File);
	std::rewind(File);
	HashModule_SHA1 FromFile(File);
	std::fclose(File);
	uint8_t Expected[20], Got[20];
	ASSERT_TRUE(KVCrypto_HashOnce(KVCRYPTO_HASH_SHA1, Big.data(), 3000, Expected));
	ASSERT_TRUE(FromFile.GetDigest(Got));
	EXPECT_EQ(std::memcmp(Expected, Got, 20), 0);
}

TEST(GeneratorTest, StreamIsHashOfSeedAndCounter)
{
	const uint8_t Seed[] = {'s', 'e', 'e', 'd'};
	EXPECT_EQ(KVCrypto_PRNGCreate(1, 1, Seed, 4), nullptr);
	EXPECT_EQ(KVCrypto_PRNGCreate(0, 2, Seed, 4), nullptr);
	KVPRNGHandle Generator = KVCrypto_PRNGCreate(0, KVCRYPTO_HASH_SHA1, Seed, 4);
	ASSERT_NE(Generator, nullptr);

	static uint8_t Stream[10040];
	ASSERT_TRUE(KVCrypto_PRNGGenerate(Generator, Stream, sizeof(Stream)));

	const struct
	{
		uint32_t Counter;
		uint32_t Offset;
	} Blocks[] = {{0, 0}, {1, 20}, {499, 9980}, {500, 10000}, {501, 10020}};
	for (const auto& Block : Blocks)
	{
		uint8_t Input[8] = {'s', 'e', 'e', 'd', static_cast<uint8_t>(Block.Counter >> 24),
		                    static_cast<uint8_t>(Block.Counter >> 16), static_cast<uint8_t>(Block.Counter >> 8),
		                    static_cast<uint8_t>(Block.Counter)};
		uint8_t Expected[20];
		ASSERT_TRUE(KVCrypto_HashOnce(KVCRYPTO_HASH_SHA1, Input, 8, Expected));
		EXPECT_EQ(std::memcmp(Stream + Block.Offset, Expected, 20), 0) << Block.Counter;
	}
	KVCrypto_PRNGRelease(Generator);

	// MD5 with an empty seed: the first block is MD5 of four zero bytes.
	Generator = KVCrypto_PRNGCreate(0, KVCRYPTO_HASH_MD5, nullptr, 0);
	uint8_t First[16], Expected[16];
	const uint8_t Zero[4] = {0, 0, 0, 0};
	ASSERT_TRUE(KVCrypto_HashOnce(KVCRYPTO_HASH_MD5, Zero, 4, Expected));
	// NextBit is the parity of one byte.
	const uint8_t Bit = KVCrypto_PRNGNextBit(Generator);
	First[0] = Expected[0];
	uint8_t Parity = 0;
	for (int I = 0; I < 8; ++I)
		Parity ^= (First[0] >> I) & 1;
	EXPECT_EQ(Bit, Parity);
	for (int I = 1; I < 16; ++I)
		First[I] = KVCrypto_PRNGNextByte(Generator);
	EXPECT_EQ(std::memcmp(First + 1, Expected + 1, 15), 0);
	KVCrypto_PRNGRelease(Generator);
	EXPECT_EQ(KVCrypto_PRNGRegistrySize(), -1);

	uint8_t Buffer[4] = {1, 2, 3, 4};
	EXPECT_FALSE(KVCrypto_PRNGGenerate(nullptr, Buffer, 4));
	EXPECT_EQ(Buffer[0] | Buffer[1] | Buffer[2] | Buffer[3], 0);
}

TEST(GeneratorTest, RangeStaysInBoundsAndFollowsTheDrawRule)
{
	const uint8_t Seed[] = {7};
	PRNGModule_MGF1 Generator(KVCRYPTO_HASH_SHA1, Seed, 1);
	PRNGModule_MGF1 Mirror(KVCRYPTO_HASH_SHA1, Seed, 1);
	EXPECT_EQ(Generator.Range(5, 5), 5u);
	// D = 1000 needs 2 bytes and 10 bits.
	for (int I = 0; I < 200; ++I)
	{
		const uint64_t Value = Generator.Range(1100, 100);
		uint64_t Expected = (Mirror.NextByte() | (static_cast<uint64_t>(Mirror.NextByte()) << 8)) & 1023;
		while (Expected > 1000)
			Expected = ((Expected << 8) | Mirror.NextByte()) & 1023;
		EXPECT_EQ(Value, 100 + Expected);
		EXPECT_GE(Value, 100u);
		EXPECT_LE(Value, 1100u);
	}
	const uint64_t Wide = Generator.Range(~0ull, 0);
	(void)Wide; // the full 64-bit span must not hang or shift by 64
}
} // namespace
