// Non-blocking IPv4 UDP sockets, readiness waits and the host's interfaces,
// over POSIX sockets. Addresses are IPv4 in network byte order, ports in
// host byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::net
{
	typedef int SocketHandle;
	constexpr SocketHandle InvalidSocket = -1;

	enum class IoStatus
	{
		Done,        // the datagram went out or came in whole
		WouldBlock,  // nothing to do now; wait for readiness
		Truncated,   // a received datagram was larger than the buffer: dropped
		Failed       // see the error number
	};

	enum class SocketOption { Broadcast, ReuseAddress, Debug };

	// The last error number of the calling thread.
	int LastError();

	// A non-blocking datagram socket (closed on exec); InvalidSocket on failure.
	SocketHandle OpenUdp(int* Error);
	bool SetNonBlocking(SocketHandle Socket, bool On);
	bool SetOption(SocketHandle Socket, SocketOption Option, bool On);
	bool Bind(SocketHandle Socket, uint32_t Address, uint16_t Port);
	bool GetLocalAddress(SocketHandle Socket, uint32_t* Address, uint16_t* Port);
	void Close(SocketHandle Socket);

	IoStatus SendTo(SocketHandle Socket, const void* Data, size_t Length, uint32_t Address, uint16_t Port,
		size_t* Sent, int* Error);
	// A datagram larger than Capacity is consumed and reported Truncated.
	IoStatus ReceiveFrom(SocketHandle Socket, void* Data, size_t Capacity, size_t* Received, uint32_t* Address,
		uint16_t* Port, int* Error);

	struct PollEntry
	{
		SocketHandle Socket;
		bool WantRead;
		bool WantWrite;
		bool Readable;  // out
		bool Writable;  // out (errors and hang-ups read as both)
	};
	constexpr size_t MaxPollEntries = 64;
	// Waits up to TimeoutMs (-1: no limit) for readiness; the number of ready
	// entries, 0 on time-out or interruption, -1 on failure.
	int Poll(PollEntry* Entries, size_t Count, int TimeoutMs);

	bool GetHostName(char* Out, size_t Capacity);

	enum InterfaceFlags : uint32_t { PointToPoint = 1, BroadcastCapable = 2, Loopback = 4 };
	struct InterfaceAddress
	{
		char Name[64];
		uint32_t Address;
		uint32_t Netmask;
		uint32_t Flags;
	};
	// The IPv4 addresses of the interfaces that are up, in the system's
	// order; at most Capacity of them. -1 when the list cannot be read.
	int ListInterfaces(InterfaceAddress* Out, size_t Capacity);
}
