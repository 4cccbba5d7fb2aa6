/*
 * Checks RSA from big-integer arithmetic up through seeded random draws, key generation, padding
 * and the handle-based function layer, against fixed reference values. One 512-bit pair, generated
 * once from a fixed seed, is shared by the fixture tests, while the 1024-bit test makes its own.
 * Since padding and primes come from the random structure, each reference value depends on the
 * seed and on how much was drawn before. Lengths go in as buffer size and come back as result
 * size, so they are reset between calls.
 */
#include "online/KVCrypto.h"
#include "online/RSA.h"
#include "online/RSABigNum.h"

#include "OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

using OnlineTest::ToHex;

// Length must be at least 256: the second expectation fails if the structure still asks for bytes.
// The failures are non-fatal, so a caller goes on with a structure that is not fully seeded.
void Seed(clRSARandom& Random, const uint8_t* Block, uint32_t Length)
{
	RSA::RandomInit(&Random);
	EXPECT_EQ(RSA::RandomBytesNeeded(&Random), 256u);
	RSA::RandomUpdate(&Random, Block, Length);
	EXPECT_EQ(RSA::RandomBytesNeeded(&Random), 0u);
}

// Exactly the 256 bytes needed, with values 0 to 255. The reference key pairs follow from this
// block, so changing it invalidates every expected modulus, prime and private exponent.
void SeedCounting(clRSARandom& Random)
{
	uint8_t Block[256];
	for (int I = 0; I < 256; ++I)
		Block[I] = static_cast<uint8_t>(I);
	Seed(Random, Block, 256);
}

// Choice 0 yields the public exponent 3 and choice 1 yields 65537, as the key generation tests
// confirm. Both fields are stored as little-endian bytes, hence the setters.
void SetProto(clRSAProtoKey& Proto, uint32_t Bits, uint32_t Choice)
{
	KVSetLE32(Proto.Bits, Bits);
	KVSetLE32(Proto.ExponentChoice, Choice);
}

// The expected values below were computed from the same seed with an
// independent big-integer implementation of the key search.
struct FKeyPair
{
	clRSAPublicKey Public;
	clRSAPrivateKey Private;
};

// The pair is shared by all tests of the suite, so a test must not write to it; one that needs a
// damaged key changes a copy. Core is new for each test.
class RSAKeyTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		// Allocated before the assertion below, which returns early on failure; the teardown then
		// still has an object to delete.
		Keys = new FKeyPair();
		clRSARandom Random;
		SeedCounting(Random);
		clRSAProtoKey Proto;
		SetProto(Proto, 512, 0);
		ASSERT_TRUE(RSA().GenerateKeyPair(&Keys->Public, &Keys->Private, &Proto, &Random));
	}
	static void TearDownTestSuite() { delete Keys; }
	static FKeyPair* Keys;
	RSA Core;
};
FKeyPair* RSAKeyTest::Keys = nullptr;

TEST(BigNumTest, TextbookValues)
{
	using namespace KVBigNum;
	// Digits are 32 bits, least significant first. The numbers are RSA with primes 61 and 53: 61 *
	// 53 = 3233 and 60 * 52 = 3120. The inverse checks out because 17 * 2753 = 46801 = 15 * 3120 +
	// 1.
	Digit M[MaxDigits] = {65}, E[MaxDigits] = {17}, N[MaxDigits] = {3233}, C[MaxDigits];
	ModExp(C, M, E, 1, N, 1);
	EXPECT_EQ(C[0], 2790u);
	Digit Phi[MaxDigits] = {3120}, D[MaxDigits];
	ModInv(D, E, Phi, 1);
	EXPECT_EQ(D[0], 2753u);
	Digit Back[MaxDigits];
	ModExp(Back, C, D, 1, N, 1);
	EXPECT_EQ(Back[0], 65u);

	// (2^64 + 5) / (2^32 + 1) = 2^32 - 1 remainder 6, across digit boundaries.
	Digit A[3] = {5, 0, 1}, B[3] = {1, 1, 0}, Q[3], R[3];
	Div(Q, R, A, 3, B, 3);
	EXPECT_EQ(Q[0], 0xFFFFFFFFu);
	EXPECT_EQ(Q[1], 0u);
	EXPECT_EQ(R[0], 6u);
	EXPECT_EQ(R[1], 0u);
	// X is 6 * 2^32 and Y is 4 * 2^32, so the divisor is 2 * 2^32: low digit 0, high digit 2. X
	// needs 32 + 3 = 35 bits, as 6 is 110 in binary.
	Digit G[2], X[2] = {0, 6}, Y[2] = {0, 4};
	Gcd(G, X, Y, 2);
	EXPECT_EQ(G[0], 0u);
	EXPECT_EQ(G[1], 2u);
	EXPECT_EQ(Bits(X, 2), 35u);
	uint8_t Bytes[5];
	// Bytes are written most significant first, the reverse of the digit order, and five of them
	// are enough for 35 bits.
	Encode(Bytes, 5, X, 2);
	EXPECT_EQ(ToHex(Bytes, 5), "0600000000");
	Digit Decoded[2];
	Decode(Decoded, 2, Bytes, 5);
	EXPECT_EQ(Cmp(Decoded, X, 2), 0);
}

