// Blowfish block cipher (16 rounds, 64-bit blocks, keys of 1 to 72 bytes).
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class CBlowFish : public clExtalloc_Override_Baseclass
{
public:
	CBlowFish();
	~CBlowFish() override;

	// Starts again from the initial tables; false for an empty key.
	bool SetKey(const uint8_t* Key, uint32_t Length);
	// Zeroes the tables in use; the cipher is unusable until SetKey.
	void ClearKey();

	void EncipherWords(uint32_t& Left, uint32_t& Right) const;
	void DecipherWords(uint32_t& Left, uint32_t& Right) const;

	// This system's block layout: two 32-bit words, each little-endian, the
	// left word from bytes 0 to 3. Blocks are processed independently.
	void EncipherBlock(uint8_t Block[8]) const;
	void DecipherBlock(uint8_t Block[8]) const;

	static const uint32_t InitialP[18];
	static const uint32_t InitialS[4][256];

private:
	uint32_t F(uint32_t X) const;

	uint32_t P[18];
	uint32_t S[4][256];
};
