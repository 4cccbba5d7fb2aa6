// MD5 (RFC 1321): 16-byte digests.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

// Streams input into one digest: construction or Reset starts it, Update calls add data in order,
// Final writes it out.
class MD5 : public clExtalloc_Override_Baseclass
{
public:
	enum { DigestSize = 16 };

	MD5() { Reset(); }
	void Reset();
	void Update(const void* Data, size_t Length);
	void Final(uint8_t Digest[DigestSize]);

	static void Digest(const void* Data, size_t Length, uint8_t Out[DigestSize]);

private:
	void Transform(const uint8_t Block[64]);

	uint32_t State[4];
	// Message length in bits, modulo 2^64, which MD5 appends after the padding.
	uint64_t BitCount;
	uint8_t Buffer[64];
	uint32_t Buffered;
};
