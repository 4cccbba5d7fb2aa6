// Byte generator: MGF1 used as an endless stream, Hash(seed || counter) for
// counter 0, 1, 2 ... concatenated, served from a pool of 500 digests.
// Not a source of secrets on its own: seed it from the secure random source.
#pragma once

#include "online/CryptoInterfaces.h"

class PRNGModule_MGF1 : public PRNGAlgorithm
{
public:
	enum : uint32_t { AlgorithmId = 0, PoolDigests = 500 };

	// HashId 0 is MD5, 1 is SHA-1; check it with IsValidHashId first.
	PRNGModule_MGF1(uint32_t HashId, const uint8_t* Seed, uint32_t SeedLength);
	~PRNGModule_MGF1() override;
	PRNGModule_MGF1(const PRNGModule_MGF1&) = delete;
	PRNGModule_MGF1& operator=(const PRNGModule_MGF1&) = delete;

	static bool IsValidHashId(uint32_t HashId) { return HashId <= 1; }

	uint8_t NextBit() override;
	uint8_t NextByte() override;
	void Generate(uint8_t* Buffer, uint32_t Length) override;
	uint64_t Range(uint64_t Upper, uint64_t Lower) override;

private:
	void Refill();

	HashAlgorithm* Hash;
	uint32_t Counter = 0;
	uint8_t* Seed = nullptr;
	uint32_t SeedLength = 0;
	uint8_t* Pool = nullptr;
	uint32_t PoolSize = 0;
	uint32_t ReadPosition = 0;
	uint32_t Available = 0;
};
