/*
 * Runs one peer connection: a TCP stream of framed messages, with an optional UDP path for game
 * messages that may overwrite each other. The send functions just fill SendQueue or GameMessages;
 * Process moves the bytes, cuts received ones into messages for ReceiveQueue and reports a dead
 * link by returning false. Callers then collect messages with Receive, or with TakeReceived and
 * TakeDatagram. The two sides exchange connect ids over TCP: PeerConnectId marks outgoing
 * datagrams and OwnConnectId checks incoming ones. An element either owns its UDP socket or
 * borrows one shared by a clConnectList.
 */
#include "online/clConnectElem.h"

#include "ServiceBody.h"
#include "online/KVClock.h"
#include "online/KVDebug.h"
#include "online/KVKeyExchange.h"
#include "online/KVMessageHeader.h"
#include "online/KVMessageTypes.h"
#include "online/KVNet.h"
#include "online/KVSecureRandom.h"
#include "online/clDataList.h"
#include "online/clGameMessage.h"
#include "online/clKVMessage.h"
#include "online/clMessageCipher.h"
#include "online/clTCPProtocol.h"
#include "online/clUDPSocket.h"

#include <atomic>
#include <cstring>

namespace
{
// Starts at 1 because clConnectList uses serial 0 for "no element". Being atomic, it gives
// distinct serials even to elements made on different threads.
std::atomic<uint32_t> GNextSerial{1};

// The longest header: a game message's.
constexpr uint32_t PeekLength = KVGAMEHEADERSIZE;

// Two messages that both end before Index count as equal; if just one has the byte, they differ.
bool SameByte(const clGameMessage& A, const clGameMessage& B, uint32_t Index)
{
	const bool HasA = A.GetDataLength() > Index;
	const bool HasB = B.GetDataLength() > Index;
	if (HasA != HasB)
		return false;
	return !HasA || A.GetData()[Index] == B.GetData()[Index];
}

// Only the newest UDP message of one identity waits to be sent.
bool SameIdentity(const clGameMessage& Old, const clGameMessage& New)
{
	if (Old.GetType() != New.GetType() || Old.GetSender() != New.GetSender() || !SameByte(Old, New, 0))
		return false;
	// For these two types the next two data bytes belong to the identity as well, so messages that
	// differ there wait side by side instead of replacing each other.
	if (New.GetType() == KV_SENDTOPLAYERGROUP || New.GetType() == KV_SENDTOPLAYER)
		return SameByte(Old, New, 1) && SameByte(Old, New, 2);
	return true;
}
} // namespace

// Zero stands for "no id yet" throughout the exchange, so it is drawn again. A failing random
// source is retried too, which means the call does not return until it has an id.
uint32_t KVDrawConnectId()
{
	uint32_t Id = 0;
	while (Id == 0)
		if (!KVSecureRandom(&Id, sizeof(Id)))
			Id = 0;
	return Id;
}

// Construction ---------------------------------------------------------------------

void clConnectElem::InitCommon()
{
	Cipher = new clMessageCipher(1);
	Serial = GNextSerial.fetch_add(1);
}

// Makes the connecting side's element. A transport that is not asked for in Flags gets no object,
// and the other methods test for null before using it.
clConnectElem::clConnectElem(uint32_t Flags, uint32_t InKeepAliveInterval, uint8_t InSourceModule,
                             uint8_t InDestinationModule, uint32_t InTcpTimeout, int32_t UdpSendBuffer,
                             int32_t UdpReceiveBuffer)
	: KeepAliveInterval(InKeepAliveInterval), SourceModule(InSourceModule), DestinationModule(InDestinationModule),
	  TcpTimeout(InTcpTimeout)
{
	InitCommon();
	if (Flags & KVELEM_TCP)
	{
		TcpClient = new clTCPClient;
		TcpClient->SetTimeout(TcpTimeout);
	}
	if (Flags & KVELEM_UDP)
		UdpSocket = new clUDPSocket(UdpSendBuffer, UdpReceiveBuffer);
}