TEST(RSARandomTest, DrawsFollowTheStructure)
{
	clRSARandom Random;
	RSA::RandomInit(&Random);
	uint8_t Out[40];
	EXPECT_FALSE(RSA::RandomBytes(Out, 1, &Random)); // not seeded
	std::string Seed300;
	for (int I = 0; I < 100; ++I)
		Seed300 += "abc";
	RSA::RandomUpdate(&Random, reinterpret_cast<const uint8_t*>(Seed300.data()), 100);
	// 256 - 100 = 156. The next update brings 200, more than is missing, and the count must stop
	// at 0 instead of wrapping.
	EXPECT_EQ(RSA::RandomBytesNeeded(&Random), 156u);
	RSA::RandomUpdate(&Random, reinterpret_cast<const uint8_t*>(Seed300.data()) + 100, 200);
	EXPECT_EQ(RSA::RandomBytesNeeded(&Random), 0u);
	// Two updates add their digests; compare with one fresh structure seeded
	// with the whole text instead, which must differ.
	clRSARandom Whole;
	Seed(Whole, reinterpret_cast<const uint8_t*>(Seed300.data()), 300);
	ASSERT_TRUE(RSA::RandomBytes(Out, 40, &Whole));
	EXPECT_EQ(ToHex(Out, 40), "b53b79dba8cf9cbff4aa324f4b56d47df34e316a6142400f6ef598d5d9a50ec381e5645061180250");
	// Drawing in pieces gives the same stream.
	clRSARandom Pieces;
	Seed(Pieces, reinterpret_cast<const uint8_t*>(Seed300.data()), 300);
	uint8_t Split[40];
	// The lengths 7, 20 and 13 add up to 40. Output left over from one draw has to be kept for the
	// next, or the pieces would not join up.
	ASSERT_TRUE(RSA::RandomBytes(Split, 7, &Pieces));
	ASSERT_TRUE(RSA::RandomBytes(Split + 7, 20, &Pieces));
	ASSERT_TRUE(RSA::RandomBytes(Split + 27, 13, &Pieces));
	EXPECT_EQ(std::memcmp(Out, Split, 40), 0);
	RSA::RandomFinal(&Pieces);
	const clRSARandom Zero = {};
	// Compares the whole structure, so neither state nor undrawn output may survive the final
	// call.
	EXPECT_EQ(std::memcmp(&Pieces, &Zero, sizeof(Zero)), 0);
}

TEST_F(RSAKeyTest, KeyGenerationMatchesTheReference)
{
	EXPECT_EQ(KVGetLE32(Keys->Public.Bits), 512u);
	const uint8_t* N = Keys->Public.Modulus + 64; // right-aligned in 128 bytes
	EXPECT_EQ(ToHex(Keys->Public.Modulus, 64), std::string(128, '0'));
	EXPECT_EQ(ToHex(N, 64), "ba57f2ebb349f0e59619ce3251b2cf80d2b2df275e4da307aa3fb8032e5fda8a"
	                        "a00811927f71c07305e1b1a0ffab3d771331b0831107739b6283d8020252cfdd");
	EXPECT_EQ(Keys->Public.Exponent[127], 3);
	// With exponent 3 the private exponent is (2 * phi + 1) / 3, about two thirds of the modulus:
	// 3 * 0x7c3aa1f2 and 2 * 0xba57f2eb are both 0x174afe5d6.
	EXPECT_EQ(ToHex(Keys->Private.Exponent + 64, 64),
	          "7c3aa1f27786a0990ebbdecc367735008c773f6f9433c2051c2a7aacc9953c5b"
	          "4729d98eacc79a940fa6c5f8b7fcaf95382233e9390b49f0ed7f3631a1f40413");
	// Each prime has 256 bits, half the modulus, and so fills 32 bytes after 32 bytes of leading
	// padding. The larger prime comes first.
	EXPECT_EQ(ToHex(Keys->Private.Prime[0] + 32, 32),
	          "e4afdfd62981009baaa67923a22b2180a0f3720797efe28821d31bc6064351f7");
	EXPECT_EQ(ToHex(Keys->Private.Prime[1] + 32, 32),
	          "d0996b6652c557f943c10f88498514969e0af09da386a229dc71eaf1892177cb");
	EXPECT_EQ(std::memcmp(Keys->Private.Modulus, Keys->Public.Modulus, 128), 0);
}

