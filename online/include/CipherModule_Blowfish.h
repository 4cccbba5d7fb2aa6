// Blowfish cipher module (cipher id 0): electronic codebook over this
// system's block layout, with a 16-bit little-endian length trailer.
#pragma once

#include "online/CBlowFish.h"
#include "online/CryptoInterfaces.h"

class CipherModule_Blowfish : public CryptoAlgorithm
{
public:
	enum : uint32_t { AlgorithmId = 0, MaxInput = 65535 };

	CipherModule_Blowfish(const uint8_t* Key, uint32_t Length);
	~CipherModule_Blowfish() override;
	CipherModule_Blowfish(const CipherModule_Blowfish&) = delete;
	CipherModule_Blowfish& operator=(const CipherModule_Blowfish&) = delete;

	bool SetKey(const uint8_t* Key, uint32_t Length) override;
	void ClearKey() override;
	bool Encrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;
	bool Decrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;

	// Known-answer check of the block function with a stored test key.
	static bool SelfTest();

private:
	CBlowFish* Core;
	bool Keyed = false;
};
