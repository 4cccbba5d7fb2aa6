// The datagram socket of a connection element: non-blocking, with optional
// buffer sizes, reading each datagram into a block of exactly its size.
#pragma once

#include "online/clSocket.h"

#include <cstdint>

class clUDPSocket : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	// Sizes of 0 or less keep the system's defaults.
	clUDPSocket(int32_t InSendBufferSize = 0, int32_t InReceiveBufferSize = 0)
		: SendBufferSize(InSendBufferSize), ReceiveBufferSize(InReceiveBufferSize)
	{
	}
	virtual ~clUDPSocket();
	clUDPSocket(const clUDPSocket&) = delete;
	clUDPSocket& operator=(const clUDPSocket&) = delete;

	// Address in network order (0: any), port in host order.
	bool Bind(uint32_t Address, uint16_t Port, bool Broadcast, bool Reuse);
	bool Close();
	// True only when the whole datagram was sent.
	bool SendTo(const void* Bytes, uint32_t Length, uint32_t Address, uint16_t Port);
	// A new block from the allocation hooks (freed with ExtAlloc_Free) holding
	// the next datagram, or null when none waits or the read failed.
	uint8_t* ReceiveFrom(uint32_t* Length, uint32_t* Sender, uint16_t* Port);
	// The bound local port, 0 when not bound.
	uint16_t GetLocalPort();

	int32_t GetLastError() const { return LastError; }
	bool IsOpen() const { return Socket.IsOpen(); }

private:
	clSocket Socket;
	int32_t SendBufferSize;
	int32_t ReceiveBufferSize;
	int32_t LastError = 0;
};
