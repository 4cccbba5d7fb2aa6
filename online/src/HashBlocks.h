// The 64-byte block buffering that MD5 and SHA-1 share: bytes gather into a
// block, each full block goes to the hash's transform, and the final padding
// appends 0x80, zeros and the message's bit count in the hash's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Left rotation by 1 to 31 bits.
inline uint32_t HashRotl(uint32_t X, unsigned N) { return (X << N) | (X >> (32 - N)); }

template <typename TTransform>
inline void HashBlocksAppend(uint8_t (&Buffer)[64], uint32_t& Buffered, uint64_t& BitCount,
	const void* Data, size_t Length, TTransform Transform)
{
	const uint8_t* Bytes = static_cast<const uint8_t*>(Data);
	BitCount += static_cast<uint64_t>(Length) * 8u;
	while (Length > 0)
	{
		// Whole blocks of the caller's bytes go to the transform where they lie.
		if (Buffered == 0 && Length >= 64)
		{
			Transform(Bytes);
			Bytes += 64;
			Length -= 64;
			continue;
		}
		const size_t Take = Length < 64 - Buffered ? Length : 64 - Buffered;
		std::memcpy(Buffer + Buffered, Bytes, Take);
		Buffered += static_cast<uint32_t>(Take);
		Bytes += Take;
		Length -= Take;
		if (Buffered == 64)
		{
			Transform(Buffer);
			Buffered = 0;
		}
	}
}

template <typename TTransform>
inline void HashBlocksFinish(uint8_t (&Buffer)[64], uint32_t& Buffered, uint64_t& BitCount,
	bool BigEndianLength, TTransform Transform)
{
	const uint64_t Bits = BitCount;
	const uint8_t Pad[72] = {0x80};
	const uint32_t PadLength = Buffered < 56 ? 56 - Buffered : 120 - Buffered;
	HashBlocksAppend(Buffer, Buffered, BitCount, Pad, PadLength, Transform);
	uint8_t Trailer[8];
	for (int I = 0; I < 8; ++I)
		Trailer[I] = static_cast<uint8_t>(Bits >> (BigEndianLength ? 56 - 8 * I : 8 * I));
	HashBlocksAppend(Buffer, Buffered, BitCount, Trailer, 8, Transform);
}
