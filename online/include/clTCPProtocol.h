// Buffered TCP endpoint: bytes the socket does not take wait in a send FIFO,
// received bytes wait in a receive FIFO until the user takes them. Both FIFOs
// are bounded, so a flooding peer cannot make the endpoint grow without end.
#pragma once

#include "online/KVClock.h"
#include "online/clFifo.h"
#include "online/clSocket.h"

#include <cstdint>

class clTCPClient;

enum : int32_t
{
	KVTCP_ERROR_TIMEOUT = 151,
	KVTCP_ERROR_CLOSED = -1,
	KVTCP_PIECE = 1000,
	KVTCP_DEFAULT_FIFO_LIMIT = 16 * 1024 * 1024,
};

class clTCPProtocol : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clTCPProtocol();
	virtual ~clTCPProtocol();
	clTCPProtocol(const clTCPProtocol&) = delete;
	clTCPProtocol& operator=(const clTCPProtocol&) = delete;

	bool Connect(const char* Host, uint16_t Port);
	bool Connect(uint32_t Address, uint16_t Port);
	bool Listen(uint16_t Port);
	clTCPClient* Accept();
	bool Disconnect();
	bool Send(const void* Data, int32_t Length);
	bool PumpSend();
	bool PumpReceive();
	int32_t SendRaw(const void* Data, uint32_t Length);
	int32_t ReceiveRaw(void* Buffer, uint32_t Size);
	bool SetTimeout(uint32_t Seconds);
	bool GetLocalName(char* Text, uint16_t* Port);
	bool GetLocalName(uint32_t* Address, uint16_t* Port);
	bool GetPeerName(char* Text, uint16_t* Port);
	bool GetPeerName(uint32_t* Address, uint16_t* Port);
	void Dump() const;

	clFifo ReceiveFifo;
	clFifo SendFifo;
	clSocket Socket;
	int32_t Error = 0;
	bool Connected = false;
	uint32_t LastSendTime;
	uint32_t LastReceiveTime;
	uint32_t ReceiveTimeout = 0;

protected:
	bool ConnectSteps(bool ByAddress, uint32_t Address, const char* Host, uint16_t Port);
	void TakeSocketError();
};

// The endpoint of one accepted connection.
class clTCPClient : public clTCPProtocol
{
public:
	clTCPClient() = default;
	explicit clTCPClient(const clSocket& Accepted);
};

