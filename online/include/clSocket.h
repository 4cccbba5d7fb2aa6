// Thin socket wrapper for TCP and UDP. Records the last error of every
// operation (0 after success, -1 after a receive that found the peer's orderly
// close). Destroying it does not close the handle; Close does.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class clSocket : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	enum : uint8_t { KindNone = 0, KindTCP = 1, KindUDP = 2 };
	enum : int { InvalidHandle = -1 };
	// Regrowths of the growable ReceiveFrom before a datagram is given up.
	enum : uint32_t { MaxRegrowths = 25 };

	clSocket() = default;
	clSocket(int InHandle, uint8_t InKind) : Handle(InHandle), Kind(InKind) {}

	bool CreateTCP();
	bool CreateUDP();
	// Address 0 binds the default local address.
	bool Bind(uint32_t Address, uint16_t Port);
	bool Bind(const char* Host, uint16_t Port);
	bool Listen();
	bool Accept(clSocket** NewSocket);
	bool Connect(uint32_t Address, uint16_t Port);
	bool Connect(const char* Host, uint16_t Port);
	int32_t Send(const void* Data, uint32_t Length);
	int32_t SendTo(const void* Data, uint32_t Length, uint32_t Address, uint16_t Port);
	int32_t SendTo(const void* Data, uint32_t Length, const char* Host, uint16_t Port);
	// 0 when it would block, -1 on error (last error -1 for a peer close).
	int32_t Receive(void* Buffer, uint32_t Size);
	// 1 when data (or the peer's close) waits, 0 after the time-out, -1 on error.
	int32_t WaitReadable(uint32_t Milliseconds);
	// Receives one datagram into a heap buffer from the allocation hooks,
	// doubling it (and updating *Size) until the datagram fits.
	int32_t ReceiveFrom(uint8_t** Buffer, uint32_t* Size, char* SenderText, uint16_t* Port);
	int32_t ReceiveFrom(uint8_t** Buffer, uint32_t* Size, uint32_t* Sender, uint16_t* Port);
	// One datagram into a fixed buffer; a datagram that does not fit is an
	// error (KVNET_EMSGSIZE), never a silent cut.
	int32_t ReceiveFrom(void* Buffer, uint32_t Size, char* SenderText, uint16_t* Port, bool Peek);
	int32_t ReceiveFrom(void* Buffer, uint32_t Size, uint32_t* Sender, uint16_t* Port, bool Peek);
	bool GetPeerName(char* Text, uint16_t* Port);
	bool GetPeerName(uint32_t* Address, uint16_t* Port);
	bool GetSockName(char* Text, uint16_t* Port);
	bool GetSockName(uint32_t* Address, uint16_t* Port);
	bool Close();
	bool SetNonBlocking(bool Enable);
	bool SetNoDelay(bool Enable);
	bool SetReuseAddress(bool Enable);
	bool SetBroadcast(bool Enable);
	bool SetSendBufferSize(int32_t Bytes);
	bool SetReceiveBufferSize(int32_t Bytes);
	int32_t GetSendBufferSize();
	int32_t GetReceiveBufferSize();
	int32_t GetLastError() const { return LastError; }

	int GetHandle() const { return Handle; }
	uint8_t GetKind() const { return Kind; }
	bool IsOpen() const { return Handle != InvalidHandle; }

private:
	bool Record(int Result);
	int32_t GrowAndReceive(uint8_t** Buffer, uint32_t* Size, uint32_t* Sender, uint16_t* Port);

	int Handle = InvalidHandle;
	int32_t LastError = 0;
	uint8_t Kind = KindNone;
};