// Makes the accepting side's element. It takes over Accepted and deletes it at the end, while
// SharedUdp is borrowed and must outlive the element.
clConnectElem::clConnectElem(clTCPClient* Accepted, clUDPSocket* SharedUdp, uint32_t InKeepAliveInterval,
                             uint8_t InSourceModule, uint8_t InDestinationModule, uint32_t InTcpTimeout)
	: KeepAliveInterval(InKeepAliveInterval), SourceModule(InSourceModule), DestinationModule(InDestinationModule),
	  TcpTimeout(InTcpTimeout), TcpClient(Accepted), SharedUdpSocket(SharedUdp), ServiceSide(true)
{
	InitCommon();
	if (TcpClient)
	{
		TcpClient->SetTimeout(TcpTimeout);
		uint16_t Port = 0;
		// Connect is not called on this side, so the peer's address comes from the socket.
		// Datagrams are sent to it and checked against it.
		TcpClient->GetPeerName(&PeerAddress, &Port);
	}
}

clConnectElem::~clConnectElem()
{
	// Disconnect comes first, since its last Process still uses the sockets, the queues and the
	// cipher. The cipher goes last because queued messages were built with it.
	Disconnect();
	delete TcpClient;
	if (UdpSocket)
		UdpSocket->Close();
	delete UdpSocket;
	ClearQueues();
	delete Cipher;
}

// Connecting -------------------------------------------------------------------------

bool clConnectElem::Connect(const char* Address, uint16_t Port, uint16_t LocalUdpPort)
{
	// A name that does not resolve is a failure, never the broadcast address.
	if (!Address || !KVNet_ResolveHost(Address, &PeerAddress))
		return false;
	if (TcpClient && !TcpClient->Connect(PeerAddress, Port))
		return false;
	if (UdpSocket)
	{
		if (!UdpSocket->Bind(0, LocalUdpPort, false, true))
			return false;
		// The id must be drawn before it is sent, and the Process call pushes it out without
		// waiting for the caller's next round.
		OwnConnectId = KVDrawConnectId();
		SendUdpConnectId();
		Process();
		// Assumes the peer's UDP port follows its TCP port, as clConnectList::Listen arranges: TCP
		// 5000 means UDP 5001. TakeDatagram later replaces it with the port actually seen.
		UdpPort = static_cast<uint16_t>(Port + 1);
	}
	return true;
}

bool clConnectElem::Disconnect()
{
	bool Ok = true;
	if (TcpClient && TcpClient->Connected)
	{
		// A last round, so that messages still queued get a chance to leave before the socket
		// closes.
		Process();
		Ok = TcpClient->Disconnect();
	}
	if (UdpSocket && !UdpSocket->Close())
		Ok = false;
	// Zeroed ids make IsUdpReady and TakeDatagram refuse until a new exchange, and clearing Secure
	// does the same for encrypted sends.
	PeerConnectId = 0;
	OwnConnectId = 0;
	Secure = false;
	HandshakePending = false;
	return Ok;
}

// Disconnect does not call this, so messages received before a disconnect can still be taken.
void clConnectElem::ClearQueues()
{
	SendQueue.Clear();
	ReceiveQueue.Clear();
	GameMessages.Clear();
}

bool clConnectElem::GetLocalAddress(char* Text)
{
	if (!TcpClient || !Text)
		return false;
	uint16_t Port = 0;
	return TcpClient->GetLocalName(Text, &Port);
}

// Pumping -------------------------------------------------------------------------------

bool clConnectElem::Process()
{
	if (TcpClient)
	{
		// With TCP in use, false from here on means the link is dead;
		// clConnectList::RemoveDeadFrom removes the element on it.
		if (!TcpClient->Connected || !TcpClient->PumpSend() || !TcpClient->PumpReceive())
			return false;
		if (!ReceiveTcp() || !FlushSendQueue())
			return false;
		// Runs after the flush, so a keep-alive queued now is sent by the next Process.
		KeepAlive();
		if (TcpClient->Error != 0)
			return false;
	}
	FlushUdp();
	return true;
}

