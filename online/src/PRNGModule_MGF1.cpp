/*
 * Turns a seed into a repeatable byte stream by hashing the seed followed by a big-endian counter,
 * one pool at a time. NextByte drains the pool and calls Refill when it runs out. NextBit,
 * Generate and Range draw through NextByte, so they share and advance the same stream.
 */
#include "online/PRNGModule_MGF1.h"

#include "online/HashModules.h"

#include <cstring>

PRNGModule_MGF1::PRNGModule_MGF1(uint32_t HashId, const uint8_t* InSeed, uint32_t InSeedLength)
{
	if (HashId == 0)
		Hash = new HashModule_MD5();
	else
		Hash = new HashModule_SHA1();
	if (InSeed && InSeedLength)
	{
		Seed = static_cast<uint8_t*>(ExtAlloc_Malloc(InSeedLength));
		if (!Seed)
			ExtAlloc::OutOfMemory();
		std::memcpy(Seed, InSeed, InSeedLength);
		SeedLength = InSeedLength;
	}
	PoolSize = PoolDigests * Hash->GetDigestSize();
	Pool = static_cast<uint8_t*>(ExtAlloc_Malloc(PoolSize));
	if (!Pool)
		ExtAlloc::OutOfMemory();
}

PRNGModule_MGF1::~PRNGModule_MGF1()
{
	if (Seed)
		std::memset(Seed, 0, SeedLength);
	std::memset(Pool, 0, PoolSize);
	ExtAlloc_Free(Seed);
	ExtAlloc_Free(Pool);
	delete Hash;
}

void PRNGModule_MGF1::Refill()
{
	const uint32_t DigestSize = Hash->GetDigestSize();
	for (uint32_t Slot = 0; Slot < PoolDigests; ++Slot)
	{
		// Most significant byte first: a counter of 258 gives 00 00 01 02.
		const uint8_t CounterBytes[4] = {static_cast<uint8_t>(Counter >> 24), static_cast<uint8_t>(Counter >> 16),
		                                 static_cast<uint8_t>(Counter >> 8), static_cast<uint8_t>(Counter)};
		Hash->Reset();
		Hash->Update(Seed, SeedLength);
		Hash->Update(CounterBytes, 4);
		Hash->Final();
		Hash->GetDigest(Pool + Slot * DigestSize);
		++Counter;
	}
	ReadPosition = 0;
	Available = PoolSize;
}

uint8_t PRNGModule_MGF1::NextByte()
{
	if (Available == 0)
		Refill();
	--Available;
	return Pool[ReadPosition++];
}

// Folds the byte onto itself until bit 0 holds the parity of its eight bits; one call uses up a
// whole byte.
uint8_t PRNGModule_MGF1::NextBit()
{
	uint8_t Byte = NextByte();
	Byte ^= Byte >> 4;
	Byte ^= Byte >> 2;
	Byte ^= Byte >> 1;
	return Byte & 1;
}

void PRNGModule_MGF1::Generate(uint8_t* Buffer, uint32_t Length)
{
	for (uint32_t I = 0; I < Length; ++I)
		Buffer[I] = NextByte();
}

// Both bounds are inclusive. For Upper 10 and Lower 5, Span is 5, Bits 3 and Mask 7; a draw of 6
// exceeds Span and is redrawn, while 4 returns 9.
uint64_t PRNGModule_MGF1::Range(uint64_t Upper, uint64_t Lower)
{
	if (Upper == Lower)
		return Lower;
	const uint64_t Span = Upper - Lower;
	uint32_t Bits = 0;
	for (uint64_t V = Span; V; V >>= 1)
		++Bits;
	const uint32_t Bytes = (Bits + 7) / 8;
	const uint64_t Mask = Bits >= 64 ? ~0ull : ((1ull << Bits) - 1);
	uint64_t Value = 0;
	for (uint32_t I = 0; I < Bytes; ++I)
		Value |= static_cast<uint64_t>(NextByte()) << (8 * I);
	Value &= Mask;
	while (Value > Span)
		Value = ((Value << 8) | NextByte()) & Mask;
	return Lower + Value;
}
