// The key exchange the service speaks (message type 219): the asking side
// sends its RSA public-key block, the other side answers with its Blowfish
// session key sealed under that key, and either side may switch the cipher
// off again.
//
// WEAK BY THE SERVICE'S DESIGN: the public key is a 512-bit RSA key with
// exponent 3, nothing authenticates it (a relay in the middle can swap it),
// and the exchange travels under the keyless scrambler only. It is kept here,
// in one module, so that a stronger profile can later be added on both sides
// without touching the connection code.
#pragma once

#include <cstdint>

class clDataList;

enum : uint32_t
{
	KVKEYX_MESSAGE_TYPE = 219,
	KVKEYX_PUBLIC_KEY = 1,
	KVKEYX_SESSION_KEY = 2,
	KVKEYX_SECURE_OFF = 3,
	// The only public-key block size the service uses.
	KVKEYX_PUBLIC_KEY_LENGTH = 260,
	// The largest sealed session key (an RSA block of the largest modulus).
	KVKEYX_MAX_SEALED_LENGTH = 128,
};

// A key-exchange body as read off the wire; Block points into the body.
struct clKeyExchangeMessage
{
	uint16_t Kind = 0;
	const uint8_t* Block = nullptr;
	uint32_t Length = 0;
};

void KVKeyExchange_BuildPublicKey(const uint8_t* PublicKey, clDataList& Body);
void KVKeyExchange_BuildSessionKey(const uint8_t* Sealed, uint32_t Length, clDataList& Body);
void KVKeyExchange_BuildSecureOff(clDataList& Body);

// True for a well-formed body of kind 1, 2 or 3: kinds 1 and 2 need their
// nested list with an announced length equal to the block's size (260 exactly
// for a public key, at most 128 for a sealed session key); kind 3 needs
// nothing after its kind.
bool KVKeyExchange_Read(const clDataList& Body, clKeyExchangeMessage& Out);
