// Per-connection cipher context of the service messages. Ordinary messages go
// through the process-wide keyless scrambler, enciphered ones through the
// connection's Blowfish cipher under its 16-byte session key. The process's
// RSA key pair is made with the first context and dropped with the last.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

enum : uint32_t
{
	KVCIPHER_SESSION = 0,
	KVCIPHER_SCRAMBLER = 1,
	KVCIPHER_SESSION_ENCRYPT = 2,
	KVCIPHER_SESSION_KEY_LENGTH = 16,
	KVCIPHER_MAX_KEY_LENGTH = 72, // Blowfish ignores key bytes past 72
	KVCIPHER_PUBLIC_KEY_LENGTH = 260,
};

class clMessageCipher : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	explicit clMessageCipher(int32_t Mode = 1);
	virtual ~clMessageCipher();
	clMessageCipher(const clMessageCipher&) = delete;
	clMessageCipher& operator=(const clMessageCipher&) = delete;

	// Kind 0 and 2: the session cipher; any other kind: the scrambler. A null
	// output asks only for the output length.
	bool Encode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength, uint32_t Kind);
	bool Decode(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength, uint32_t Kind);

	// Copies the 260-byte public-key block.
	void GetPublicKey(uint8_t* Out) const;
	// The peer's public-key block travels with its length, which must be the
	// block's 260 bytes.
	bool PublicEncrypt(const uint8_t* PublicKey, uint32_t PublicKeyLength, const uint8_t* In, uint32_t Length,
	                   uint8_t* Out, uint32_t* OutLength);
	bool PrivateDecrypt(const uint8_t* In, uint32_t Length, uint8_t* Out, uint32_t* OutLength);

	// Installs a key agreed with the peer (1 to 72 bytes; others refused).
	bool SetSessionKey(const uint8_t* Key, uint32_t Length);
	// Draws a new session key from the secure random source; sizes below 16
	// are refused and leave the key unchanged.
	bool MakeSessionKey(uint32_t Size);

	const uint8_t* GetSessionKey() const { return SessionKey; }
	uint32_t GetSessionKeyLength() const { return SessionKeyLength; }

	static int32_t GetUserCount();

private:
	static bool SeedPublicKeyModule();
	static bool GenerateKeyPair();
	void ReplaceSessionKey(uint8_t* Key, uint32_t Length);

	void* SessionCipher = nullptr;
	uint8_t* SessionKey = nullptr;
	uint32_t SessionKeyLength = 0;
};
