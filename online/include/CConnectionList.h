// The client core's connections keyed by id (in ascending order, one per id)
// and the messages taken from them in arrival order, each connection drained
// by at most one message per call.
#pragma once

#include "online/CConnection.h"
#include "online/clPointerList.h"

#include <cstdint>

class CCurMessage;
class clDataList;

class CConnectionList : public clPointerList<CConnection>
{
public:
	~CConnectionList() override;

	CConnection* FindConnection(uint32_t Id) const;
	// False when the id is present or the connect fails (then nothing stays).
	bool AddConnection(const char* Address, uint16_t Port, uint8_t DestinationModule, uint32_t KeepAliveInterval,
	                   uint32_t Id, uint32_t Second);
	bool RemoveConnection(uint32_t Id);
	bool DisconnectAll();
	// Pumps every connection in order; the id of the first dead one, 0 when all live.
	uint32_t FindDeadConnection();
	bool SendTo(uint32_t Id, uint8_t Type, uint8_t DestinationModule, const clDataList* Body);
	// Stops at the first connection that refuses.
	bool Broadcast(uint8_t Type, uint8_t DestinationModule, const clDataList* Body);
	// The caller owns the record.
	CCurMessage* TakeMessage();
	// An empty text asks for the first connection's local address.
	void GetLocalAddress(char* Text);

	size_t GetReceivedCount() const { return Received.size(); }

private:
	clPointerList<CCurMessage> Received;
	char LocalAddress[KVCONNECTION_ADDRESS_SIZE] = {};
};
