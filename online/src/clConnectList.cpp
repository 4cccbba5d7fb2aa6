/*
 * Keeps a service's accepted connections in a map by serial and lets them share one UDP socket.
 * After Listen, a caller repeats Accept, RemoveDead and TakeNext: accepting wraps a client in a
 * clConnectElem, RemoveDead does the regular pumping, and TakeNext collects what arrived.
 * ConnectIds leads from a datagram's id to a serial and so to the element it belongs to. Send
 * calls look up the serial and pass the work to that element.
 */
#include "online/clConnectList.h"

#include "online/KVDebug.h"
#include "online/KVMessageTypes.h"
#include "online/KVNet.h"
#include "online/clConnectElem.h"
#include "online/clGameMessage.h"
#include "online/clMessageCipher.h"
#include "online/clTCPProtocol.h"
#include "online/clUDPSocket.h"

clConnectList::clConnectList(uint32_t Flags, uint32_t InKeepAliveInterval, uint8_t InSourceModule,
                             uint8_t InDestinationModule, uint32_t InTcpTimeout, int32_t UdpSendBuffer,
                             int32_t UdpReceiveBuffer)
	: KeepAliveInterval(InKeepAliveInterval), SourceModule(InSourceModule), DestinationModule(InDestinationModule),
	  TcpTimeout(InTcpTimeout), Cipher(new clMessageCipher(1))
{
	if (Flags & KVELEM_TCP)
		TcpServer = new clTCPProtocol;
	if (Flags & KVELEM_UDP)
		UdpSocket = new clUDPSocket(UdpSendBuffer, UdpReceiveBuffer);
}

clConnectList::~clConnectList()
{
	// The elements borrow the UDP socket: they go first.
	ConnectIds.clear();
	// An element's destructor runs a last Process, which may still send through the shared socket.
	Clear();
	delete TcpServer;
	if (UdpSocket)
		UdpSocket->Close();
	delete UdpSocket;
	delete Cipher;
}

// Returns the TCP port in use, or -1. The UDP socket is bound to the port after it, which
// clConnectElem::Connect relies on.
int32_t clConnectList::Listen(uint16_t Port, int32_t Mode)
{
	if (!TcpServer)
		return -1;
	if (Mode == KVLISTEN_EXACT || !UdpSocket)
	{
		if (!TcpServer->Listen(Port))
			return -1;
		uint32_t Address = 0;
		// Asking for port 0 lets the system choose, so the real number is read back before the UDP
		// port is derived from it.
		uint16_t Bound = Port;
		TcpServer->GetLocalName(&Address, &Bound);
		if (UdpSocket && !UdpSocket->Bind(0, static_cast<uint16_t>(Bound + 1), false, true))
		{
			TcpServer->Disconnect();
			return -1;
		}
		return Bound;
	}
	// Wider than a port, so that stepping past 65535 can be noticed; the search then restarts at
	// 1025, above the privileged ports.
	uint32_t Candidate = Port;
	for (uint32_t Tries = 0; Tries < 0x10000; ++Tries)
	{
		if (Candidate > 0xFFFF)
			Candidate = 1025;
		if (TcpServer->Listen(static_cast<uint16_t>(Candidate)))
		{
			if (UdpSocket->Bind(0, static_cast<uint16_t>(Candidate + 1), false, true))
				return static_cast<int32_t>(Candidate);
			// Both ports are needed, so the TCP port is given up when its neighbour is taken. If
			// TCP 5000 works but UDP 5001 does not, the next pair is 5002 and 5003; if TCP 5000
			// itself fails, 5001 is tried.
			TcpServer->Disconnect();
			Candidate += 2;
			continue;
		}
		++Candidate;
	}
	return -1;
}

// Returns the new element's serial, or 0 when there is no client to take.
uint32_t clConnectList::Accept()
{
	if (!TcpServer)
		return 0;
	clTCPClient* Client = TcpServer->Accept();
	if (!Client)
		return 0;
	clConnectElem* Element =
		new clConnectElem(Client, UdpSocket, KeepAliveInterval, SourceModule, DestinationModule, TcpTimeout);
	const uint32_t Serial = Element->GetSerial();
	emplace(Serial, Element);
	if (UdpSocket)
	{
		uint32_t Id = KVDrawConnectId();
		// The id alone picks the element for a datagram, so two connections must not share one.
		while (ConnectIds.count(Id))
			Id = KVDrawConnectId();
		ConnectIds.emplace(Id, Serial);
		// Must precede SendUdpConnectId, which sends the value stored here. Process then pushes it
		// out at once.
		Element->SetOwnConnectId(Id);
		Element->SendUdpConnectId();
		Element->Process();
	}
	return Serial;
}

// The map is keyed by id, so finding a serial takes a full walk. Continuing from the iterator
// erase returns keeps the loop valid.
void clConnectList::ForgetConnectIds(uint32_t Serial)
{
	for (auto It = ConnectIds.begin(); It != ConnectIds.end();)
		It = It->second == Serial ? ConnectIds.erase(It) : std::next(It);
}

bool clConnectList::Remove(uint32_t Serial)
{
	if (!count(Serial))
		return false;
	ForgetConnectIds(Serial);
	Erase(Serial);
	return true;
}

// Removes at most one element and stops there, so those after it are not pumped in this call.
// Repeat until it returns 0 to reach them all.
uint32_t clConnectList::RemoveDead()
{
	uint32_t Serial = 0;
	return RemoveDeadFrom(Serial) ? Serial : 0;
}

