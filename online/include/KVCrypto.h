// Flat interface of the crypto modules. Create functions make a module by
// algorithm id and return an opaque handle; the module is owned by its
// family's process-wide registry until released. A null handle makes every
// forwarding function return false (or 0). Creates and releases may come
// from several threads; one module is used by one thread at a time.
#pragma once

#include <cstdint>

struct clRSAProtoKey;
struct clRSAPublicKey;
struct clRSAPrivateKey;
struct clRSARandom;

typedef void* KVHashHandle;
typedef void* KVPRNGHandle;
typedef void* KVCipherHandle;
typedef void* KVPKCHandle;

enum : uint32_t
{
	KVCRYPTO_HASH_MD5 = 0,
	KVCRYPTO_HASH_SHA1 = 1,
	KVCRYPTO_PRNG_MGF1 = 0,
	KVCRYPTO_CIPHER_BLOWFISH = 0,
	KVCRYPTO_CIPHER_KVXOR = 1,
	KVCRYPTO_PKC_RSA = 0,
};

KVHashHandle KVCrypto_HashCreate(uint32_t Id);
bool KVCrypto_HashUpdate(KVHashHandle Handle, const void* Data, uint32_t Length, uint32_t Repeat = 1);
bool KVCrypto_HashFinal(KVHashHandle Handle, uint8_t* Digest);
bool KVCrypto_HashFinalHex(KVHashHandle Handle, char* Text);
bool KVCrypto_HashReset(KVHashHandle Handle);
// Null releases every live hash module.
bool KVCrypto_HashRelease(KVHashHandle Handle);
bool KVCrypto_HashOnce(uint32_t Id, const void* Data, uint32_t Length, uint8_t* Digest, uint32_t Repeat = 1);
bool KVCrypto_HashOnceHex(uint32_t Id, const void* Data, uint32_t Length, char* Text, uint32_t Repeat = 1);

KVPRNGHandle KVCrypto_PRNGCreate(uint32_t Id, uint32_t HashId, const uint8_t* Seed, uint32_t SeedLength);
bool KVCrypto_PRNGRelease(KVPRNGHandle Handle);
uint8_t KVCrypto_PRNGNextBit(KVPRNGHandle Handle);
uint8_t KVCrypto_PRNGNextByte(KVPRNGHandle Handle);
uint64_t KVCrypto_PRNGRange(KVPRNGHandle Handle, uint64_t Upper, uint64_t Lower);
bool KVCrypto_PRNGGenerate(KVPRNGHandle Handle, uint8_t* Buffer, uint32_t Length);

KVCipherHandle KVCrypto_CipherCreate(uint32_t Id, const uint8_t* Key, uint32_t KeyLength);
bool KVCrypto_CipherRelease(KVCipherHandle Handle);
bool KVCrypto_CipherSetKey(KVCipherHandle Handle, const uint8_t* Key, uint32_t KeyLength);
bool KVCrypto_Encrypt(KVCipherHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength);
bool KVCrypto_Decrypt(KVCipherHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength);

KVPKCHandle KVCrypto_PKCCreate(uint32_t Id);
bool KVCrypto_PKCRelease(KVPKCHandle Handle);
bool KVCrypto_PKCGenerateKeyPair(KVPKCHandle Handle, clRSAPublicKey* PublicKey, clRSAPrivateKey* PrivateKey,
                                 const clRSAProtoKey* Proto, clRSARandom* Random);
bool KVCrypto_PKCEncrypt(KVPKCHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
                         const clRSAPublicKey* Key, clRSARandom* Random);
bool KVCrypto_PKCPrivateEncrypt(KVPKCHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out,
                                uint32_t* OutLength, const clRSAPrivateKey* Key);
bool KVCrypto_PKCPublicDecrypt(KVPKCHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out,
                               uint32_t* OutLength, const clRSAPublicKey* Key);
bool KVCrypto_PKCDecrypt(KVPKCHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
                         const clRSAPrivateKey* Key);
bool KVCrypto_RandomInit(KVPKCHandle Handle, clRSARandom* Random);
bool KVCrypto_RandomUpdate(KVPKCHandle Handle, clRSARandom* Random, const uint8_t* Block, uint32_t Length);
bool KVCrypto_RandomFinal(KVPKCHandle Handle, clRSARandom* Random);
bool KVCrypto_RandomBytesNeeded(KVPKCHandle Handle, uint32_t* Count, clRSARandom* Random);

// Number of live modules of a family's registry, -1 when the registry does
// not exist (for diagnostics and tests).
int32_t KVCrypto_HashRegistrySize();
int32_t KVCrypto_PRNGRegistrySize();
int32_t KVCrypto_CipherRegistrySize();
int32_t KVCrypto_PKCRegistrySize();
