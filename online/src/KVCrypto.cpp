#include "online/KVCrypto.h"

#include "online/CipherModule_Blowfish.h"
#include "online/CipherModule_KVXor.h"
#include "online/HashModules.h"
#include "online/PKCModule_RSA.h"
#include "online/PRNGModule_MGF1.h"
#include "online/clPointerMap.h"

#include <cstring>
#include <mutex>

namespace
{
// One registry per family: created by the first create, deleted with the last
// release. The key is the handle, the module's own address. The router, chat
// and relay threads make and release modules, so every change is locked.
template <class T>
class TRegistry
{
public:
	void* Insert(T* Module)
	{
		std::lock_guard<std::mutex> Guard(Lock);
		if (!Map)
			Map = new clPointerMap<void*, T>();
		(*Map)[Module] = Module;
		return Module;
	}

	void Release(void* Handle)
	{
		std::lock_guard<std::mutex> Guard(Lock);
		if (!Map)
			return;
		if (Handle)
			Map->Erase(Handle);
		if (!Handle || Map->empty())
		{
			delete Map;
			Map = nullptr;
		}
	}

	int32_t Size() const
	{
		std::lock_guard<std::mutex> Guard(Lock);
		return Map ? static_cast<int32_t>(Map->size()) : -1;
	}

private:
	mutable std::mutex Lock;
	clPointerMap<void*, T>* Map = nullptr;
};

TRegistry<HashAlgorithm> GHashes;
TRegistry<PRNGAlgorithm> GGenerators;
TRegistry<CryptoAlgorithm> GCiphers;
TRegistry<PKCAlgorithm> GPublicKeys;

HashAlgorithm* AsHash(KVHashHandle H) { return static_cast<HashAlgorithm*>(H); }
PRNGAlgorithm* AsPRNG(KVPRNGHandle H) { return static_cast<PRNGAlgorithm*>(H); }
CryptoAlgorithm* AsCipher(KVCipherHandle H) { return static_cast<CryptoAlgorithm*>(H); }
PKCAlgorithm* AsPKC(KVPKCHandle H) { return static_cast<PKCAlgorithm*>(H); }
} // namespace

// Registries hold base pointers; a handle is the base pointer's address.
KVHashHandle KVCrypto_HashCreate(uint32_t Id)
{
	HashAlgorithm* Module = nullptr;
	if (Id == KVCRYPTO_HASH_MD5)
		Module = new HashModule_MD5();
	else if (Id == KVCRYPTO_HASH_SHA1)
		Module = new HashModule_SHA1();
	return Module ? GHashes.Insert(Module) : nullptr;
}

bool KVCrypto_HashUpdate(KVHashHandle Handle, const void* Data, uint32_t Length, uint32_t Repeat)
{
	if (!Handle)
		return false;
	for (uint32_t I = 0; I < Repeat; ++I)
		if (!AsHash(Handle)->Update(Data, Length))
			return false;
	// Zero repeats still refuse a finalised module.
	return Repeat ? true : AsHash(Handle)->Update(nullptr, 0);
}

bool KVCrypto_HashFinal(KVHashHandle Handle, uint8_t* Digest)
{
	return Handle && AsHash(Handle)->Final() && AsHash(Handle)->GetDigest(Digest);
}

bool KVCrypto_HashFinalHex(KVHashHandle Handle, char* Text)
{
	return Handle && AsHash(Handle)->Final() && AsHash(Handle)->GetDigestHex(Text);
}

bool KVCrypto_HashReset(KVHashHandle Handle)
{
	if (!Handle)
		return false;
	AsHash(Handle)->Reset();
	return true;
}

bool KVCrypto_HashRelease(KVHashHandle Handle)
{
	GHashes.Release(Handle);
	return true;
}

bool KVCrypto_HashOnce(uint32_t Id, const void* Data, uint32_t Length, uint8_t* Digest, uint32_t Repeat)
{
	KVHashHandle Handle = KVCrypto_HashCreate(Id);
	if (!Handle)
		return false;
	const bool Ok = KVCrypto_HashUpdate(Handle, Data, Length, Repeat) && KVCrypto_HashFinal(Handle, Digest);
	KVCrypto_HashRelease(Handle);
	return Ok;
}

bool KVCrypto_HashOnceHex(uint32_t Id, const void* Data, uint32_t Length, char* Text, uint32_t Repeat)
{
	KVHashHandle Handle = KVCrypto_HashCreate(Id);
	if (!Handle)
		return false;
	const bool Ok = KVCrypto_HashUpdate(Handle, Data, Length, Repeat) && KVCrypto_HashFinalHex(Handle, Text);
	KVCrypto_HashRelease(Handle);
	return Ok;
}

KVPRNGHandle KVCrypto_PRNGCreate(uint32_t Id, uint32_t HashId, const uint8_t* Seed, uint32_t SeedLength)
{
	if (Id != KVCRYPTO_PRNG_MGF1 || !PRNGModule_MGF1::IsValidHashId(HashId))
		return nullptr;
	PRNGAlgorithm* Module = new PRNGModule_MGF1(HashId, Seed, SeedLength);
	return GGenerators.Insert(Module);
}

bool KVCrypto_PRNGRelease(KVPRNGHandle Handle)
{
	GGenerators.Release(Handle);
	return true;
}

