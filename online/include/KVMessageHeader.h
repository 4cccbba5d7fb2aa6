// The binary header of every message: 6 bytes for a service message, 7 for a
// game message.
//   bytes 0-2  total length, header included (24-bit big-endian)
//   byte 3     class (bits 7-6), overwrite flag (bit 5), priority (bits 4-0)
//   byte 4     message type
//   byte 5     source module (high nibble), destination module (low nibble);
//              in a game message bytes 5-6 hold the sender id (little-endian)
#pragma once

#include <cstdint>

enum : uint32_t
{
	KVHEADERSIZE = 6,
	KVGAMEHEADERSIZE = 7,
	MAXMESSAGESIZE = 3000000,
	KVCLASS_SERVICE = 0,
	KVCLASS_GAME = 1,
	KVCLASS_ENCRYPTED = 2,
	KVFLAG_OVERWRITE = 0x20,
	KVFLAG_PRIORITY_MASK = 0x1F,
	KVFLAG_MASK = 0x3F,
};

uint32_t KVMessageHeaderGetSize(const uint8_t* Header);
void KVMessageHeaderSetSize(uint8_t* Header, uint32_t Size);
uint8_t KVMessageHeaderGetClass(const uint8_t* Header);
// Also clears the overwrite flag.
void KVMessageHeaderSetClass(uint8_t* Header, uint8_t Class);
uint8_t KVMessageHeaderGetFlags(const uint8_t* Header);
// ORs in the overwrite flag of the given flags, nothing else.
void KVMessageHeaderSetFlags(uint8_t* Header, uint8_t Flags);
uint8_t KVMessageHeaderGetType(const uint8_t* Header);
void KVMessageHeaderSetType(uint8_t* Header, uint8_t Type);
uint8_t KVMessageHeaderGetSource(const uint8_t* Header);
void KVMessageHeaderSetSource(uint8_t* Header, uint8_t Module);
uint8_t KVMessageHeaderGetDestination(const uint8_t* Header);
void KVMessageHeaderSetDestination(uint8_t* Header, uint8_t Module);
uint16_t KVMessageHeaderGetSender(const uint8_t* Header);
void KVMessageHeaderSetSender(uint8_t* Header, uint16_t Sender);

// The size check of every received frame: false for fewer than 6 bytes or a
// total length outside 6 to 3000000.
bool KVMessageCheckSize(const uint8_t* Header, uint32_t Available);
