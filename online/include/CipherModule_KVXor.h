// Keyless scrambler module (cipher id 1). Accepts only an output length equal
// to the input length.
#pragma once

#include "online/CKVXor.h"
#include "online/CryptoInterfaces.h"

class CipherModule_KVXor : public CryptoAlgorithm
{
public:
	enum : uint32_t { AlgorithmId = 1 };

	CipherModule_KVXor() : Core(new CKVXor()) {}
	~CipherModule_KVXor() override { delete Core; }
	CipherModule_KVXor(const CipherModule_KVXor&) = delete;
	CipherModule_KVXor& operator=(const CipherModule_KVXor&) = delete;

	bool SetKey(const uint8_t*, uint32_t) override { return true; }
	void ClearKey() override {}
	bool Encrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;
	bool Decrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) override;

private:
	CKVXor* Core;
};
