// The listening counterpart of the connection element: accepts TCP
// connections, wraps each in an element that sends through the list's one
// UDP socket, gives each a UDP connect id, and routes messages to and from
// the elements by their serial numbers. One thread at a time.
#pragma once

#include "online/clPointerMap.h"

#include <cstdint>

class clConnectElem;
class clDataList;
class clGameMessage;
class clKVMessage;
class clMessage;
class clMessageCipher;
class clTCPProtocol;
class clUDPSocket;

enum : int32_t
{
	KVLISTEN_SEARCH = 1,
	KVLISTEN_EXACT = 2,
};

class clConnectList : public clPointerMap<uint32_t, clConnectElem>
{
public:
	clConnectList(uint32_t Flags, uint32_t KeepAliveInterval, uint8_t SourceModule, uint8_t DestinationModule,
	              uint32_t TcpTimeout, int32_t UdpSendBuffer, int32_t UdpReceiveBuffer);
	~clConnectList() override;

	// The TCP port listened on, or -1. Port 0 in exact mode takes any free port
	// (the UDP side then binds the next one up when it can).
	int32_t Listen(uint16_t Port, int32_t Mode);
	// The serial number of a new element, 0 when none was waiting.
	uint32_t Accept();
	bool Remove(uint32_t Serial);
	uint32_t RemoveDead();
	bool RemoveDeadFrom(uint32_t& Serial);
	bool GetPeerAddress(uint32_t Serial, char* Text) const;
	// A TCP message of any element first (kind 2), else a datagram (kind 8).
	clMessage* TakeNext(uint32_t* Serial, uint32_t* Kind);

	bool SendMessage(uint32_t Serial, uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body);
	bool SendEncryptedMessage(uint32_t Serial, uint8_t Type, uint8_t Source, uint8_t Destination,
	                          const clDataList* Body);
	bool QueueMessage(uint32_t Serial, const clKVMessage& Message);
	bool SendGameMessage(uint32_t Serial, uint8_t Type, uint16_t Sender, uint8_t Flags, const uint8_t* Data,
	                     uint32_t Length);
	bool PostGameMessage(uint32_t Serial, const clGameMessage& Message);
	bool IsUdpReady(uint32_t Serial);
	bool IsSecure(uint32_t Serial) const;
	bool SendUdpConnectEvent(uint32_t Serial);
	bool Broadcast(uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body);
	bool BroadcastMessage(const clKVMessage& Message);

	clConnectElem* FindByConnectId(uint32_t Id) const;
	clConnectElem* FindBySerial(uint32_t Serial) const;
	clUDPSocket* GetUdpSocket() const { return UdpSocket; }

private:
	void ForgetConnectIds(uint32_t Serial);
	clMessage* TakeSharedDatagram(uint32_t* Serial);

	clTCPProtocol* TcpServer = nullptr;
	clUDPSocket* UdpSocket = nullptr;
	uint32_t KeepAliveInterval;
	uint8_t SourceModule;
	uint8_t DestinationModule;
	uint32_t TcpTimeout;
	clMessageCipher* Cipher = nullptr;
	ExtAlloc::map<uint32_t, uint32_t> ConnectIds;
};
