// A connection element whose service and game messages travel over the
// reliable segment protocol instead of TCP: it frames the queued messages
// onto the protocol end's byte stream and cuts the received ones out again.
#pragma once

#include "online/clConnectElem.h"

#include <atomic>

class clSRProtocol;

enum : uint32_t
{
	// Messages taken out of the stream in one pump at most.
	KVSRPKV_MESSAGES_PER_PUMP = 101,
};

class clSRPKVConnect : public clConnectElem
{
public:
	// Takes the protocol end; keep-alive and receive time-out in seconds.
	clSRPKVConnect(clSRProtocol* InEnd, uint32_t KeepAliveInterval, uint8_t SourceModule, uint8_t DestinationModule,
	               uint32_t ReceiveTimeout);
	~clSRPKVConnect() override;

	bool Connect(const char* Address, uint16_t Port, uint16_t LocalPort) override;
	bool Disconnect() override;
	clMessage* Receive() override { return TakeMessage(); }

	bool IsConnected() const;
	// Receives, sends what is queued and pumps the protocol end; false once
	// the connection is gone (a stream that does not frame closes it).
	bool Pump();
	// A message the caller owns, or none; key-exchange messages are answered
	// here and never returned.
	clMessage* TakeMessage();
	clSRProtocol* GetProtocol() const { return End; }

private:
	bool ReceiveMessages();
	bool SendQueued();

	clSRProtocol* End;
};

class clSRPKVClient : public clSRPKVConnect
{
public:
	clSRPKVClient(uint32_t KeepAliveInterval, uint8_t SourceModule, uint8_t DestinationModule,
	              uint32_t ReceiveTimeout);
	// Pumps until the handshake has finished or failed (the protocol's own
	// time-outs end a failed one), or until the cancel flag, when one is
	// given, is set.
	bool Connect(const char* Address, uint16_t Port, uint16_t LocalPort) override;
	void SetCancelFlag(const std::atomic<bool>* Flag) { Cancel = Flag; }

private:
	const std::atomic<bool>* Cancel = nullptr;
};
