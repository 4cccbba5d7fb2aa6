/*
 * Wraps one connection element: Connect builds it, the send methods and TakeMessage work through
 * it, and Close deletes it. Without an element, sends return false and TakeMessage returns null.
 */
#include "online/CConnection.h"

#include "online/CCurMessage.h"
#include "online/KVMessageHeader.h"
#include "online/KVMessageTypes.h"
#include "online/clConnectElem.h"
#include "online/clKVMessage.h"

#include <algorithm>
#include <cstring>

CConnection::~CConnection() { Close(); }

bool CConnection::Connect(const char* InAddress, uint16_t InPort, uint8_t DestinationModule,
                          uint32_t KeepAliveInterval, uint32_t InId, uint32_t InSecond)
{
	delete Element;
	Element = new clConnectElem(0x22, KeepAliveInterval, KVMOD_PLAYER, DestinationModule,
	                            KVCONNECTION_RECEIVE_TIMEOUT, 0, 0);
	// On failure the new element stays in place, while the stored address, port and ids keep their
	// earlier values.
	if (!Element->Connect(InAddress, InPort, 0))
		return false;
	// A longer address is cut to leave room for the terminating zero.
	const size_t Length = std::min<size_t>(std::strlen(InAddress), sizeof(Address) - 1);
	std::memcpy(Address, InAddress, Length);
	Address[Length] = 0;
	Port = InPort;
	Id = InId;
	Second = InSecond;
	return true;
}

void CConnection::Close()
{
	delete Element;
	Element = nullptr;
}

bool CConnection::Disconnect()
{
	Close();
	return true;
}

// Asking runs the element's Process, so this does work and is not a plain query.
bool CConnection::IsConnected() { return Element && Element->Process(); }

bool CConnection::Send(uint8_t Type, uint8_t DestinationModule, const clDataList* Body)
{
	if (!Element || !Body)
		return false;
	return Element->SendMessage(Type, KVMOD_PLAYER, DestinationModule, Body);
}

bool CConnection::SendEncrypted(uint8_t Type, uint8_t DestinationModule, const clDataList* Body)
{
	// Fails until the element reports itself secure; it never falls back to a plain send.
	if (!Element || !Body || !Element->IsSecure())
		return false;
	return Element->SendEncryptedMessage(Type, KVMOD_PLAYER, DestinationModule, Body);
}

bool CConnection::GetLocalAddress(char* Text) { return Element && Element->GetLocalAddress(Text); }

CCurMessage* CConnection::TakeMessage()
{
	if (!Element)
		return nullptr;
	while (clMessage* Message = Element->TakeReceived())
	{
		// Game messages are dropped here, so one call may consume several messages before it finds
		// one to return.
		if (Message->GetClass() == KVCLASS_GAME)
		{
			delete Message;
			continue;
		}
		const clKVMessage* Service = static_cast<const clKVMessage*>(Message);
		// The record copies the body, so the message can be deleted at once; the caller owns the
		// record.
		CCurMessage* Record = new CCurMessage(Service->GetType(), Service->GetBody(), Id);
		delete Message;
		return Record;
	}
	return nullptr;
}
