// The four interfaces of the client's crypto modules. Every module is made by
// the KVCrypto create functions and reached through an opaque handle.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>
#include <cstdio>

struct clRSAProtoKey;
struct clRSAPublicKey;
struct clRSAPrivateKey;
struct clRSARandom;

class HashAlgorithm : public clExtalloc_Override_Baseclass
{
public:
	virtual void Reset() = 0;
	virtual bool UpdateFromFile(FILE* File) = 0;
	virtual bool Update(const void* Data, uint32_t Length) = 0;
	virtual bool Final() = 0;
	virtual bool GetDigest(uint8_t* Out) const = 0;
	// Two lowercase hexadecimal digits per byte and a terminating zero.
	virtual bool GetDigestHex(char* Out) const = 0;
	virtual uint32_t GetDigestSize() const = 0;
	virtual uint32_t GetHexDigestSize() const = 0;
};

class PRNGAlgorithm : public clExtalloc_Override_Baseclass
{
public:
	virtual uint8_t NextBit() = 0;
	virtual uint8_t NextByte() = 0;
	virtual void Generate(uint8_t* Buffer, uint32_t Length) = 0;
	virtual uint64_t Range(uint64_t Upper, uint64_t Lower) = 0;
};

// Size query convention of Encrypt and Decrypt: with a null output or an
// unacceptable output length, the needed length is written and the result is
// false; on success the output length receives the bytes produced.
class CryptoAlgorithm : public clExtalloc_Override_Baseclass
{
public:
	virtual bool SetKey(const uint8_t* Key, uint32_t Length) = 0;
	virtual void ClearKey() = 0;
	virtual bool Encrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) = 0;
	virtual bool Decrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength) = 0;
};

class PKCAlgorithm : public clExtalloc_Override_Baseclass
{
public:
	virtual bool GenerateKeyPair(clRSAPublicKey* PublicKey, clRSAPrivateKey* PrivateKey, const clRSAProtoKey* Proto,
	                             clRSARandom* Random) = 0;
	virtual bool PublicEncrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                           const clRSAPublicKey* Key, clRSARandom* Random) = 0;
	virtual bool PrivateEncrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                            const clRSAPrivateKey* Key) = 0;
	virtual bool PublicDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                           const clRSAPublicKey* Key) = 0;
	virtual bool PrivateDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                            const clRSAPrivateKey* Key) = 0;
	virtual void RandomInit(clRSARandom* Random) = 0;
	virtual void RandomUpdate(clRSARandom* Random, const uint8_t* Block, uint32_t Length) = 0;
	virtual void RandomFinal(clRSARandom* Random) = 0;
	virtual void GetRandomBytesNeeded(uint32_t* Count, const clRSARandom* Random) = 0;
};