// Serial is both the starting point and the result. After removing 7, a second call with 7
// continues with the next higher serial instead of pumping the earlier ones again.
bool clConnectList::RemoveDeadFrom(uint32_t& Serial)
{
	for (auto It = lower_bound(Serial); It != end(); ++It)
		if (!It->second->Process())
		{
			// Copied first, because Remove invalidates the iterator.
			Serial = It->first;
			Remove(Serial);
			return true;
		}
	return false;
}

bool clConnectList::GetPeerAddress(uint32_t Serial, char* Text) const
{
	const clConnectElem* Element = FindBySerial(Serial);
	if (!Element || !Text)
		return false;
	if (!TcpServer)
	{
		Text[0] = 0;
		return true;
	}
	KVNet_AddressToText(Element->GetPeerAddress(), Text);
	return true;
}

clMessage* clConnectList::TakeSharedDatagram(uint32_t* Serial)
{
	for (;;)
	{
		uint32_t Id = 0, Sender = 0;
		uint16_t Port = 0;
		clGameMessage* Message = nullptr;
		if (!clConnectElem::ReadDatagram(*UdpSocket, Cipher, Message, &Id, &Sender, &Port))
			return nullptr;
		// An undecoded datagram also ends up with a null Element and is skipped below, where
		// deleting a null Message does nothing.
		clConnectElem* Element = Message ? FindByConnectId(Id) : nullptr;
		// The id must belong to an element, and the datagram come from that
		// element's peer.
		if (!Element || Element->GetPeerAddress() != Sender)
		{
			delete Message;
			continue;
		}
		// The port is passed on only after the sender's address matched, even when the message
		// itself is just the connect event.
		Element->OnSharedDatagram(Port);
		if (Message->GetType() == KV_EVENT_UDPCONNECT)
		{
			delete Message;
			continue;
		}
		if (Serial)
			*Serial = Element->GetSerial();
		return Message;
	}
}

// The TCP search starts at the first element on every call, and datagrams are looked at only when
// no element has a TCP message.
clMessage* clConnectList::TakeNext(uint32_t* Serial, uint32_t* Kind)
{
	for (auto& Pair : *this)
		if (clMessage* Message = Pair.second->TakeReceived())
		{
			if (Serial)
				*Serial = Pair.first;
			if (Kind)
				*Kind = KVELEM_KIND_TCP;
			return Message;
		}
	clMessage* Datagram = nullptr;
	if (UdpSocket)
		Datagram = TakeSharedDatagram(Serial);
	else
		for (auto& Pair : *this)
			if ((Datagram = Pair.second->TakeDatagram()) != nullptr)
			{
				if (Serial)
					*Serial = Pair.first;
				break;
			}
	if (Datagram && Kind)
		*Kind = KVELEM_KIND_UDP;
	return Datagram;
}

clConnectElem* clConnectList::FindBySerial(uint32_t Serial) const
{
	const auto It = find(Serial);
	return It == end() ? nullptr : It->second;
}

clConnectElem* clConnectList::FindByConnectId(uint32_t Id) const
{
	const auto It = ConnectIds.find(Id);
	// Going through the serial means an id whose element is gone yields null, not a stale pointer.
	return It == ConnectIds.end() ? nullptr : FindBySerial(It->second);
}

// Like the other calls by serial below, this returns false for an unknown one.
bool clConnectList::SendMessage(uint32_t Serial, uint8_t Type, uint8_t Source, uint8_t Destination,
                                const clDataList* Body)
{
	clConnectElem* Element = FindBySerial(Serial);
	return Element && Element->SendMessage(Type, Source, Destination, Body);
}

bool clConnectList::SendEncryptedMessage(uint32_t Serial, uint8_t Type, uint8_t Source, uint8_t Destination,
                                         const clDataList* Body)
{
	clConnectElem* Element = FindBySerial(Serial);
	return Element && Element->SendEncryptedMessage(Type, Source, Destination, Body);
}

bool clConnectList::QueueMessage(uint32_t Serial, const clKVMessage& Message)
{
	clConnectElem* Element = FindBySerial(Serial);
	return Element && Element->QueueMessage(Message);
}

bool clConnectList::SendGameMessage(uint32_t Serial, uint8_t Type, uint16_t Sender, uint8_t Flags, const uint8_t* Data,
                                    uint32_t Length)
{
	clConnectElem* Element = FindBySerial(Serial);
	return Element && Element->SendGameMessage(Type, Sender, Flags, Data, Length);
}

// False can also mean that the element's UDP path is not ready for an overwrite message.
bool clConnectList::PostGameMessage(uint32_t Serial, const clGameMessage& Message)
{
	clConnectElem* Element = FindBySerial(Serial);
	return Element && Element->PostGameMessage(Message);
}

bool clConnectList::IsUdpReady(uint32_t Serial)
{
	clConnectElem* Element = FindBySerial(Serial);
	return Element && Element->IsUdpReady();
}

bool clConnectList::IsSecure(uint32_t Serial) const
{
	const clConnectElem* Element = FindBySerial(Serial);
	return Element && Element->IsSecure();
}

bool clConnectList::SendUdpConnectEvent(uint32_t Serial)
{
	clConnectElem* Element = FindBySerial(Serial);
	return Element && Element->SendUdpConnectEvent();
}

// Queues the message on every element and returns true even for an empty list.
bool clConnectList::Broadcast(uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body)
{
	for (auto& Pair : *this)
		Pair.second->SendMessage(Type, Source, Destination, Body);
	return true;
}

bool clConnectList::BroadcastMessage(const clKVMessage& Message)
{
	// QueueMessage makes a copy for each element, so Message itself stays unchanged.
	for (auto& Pair : *this)
		Pair.second->QueueMessage(Message);
	return true;
}
