/*
 * Implements the Blowfish cipher on 8-byte blocks. SetKey turns a key into the tables P and S, and
 * the block functions run two 32-bit halves through sixteen rounds that only read those tables. A
 * successful SetKey must come first, since the constructor and ClearKey leave the tables zeroed.
 */
#include "online/CBlowFish.h"

#include <cstring>

CBlowFish::CBlowFish() { ClearKey(); }

CBlowFish::~CBlowFish() { ClearKey(); }

void CBlowFish::ClearKey()
{
	// The volatile pointer keeps the compiler from dropping these stores as dead when the
	// destructor makes them.
	volatile uint32_t* Words = P;
	for (size_t I = 0; I < 18; ++I)
		Words[I] = 0;
	Words = &S[0][0];
	for (size_t I = 0; I < 4 * 256; ++I)
		Words[I] = 0;
}

uint32_t CBlowFish::F(uint32_t X) const
{
	return ((S[0][X >> 24] + S[1][(X >> 16) & 0xFF]) ^ S[2][(X >> 8) & 0xFF]) + S[3][X & 0xFF];
}

void CBlowFish::EncipherWords(uint32_t& Left, uint32_t& Right) const
{
	uint32_t L = Left, R = Right;
	// Each pass does two rounds with the halves trading roles, so no swap is needed until the
	// crossed store at the end.
	for (int Round = 0; Round < 16; Round += 2)
	{
		L ^= P[Round];
		R ^= F(L);
		R ^= P[Round + 1];
		L ^= F(R);
	}
	L ^= P[16];
	R ^= P[17];
	Left = R;
	Right = L;
}

void CBlowFish::DecipherWords(uint32_t& Left, uint32_t& Right) const
{
	uint32_t L = Left, R = Right;
	for (int Round = 17; Round > 1; Round -= 2)
	{
		L ^= P[Round];
		R ^= F(L);
		R ^= P[Round - 1];
		L ^= F(R);
	}
	L ^= P[1];
	R ^= P[0];
	Left = R;
	Right = L;
}

bool CBlowFish::SetKey(const uint8_t* Key, uint32_t Length)
{
	// A refused key leaves the earlier tables in place.
	if (!Key || Length == 0)
		return false;
	std::memcpy(P, InitialP, sizeof(P));
	std::memcpy(S, InitialS, sizeof(S));
	uint32_t KeyIndex = 0;
	for (int I = 0; I < 18; ++I)
	{
		uint32_t Word = 0;
		for (int J = 0; J < 4; ++J)
		{
			// Key bytes repeat cyclically, high byte first: a 5-byte key gives bytes 0 to 3, then
			// 4, 0, 1, 2. Bytes past the 72nd are never read.
			Word = (Word << 8) | Key[KeyIndex];
			KeyIndex = KeyIndex + 1 == Length ? 0 : KeyIndex + 1;
		}
		P[I] ^= Word;
	}
	uint32_t L = 0, R = 0;
	for (int I = 0; I < 18; I += 2)
	{
		// Each call takes the previous result and the entries replaced so far, so this order is
		// fixed.
		EncipherWords(L, R);
		P[I] = L;
		P[I + 1] = R;
	}
	for (int Box = 0; Box < 4; ++Box)
		for (int I = 0; I < 256; I += 2)
		{
			EncipherWords(L, R);
			S[Box][I] = L;
			S[Box][I + 1] = R;
		}
	return true;
}

static inline uint32_t LoadLE(const uint8_t* B)
{
	return static_cast<uint32_t>(B[0]) | (static_cast<uint32_t>(B[1]) << 8) | (static_cast<uint32_t>(B[2]) << 16) |
	       (static_cast<uint32_t>(B[3]) << 24);
}

static inline void StoreLE(uint8_t* B, uint32_t V)
{
	B[0] = static_cast<uint8_t>(V);
	B[1] = static_cast<uint8_t>(V >> 8);
	B[2] = static_cast<uint8_t>(V >> 16);
	B[3] = static_cast<uint8_t>(V >> 24);
}

void CBlowFish::EncipherBlock(uint8_t Block[8]) const
{
	uint32_t L = LoadLE(Block), R = LoadLE(Block + 4);
	EncipherWords(L, R);
	StoreLE(Block, L);
	StoreLE(Block + 4, R);
}

void CBlowFish::DecipherBlock(uint8_t Block[8]) const
{
	uint32_t L = LoadLE(Block), R = LoadLE(Block + 4);
	DecipherWords(L, R);
	StoreLE(Block, L);
	StoreLE(Block + 4, R);
}
