/*
 * Encrypts and decrypts message bodies with a Blowfish session key held by the context or with a
 * scrambler shared by the process, and handles RSA encryption and decryption with a key pair that
 * is also shared. GShared holds the shared part and counts its users: the first context builds it
 * and generates the key pair, and the last one to go tears it down. Encode and Decode choose a
 * cipher by Kind, while PublicEncrypt and PrivateDecrypt go through the RSA module. The RSA module
 * must be given random input by SeedPublicKeyModule before it encrypts or generates keys, and
 * RandomFinal closes that input afterwards.
 */
#include "online/clMessageCipher.h"

#include "online/KVCrypto.h"
#include "online/KVDebug.h"
#include "online/KVSecureRandom.h"
#include "online/RSA.h"

#include <cstring>

namespace
{
// Key material shared by every cipher context of the process.
struct FSharedCipherState
{
	// Number of finished contexts. It is still 0 while the first constructor runs, which is how
	// that constructor knows it has to build the rest.
	int32_t Users = 0;
	int32_t Mode = 0;
	KVPRNGHandle Generator = nullptr;
	KVPKCHandle PublicKeyModule = nullptr;
	KVCipherHandle Scrambler = nullptr;
	clRSARandom* Random = nullptr;
	clRSAPublicKey* PublicKey = nullptr;
	clRSAPrivateKey* PrivateKey = nullptr;
	clRSAProtoKey* Proto = nullptr;
};
FSharedCipherState GShared;

// Returns zeroed raw memory without running a constructor, so T must be a plain record. Give it
// back through FreeRecord, which uses the matching allocator.
template <class T>
T* AllocateRecord()
{
	void* Block = ExtAlloc_Malloc(sizeof(T));
	if (!Block)
		ExtAlloc::OutOfMemory();
	std::memset(Block, 0, sizeof(T));
	return static_cast<T*>(Block);
}

template <class T>
void FreeRecord(T*& Record)
{
	if (Record)
	{
		// The volatile writes keep the compiler from dropping the wipe as dead stores just before
		// the free.
		volatile uint8_t* Bytes = reinterpret_cast<volatile uint8_t*>(Record);
		for (size_t I = 0; I < sizeof(T); ++I)
			Bytes[I] = 0;
	}
	ExtAlloc_Free(Record);
	Record = nullptr;
}

void CreateSharedState()
{
	KVDebugPrint("Global initialization.\n");
	// The generator is seeded from the secure source, not from the clock: its
	// stream must not be guessable by someone who knows when we started.
	uint8_t Seed[32];
	KVSecureRandom(Seed, sizeof(Seed));
	GShared.Generator = KVCrypto_PRNGCreate(KVCRYPTO_PRNG_MGF1, KVCRYPTO_HASH_SHA1, Seed, sizeof(Seed));
	std::memset(Seed, 0, sizeof(Seed));
	GShared.PublicKeyModule = KVCrypto_PKCCreate(KVCRYPTO_PKC_RSA);
	GShared.Scrambler = KVCrypto_CipherCreate(KVCRYPTO_CIPHER_KVXOR, nullptr, 0);
	GShared.Random = AllocateRecord<clRSARandom>();
	GShared.PublicKey = AllocateRecord<clRSAPublicKey>();
	GShared.PrivateKey = AllocateRecord<clRSAPrivateKey>();
	GShared.Proto = AllocateRecord<clRSAProtoKey>();
}

void DestroySharedState()
{
	KVDebugPrint("Global uninitialization.\n");
	FreeRecord(GShared.Random);
	FreeRecord(GShared.PublicKey);
	FreeRecord(GShared.PrivateKey);
	FreeRecord(GShared.Proto);
	KVCrypto_CipherRelease(GShared.Scrambler);
	KVCrypto_PKCRelease(GShared.PublicKeyModule);
	KVCrypto_PRNGRelease(GShared.Generator);
	// GShared outlives the contexts, so the handles are cleared here and the next first context
	// starts again from an empty state.
	GShared.Scrambler = nullptr;
	GShared.PublicKeyModule = nullptr;
	GShared.Generator = nullptr;
}
} // namespace

clMessageCipher::clMessageCipher(int32_t Mode)
{
	GShared.Mode = Mode;
	// Read once up front, because the answer is needed both before and after the session cipher is
	// made.
	const bool First = GShared.Users == 0;
	if (First)
		CreateSharedState();
	// The session key has to exist before the next line, which keys the cipher with it.
	MakeSessionKey(KVCIPHER_SESSION_KEY_LENGTH);
	SessionCipher = KVCrypto_CipherCreate(KVCRYPTO_CIPHER_BLOWFISH, SessionKey, SessionKeyLength);
	if (First)
	{
		// Key generation draws on GShared.Random, so seeding comes first and the Proto fields are
		// filled in before GenerateKeyPair reads them.
		SeedPublicKeyModule();
		// The field is stored little-endian on any host: 512 becomes the bytes 00 02 00 00.
		KVSetLE32(GShared.Proto->Bits, 512);
		KVSetLE32(GShared.Proto->ExponentChoice, 0);
		GenerateKeyPair();
	}
	++GShared.Users;
}

clMessageCipher::~clMessageCipher()
{
	--GShared.Users;
	// A null key of length 0 only wipes and frees the old one.
	ReplaceSessionKey(nullptr, 0);
	KVCrypto_CipherRelease(SessionCipher);
	if (GShared.Users == 0)
		DestroySharedState();
}

int32_t clMessageCipher::GetUserCount() { return GShared.Users; }

