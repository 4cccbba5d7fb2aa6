#include "online/CBlowFish.h"
#include "online/CKVXor.h"
#include "online/CipherModule_Blowfish.h"
#include "online/KVCrypto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

FBytes FromHex(const char* Hex)
{
	FBytes Out;
	for (size_t I = 0; Hex[I] && Hex[I + 1]; I += 2)
	{
		auto Nibble = [](char C) { return static_cast<uint8_t>(C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10); };
		Out.push_back(static_cast<uint8_t>(Nibble(Hex[I]) << 4 | Nibble(Hex[I + 1])));
	}
	return Out;
}

uint32_t BigEndianWord(const uint8_t* B)
{
	return (static_cast<uint32_t>(B[0]) << 24) | (static_cast<uint32_t>(B[1]) << 16) |
	       (static_cast<uint32_t>(B[2]) << 8) | B[3];
}

struct FBlowfishVector
{
	const char* Key;
	const char* Plain;
	const char* Cipher;
};

// The published Blowfish ECB test vectors for 64-bit keys (blocks and keys in
// hex, words big-endian as in the cipher's reference description, Fast
// Software Encryption, LNCS 809, 1994).
const FBlowfishVector BlowfishVectors[] = {
	{"0000000000000000", "0000000000000000", "4EF997456198DD78"},
	{"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
	{"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
	{"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
	{"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
	{"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
	{"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
	{"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
};

class BlowfishVectorTest : public ::testing::TestWithParam<FBlowfishVector>
{
};

TEST_P(BlowfishVectorTest, BlockFunctionMatchesPublishedVector)
{
	const FBytes Key = FromHex(GetParam().Key);
	const FBytes Plain = FromHex(GetParam().Plain);
	const FBytes Cipher = FromHex(GetParam().Cipher);
	CBlowFish Fish;
	ASSERT_TRUE(Fish.SetKey(Key.data(), static_cast<uint32_t>(Key.size())));
	uint32_t L = BigEndianWord(Plain.data()), R = BigEndianWord(Plain.data() + 4);
	Fish.EncipherWords(L, R);
	EXPECT_EQ(L, BigEndianWord(Cipher.data()));
	EXPECT_EQ(R, BigEndianWord(Cipher.data() + 4));
	Fish.DecipherWords(L, R);
	EXPECT_EQ(L, BigEndianWord(Plain.data()));
	EXPECT_EQ(R, BigEndianWord(Plain.data() + 4));

	// This system's block layout reads each word little-endian.
	uint8_t Block[8];
	for (int I = 0; I < 4; ++I)
	{
		Block[I] = Plain[3 - I];
		Block[4 + I] = Plain[7 - I];
	}
	Fish.EncipherBlock(Block);
	for (int I = 0; I < 4; ++I)
	{
		EXPECT_EQ(Block[I], Cipher[3 - I]);
		EXPECT_EQ(Block[4 + I], Cipher[7 - I]);
	}
}

INSTANTIATE_TEST_SUITE_P(Published, BlowfishVectorTest, ::testing::ValuesIn(BlowfishVectors));

TEST(BlowfishTest, LongTextKeyVector)
{
	// The text-key vector published with the cipher's reference description:
	// key "abcdefghijklmnopqrstuvwxyz", plaintext "BLOWFISH".
	CBlowFish Fish;
	const char* Key = "abcdefghijklmnopqrstuvwxyz";
	ASSERT_TRUE(Fish.SetKey(reinterpret_cast<const uint8_t*>(Key), 26));
	uint32_t L = 0x424C4F57u, R = 0x46495348u;
	Fish.EncipherWords(L, R);
	EXPECT_EQ(L, 0x324ED0FEu);
	EXPECT_EQ(R, 0xF413A203u);
	EXPECT_TRUE(CipherModule_Blowfish::SelfTest());
	EXPECT_FALSE(Fish.SetKey(nullptr, 0));
}

TEST(BlowfishModuleTest, LengthTrailerAndSizeQuery)
{
	const uint8_t Key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
	KVCipherHandle Cipher = KVCrypto_CipherCreate(KVCRYPTO_CIPHER_BLOWFISH, Key, 16);
	ASSERT_NE(Cipher, nullptr);
	const struct
	{
		uint32_t Length;
		uint32_t Expected;
	} Cases[] = {{0, 2}, {1, 10}, {8, 10}, {9, 18}, {16, 18}, {1000, 1002}};
	for (const auto& Case : Cases)
	{
		FBytes In(Case.Length);
		for (uint32_t I = 0; I < Case.Length; ++I)
			In[I] = static_cast<uint8_t>(I * 7 + 1);
		uint32_t OutLength = 0;
		EXPECT_FALSE(KVCrypto_Encrypt(Cipher, In.data(), Case.Length, nullptr, &OutLength));
		ASSERT_EQ(OutLength, Case.Expected);
		FBytes Out(OutLength + 4, 0xEE);
		OutLength += 4; // a larger output is accepted
		ASSERT_TRUE(KVCrypto_Encrypt(Cipher, In.data(), Case.Length, Out.data(), &OutLength));
		EXPECT_EQ(OutLength, Case.Expected);
		EXPECT_EQ(Out[OutLength - 2], static_cast<uint8_t>(Case.Length));
		EXPECT_EQ(Out[OutLength - 1], static_cast<uint8_t>(Case.Length >> 8));

		uint32_t PlainLength = 0;
		EXPECT_FALSE(KVCrypto_Decrypt(Cipher, Out.data(), OutLength, nullptr, &PlainLength));
		EXPECT_EQ(PlainLength, Case.Length);
		FBytes Back(Case.Length + 1, 0xCC);
		PlainLength = Case.Length;
		ASSERT_TRUE(KVCrypto_Decrypt(Cipher, Out.data(), OutLength, Back.data(), &PlainLength));
		EXPECT_EQ(PlainLength, Case.Length);
		EXPECT_TRUE(std::equal(In.begin(), In.end(), Back.begin()));
		EXPECT_EQ(Back[Case.Length], 0xCC); // nothing written past the plain length
	}
	// The zero-padded last block: 1 byte 0x41 enciphers as the block 41 00 .. 00.
	uint8_t One = 0x41;
	uint8_t Out[10];
	uint32_t OutLength = 10;
	ASSERT_TRUE(KVCrypto_Encrypt(Cipher, &One, 1, Out, &OutLength));
	CBlowFish Fish;
	Fish.SetKey(Key, 16);
	uint8_t Block[8] = {0x41, 0, 0, 0, 0, 0, 0, 0};
	Fish.EncipherBlock(Block);
	EXPECT_EQ(std::memcmp(Out, Block, 8), 0);

	// Too long, malformed, or a stored length beyond the enciphered part.
	static uint8_t Big[65536];
	OutLength = 99;
	EXPECT_FALSE(KVCrypto_Encrypt(Cipher, Big, 65536, Big, &OutLength));
	EXPECT_EQ(OutLength, 0u);
	const FBytes Bad[] = {{0x01}, {1, 2, 3, 4, 5, 6, 7, 0x03, 0x00}, {1, 2, 3, 4, 5, 6, 7, 8, 0x09, 0x00}};
	for (const FBytes& B : Bad)
	{
		uint8_t Dummy[16];
		uint32_t Length = 16;
		EXPECT_FALSE(KVCrypto_Decrypt(Cipher, B.data(), static_cast<uint32_t>(B.size()), Dummy, &Length));
	}
	// A cleared key refuses to encipher until set again.
	KVCrypto_CipherSetKey(Cipher, Key, 0);
	OutLength = 10;
	EXPECT_FALSE(KVCrypto_Encrypt(Cipher, &One, 1, Out, &OutLength));
	EXPECT_TRUE(KVCrypto_CipherSetKey(Cipher, Key, 16));
	EXPECT_TRUE(KVCrypto_Encrypt(Cipher, &One, 1, Out, &OutLength));
	KVCrypto_CipherRelease(Cipher);
	EXPECT_EQ(KVCrypto_CipherCreate(7, Key, 16), nullptr);
}

FBytes XorStepped(uint32_t Length)
{
	FBytes X(Length);
	for (uint32_t I = 0; I < Length; ++I)
		X[I] = static_cast<uint8_t>(static_cast<uint8_t>(I * 3 + 1) ^ static_cast<uint8_t>(I - CKVXor::XorOffset));
	return X;
}

FBytes Original(uint32_t Length)
{
	FBytes B(Length);
	for (uint32_t I = 0; I < Length; ++I)
		B[I] = static_cast<uint8_t>(I * 3 + 1);
	return B;
}

struct FScrambleCase
{
	uint32_t Length;
	std::vector<uint32_t> Order; // encoded byte k is x_Order[k]
};

const FScrambleCase ScrambleCases[] = {
	{1, {0}},
	{2, {0, 1}},
	{5, {0, 2, 1, 4, 3}},
	{9, {0, 2, 5, 1, 4, 7, 3, 6, 8}},
	// s = 4, diagonals 0 to 3 exactly.
	{10, {0, 2, 5, 9, 1, 4, 8, 3, 7, 6}},
	// The last byte lands in (3, 1), the first cell of diagonal 4.
	{11, {0, 2, 5, 9, 1, 4, 8, 3, 7, 6, 10}},
};

class ScramblerTest : public ::testing::TestWithParam<FScrambleCase>
{
};

TEST_P(ScramblerTest, WalksTheDiagonals)
{
	const FScrambleCase& Case = GetParam();
	FBytes Buffer = Original(Case.Length);
	const FBytes X = XorStepped(Case.Length);
	ASSERT_TRUE(CKVXor().Encode(Buffer.data(), Case.Length));
	for (uint32_t K = 0; K < Case.Length; ++K)
		EXPECT_EQ(Buffer[K], X[Case.Order[K]]) << K;
	ASSERT_TRUE(CKVXor().Decode(Buffer.data(), Case.Length));
	EXPECT_EQ(Buffer, Original(Case.Length));
}

INSTANTIATE_TEST_SUITE_P(Layout, ScramblerTest, ::testing::ValuesIn(ScrambleCases));

TEST(ScramblerModuleTest, RoundTripsEveryLengthAndChecksTheOutputLength)
{
	KVCipherHandle Scrambler = KVCrypto_CipherCreate(KVCRYPTO_CIPHER_KVXOR, nullptr, 0);
	ASSERT_NE(Scrambler, nullptr);
	for (uint32_t Length = 0; Length <= 300; ++Length)
	{
		const FBytes In = Original(Length);
		// One spare byte keeps the buffers non-null for length 0.
		FBytes Out(Length + 1), Back(Length + 1);
		uint32_t OutLength = Length;
		ASSERT_TRUE(KVCrypto_Encrypt(Scrambler, In.data(), Length, Out.data(), &OutLength));
		if (Length > 4)
		{
			EXPECT_FALSE(std::equal(In.begin(), In.end(), Out.begin()));
		}
		ASSERT_TRUE(KVCrypto_Decrypt(Scrambler, Out.data(), Length, Back.data(), &OutLength));
		EXPECT_TRUE(std::equal(In.begin(), In.end(), Back.begin())) << Length;
	}
	uint8_t Buffer[8] = {};
	uint32_t OutLength = 6;
	EXPECT_FALSE(KVCrypto_Encrypt(Scrambler, Buffer, 5, Buffer, &OutLength));
	EXPECT_EQ(OutLength, 5u);
	KVCrypto_CipherRelease(Scrambler);
	EXPECT_EQ(KVCrypto_CipherRegistrySize(), -1);
}
} // namespace