// Returns 1 with a message the caller owns, 0 while bytes are missing, and -1 when the stream is
// broken. On 0 the fifo is left as it was, so the next call starts at the same header.
int32_t clConnectElem::TakeFramedMessage(clFifo& Fifo, clMessageCipher* Cipher, clMessage** Out)
{
	*Out = nullptr;
	// A whole message may be as short as the header: no more is waited for.
	if (Fifo.Count < static_cast<int32_t>(KVHEADERSIZE))
		return 0;
	uint8_t Header[PeekLength] = {};
	// Peeks as far as the longest header but settles for less, and passes the count on so that the
	// check knows how many bytes are real.
	const int32_t Peek = Fifo.Count < static_cast<int32_t>(PeekLength) ? Fifo.Count : PeekLength;
	Fifo.Peek(Peek, Header);
	if (!KVMessageCheckSize(Header, static_cast<uint32_t>(Peek)))
	{
		KVDebugPrint("The Message format is not correct\n");
		return -1;
	}
	// The size covers header and body: with a Total of 40 and 30 bytes in the fifo, nothing is
	// read yet. It is used only after the check above has passed.
	const uint32_t Total = KVMessageHeaderGetSize(Header);
	if (static_cast<uint32_t>(Fifo.Count) < Total)
		return 0;
	uint8_t* Block = static_cast<uint8_t*>(ExtAlloc_Malloc(Total));
	if (!Block || !Fifo.Read(static_cast<int32_t>(Total), Block))
	{
		KVDebugPrint("Error: could not read the fifo.\n");
		ExtAlloc_Free(Block);
		return -1;
	}
	clMessage* Message = nullptr;
	// An unknown class leaves Message null and ends in -1 below, just like a failed parse.
	switch (KVMessageHeaderGetClass(Block))
	{
	case KVCLASS_SERVICE:
		Message = new clKVMessage(Cipher);
		break;
	case KVCLASS_GAME:
		Message = new clGameMessage(Cipher);
		break;
	case KVCLASS_ENCRYPTED:
		Message = new clKVEncryptMessage(Cipher);
		break;
	default:
		break;
	}
	const bool Parsed = Message && Message->Parse(Block, Total);
	ExtAlloc_Free(Block);
	if (!Parsed)
	{
		if (Message)
			KVDebugPrint("Error decoding message\n");
		delete Message;
		return -1;
	}
	if (Message->GetClass() == KVCLASS_ENCRYPTED)
		KVDebugPrint("Read Encrypted Message\n");
	*Out = Message;
	return 1;
}

// Takes whole messages until the fifo holds none. Running dry is the normal end and gives true; a
// broken frame gives false.
bool clConnectElem::ReceiveTcp()
{
	for (;;)
	{
		clMessage* Message = nullptr;
		const int32_t Got = TakeFramedMessage(TcpClient->ReceiveFifo, Cipher, &Message);
		if (Got <= 0)
			return Got == 0;
		// A peer that floods past the queue's bound is treated as broken
		// rather than losing messages silently.
		if (!ReceiveQueue.Push(0, Message))
		{
			delete Message;
			return false;
		}
	}
}

bool clConnectElem::FlushSendQueue()
{
	if (!TcpClient->Connected)
		return false;
	bool Written = true;
	while (!SendQueue.empty() && Written)
	{
		uint32_t Size = 0;
		// TakeBlock leaves the bytes in the queue and DropBytes removes them only after Send
		// accepted them, so a refused block is offered again by the next Process. A refusal is
		// therefore not reported as failure.
		uint8_t* Block = SendQueue.TakeBlock(KVELEM_FLUSH_BLOCK, &Size);
		if (!Block)
			break;
		Written = TcpClient->Send(Block, static_cast<int32_t>(Size));
		if (Written)
			SendQueue.DropBytes(Size);
		ExtAlloc_Free(Block);
	}
	return true;
}

