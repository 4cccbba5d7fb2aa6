/*
 * Keeps connections sorted by ascending id and merges their incoming messages into one queue.
 * AddConnection upholds the order that FindConnection relies on to stop early, and SendTo finds
 * its target through that search.
 */
#include "online/CConnectionList.h"

#include "online/CCurMessage.h"

#include <cstring>

CConnectionList::~CConnectionList()
{
	LocalAddress[0] = 0;
	Received.Clear();
	Clear();
}

CConnection* CConnectionList::FindConnection(uint32_t Id) const
{
	for (CConnection* Connection : *this)
	{
		if (Connection->GetId() == Id)
			return Connection;
		if (Connection->GetId() > Id)
			break;
	}
	return nullptr;
}

bool CConnectionList::AddConnection(const char* Address, uint16_t Port, uint8_t DestinationModule,
                                    uint32_t KeepAliveInterval, uint32_t Id, uint32_t Second)
{
	// A duplicate id is refused before any connect is tried.
	if (FindConnection(Id))
		return false;
	CConnection* Connection = new CConnection;
	if (!Connection->Connect(Address, Port, DestinationModule, KeepAliveInterval, Id, Second))
	{
		delete Connection;
		return false;
	}
	auto It = begin();
	while (It != end() && (*It)->GetId() < Id)
		++It;
	insert(It, Connection);
	return true;
}

bool CConnectionList::RemoveConnection(uint32_t Id)
{
	for (auto It = begin(); It != end(); ++It)
		if ((*It)->GetId() == Id)
		{
			// Erasing invalidates the iterator, so the loop must end here.
			Erase(It);
			return true;
		}
	return false;
}

bool CConnectionList::DisconnectAll()
{
	for (CConnection* Connection : *this)
		Connection->Disconnect();
	Clear();
	return true;
}

uint32_t CConnectionList::FindDeadConnection()
{
	// Stops at the first dead connection, so later ones are not checked in this call; 0 reports
	// that none was found.
	for (CConnection* Connection : *this)
		if (!Connection->IsConnected())
			return Connection->GetId();
	return 0;
}

bool CConnectionList::SendTo(uint32_t Id, uint8_t Type, uint8_t DestinationModule, const clDataList* Body)
{
	CConnection* Connection = FindConnection(Id);
	return Connection && Connection->Send(Type, DestinationModule, Body);
}

bool CConnectionList::Broadcast(uint8_t Type, uint8_t DestinationModule, const clDataList* Body)
{
	// The first failure ends the loop, though earlier connections have already been given the
	// message. An empty list counts as success.
	for (CConnection* Connection : *this)
		if (!Connection->Send(Type, DestinationModule, Body))
			return false;
	return true;
}

CCurMessage* CConnectionList::TakeMessage()
{
	// Takes at most one message per connection, so a busy one cannot crowd out the rest. With
	// three connections holding one each, this call queues three and returns the first; the next
	// two calls return the others.
	for (CConnection* Connection : *this)
		if (CCurMessage* Record = Connection->TakeMessage())
			Received.push_back(Record);
	if (Received.empty())
		return nullptr;
	CCurMessage* Oldest = Received.front();
	Received.pop_front();
	return Oldest;
}

void CConnectionList::GetLocalAddress(char* Text)
{
	if (!Text)
		return;
	// Text is input too: only an empty string refreshes the cached address, so the caller must
	// initialise it.
	if (Text[0] == 0 && !empty())
		front()->GetLocalAddress(LocalAddress);
	std::memcpy(Text, LocalAddress, std::strlen(LocalAddress) + 1);
}
