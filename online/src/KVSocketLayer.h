// The library's only contact with the host's socket interface (POSIX here).
// Everything above it sees plain handles, network-order addresses and the
// error codes of KVNet.h.
#pragma once

#include <cstdint>

struct clInterfaceAddress;

namespace KVSocketLayer
{
enum : int { InvalidHandle = -1 };
enum EKind { Stream = 1, Datagram = 2 };
enum EOption { NoDelay, ReuseAddress, Broadcast, SendBuffer, ReceiveBuffer };

// Every call returns -1 on failure and leaves the code for LastError.
int32_t LastError();
int Create(EKind Kind);
// An ICMP echo socket: an unprivileged ping socket where the system allows
// one (it sets the echoes' identifier and strips the IP header), else a raw
// one (its datagrams start with the IP header).
int CreateEcho(bool* HasIpHeader);
int Close(int Handle);
int Bind(int Handle, uint32_t Address, uint16_t Port);
int Listen(int Handle);
int Accept(int Handle);
// 0 when connected, -1 with LastError KVNET_EWOULDBLOCK while in progress.
int Connect(int Handle, uint32_t Address, uint16_t Port);
// Waits for a pending connect; returns its SO_ERROR code (0: connected) or -1.
int WaitConnected(int Handle, uint32_t Seconds);
// 1 when data (or the peer's close) waits, 0 after the time-out, -1 on error.
int WaitReadable(int Handle, uint32_t Milliseconds);
int Send(int Handle, const void* Data, uint32_t Length);
int SendTo(int Handle, const void* Data, uint32_t Length, uint32_t Address, uint16_t Port);
int Receive(int Handle, void* Buffer, uint32_t Size);
// Returns the bytes copied; FullSize receives the datagram's real size.
int ReceiveFrom(int Handle, void* Buffer, uint32_t Size, bool Peek, uint32_t* Address, uint16_t* Port,
                uint32_t* FullSize);
int SetNonBlocking(int Handle, bool Enable);
int SetOption(int Handle, EOption Option, int32_t Value);
int GetOption(int Handle, EOption Option, int32_t* Value);
int GetSockName(int Handle, uint32_t* Address, uint16_t* Port);
int GetPeerName(int Handle, uint32_t* Address, uint16_t* Port);
bool Resolve(const char* Host, uint32_t* Address);
// Fills up to Max records with the IPv4 interfaces; -1 on failure.
int Interfaces(clInterfaceAddress* Out, uint32_t Max);
void SleepMilliseconds(uint32_t Milliseconds);
} // namespace KVSocketLayer
