// Little-endian words of the engine's stored forms, read from bytes that need
// not be aligned.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t SndWordAt(const uint8_t* P) { return P[0] | P[1] << 8 | P[2] << 16 | static_cast<uint32_t>(P[3]) << 24; }
inline int32_t SndIntAt(const uint8_t* P) { return static_cast<int32_t>(SndWordAt(P)); }
inline float SndFloatAt(const uint8_t* P)
{
	const uint32_t W = SndWordAt(P);
	float F;
	std::memcpy(&F, &W, 4);
	return F;
}
// Whether Count records of Size bytes from Offset lie inside Available bytes.
inline bool SndRangeInside(uint64_t Offset, uint64_t Count, uint64_t Size, uint64_t Available)
{
	return Offset <= Available && Count * Size <= Available - Offset;
}