// The two session kinds use this context's cipher and any other kind uses the shared scrambler.
// Decode makes the same choice, so both must change together or the ends stop understanding each
// other.
bool clMessageCipher::Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength, uint32_t Kind)
{
	void* Module = (Kind == KVCIPHER_SESSION || Kind == KVCIPHER_SESSION_ENCRYPT) ? SessionCipher : GShared.Scrambler;
	if (!Module)
		Module = SessionCipher;
	return KVCrypto_Encrypt(Module, In, Length, Out, OutLength);
}

bool clMessageCipher::Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength, uint32_t Kind)
{
	void* Module = (Kind == KVCIPHER_SESSION || Kind == KVCIPHER_SESSION_ENCRYPT) ? SessionCipher : GShared.Scrambler;
	if (!Module)
		Module = SessionCipher;
	return KVCrypto_Decrypt(Module, In, Length, Out, OutLength);
}

// Out needs room for KVCIPHER_PUBLIC_KEY_LENGTH bytes and stays untouched when there is no key to
// copy.
void clMessageCipher::GetPublicKey(uint8_t* Out) const
{
	if (Out && GShared.PublicKey)
		std::memcpy(Out, GShared.PublicKey, KVCIPHER_PUBLIC_KEY_LENGTH);
}

bool clMessageCipher::PublicEncrypt(const uint8_t* PublicKey, uint32_t PublicKeyLength, const uint8_t* In,
                                    uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	if (!PublicKey || PublicKeyLength != sizeof(clRSAPublicKey))
		return false;
	// The peer's key block may be unaligned inside a message body.
	clRSAPublicKey Key;
	std::memcpy(&Key, PublicKey, sizeof(Key));
	if (!SeedPublicKeyModule())
		return false;
	const bool Ok = KVCrypto_PKCEncrypt(GShared.PublicKeyModule, In, Length, Out, OutLength, &Key, GShared.Random);
	// Closes the random input on failure too, since the next call seeds it again from the start.
	KVCrypto_RandomFinal(GShared.PublicKeyModule, GShared.Random);
	return Ok;
}

bool clMessageCipher::PrivateDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength)
{
	return KVCrypto_PKCDecrypt(GShared.PublicKeyModule, In, Length, Out, OutLength, GShared.PrivateKey);
}

// Takes ownership of Key, which must come from ExtAlloc_Malloc and must not be the current
// SessionKey, as that block is wiped and freed here. The wipe uses the old length, so
// SessionKeyLength changes last.
void clMessageCipher::ReplaceSessionKey(uint8_t* Key, uint32_t Length)
{
	if (SessionKey)
	{
		volatile uint8_t* Old = SessionKey;
		for (uint32_t I = 0; I < SessionKeyLength; ++I)
			Old[I] = 0;
	}
	ExtAlloc_Free(SessionKey);
	SessionKey = Key;
	SessionKeyLength = Length;
}

bool clMessageCipher::SetSessionKey(const uint8_t* Key, uint32_t Length)
{
	if (!Key || Length == 0 || Length > KVCIPHER_MAX_KEY_LENGTH)
		return false;
	// The copy is made before the old key is touched, so a failed allocation leaves the current
	// key and cipher working.
	uint8_t* Copy = static_cast<uint8_t*>(ExtAlloc_Malloc(Length));
	if (!Copy)
		return false;
	std::memcpy(Copy, Key, Length);
	ReplaceSessionKey(Copy, Length);
	// The cipher got its key when it was created, so a new key needs a new cipher.
	KVCrypto_CipherRelease(SessionCipher);
	SessionCipher = KVCrypto_CipherCreate(KVCRYPTO_CIPHER_BLOWFISH, SessionKey, SessionKeyLength);
	return SessionCipher != nullptr;
}

// Changes only the key bytes. SessionCipher is left alone, and the constructor builds it right
// after this call.
bool clMessageCipher::MakeSessionKey(uint32_t Size)
{
	if (Size < KVCIPHER_SESSION_KEY_LENGTH || Size > KVCIPHER_MAX_KEY_LENGTH)
		return false;
	uint8_t* Key = static_cast<uint8_t*>(ExtAlloc_Malloc(Size));
	if (!Key)
		return false;
	if (!KVSecureRandom(Key, Size))
	{
		ExtAlloc_Free(Key);
		return false;
	}
	ReplaceSessionKey(Key, Size);
	return true;
}

bool clMessageCipher::SeedPublicKeyModule()
{
	if (!KVCrypto_RandomInit(GShared.PublicKeyModule, GShared.Random))
		return false;
	uint32_t Needed = 0;
	uint8_t Block[256];
	while (KVCrypto_RandomBytesNeeded(GShared.PublicKeyModule, &Needed, GShared.Random) && Needed > 0)
	{
		// Feeds the module at most one block a round: a need of 600 bytes is met with 256, 256 and
		// 88 if the module counts down what it receives.
		const uint32_t Take = Needed < sizeof(Block) ? Needed : static_cast<uint32_t>(sizeof(Block));
		if (!KVSecureRandom(Block, Take))
			return false;
		KVCrypto_RandomUpdate(GShared.PublicKeyModule, GShared.Random, Block, Take);
	}
	std::memset(Block, 0, sizeof(Block));
	return true;
}

bool clMessageCipher::GenerateKeyPair()
{
	const bool Ok = KVCrypto_PKCGenerateKeyPair(GShared.PublicKeyModule, GShared.PublicKey, GShared.PrivateKey,
	                                            GShared.Proto, GShared.Random);
	KVCrypto_RandomFinal(GShared.PublicKeyModule, GShared.Random);
	return Ok;
}
