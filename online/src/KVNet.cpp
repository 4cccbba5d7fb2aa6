#include "online/KVNet.h"

#include "KVSocketLayer.h"

#include <cstdio>
#include <cstring>

namespace
{
uint32_t GDefaultAddress = 0;
uint32_t GConnectTimeout = 5;

struct FReservedText
{
	const char* Base;
	uint32_t Prefix;
};

// The IPv4 blocks that are reserved today (private, shared, loopback,
// link-local, documentation, benchmarking, multicast and future use). Blocks
// that were unallocated long ago and are public address space now are not
// listed: an interface there has a public address.
const FReservedText ReservedTexts[] = {
	{"0.0.0.0", 8},      {"10.0.0.0", 8},      {"100.64.0.0", 10},    {"127.0.0.0", 8},
	{"169.254.0.0", 16}, {"172.16.0.0", 12},   {"192.0.0.0", 24},     {"192.0.2.0", 24},
	{"192.88.99.0", 24}, {"192.168.0.0", 16},  {"198.18.0.0", 15},    {"198.51.100.0", 24},
	{"203.0.113.0", 24}, {"224.0.0.0", 4},     {"240.0.0.0", 4},
};
const uint32_t ReservedCount = sizeof(ReservedTexts) / sizeof(ReservedTexts[0]);

struct FReservedRow
{
	uint32_t Base;
	uint32_t Prefix;
};

// Built on first use, from the dotted texts; never changed afterwards.
const FReservedRow* ReservedTable()
{
	static const struct FTable
	{
		FReservedRow Rows[ReservedCount];
		FTable()
		{
			for (uint32_t I = 0; I < ReservedCount; ++I)
				Rows[I] = {KVNet_ParseAddress(ReservedTexts[I].Base), ReservedTexts[I].Prefix};
		}
	} Table;
	return Table.Rows;
}

void FormatAddress(uint32_t Network, char* Out)
{
	const uint8_t* B = reinterpret_cast<const uint8_t*>(&Network);
	std::snprintf(Out, KVNET_ADDRESS_TEXT_SIZE, "%d.%d.%d.%d", B[0], B[1], B[2], B[3]);
}
} // namespace

uint32_t KVNet_NetworkToHost(uint32_t Network)
{
	const uint8_t* B = reinterpret_cast<const uint8_t*>(&Network);
	return (static_cast<uint32_t>(B[0]) << 24) | (static_cast<uint32_t>(B[1]) << 16) |
	       (static_cast<uint32_t>(B[2]) << 8) | B[3];
}

uint32_t KVNet_HostToNetwork(uint32_t Host)
{
	const uint8_t B[4] = {static_cast<uint8_t>(Host >> 24), static_cast<uint8_t>(Host >> 16),
	                      static_cast<uint8_t>(Host >> 8), static_cast<uint8_t>(Host)};
	uint32_t Network;
	std::memcpy(&Network, B, 4);
	return Network;
}

bool KVNet_Startup(const char* HostName)
{
	if (!HostName || !*HostName)
	{
		GDefaultAddress = 0;
		return true;
	}
	uint32_t Address = 0;
	if (!KVSocketLayer::Resolve(HostName, &Address))
		return false;
	GDefaultAddress = Address;
	return true;
}

bool KVNet_SetConnectTimeout(uint32_t Seconds)
{
	GConnectTimeout = Seconds;
	return true;
}

uint32_t KVNet_GetConnectTimeout() { return GConnectTimeout; }
uint32_t KVNet_GetDefaultAddress() { return GDefaultAddress; }
bool KVNet_Cleanup() { return true; }

uint32_t KVNet_ParseAddress(const char* Dotted)
{
	if (!Dotted)
		return 0;
	uint8_t Bytes[4];
	const char* P = Dotted;
	for (int Part = 0; Part < 4; ++Part)
	{
		if (*P < '0' || *P > '9')
			return 0;
		uint32_t Value = 0;
		int Digits = 0;
		while (*P >= '0' && *P <= '9')
		{
			Value = Value * 10 + static_cast<uint32_t>(*P++ - '0');
			if (++Digits > 3 || Value > 255)
				return 0;
		}
		Bytes[Part] = static_cast<uint8_t>(Value);
		if (Part < 3 && *P++ != '.')
			return 0;
	}
	if (*P != 0)
		return 0;
	uint32_t Network;
	std::memcpy(&Network, Bytes, 4);
	return Network;
}

bool KVNet_SamePrefix(uint32_t A, uint32_t B, uint32_t Bits)
{
	if (Bits == 0)
		return true;
	const uint32_t Mask = Bits >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> Bits);
	return (KVNet_NetworkToHost(A) & Mask) == (KVNet_NetworkToHost(B) & Mask);
}

bool KVNet_IsReservedAddress(uint32_t Address)
{
	const FReservedRow* Rows = ReservedTable();
	for (uint32_t I = 0; I < ReservedCount; ++I)
		if (KVNet_SamePrefix(Address, Rows[I].Base, Rows[I].Prefix))
			return true;
	return false;
}

bool KVNet_SelectInterface(const clInterfaceAddress* Interfaces, uint32_t Count, uint32_t Kind, uint32_t Index,
                           clInterfaceAddress* Out)
{
	const uint32_t Loopback = KVNet_ParseAddress("127.0.0.1");
	for (uint32_t I = 0; I < Count; ++I)
	{
		const uint32_t Address = Interfaces[I].Address;
		if (Address == Loopback || Address == 0)
			continue;
		const bool Reserved = KVNet_IsReservedAddress(Address);
		const bool Qualifies = (Kind == 0 && Reserved) || (Kind == 1 && !Reserved) || Kind > 1;
		if (!Qualifies)
			continue;
		if (Index > 0)
		{
			--Index;
			continue;
		}
		*Out = Interfaces[I];
		return true;
	}
	return false;
}

bool KVNet_GetLocalAddress(char* AddressOut, char* MaskOut, uint32_t Kind, uint32_t Index)
{
	clInterfaceAddress List[32];
	const int Count = KVSocketLayer::Interfaces(List, 32);
	if (Count < 0)
		return false;
	clInterfaceAddress Found;
	if (!KVNet_SelectInterface(List, static_cast<uint32_t>(Count), Kind, Index, &Found))
		return false;
	if (AddressOut)
		FormatAddress(Found.Address, AddressOut);
	if (MaskOut)
		FormatAddress(Found.Netmask, MaskOut);
	return true;
}

bool KVNet_IsLocalAddress(const char* Dotted)
{
	if (!Dotted)
		return false;
	char Address[KVNET_ADDRESS_TEXT_SIZE], Mask[KVNET_ADDRESS_TEXT_SIZE];
	for (uint32_t Index = 0; KVNet_GetLocalAddress(Address, Mask, 2, Index); ++Index)
		if (std::strcmp(Address, Dotted) == 0)
			return true;
	return false;
}

bool KVNet_ResolveHost(const char* Host, uint32_t* Address)
{
	if (!Host || !Address)
		return false;
	uint32_t Found = 0;
	if (KVNet_ParseAddress(Host) == 0 && KVSocketLayer::Resolve(Host, &Found))
	{
		*Address = Found;
		return true;
	}
	*Address = KVNet_ParseAddress(Host);
	return *Address != 0;
}

void KVNet_AddressToText(uint32_t Address, char* Out)
{
	if (Out)
		FormatAddress(Address, Out);
}

bool KVNet_SleepMicroseconds(uint32_t Microseconds)
{
	KVSocketLayer::SleepMilliseconds(Microseconds / 1000);
	return true;
}
