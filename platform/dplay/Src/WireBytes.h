// The little-endian words and the CRC-32 the voice channel's datagrams are
// written with.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace plat
{
	namespace wire
	{
		inline void Put32(uint8_t* At, uint32_t V)
		{
			for (int i = 0; i < 4; ++i) At[i] = static_cast<uint8_t>(V >> (8 * i));
		}
		inline uint32_t Get32(const uint8_t* At)
		{
			return At[0] | (At[1] << 8) | (At[2] << 16) | (static_cast<uint32_t>(At[3]) << 24);
		}
		inline uint32_t Crc(const uint8_t* Data, size_t Size)
		{
			return static_cast<uint32_t>(crc32(0L, Data, static_cast<uInt>(Size)));
		}
	}
}
