// RSA with PKCS #1 v1.5 padding over this system's fixed-layout key records
// and random structure. Numbers in the records are unsigned big-endian byte
// strings right-aligned in their field; 32-bit fields are little-endian.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

enum : uint32_t
{
	KVRSA_MIN_BITS = 508,
	KVRSA_MAX_BITS = 1024,
	KVRSA_MAX_LENGTH = 128,
	KVRSA_PRIME_LENGTH = 64,
};

struct clRSAProtoKey // 8 bytes
{
	uint8_t Bits[4];
	uint8_t ExponentChoice[4]; // 0: public exponent 3, otherwise 65537
};

struct clRSAPublicKey // 260 bytes
{
	uint8_t Bits[4];
	uint8_t Modulus[KVRSA_MAX_LENGTH];
	uint8_t Exponent[KVRSA_MAX_LENGTH];
};

struct clRSAPrivateKey // 708 bytes
{
	uint8_t Bits[4];
	uint8_t Modulus[KVRSA_MAX_LENGTH];
	uint8_t PublicExponent[KVRSA_MAX_LENGTH];
	uint8_t Exponent[KVRSA_MAX_LENGTH];
	uint8_t Prime[2][KVRSA_PRIME_LENGTH];
	uint8_t PrimeExponent[2][KVRSA_PRIME_LENGTH];
	uint8_t Coefficient[KVRSA_PRIME_LENGTH];
};

struct clRSARandom // 40 bytes
{
	uint8_t BytesNeeded[4];
	uint8_t State[16];
	uint8_t OutputAvailable[4];
	uint8_t Output[16];
};

static_assert(sizeof(clRSAProtoKey) == 8, "record layout");
static_assert(sizeof(clRSAPublicKey) == 260, "record layout");
static_assert(sizeof(clRSAPrivateKey) == 708, "record layout");
static_assert(sizeof(clRSARandom) == 40, "record layout");

uint32_t KVGetLE32(const uint8_t Bytes[4]);
void KVSetLE32(uint8_t Bytes[4], uint32_t Value);

class RSA : public clExtalloc_Override_Baseclass
{
public:
	bool GenerateKeyPair(clRSAPublicKey* PublicKey, clRSAPrivateKey* PrivateKey, const clRSAProtoKey* Proto,
	                     clRSARandom* Random);
	bool PublicEncrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                   const clRSAPublicKey* Key, clRSARandom* Random);
	bool PrivateEncrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                    const clRSAPrivateKey* Key);
	bool PublicDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                   const clRSAPublicKey* Key);
	bool PrivateDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
	                    const clRSAPrivateKey* Key);

	static void RandomInit(clRSARandom* Random);
	static void RandomUpdate(clRSARandom* Random, const uint8_t* Block, uint32_t Length);
	static void RandomFinal(clRSARandom* Random);
	static uint32_t RandomBytesNeeded(const clRSARandom* Random);
	// Refused while seed bytes are still needed.
	static bool RandomBytes(uint8_t* Out, uint32_t Length, clRSARandom* Random);
};