void clConnectElem::KeepAlive()
{
	if (KeepAliveInterval == 0)
		return;
	const uint32_t Now = KVNow();
	// Unsigned subtraction survives a wrap of the clock: Now 5 and a last time of 0xFFFFFFFB give
	// 10. The second test keeps further calls from queueing more keep-alives while the first one
	// still waits.
	if (Now - TcpClient->LastSendTime > KeepAliveInterval && Now - LastKeepAlive > KeepAliveInterval)
	{
		clKVMessage Alive(Cipher, KV_STILLALIVE, 0, SourceModule, DestinationModule, nullptr);
		QueueMessage(Alive);
		LastKeepAlive = Now;
	}
}

void clConnectElem::FlushUdp()
{
	clUDPSocket* Socket = UdpSocket ? UdpSocket : SharedUdpSocket;
	while (!GameMessages.empty())
	{
		clGameMessage* Message = GameMessages.front();
		// Without a socket the messages are simply discarded, which is why IsUdpReady answers true
		// in that case.
		if (Socket)
		{
			const uint32_t Length = Message->GetDataLength();
			// The peer's id goes in front of the data, low byte first: 0x11223344 is sent as 44 33
			// 22 11. DecodeDatagram reads it in the same order.
			ExtAlloc::vector<uint8_t> Data(4 + Length);
			for (int I = 0; I < 4; ++I)
				Data[I] = static_cast<uint8_t>(PeerConnectId >> (8 * I));
			if (Length)
				std::memcpy(Data.data() + 4, Message->GetData(), Length);
			clGameMessage Wrapped(Cipher, Message->GetSender(), Message->GetType(), Message->GetFlags(), Data.data(),
			                      static_cast<uint32_t>(Data.size()));
			uint32_t Total = 0;
			uint8_t* Frame = Wrapped.Serialize(&Total);
			const bool Sent = Frame && Socket->SendTo(Frame, Total, PeerAddress, UdpPort);
			ExtAlloc_Free(Frame);
			// The queued message was not altered, so it stays at the front for the next Process,
			// and those behind it wait.
			if (!Sent)
				return;
		}
		GameMessages.PopFront();
	}
}

// Receiving --------------------------------------------------------------------------

clMessage* clConnectElem::TakeReceived()
{
	// Connect ids and key exchange messages are handled here and not handed out; the loop goes on
	// to the next message. The class test must come before the cast.
	for (;;)
	{
		clMessage* Message = ReceiveQueue.Pop();
		if (!Message)
			return nullptr;
		if (Message->GetClass() == KVCLASS_SERVICE && Message->GetType() == KVELEM_CONNECT_ID_TYPE)
		{
			ReadUdpConnectId(*static_cast<clKVMessage*>(Message)->GetBody());
			delete Message;
			// Answers the peer's id with a datagram whose source port tells the peer where to
			// send.
			SendUdpConnectEvent();
			continue;
		}
		if (Message->GetClass() == KVCLASS_SERVICE && Message->GetType() == KVKEYX_MESSAGE_TYPE)
		{
			HandleKeyExchange(*static_cast<clKVMessage*>(Message)->GetBody());
			delete Message;
			continue;
		}
		return Message;
	}
}

clGameMessage* clConnectElem::DecodeDatagram(clMessageCipher* InCipher, const uint8_t* Bytes, uint32_t Length,
                                             uint32_t* ConnectId)
{
	// A datagram must hold exactly one message, so the size in its header has to equal the length
	// received.
	if (!Bytes || !KVMessageCheckSize(Bytes, Length) || KVMessageHeaderGetSize(Bytes) != Length)
		return nullptr;
	const uint8_t Class = KVMessageHeaderGetClass(Bytes);
	if (Class != KVCLASS_GAME)
	{
		// Service messages carry no connect id, so no datagram of theirs is accepted.
		if (Class != KVCLASS_SERVICE && Class != KVCLASS_ENCRYPTED)
			KVDebugPrint("Wrong UDPMessage Property\n");
		return nullptr;
	}
	clGameMessage Raw(InCipher);
	if (!Raw.Parse(Bytes, Length) || Raw.GetDataLength() < 4)
		return nullptr;
	const uint8_t* Data = Raw.GetData();
	if (ConnectId)
		*ConnectId = static_cast<uint32_t>(Data[0]) | (static_cast<uint32_t>(Data[1]) << 8) |
		             (static_cast<uint32_t>(Data[2]) << 16) | (static_cast<uint32_t>(Data[3]) << 24);
	// The result carries the data without the id: 14 bytes become 10. The caller owns it.
	return new clGameMessage(InCipher, Raw.GetSender(), Raw.GetType(), Raw.GetFlags(), Data + 4,
	                         Raw.GetDataLength() - 4);
}

