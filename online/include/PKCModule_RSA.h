// RSA public-key module (public-key id 0). Keeps no key: key records and the
// random structure are passed on every call.
#pragma once

#include "online/CryptoInterfaces.h"
#include "online/RSA.h"

class PKCModule_RSA : public PKCAlgorithm
{
public:
	enum : uint32_t { AlgorithmId = 0 };

	PKCModule_RSA() : Core(new RSA()) {}
	~PKCModule_RSA() override { delete Core; }
	PKCModule_RSA(const PKCModule_RSA&) = delete;
	PKCModule_RSA& operator=(const PKCModule_RSA&) = delete;

	bool GenerateKeyPair(clRSAPublicKey* PublicKey, clRSAPrivateKey* PrivateKey, const clRSAProtoKey* Proto,
	                     clRSARandom* Random) override
	{
		return Core->GenerateKeyPair(PublicKey, PrivateKey, Proto, Random);
	}
	bool PublicEncrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                   const clRSAPublicKey* Key, clRSARandom* Random) override
	{
		return Core->PublicEncrypt(In, Length, Out, OutLength, Key, Random);
	}
	bool PrivateEncrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                    const clRSAPrivateKey* Key) override
	{
		return Core->PrivateEncrypt(In, Length, Out, OutLength, Key);
	}
	bool PublicDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                   const clRSAPublicKey* Key) override
	{
		return Core->PublicDecrypt(In, Length, Out, OutLength, Key);
	}
	bool PrivateDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                    const clRSAPrivateKey* Key) override
	{
		return Core->PrivateDecrypt(In, Length, Out, OutLength, Key);
	}
	void RandomInit(clRSARandom* Random) override { RSA::RandomInit(Random); }
	void RandomUpdate(clRSARandom* Random, const uint8_t* Block, uint32_t Length) override
	{
		RSA::RandomUpdate(Random, Block, Length);
	}
	void RandomFinal(clRSARandom* Random) override { RSA::RandomFinal(Random); }
	void GetRandomBytesNeeded(uint32_t* Count, const clRSARandom* Random) override
	{
		*Count = RSA::RandomBytesNeeded(Random);
	}

private:
	RSA* Core;
};
