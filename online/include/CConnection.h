// One TCP connection of the client core to one server module (the router, a
// lobby server), over a connection element it owns.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class CCurMessage;
class clConnectElem;
class clDataList;

enum : uint32_t
{
	KVCONNECTION_RECEIVE_TIMEOUT = 105,
	KVCONNECTION_ADDRESS_SIZE = 132,
};

class CConnection : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	CConnection() = default;
	~CConnection();
	CConnection(const CConnection&) = delete;
	CConnection& operator=(const CConnection&) = delete;

	// Replaces any element. A failed connect keeps the new element until the
	// next Connect, Close or Disconnect.
	bool Connect(const char* Address, uint16_t Port, uint8_t DestinationModule, uint32_t KeepAliveInterval,
	             uint32_t InId, uint32_t InSecond);
	void Close();
	bool Disconnect();
	// Pumps the element once; false without one or when it is dead.
	bool IsConnected();
	bool Send(uint8_t Type, uint8_t DestinationModule, const clDataList* Body);
	bool SendEncrypted(uint8_t Type, uint8_t DestinationModule, const clDataList* Body);
	bool GetLocalAddress(char* Text);
	// One service message of the element's TCP queue as a record of this
	// connection; game messages arriving over TCP carry no body and are dropped.
	CCurMessage* TakeMessage();

	clConnectElem* GetElement() const { return Element; }
	uint32_t GetId() const { return Id; }
	const char* GetAddress() const { return Address; }
	uint16_t GetPort() const { return Port; }

private:
	clConnectElem* Element = nullptr;
	uint32_t Id = 0;
	uint32_t Second = 0;
	char Address[KVCONNECTION_ADDRESS_SIZE] = {};
	uint16_t Port = 0;
};