// False means that no datagram was waiting. An unreadable one gives true with a null Message, so
// callers can skip it and carry on.
bool clConnectElem::ReadDatagram(clUDPSocket& Socket, clMessageCipher* InCipher, clGameMessage*& Message,
                                 uint32_t* ConnectId, uint32_t* Sender, uint16_t* Port)
{
	uint32_t Length = 0;
	uint8_t* Block = Socket.ReceiveFrom(&Length, Sender, Port);
	if (!Block)
		return false;
	Message = DecodeDatagram(InCipher, Block, Length, ConnectId);
	ExtAlloc_Free(Block);
	return true;
}

clMessage* clConnectElem::TakeDatagram()
{
	// Elements that borrow a shared socket get nothing here; clConnectList::TakeSharedDatagram
	// reads for them.
	if (!UdpSocket || !UdpSocket->IsOpen())
		return nullptr;
	for (;;)
	{
		uint32_t Id = 0, Sender = 0;
		uint16_t Port = 0;
		clGameMessage* Message = nullptr;
		if (!ReadDatagram(*UdpSocket, Cipher, Message, &Id, &Sender, &Port))
			return nullptr;
		if (!Message)
		{
			KVDebugPrint("UDPMessage Not decoded\n");
			continue;
		}
		// The id alone is guessable by anyone who sees one datagram: it must
		// also come from the peer's own address.
		if (OwnConnectId == 0 || Id != OwnConnectId || Sender != PeerAddress)
		{
			KVDebugPrint("Incorrect UDPConnectID %d\n", static_cast<int>(Id));
			delete Message;
			continue;
		}
		// Taken only after both checks, so later sends go to the port the peer really uses.
		UdpPort = Port;
		if (Message->GetType() == KV_EVENT_UDPCONNECT)
		{
			KVDebugPrint("Read EVENT_UDPCONNECT\n");
			delete Message;
			continue;
		}
		return Message;
	}
}

// Datagrams are read only when no TCP message is waiting. Kind is not written when nothing is
// returned.
clMessage* clConnectElem::TakeNext(uint32_t* Kind)
{
	if (clMessage* Message = TakeReceived())
	{
		if (Kind)
			*Kind = KVELEM_KIND_TCP;
		return Message;
	}
	clMessage* Datagram = TakeDatagram();
	if (Datagram && Kind)
		*Kind = KVELEM_KIND_UDP;
	return Datagram;
}

clMessage* clConnectElem::Receive() { return TakeNext(nullptr); }

// Sending ------------------------------------------------------------------------------

bool clConnectElem::SendTyped(clKVMessage& Message, bool Ordered)
{
	return Ordered ? SendQueue.Push(0, Message) : SendQueue.Append(Message);
}

bool clConnectElem::SendMessage(uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body)
{
	clKVMessage Message(Cipher, Type, 0, Source, Destination, Body);
	SendTyped(Message, true);
	return true;
}

bool clConnectElem::SendEncryptedMessage(uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body)
{
	// Nothing is queued before the link is secure; the body is never sent in plain form instead.
	if (!Secure)
		return false;
	KVDebugPrint("Sending Encrypted Message\n");
	clKVEncryptMessage Message(Cipher, Type, 0, Source, Destination, Body);
	SendTyped(Message, true);
	// Enciphered bodies carry the secrets (passwords): the plain copy goes.
	KVWipeBody(*Message.GetBody());
	return true;
}