TEST_F(RSAKeyTest, PrivateEncryptIsTheReferenceBlockAndPublicDecryptUndoesIt)
{
	uint8_t Out[64];
	uint32_t OutLength = 0;
	// Without an output buffer the call fails but still reports the size it needs, which the next
	// call passes on as its buffer size.
	EXPECT_FALSE(Core.PrivateEncrypt(reinterpret_cast<const uint8_t*>("hello"), 5, nullptr, &OutLength,
	                                 &Keys->Private));
	EXPECT_EQ(OutLength, 64u);
	ASSERT_TRUE(Core.PrivateEncrypt(reinterpret_cast<const uint8_t*>("hello"), 5, Out, &OutLength, &Keys->Private));
	// Type-1 padding has no random part, which is why the call takes no random structure and
	// always gives this block for this key.
	EXPECT_EQ(ToHex(Out, 64), "59f0573b60ade3e2fd681c032a0b65fdd58eb9952f1a7ae4c2a88111a67790e5"
	                          "34813ad57891531b9baab54c504a9af7339a10d1a36073940c00a84ce268b9e0");
	uint8_t Plain[64];
	uint32_t PlainLength = 64;
	ASSERT_TRUE(Core.PublicDecrypt(Out, 64, Plain, &PlainLength, &Keys->Public));
	EXPECT_EQ(PlainLength, 5u);
	EXPECT_EQ(std::memcmp(Plain, "hello", 5), 0);
	// A private decryption of a type-1 block fails its padding check.
	PlainLength = 64;
	EXPECT_FALSE(Core.PrivateDecrypt(Out, 64, Plain, &PlainLength, &Keys->Private));
}

TEST_F(RSAKeyTest, PublicEncryptOfASessionKey)
{
	uint8_t Key[16];
	for (int I = 0; I < 16; ++I)
		Key[I] = static_cast<uint8_t>(I);
	clRSARandom Random;
	std::string SeedText;
	for (int I = 0; I < 30; ++I)
		SeedText += "second seed";
	// 30 * 11 = 330 bytes, above the 256 needed.
	Seed(Random, reinterpret_cast<const uint8_t*>(SeedText.data()), static_cast<uint32_t>(SeedText.size()));

	uint8_t Out[64];
	uint32_t OutLength = 65;
	// A length of 65 is refused although the buffer size it claims would suffice: encryption wants
	// exactly the modulus size, and puts 64 into OutLength for the retry.
	EXPECT_FALSE(Core.PublicEncrypt(Key, 16, Out, &OutLength, &Keys->Public, &Random));
	EXPECT_EQ(OutLength, 64u);
	ASSERT_TRUE(Core.PublicEncrypt(Key, 16, Out, &OutLength, &Keys->Public, &Random));
	// The padding is drawn from Random, so this ciphertext holds only for this seed text and for
	// the draws made before it.
	EXPECT_EQ(ToHex(Out, 64), "6646adccd71dc7dc4cb3f51be4f02384867ba1d7e4748bd4b7452dbe41e1696f"
	                          "81b7df8fadf611460706b3ed1d5db9b809869aa31fe88a02d42fa6ae7b182e78");
	uint8_t Plain[64];
	uint32_t PlainLength = 64;
	ASSERT_TRUE(Core.PrivateDecrypt(Out, 64, Plain, &PlainLength, &Keys->Private));
	EXPECT_EQ(PlainLength, 16u);
	EXPECT_EQ(std::memcmp(Plain, Key, 16), 0);

	// At most k - 11 = 53 input bytes.
	uint8_t Long[54] = {};
	OutLength = 64;
	// The 11 bytes of overhead are the leading 00 02, at least eight nonzero padding bytes and the
	// zero separator.
	EXPECT_TRUE(Core.PublicEncrypt(Long, 53, Out, &OutLength, &Keys->Public, &Random));
	EXPECT_FALSE(Core.PublicEncrypt(Long, 54, Out, &OutLength, &Keys->Public, &Random));
	clRSARandom Unseeded;
	RSA::RandomInit(&Unseeded);
	EXPECT_FALSE(Core.PublicEncrypt(Key, 16, Out, &OutLength, &Keys->Public, &Unseeded));
}

