// One connection of the client library to one service endpoint: a TCP side
// carrying framed service messages, an optional UDP side carrying game
// messages, the send and receive queues, the game messages waiting for UDP,
// and the connection's cipher context. Nothing runs by itself: the owner calls
// Process regularly and takes what arrived. One thread at a time.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clMsgQueue.h"
#include "online/clPointerList.h"

#include <cstdint>

class clDataList;
class clFifo;
class clGameMessage;
class clKVMessage;
class clMessage;
class clMessageCipher;
class clTCPClient;
class clUDPSocket;

enum : uint32_t
{
	KVELEM_TCP = 0x02,
	KVELEM_UDP = 0x08,
	KVELEM_KIND_TCP = 2,
	KVELEM_KIND_UDP = 8,
	KVELEM_FLUSH_BLOCK = 1000,
	KVELEM_HANDSHAKE_SECONDS = 5,
	KVELEM_CONNECT_ID_TYPE = 6,
};

class clConnectElem : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	// Client side: flags 2 open a TCP client, flags 8 a UDP socket.
	clConnectElem(uint32_t Flags, uint32_t KeepAliveInterval, uint8_t SourceModule, uint8_t DestinationModule,
	              uint32_t TcpTimeout, int32_t UdpSendBuffer, int32_t UdpReceiveBuffer);
	// Service side: adopts an accepted client and sends through a shared UDP
	// socket (borrowed, may be null).
	clConnectElem(clTCPClient* Accepted, clUDPSocket* SharedUdp, uint32_t KeepAliveInterval, uint8_t SourceModule,
	              uint8_t DestinationModule, uint32_t TcpTimeout);
	virtual ~clConnectElem();
	clConnectElem(const clConnectElem&) = delete;
	clConnectElem& operator=(const clConnectElem&) = delete;

	// Fails for a host that does not resolve.
	virtual bool Connect(const char* Address, uint16_t Port, uint16_t LocalUdpPort);
	virtual bool Disconnect();
	virtual clMessage* Receive();

	// False when the connection is dead.
	bool Process();
	// A TCP message first (kind 2), else a datagram (kind 8); the caller owns it.
	clMessage* TakeNext(uint32_t* Kind);
	clMessage* TakeReceived();
	clMessage* TakeDatagram();

	bool SendMessage(uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body);
	bool SendEncryptedMessage(uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body);
	// Queues a copy of an existing service message under this element's cipher.
	bool QueueMessage(const clKVMessage& Message);
	bool PostMessage(uint8_t Type, const clDataList* Body);
	bool PostMessageTo(uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body);
	bool PostExisting(const clKVMessage& Message);
	bool SendGameMessage(uint8_t Type, uint16_t Sender, uint8_t Flags, const uint8_t* Data, uint32_t Length);
	bool PostGameMessage(const clGameMessage& Message);

	bool IsUdpReady();
	bool GetLocalAddress(char* Text);
	void ClearQueues();

	// The key exchange (KVKeyExchange.h): waits up to five seconds of the
	// library clock for the peer's session key.
	bool InitializeSecureTransmission();
	bool DisableSecureTransmission();
	void HandleKeyExchange(const clDataList& Body);

	void SendUdpConnectId();
	bool SendUdpConnectEvent();
	// Datagrams delivered by a service-side list that reads the shared socket.
	void OnSharedDatagram(uint16_t SourcePort) { UdpPort = SourcePort; }

	// Turns a datagram into the game message it carries: the frame must check
	// for its own length and be a game message with at least the 4-byte
	// connect id, which is taken off into *ConnectId. Null otherwise.
	static clGameMessage* DecodeDatagram(clMessageCipher* Cipher, const uint8_t* Bytes, uint32_t Length,
	                                     uint32_t* ConnectId);
	// Reads one datagram of the socket and decodes it. False when none waits;
	// true with a null message for one that does not decode.
	static bool ReadDatagram(clUDPSocket& Socket, clMessageCipher* Cipher, clGameMessage*& Message,
	                         uint32_t* ConnectId, uint32_t* Sender, uint16_t* Port);

	// One framed message out of a byte stream: 1 with the message (the
	// caller owns it), 0 while its bytes have not all arrived, -1 for a
	// stream that does not frame.
	static int32_t TakeFramedMessage(clFifo& Fifo, clMessageCipher* Cipher, clMessage** Out);

	bool IsSecure() const { return Secure; }
	bool IsHandshakePending() const { return HandshakePending; }
	uint32_t GetSerial() const { return Serial; }
	uint32_t GetPeerAddress() const { return PeerAddress; }
	uint32_t GetOwnConnectId() const { return OwnConnectId; }
	void SetOwnConnectId(uint32_t Id) { OwnConnectId = Id; }
	uint32_t GetPeerConnectId() const { return PeerConnectId; }
	uint16_t GetUdpPort() const { return UdpPort; }
	clTCPClient* GetTcpClient() const { return TcpClient; }
	clUDPSocket* GetUdpSocket() const { return UdpSocket; }
	clMessageCipher* GetCipher() const { return Cipher; }
	const clSendMsgQueue& GetSendQueue() const { return SendQueue; }
	const clRcvMsgQueue& GetReceiveQueue() const { return ReceiveQueue; }
	size_t GetPendingGameMessages() const { return GameMessages.size(); }

protected:
	clSendMsgQueue& MutableSendQueue() { return SendQueue; }
	clRcvMsgQueue& MutableReceiveQueue() { return ReceiveQueue; }

private:
	void InitCommon();
	bool ReceiveTcp();
	bool FlushSendQueue();
	void KeepAlive();
	void FlushUdp();
	void ReadUdpConnectId(const clDataList& Body);
	void ReadPublicKey(const uint8_t* PublicKey);
	void ReadSessionKey(const uint8_t* Sealed, uint32_t Length);
	bool SendTyped(clKVMessage& Message, bool Ordered);

	uint32_t LastKeepAlive = 0;
	uint32_t KeepAliveInterval = 0;
	uint8_t SourceModule = 0;
	uint8_t DestinationModule = 0;
	uint32_t TcpTimeout = 0;
	clTCPClient* TcpClient = nullptr;
	clUDPSocket* UdpSocket = nullptr;
	clUDPSocket* SharedUdpSocket = nullptr;
	clPointerList<clGameMessage> GameMessages;
	clSendMsgQueue SendQueue;
	clRcvMsgQueue ReceiveQueue;
	clMessageCipher* Cipher = nullptr;
	bool Secure = false;
	// The asking side accepts a session key only while it waits for one; the
	// service side alone answers a public key.
	bool HandshakePending = false;
	bool ServiceSide = false;
	uint32_t PeerConnectId = 0;
	uint32_t OwnConnectId = 0;
	uint32_t Serial = 0;
	uint32_t PeerAddress = 0;
	uint16_t UdpPort = 0;
};

// A non-zero 32-bit connect id from the secure random source.
uint32_t KVDrawConnectId();