// Copies the message with this element's own cipher, so one message can go to several connections.
// Its class decides the copy's type, and an encrypted message stays encrypted.
bool clConnectElem::QueueMessage(const clKVMessage& Message)
{
	if (Message.GetClass() == KVCLASS_ENCRYPTED)
	{
		clKVEncryptMessage Copy(Cipher, Message);
		return SendTyped(Copy, true);
	}
	clKVMessage Copy(Cipher, Message);
	return SendTyped(Copy, true);
}

bool clConnectElem::PostMessage(uint8_t Type, const clDataList* Body)
{
	return PostMessageTo(Type, SourceModule, DestinationModule, Body);
}

bool clConnectElem::PostMessageTo(uint8_t Type, uint8_t Source, uint8_t Destination, const clDataList* Body)
{
	clKVMessage Message(Cipher, Type, 0, Source, Destination, Body);
	return SendTyped(Message, false);
}

bool clConnectElem::PostExisting(const clKVMessage& Message)
{
	if (Message.GetClass() == KVCLASS_ENCRYPTED)
	{
		clKVEncryptMessage Copy(Cipher, Message);
		return SendTyped(Copy, false);
	}
	clKVMessage Copy(Cipher, Message);
	return SendTyped(Copy, false);
}

bool clConnectElem::SendGameMessage(uint8_t Type, uint16_t Sender, uint8_t Flags, const uint8_t* Data,
                                    uint32_t Length)
{
	clGameMessage Message(Cipher, Sender, Type, Flags, Data, Length);
	return PostGameMessage(Message);
}

// Overwrite messages wait for UDP, the newest per identity; all others join the TCP queue.
bool clConnectElem::PostGameMessage(const clGameMessage& Message)
{
	if (Message.IsOverwrite())
	{
		// The message is refused, not kept, so a caller that still wants it sent has to post it
		// again.
		if (!IsUdpReady())
			return false;
		for (auto It = GameMessages.begin(); It != GameMessages.end(); ++It)
			if (SameIdentity(**It, Message))
			{
				// Erasing ends the loop because the iterator is no longer valid. One match is
				// enough: each earlier post already removed its own predecessor. The new message
				// goes to the back, not to the old one's place.
				GameMessages.Erase(It);
				break;
			}
		clGameMessage* Copy = new clGameMessage(Message);
		GameMessages.push_back(Copy);
		return true;
	}
	clGameMessage Copy(Message);
	// The sender's number picks the slot in the queue as a signed value, so 40000 becomes -25536.
	SendQueue.Push(static_cast<int16_t>(Message.GetSender()), Copy);
	return true;
}

bool clConnectElem::IsUdpReady()
{
	if (!UdpSocket && !SharedUdpSocket)
		return true;
	if (PeerConnectId != 0 && UdpPort != 0)
		return true;
	// The peer's id is known but its port is not. Sending the own id again makes the peer's
	// TakeReceived answer with another UDP event, which makes up for a lost datagram.
	if (PeerConnectId != 0)
		SendUdpConnectId();
	return false;
}

// The connect-id exchange ------------------------------------------------------------------

void clConnectElem::SendUdpConnectId()
{
	clDataList Body;
	Body.AddInt(OwnConnectId);
	SendMessage(KVELEM_CONNECT_ID_TYPE, KVMOD_ARENA, KVMOD_CLIENT, &Body);
}

void clConnectElem::ReadUdpConnectId(const clDataList& Body)
{
	uint32_t Id = 0;
	// A body without the number leaves the known id unchanged.
	if (Body.GetInt(Id, 0))
		PeerConnectId = Id;
}

bool clConnectElem::SendUdpConnectEvent()
{
	const uint8_t Zero = 0;
	// The overwrite flag is what routes this through UDP. The receiver notes the port and drops
	// the message.
	return SendGameMessage(KV_EVENT_UDPCONNECT, 0, KVFLAG_OVERWRITE, &Zero, 1);
}