TEST_F(RSAKeyTest, HostileInputsAndKeyBlobsAreRefused)
{
	uint8_t Plain[64];
	uint8_t Sentinel[64];
	std::memset(Sentinel, 0x5A, 64);
	// A block not below the modulus.
	uint8_t High[64];
	std::memset(High, 0xFF, 64);
	uint32_t Length = 64;
	std::memcpy(Plain, Sentinel, 64);
	EXPECT_FALSE(Core.PrivateDecrypt(High, 64, Plain, &Length, &Keys->Private));
	EXPECT_FALSE(Core.PublicDecrypt(High, 64, Plain, &Length, &Keys->Public));
	// Random garbage below the modulus fails the padding check and writes nothing.
	uint8_t Garbage[64];
	for (int I = 0; I < 64; ++I)
		Garbage[I] = static_cast<uint8_t>(I * 37 + 11);
	// 0x10 is below the modulus's first byte 0xba, so the range check passes and the padding check
	// has to refuse the block.
	Garbage[0] = 0x10;
	EXPECT_FALSE(Core.PrivateDecrypt(Garbage, 64, Plain, &Length, &Keys->Private));
	EXPECT_EQ(std::memcmp(Plain, Sentinel, 64), 0);
	// Input longer than the modulus.
	uint8_t TooLong[65] = {};
	// All zero bytes, a value below any modulus, so only the length can be the reason for refusal.
	EXPECT_FALSE(Core.PrivateDecrypt(TooLong, 65, Plain, &Length, &Keys->Private));

	// A public key blob from a peer with an out-of-range bit count or an
	// oversized modulus.
	const uint32_t BadBits[] = {0, 507, 1025, 0xFFFFFFFFu};
	for (uint32_t Bits : BadBits)
	{
		clRSAPublicKey Peer = Keys->Public;
		KVSetLE32(Peer.Bits, Bits);
		clRSARandom Random;
		SeedCounting(Random);
		uint8_t Out[128];
		// Matches the claimed bit count, so that the length is not what gets refused: 507 gives
		// 64, 1025 gives 129 and 0xFFFFFFFF wraps round to 0. For 1025 that is more than Out
		// holds, so the refusal must come before any write.
		uint32_t OutLength = (Bits + 7) / 8;
		EXPECT_FALSE(Core.PublicEncrypt(Plain, 16, Out, &OutLength, &Peer, &Random)) << Bits;
	}
	clRSAPublicKey Oversized = Keys->Public;
	// Sets the top bit of the 1024-bit field while Bits still says 512.
	Oversized.Modulus[0] = 0x80;
	clRSARandom Random;
	SeedCounting(Random);
	uint8_t Out[64];
	uint32_t OutLength = 64;
	EXPECT_FALSE(Core.PublicEncrypt(Plain, 16, Out, &OutLength, &Oversized, &Random));
}

