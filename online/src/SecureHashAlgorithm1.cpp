/*
 * Computes SHA-1 over data fed in pieces. Update passes bytes through Buffer with the help of
 * HashBlocks.h, and Transform mixes a 64-byte block into the five State words. Final completes the
 * message, writes the digest and resets. State, BitCount and Buffered describe a single message in
 * progress, so they must be in their reset state before its first Update.
 */
#include "online/SecureHashAlgorithm1.h"
#include "HashBlocks.h"


namespace
{
inline uint32_t LoadBigEndian(const uint8_t* P)
{
	return (static_cast<uint32_t>(P[0]) << 24) | (static_cast<uint32_t>(P[1]) << 16) |
	       (static_cast<uint32_t>(P[2]) << 8) | static_cast<uint32_t>(P[3]);
}

// The four round functions, each with its constant.
inline uint32_t Choose(uint32_t B, uint32_t C, uint32_t D) { return D ^ (B & (C ^ D)); }
inline uint32_t Parity(uint32_t B, uint32_t C, uint32_t D) { return B ^ C ^ D; }
// The two halves never share a set bit, so the sum is the majority.
inline uint32_t Majority(uint32_t B, uint32_t C, uint32_t D) { return (B & C) + (D & (B ^ C)); }

// K1 serves rounds 0 to 19, K2 rounds 20 to 39, K3 rounds 40 to 59 and K4 rounds 60 to 79.
constexpr uint32_t K1 = 0x5A827999u;
constexpr uint32_t K2 = 0x6ED9EBA1u;
constexpr uint32_t K3 = 0x8F1BBCDCu;
constexpr uint32_t K4 = 0xCA62C1D6u;
} // namespace

void SecureHashAlgorithm1::Reset()
{
	State[0] = 0x67452301u;
	State[1] = 0xEFCDAB89u;
	State[2] = 0x98BADCFEu;
	State[3] = 0x10325476u;
	State[4] = 0xC3D2E1F0u;
	BitCount = 0;
	Buffered = 0;
	std::memset(Buffer, 0, sizeof(Buffer));
}

// Fully unrolled: the round function of each group is fixed at compile time,
// the working variables rotate by renaming instead of moving, and the message
// schedule lives in a 16-word ring (word I overwrites word I - 16).
void SecureHashAlgorithm1::Transform(const uint8_t Block[64])
{
	uint32_t W[16];
	for (int I = 0; I < 16; ++I)
		W[I] = LoadBigEndian(Block + 4 * I);

// For word 16 this reads W[13], W[8], W[2] and W[0] and overwrites W[0], so the words must be
// produced once each and in order; a repeated or skipped step would corrupt the later ones.
#define GH_SHA1_NEXT(I) \
	(W[(I) & 15] = HashRotl(W[((I) + 13) & 15] ^ W[((I) + 8) & 15] ^ W[((I) + 2) & 15] ^ W[(I) & 15], 1))
#define GH_SHA1_ROUND(F, K, Word, A, B, C, D, E) \
	do                                           \
	{                                            \
		E += HashRotl(A, 5) + F(B, C, D) + (K) + (Word); \
		B = HashRotl(B, 30);                         \
	} while (0)
// The variable names move one place with each round, so after five rounds they are back in their
// first roles and groups can be chained.
#define GH_SHA1_FIRST5(I)                                   \
	GH_SHA1_ROUND(Choose, K1, W[(I)], A, B, C, D, E);     \
	GH_SHA1_ROUND(Choose, K1, W[(I) + 1], E, A, B, C, D); \
	GH_SHA1_ROUND(Choose, K1, W[(I) + 2], D, E, A, B, C); \
	GH_SHA1_ROUND(Choose, K1, W[(I) + 3], C, D, E, A, B); \
	GH_SHA1_ROUND(Choose, K1, W[(I) + 4], B, C, D, E, A)
#define GH_SHA1_FIVE(F, K, I)                                   \
	GH_SHA1_ROUND(F, K, GH_SHA1_NEXT(I), A, B, C, D, E);     \
	GH_SHA1_ROUND(F, K, GH_SHA1_NEXT((I) + 1), E, A, B, C, D); \
	GH_SHA1_ROUND(F, K, GH_SHA1_NEXT((I) + 2), D, E, A, B, C); \
	GH_SHA1_ROUND(F, K, GH_SHA1_NEXT((I) + 3), C, D, E, A, B); \
	GH_SHA1_ROUND(F, K, GH_SHA1_NEXT((I) + 4), B, C, D, E, A)
#define GH_SHA1_TWENTY(F, K, I) \
	GH_SHA1_FIVE(F, K, I);      \
	GH_SHA1_FIVE(F, K, (I) + 5); \
	GH_SHA1_FIVE(F, K, (I) + 10); \
	GH_SHA1_FIVE(F, K, (I) + 15)

	uint32_t A = State[0], B = State[1], C = State[2], D = State[3], E = State[4];

	GH_SHA1_FIRST5(0);
	GH_SHA1_FIRST5(5);
	GH_SHA1_FIRST5(10);
	// Word 15 is the last one taken straight from the block; rounds 16 to 19 keep Choose and K1
	// but use scheduled words.
	GH_SHA1_ROUND(Choose, K1, W[15], A, B, C, D, E);
	GH_SHA1_ROUND(Choose, K1, GH_SHA1_NEXT(16), E, A, B, C, D);
	GH_SHA1_ROUND(Choose, K1, GH_SHA1_NEXT(17), D, E, A, B, C);
	GH_SHA1_ROUND(Choose, K1, GH_SHA1_NEXT(18), C, D, E, A, B);
	GH_SHA1_ROUND(Choose, K1, GH_SHA1_NEXT(19), B, C, D, E, A);

	GH_SHA1_TWENTY(Parity, K2, 20);
	GH_SHA1_TWENTY(Majority, K3, 40);
	GH_SHA1_TWENTY(Parity, K4, 60);

#undef GH_SHA1_TWENTY
#undef GH_SHA1_FIVE
#undef GH_SHA1_FIRST5
#undef GH_SHA1_ROUND
#undef GH_SHA1_NEXT

	// Eighty rounds are a multiple of five, so A to E line up with State again. The sums wrap
	// modulo 2^32, as SHA-1 requires.
	State[0] += A;
	State[1] += B;
	State[2] += C;
	State[3] += D;
	State[4] += E;
}

void SecureHashAlgorithm1::Update(const void* Data, size_t Length)
{
	HashBlocksAppend(Buffer, Buffered, BitCount, Data, Length, [this](const uint8_t* Block) { Transform(Block); });
}

void SecureHashAlgorithm1::Final(uint8_t Digest[DigestSize])
{
	HashBlocksFinish(Buffer, Buffered, BitCount, true, [this](const uint8_t* Block) { Transform(Block); });
	for (int I = 0; I < 5; ++I)
	{
		// Most significant byte first, whatever the host's byte order: 0x67452301 gives 67 45 23
		// 01.
		Digest[4 * I] = static_cast<uint8_t>(State[I] >> 24);
		Digest[4 * I + 1] = static_cast<uint8_t>(State[I] >> 16);
		Digest[4 * I + 2] = static_cast<uint8_t>(State[I] >> 8);
		Digest[4 * I + 3] = static_cast<uint8_t>(State[I]);
	}
	// Must follow the copy above, since it overwrites State; the object can then take a new
	// message.
	Reset();
}
