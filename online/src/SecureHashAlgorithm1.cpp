#include "online/SecureHashAlgorithm1.h"
#include "HashBlocks.h"


static inline uint32_t Rotl(uint32_t X, unsigned N) { return (X << N) | (X >> (32 - N)); }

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

void SecureHashAlgorithm1::Transform(const uint8_t Block[64])
{
	uint32_t W[80];
	for (int I = 0; I < 16; ++I)
		W[I] = (static_cast<uint32_t>(Block[4 * I]) << 24) | (static_cast<uint32_t>(Block[4 * I + 1]) << 16) |
		       (static_cast<uint32_t>(Block[4 * I + 2]) << 8) | static_cast<uint32_t>(Block[4 * I + 3]);
	for (int I = 16; I < 80; ++I)
		W[I] = Rotl(W[I - 3] ^ W[I - 8] ^ W[I - 14] ^ W[I - 16], 1);

	uint32_t A = State[0], B = State[1], C = State[2], D = State[3], E = State[4];
	for (int I = 0; I < 80; ++I)
	{
		uint32_t F, K;
		if (I < 20)
		{
			F = (B & C) | (~B & D);
			K = 0x5A827999u;
		}
		else if (I < 40)
		{
			F = B ^ C ^ D;
			K = 0x6ED9EBA1u;
		}
		else if (I < 60)
		{
			F = (B & C) | (B & D) | (C & D);
			K = 0x8F1BBCDCu;
		}
		else
		{
			F = B ^ C ^ D;
			K = 0xCA62C1D6u;
		}
		const uint32_t T = Rotl(A, 5) + F + E + K + W[I];
		E = D;
		D = C;
		C = Rotl(B, 30);
		B = A;
		A = T;
	}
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
		Digest[4 * I] = static_cast<uint8_t>(State[I] >> 24);
		Digest[4 * I + 1] = static_cast<uint8_t>(State[I] >> 16);
		Digest[4 * I + 2] = static_cast<uint8_t>(State[I] >> 8);
		Digest[4 * I + 3] = static_cast<uint8_t>(State[I]);
	}
	Reset();
}
