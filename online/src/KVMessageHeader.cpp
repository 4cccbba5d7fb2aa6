#include "online/KVMessageHeader.h"

#include <cstdio>

uint32_t KVMessageHeaderGetSize(const uint8_t* Header)
{
	return (static_cast<uint32_t>(Header[0]) << 16) | (static_cast<uint32_t>(Header[1]) << 8) | Header[2];
}

void KVMessageHeaderSetSize(uint8_t* Header, uint32_t Size)
{
	Header[0] = static_cast<uint8_t>(Size >> 16);
	Header[1] = static_cast<uint8_t>(Size >> 8);
	Header[2] = static_cast<uint8_t>(Size);
}

uint8_t KVMessageHeaderGetClass(const uint8_t* Header) { return Header[3] >> 6; }

void KVMessageHeaderSetClass(uint8_t* Header, uint8_t Class)
{
	Header[3] = static_cast<uint8_t>(((Class & 3) << 6) | (Header[3] & KVFLAG_PRIORITY_MASK));
}

uint8_t KVMessageHeaderGetFlags(const uint8_t* Header) { return Header[3] & KVFLAG_MASK; }

void KVMessageHeaderSetFlags(uint8_t* Header, uint8_t Flags) { Header[3] |= Flags & KVFLAG_OVERWRITE; }

uint8_t KVMessageHeaderGetType(const uint8_t* Header) { return Header[4]; }
void KVMessageHeaderSetType(uint8_t* Header, uint8_t Type) { Header[4] = Type; }

uint8_t KVMessageHeaderGetSource(const uint8_t* Header) { return Header[5] >> 4; }

void KVMessageHeaderSetSource(uint8_t* Header, uint8_t Module)
{
	Header[5] = static_cast<uint8_t>(((Module & 15) << 4) | (Header[5] & 15));
}

uint8_t KVMessageHeaderGetDestination(const uint8_t* Header) { return Header[5] & 15; }

void KVMessageHeaderSetDestination(uint8_t* Header, uint8_t Module)
{
	Header[5] = static_cast<uint8_t>((Header[5] & 0xF0) | (Module & 15));
}

uint16_t KVMessageHeaderGetSender(const uint8_t* Header)
{
	return static_cast<uint16_t>(Header[5] | (Header[6] << 8));
}

void KVMessageHeaderSetSender(uint8_t* Header, uint16_t Sender)
{
	Header[5] = static_cast<uint8_t>(Sender);
	Header[6] = static_cast<uint8_t>(Sender >> 8);
}

bool KVMessageCheckSize(const uint8_t* Header, uint32_t Available)
{
	if (!Header || Available < KVHEADERSIZE)
		return false;
	const uint32_t Size = KVMessageHeaderGetSize(Header);
	if (Size > MAXMESSAGESIZE)
	{
		std::printf("Got lSize>MAXMESSAGESIZE\n");
		return false;
	}
	if (Size < KVHEADERSIZE)
	{
		std::printf("Got lSize<KVHEADERSIZE\n");
		return false;
	}
	return true;
}