TEST(RSAKeyGenerationTest, ProtoKeyLimitsAndOtherSizes)
{
	RSA Core;
	clRSAPublicKey Public;
	clRSAPrivateKey Private;
	clRSAProtoKey Proto;
	clRSARandom Random;
	SeedCounting(Random);
	SetProto(Proto, 507, 0);
	EXPECT_FALSE(Core.GenerateKeyPair(&Public, &Private, &Proto, &Random));
	SetProto(Proto, 1025, 0);
	EXPECT_FALSE(Core.GenerateKeyPair(&Public, &Private, &Proto, &Random));
	clRSARandom Unseeded;
	RSA::RandomInit(&Unseeded);
	SetProto(Proto, 512, 0);
	EXPECT_FALSE(Core.GenerateKeyPair(&Public, &Private, &Proto, &Unseeded));

	// Random has already been through two refused calls. If a refusal came to draw a different
	// number of bytes, the stream would shift and the modulus below would change.
	SetProto(Proto, 1024, 1);
	ASSERT_TRUE(Core.GenerateKeyPair(&Public, &Private, &Proto, &Random));
	EXPECT_EQ(ToHex(Public.Modulus, 128),
	          "ca8a19521bcfca89b27e14ace9d1f386944e276e76bb67c137878f8a56d25e3cddca0fe0b19ba36b4b1974017521f769"
	          "4afc9227c28486b81c399d4383a942daee25c1146ae39ff90d52d3c2dbc618f78d6ce464fb6a402b67fc889065915439"
	          "babfc6d82102d02ec4c6d50b81186f4dc57587af81a1265c8f9f674e68db9823");
	EXPECT_EQ(ToHex(Public.Exponent + 125, 3), "010001");

	// Round trips through the function layer with a 1024-bit key (k = 128).
	KVPKCHandle Module = KVCrypto_PKCCreate(KVCRYPTO_PKC_RSA);
	ASSERT_NE(Module, nullptr);
	EXPECT_EQ(KVCrypto_PKCCreate(1), nullptr);
	clRSARandom Draw;
	ASSERT_TRUE(KVCrypto_RandomInit(Module, &Draw));
	uint32_t Needed = 0;
	ASSERT_TRUE(KVCrypto_RandomBytesNeeded(Module, &Needed, &Draw));
	EXPECT_EQ(Needed, 256u);
	FBytes SeedBytes(Needed, 0x33);
	KVCrypto_RandomUpdate(Module, &Draw, SeedBytes.data(), Needed);
	uint8_t Message[100];
	for (int I = 0; I < 100; ++I)
		Message[I] = static_cast<uint8_t>(255 - I);
	uint8_t Cipher[128], Plain[128];
	uint32_t Length = 128;
	// 100 bytes fit, as the limit here is 128 - 11 = 117.
	ASSERT_TRUE(KVCrypto_PKCEncrypt(Module, Message, 100, Cipher, &Length, &Public, &Draw));
	Length = 128;
	ASSERT_TRUE(KVCrypto_PKCDecrypt(Module, Cipher, 128, Plain, &Length, &Private));
	EXPECT_EQ(Length, 100u);
	EXPECT_EQ(std::memcmp(Plain, Message, 100), 0);
	Length = 128;
	ASSERT_TRUE(KVCrypto_PKCPrivateEncrypt(Module, Message, 100, Cipher, &Length, &Private));
	Length = 128;
	ASSERT_TRUE(KVCrypto_PKCPublicDecrypt(Module, Cipher, 128, Plain, &Length, &Public));
	EXPECT_EQ(std::memcmp(Plain, Message, 100), 0);
	// Needs the module handle, so it comes before the release.
	KVCrypto_RandomFinal(Module, &Draw);
	KVCrypto_PKCRelease(Module);
	// The registry reports -1, not 0, once the last module is released. A module left unreleased
	// earlier in the same process would break this.
	EXPECT_EQ(KVCrypto_PKCRegistrySize(), -1);
}

TEST_F(RSAKeyTest, PrivateDecryptNeedsTheSeparatorBeforeTheLastByte)
{
	// Type-2 blocks raised to the public exponent by hand: the zero separator
	// at index k-1 leaves no data and must fail; at k-2 it leaves one byte.
	using namespace KVBigNum;
	const uint32_t K = 64, Digits = K / 4;
	Digit N[MaxDigits] = {}, E[MaxDigits] = {};
	Decode(N, Digits, Keys->Public.Modulus + 64, K);
	// 3 is the exponent of the shared pair, which was generated with choice 0.
	AssignDigit(E, 3, Digits);
	const struct
	{
		uint32_t Separator;
		bool Accepted;
	} Cases[] = {{K - 1, false}, {K - 2, true}, {K - 12, true}};
	for (const auto& Case : Cases)
	{
		uint8_t Block[64];
		Block[0] = 0x00;
		Block[1] = 0x02;
		for (uint32_t I = 2; I < K; ++I)
			Block[I] = static_cast<uint8_t>(0x11 + I);
		Block[Case.Separator] = 0x00;
		Digit M[MaxDigits] = {}, C[MaxDigits] = {};
		Decode(M, Digits, Block, K);
		// The bare public operation, without the padding PublicEncrypt would add, so the test
		// decides where the separator stands. The block starts with 00 and is therefore below the
		// modulus.
		ModExp(C, M, E, 1, N, Digits);
		uint8_t Sealed[64];
		Encode(Sealed, K, C, Digits);
		uint8_t Plain[64];
		uint32_t PlainLength = 64;
		EXPECT_EQ(Core.PrivateDecrypt(Sealed, K, Plain, &PlainLength, &Keys->Private), Case.Accepted)
			<< Case.Separator;
		if (Case.Accepted)
		{
			// Separator 62 leaves 64 - 1 - 62 = 1 byte, separator 52 leaves 11.
			EXPECT_EQ(PlainLength, K - 1 - Case.Separator);
			EXPECT_EQ(Plain[0], Block[Case.Separator + 1]);
		}
	}
}
} // namespace
