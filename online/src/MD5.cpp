/*
 * Computes MD5 digests piece by piece. Update and Final pass the object's buffer and counters to
 * shared block helpers, which call back into Transform to fold a 64-byte block into State. Final
 * writes State out and resets the object, so it can take another message at once. The one-shot
 * Digest runs the same steps on a local object.
 */
#include "online/MD5.h"
#include "HashBlocks.h"


namespace
{
// floor(abs(sin(i + 1)) * 2^32)
const uint32_t K[64] = {
	0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
	0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
	0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
	0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
	0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
	0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
	0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
	0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The four round functions.
inline uint32_t RoundF(uint32_t B, uint32_t C, uint32_t D) { return D ^ (B & (C ^ D)); }
// Selects bit by bit with D: a 1 takes the bit from B, a 0 the one from C.
inline uint32_t RoundG(uint32_t B, uint32_t C, uint32_t D) { return C ^ (D & (B ^ C)); }
inline uint32_t RoundH(uint32_t B, uint32_t C, uint32_t D) { return B ^ C ^ D; }
inline uint32_t RoundI(uint32_t B, uint32_t C, uint32_t D) { return C ^ (B | ~D); }
} // namespace

void MD5::Reset()
{
	State[0] = 0x67452301u;
	State[1] = 0xefcdab89u;
	State[2] = 0x98badcfeu;
	State[3] = 0x10325476u;
	BitCount = 0;
	Buffered = 0;
	std::memset(Buffer, 0, sizeof(Buffer));
}

// Fully unrolled: each group's function, word order and shifts are fixed at
// compile time and the working variables rotate by renaming.
void MD5::Transform(const uint8_t Block[64])
{
	// Built with shifts, so host byte order and alignment do not matter: the bytes 01 02 03 04
	// give 0x04030201.
	uint32_t M[16];
	for (int I = 0; I < 16; ++I)
		M[I] = static_cast<uint32_t>(Block[4 * I]) | (static_cast<uint32_t>(Block[4 * I + 1]) << 8) |
		       (static_cast<uint32_t>(Block[4 * I + 2]) << 16) | (static_cast<uint32_t>(Block[4 * I + 3]) << 24);
	uint32_t A = State[0], B = State[1], C = State[2], D = State[3];

// Changes only the variable passed first; the additions wrap modulo 2^32, as the algorithm needs.
#define GH_MD5_STEP(F, A, B, C, D, Round, Word, Shift)        \
	A = B + HashRotl(A + F(B, C, D) + K[Round] + M[Word], Shift)
// Four steps target A, D, C and B once each, so the next group can start with the same names and
// no values have to be moved.
#define GH_MD5_FOUR(F, Round, W0, W1, W2, W3, S0, S1, S2, S3) \
	GH_MD5_STEP(F, A, B, C, D, (Round), W0, S0);              \
	GH_MD5_STEP(F, D, A, B, C, (Round) + 1, W1, S1);          \
	GH_MD5_STEP(F, C, D, A, B, (Round) + 2, W2, S2);          \
	GH_MD5_STEP(F, B, C, D, A, (Round) + 3, W3, S3)

	GH_MD5_FOUR(RoundF, 0, 0, 1, 2, 3, 7, 12, 17, 22);
	GH_MD5_FOUR(RoundF, 4, 4, 5, 6, 7, 7, 12, 17, 22);
	GH_MD5_FOUR(RoundF, 8, 8, 9, 10, 11, 7, 12, 17, 22);
	GH_MD5_FOUR(RoundF, 12, 12, 13, 14, 15, 7, 12, 17, 22);

	// The word index is now (5 * round + 1) mod 16: round 17 gives 86 mod 16 = 6.
	GH_MD5_FOUR(RoundG, 16, 1, 6, 11, 0, 5, 9, 14, 20);
	GH_MD5_FOUR(RoundG, 20, 5, 10, 15, 4, 5, 9, 14, 20);
	GH_MD5_FOUR(RoundG, 24, 9, 14, 3, 8, 5, 9, 14, 20);
	GH_MD5_FOUR(RoundG, 28, 13, 2, 7, 12, 5, 9, 14, 20);

	// Here it is (3 * round + 5) mod 16: round 33 gives 104 mod 16 = 8.
	GH_MD5_FOUR(RoundH, 32, 5, 8, 11, 14, 4, 11, 16, 23);
	GH_MD5_FOUR(RoundH, 36, 1, 4, 7, 10, 4, 11, 16, 23);
	GH_MD5_FOUR(RoundH, 40, 13, 0, 3, 6, 4, 11, 16, 23);
	GH_MD5_FOUR(RoundH, 44, 9, 12, 15, 2, 4, 11, 16, 23);

	// Here it is 7 * round mod 16: round 49 gives 343 mod 16 = 7.
	GH_MD5_FOUR(RoundI, 48, 0, 7, 14, 5, 6, 10, 15, 21);
	GH_MD5_FOUR(RoundI, 52, 12, 3, 10, 1, 6, 10, 15, 21);
	GH_MD5_FOUR(RoundI, 56, 8, 15, 6, 13, 6, 10, 15, 21);
	GH_MD5_FOUR(RoundI, 60, 4, 11, 2, 9, 6, 10, 15, 21);

#undef GH_MD5_FOUR
#undef GH_MD5_STEP

	// Adds to the incoming state instead of replacing it; the next block starts from these sums.
	State[0] += A;
	State[1] += B;
	State[2] += C;
	State[3] += D;
}

void MD5::Update(const void* Data, size_t Length)
{
	HashBlocksAppend(Buffer, Buffered, BitCount, Data, Length, [this](const uint8_t* Block) { Transform(Block); });
}

void MD5::Final(uint8_t Digest[DigestSize])
{
	HashBlocksFinish(Buffer, Buffered, BitCount, false, [this](const uint8_t* Block) { Transform(Block); });
	// Lowest byte first: a State[0] of 0x67452301 is written as 01 23 45 67.
	for (int I = 0; I < 4; ++I)
		for (int J = 0; J < 4; ++J)
			Digest[4 * I + J] = static_cast<uint8_t>(State[I] >> (8 * J));
	Reset();
}

void MD5::Digest(const void* Data, size_t Length, uint8_t Out[DigestSize])
{
	MD5 Hash;
	Hash.Update(Data, Length);
	Hash.Final(Out);
}
