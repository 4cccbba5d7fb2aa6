// SHA-1 (FIPS 180-1): 20-byte digests.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class SecureHashAlgorithm1 : public clExtalloc_Override_Baseclass
{
public:
	enum { DigestSize = 20 };

	SecureHashAlgorithm1() { Reset(); }
	void Reset();
	void Update(const void* Data, size_t Length);
	void Final(uint8_t Digest[DigestSize]);

private:
	void Transform(const uint8_t Block[64]);

	uint32_t State[5];
	uint64_t BitCount;
	uint8_t Buffer[64];
	uint32_t Buffered;
};
