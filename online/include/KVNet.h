// Network base of the service client: start-up, the reserved-address table,
// address helpers and local interface addresses. IPv4 only; numeric
// addresses are in network byte order, ports in host byte order.
#pragma once

#include <cstdint>

// Error codes recorded by the sockets (the values of the original platform).
enum : int32_t
{
	KVNET_EINTR = 10004,
	KVNET_EBADF = 10009,
	KVNET_EACCES = 10013,
	KVNET_EFAULT = 10014,
	KVNET_EINVAL = 10022,
	KVNET_EMFILE = 10024,
	KVNET_EWOULDBLOCK = 10035,
	KVNET_EINPROGRESS = 10036,
	KVNET_EALREADY = 10037,
	KVNET_ENOTSOCK = 10038,
	KVNET_EMSGSIZE = 10040,
	KVNET_EADDRINUSE = 10048,
	KVNET_EADDRNOTAVAIL = 10049,
	KVNET_ENETDOWN = 10050,
	KVNET_ENETUNREACH = 10051,
	KVNET_ECONNABORTED = 10053,
	KVNET_ECONNRESET = 10054,
	KVNET_ENOBUFS = 10055,
	KVNET_EISCONN = 10056,
	KVNET_ENOTCONN = 10057,
	KVNET_ESHUTDOWN = 10058,
	KVNET_ETIMEDOUT = 10060,
	KVNET_ECONNREFUSED = 10061,
	KVNET_EHOSTUNREACH = 10065,
	KVNET_HOST_NOT_FOUND = 11001,
	KVNET_ADDRESS_TEXT_SIZE = 129,
};

// A local interface as the interface list reports it.
struct clInterfaceAddress
{
	uint32_t Address; // network order
	uint32_t Netmask; // network order
};

bool KVNet_Startup(const char* HostName);
bool KVNet_SetConnectTimeout(uint32_t Seconds);
uint32_t KVNet_GetConnectTimeout();
uint32_t KVNet_GetDefaultAddress();
bool KVNet_Cleanup();
uint32_t KVNet_ParseAddress(const char* Dotted);
// Between the library's addresses (network order) and numbers (host order).
uint32_t KVNet_NetworkToHost(uint32_t Network);
uint32_t KVNet_HostToNetwork(uint32_t Host);
bool KVNet_SamePrefix(uint32_t A, uint32_t B, uint32_t Bits);
bool KVNet_IsReservedAddress(uint32_t Address);
// Kind 0: reserved (private) addresses only, 1: public only, other: any.
bool KVNet_GetLocalAddress(char* AddressOut, char* MaskOut, uint32_t Kind, uint32_t Index);
// The selection rule of KVNet_GetLocalAddress over a given interface list.
bool KVNet_SelectInterface(const clInterfaceAddress* Interfaces, uint32_t Count, uint32_t Kind, uint32_t Index,
                           clInterfaceAddress* Out);
bool KVNet_IsLocalAddress(const char* Dotted);
bool KVNet_ResolveHost(const char* Host, uint32_t* Address);
// Writes into a buffer of KVNET_ADDRESS_TEXT_SIZE bytes.
void KVNet_AddressToText(uint32_t Address, char* Out);
bool KVNet_SleepMicroseconds(uint32_t Microseconds);