uint8_t KVCrypto_PRNGNextBit(KVPRNGHandle Handle) { return Handle ? AsPRNG(Handle)->NextBit() : 0; }
uint8_t KVCrypto_PRNGNextByte(KVPRNGHandle Handle) { return Handle ? AsPRNG(Handle)->NextByte() : 0; }

uint64_t KVCrypto_PRNGRange(KVPRNGHandle Handle, uint64_t Upper, uint64_t Lower)
{
	return Handle ? AsPRNG(Handle)->Range(Upper, Lower) : 0;
}

bool KVCrypto_PRNGGenerate(KVPRNGHandle Handle, uint8_t* Buffer, uint32_t Length)
{
	if (!Buffer)
		return false;
	std::memset(Buffer, 0, Length);
	if (!Handle)
		return false;
	AsPRNG(Handle)->Generate(Buffer, Length);
	return true;
}

KVCipherHandle KVCrypto_CipherCreate(uint32_t Id, const uint8_t* Key, uint32_t KeyLength)
{
	CryptoAlgorithm* Module = nullptr;
	if (Id == KVCRYPTO_CIPHER_BLOWFISH)
		Module = new CipherModule_Blowfish(Key, KeyLength);
	else if (Id == KVCRYPTO_CIPHER_KVXOR)
		Module = new CipherModule_KVXor();
	return Module ? GCiphers.Insert(Module) : nullptr;
}

bool KVCrypto_CipherRelease(KVCipherHandle Handle)
{
	GCiphers.Release(Handle);
	return true;
}

bool KVCrypto_CipherSetKey(KVCipherHandle Handle, const uint8_t* Key, uint32_t KeyLength)
{
	if (!Handle)
		return false;
	AsCipher(Handle)->ClearKey();
	return AsCipher(Handle)->SetKey(Key, KeyLength);
}

bool KVCrypto_Encrypt(KVCipherHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Handle && AsCipher(Handle)->Encrypt(In, Length, Out, OutLength);
}

bool KVCrypto_Decrypt(KVCipherHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return Handle && AsCipher(Handle)->Decrypt(In, Length, Out, OutLength);
}

KVPKCHandle KVCrypto_PKCCreate(uint32_t Id)
{
	if (Id != KVCRYPTO_PKC_RSA)
		return nullptr;
	PKCAlgorithm* Module = new PKCModule_RSA();
	return GPublicKeys.Insert(Module);
}

bool KVCrypto_PKCRelease(KVPKCHandle Handle)
{
	GPublicKeys.Release(Handle);
	return true;
}

bool KVCrypto_PKCGenerateKeyPair(KVPKCHandle Handle, clRSAPublicKey* PublicKey, clRSAPrivateKey* PrivateKey,
                                 const clRSAProtoKey* Proto, clRSARandom* Random)
{
	return Handle && AsPKC(Handle)->GenerateKeyPair(PublicKey, PrivateKey, Proto, Random);
}

bool KVCrypto_PKCEncrypt(KVPKCHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
                         const clRSAPublicKey* Key, clRSARandom* Random)
{
	return Handle && AsPKC(Handle)->PublicEncrypt(In, Length, Out, OutLength, Key, Random);
}

bool KVCrypto_PKCPrivateEncrypt(KVPKCHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out,
                                uint32_t* OutLength, const clRSAPrivateKey* Key)
{
	return Handle && AsPKC(Handle)->PrivateEncrypt(In, Length, Out, OutLength, Key);
}

bool KVCrypto_PKCPublicDecrypt(KVPKCHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out,
                               uint32_t* OutLength, const clRSAPublicKey* Key)
{
	return Handle && AsPKC(Handle)->PublicDecrypt(In, Length, Out, OutLength, Key);
}

bool KVCrypto_PKCDecrypt(KVPKCHandle Handle, const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength,
                         const clRSAPrivateKey* Key)
{
	return Handle && AsPKC(Handle)->PrivateDecrypt(In, Length, Out, OutLength, Key);
}

bool KVCrypto_RandomInit(KVPKCHandle Handle, clRSARandom* Random)
{
	if (!Handle || !Random)
		return false;
	AsPKC(Handle)->RandomInit(Random);
	return true;
}

bool KVCrypto_RandomUpdate(KVPKCHandle Handle, clRSARandom* Random, const uint8_t* Block, uint32_t Length)
{
	if (!Handle || !Random)
		return false;
	AsPKC(Handle)->RandomUpdate(Random, Block, Length);
	return true;
}

bool KVCrypto_RandomFinal(KVPKCHandle Handle, clRSARandom* Random)
{
	if (!Handle || !Random)
		return false;
	AsPKC(Handle)->RandomFinal(Random);
	return true;
}

bool KVCrypto_RandomBytesNeeded(KVPKCHandle Handle, uint32_t* Count, clRSARandom* Random)
{
	if (!Handle || !Count || !Random)
		return false;
	AsPKC(Handle)->GetRandomBytesNeeded(Count, Random);
	return true;
}

int32_t KVCrypto_HashRegistrySize() { return GHashes.Size(); }
int32_t KVCrypto_PRNGRegistrySize() { return GGenerators.Size(); }
int32_t KVCrypto_CipherRegistrySize() { return GCiphers.Size(); }
int32_t KVCrypto_PKCRegistrySize() { return GPublicKeys.Size(); }
