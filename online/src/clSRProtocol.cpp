#include "online/clSRProtocol.h"

#include "online/KVClock.h"
#include "online/KVDebug.h"
#include "online/KVSecureRandom.h"

#include <algorithm>
#include <cstring>

namespace
{
enum : uint32_t
{
	HandshakeWindow = 12,
	HandshakeId = 14,
	HandshakeSeed = 16,
	HandshakeDataSize = 18,
	AbortCopies = 3,
};
} // namespace

uint16_t KVSRP_Checksum(const uint8_t* Data, uint32_t Length, uint16_t Seed)
{
	uint32_t Sum = 0;
	uint32_t I = 0;
	const auto Byte = [&](uint32_t At) -> uint8_t {
		if (At == 0)
			return static_cast<uint8_t>(Seed);
		if (At == 1)
			return static_cast<uint8_t>(Seed >> 8);
		return Data[At];
	};
	if (Length % 2 == 1)
	{
		Sum = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(Byte(0))));
		I = 1;
	}
	for (; I + 1 < Length; I += 2)
		Sum += static_cast<uint32_t>(Byte(I) | Byte(I + 1) << 8);
	uint32_t S = (Sum >> 16) + (Sum & 0xFFFF);
	S += S >> 16;
	return static_cast<uint16_t>(~S);
}

bool KVSRP_IsWellFormed(const clSegment& Segment)
{
	return Segment.Bytes.size() > 11 && (Segment.Flags() & 0x0FC0) == 0x0040;
}

// Windows -----------------------------------------------------------------------------------------------

void clSRPWindow::Size(uint32_t W)
{
	Clear();
	Capacity = std::clamp<uint32_t>(W, 1, KVSRP_MAX_WINDOW);
	Range = 2 * Capacity;
	Slots.assign(Range, Slot());
	First = 0;
	Next = 0;
	Used = 0;
}

void clSRPWindow::SizeReceiving(uint32_t W)
{
	Size(W);
	Next = Capacity;
}

void clSRPWindow::Clear()
{
	for (Slot& S : Slots)
	{
		delete S.Segment;
		S = Slot();
	}
	Used = 0;
	First = Next = 0;
}

bool clSRPWindow::Contains(uint32_t Index) const
{
	if (Range == 0 || Index >= Range)
		return false;
	if (First <= Next)
		return Index >= First && Index < Next;
	return Index >= First || Index < Next;
}

// The end ---------------------------------------------------------------------------------------------------

clSRProtocol::clSRProtocol()
{
	// A seed nobody outside can work out from the clock.
	while (OwnSeed == 0)
		if (!KVSecureRandom(&OwnSeed, sizeof(OwnSeed)))
			OwnSeed = static_cast<uint16_t>(KVNow() + reinterpret_cast<uintptr_t>(this));
	SendBuffer.Maximum = 2147483647;
	SendWindow.Size(KVSRP_WINDOW);
	ReceiveWindow.SizeReceiving(KVSRP_WINDOW);
	RetransmitTimeout = MaxRetransmit;
}

clSRProtocol::~clSRProtocol()
{
	if (State >= KVSRP_CONNECTING)
		Abort();
	KVDebugPrint("Delete SRProtocol\n");
	for (clSegment* S : InputList)
		delete S;
	InputList.clear();
	if (Transport)
		Transport->ReleaseId(OwnId);
	Transport = nullptr;
}

void clSRProtocol::Input(clSegment* Segment)
{
	if (Segment)
		InputList.push_back(Segment);
}

bool clSRProtocol::Connect(uint32_t, uint16_t, uint16_t, bool) { return false; }
bool clSRProtocol::Listen(uint16_t) { return false; }
clSRProtocol* clSRProtocol::Accept() { return nullptr; }

bool clSRProtocol::SetMaxRetransmitTimeout(uint32_t Seconds)
{
	if (Seconds < MinRetransmit)
		return false;
	MaxRetransmit = Seconds;
	return true;
}

bool clSRProtocol::SetMinRetransmitTimeout(uint32_t Seconds)
{
	if (Seconds > MaxRetransmit)
		return false;
	MinRetransmit = Seconds;
	return true;
}

bool clSRProtocol::IsIdle() const
{
	return SendWindow.Used == 0 && ReceiveWindow.Used == 0 && SendBuffer.Count == 0 && Received.Count == 0;
}

uint32_t clSRProtocol::Write(const void* Bytes, uint32_t Length)
{
	if (State != KVSRP_ESTABLISHED || SendBuffer.Count > static_cast<int32_t>(KVSRP_SEND_BUFFER_LIMIT) || Length > 0x7FFFFFFF)
		return 0;
	return SendBuffer.Write(Bytes, static_cast<int32_t>(Length)) ? Length : 0;
}

bool clSRProtocol::Read(void* Buffer, uint32_t Length, bool Peek)
{
	if (Length > static_cast<uint32_t>(Received.Count))
		return false;
	return Peek ? Received.Peek(static_cast<int32_t>(Length), Buffer)
	            : Received.Read(static_cast<int32_t>(Length), Buffer);
}

clSegment* clSRProtocol::MakeSegment(uint16_t Flags, uint16_t Sequence, const uint8_t* Data, uint32_t Length) const
{
	clSegment* S = new clSegment;
	S->Address = PeerAddress;
	S->Port = PeerPort;
	S->Bytes.assign(KVSRP_HEADER_SIZE + Length, 0);
	S->SetField(2, PeerId);
	S->SetField(4, static_cast<uint16_t>(Length));
	S->SetField(6, Flags);
	S->SetField(8, Sequence);
	if (Length)
		std::memcpy(S->Bytes.data() + KVSRP_HEADER_SIZE, Data, Length);
	return S;
}

clSegment* clSRProtocol::MakeHandshake(uint16_t Flags) const
{
	uint8_t Data[KVSRP_HANDSHAKE_SIZE];
	const uint16_t Values[] = {static_cast<uint16_t>(SendWindow.Capacity), OwnId, OwnSeed,
	                           static_cast<uint16_t>(KVSRP_SEGMENT_DATA)};
	for (int I = 0; I < 4; ++I)
	{
		Data[2 * I] = static_cast<uint8_t>(Values[I]);
		Data[2 * I + 1] = static_cast<uint8_t>(Values[I] >> 8);
	}
	return MakeSegment(Flags, 0, Data, sizeof(Data));
}

bool clSRProtocol::TakeHandshake(const clSegment& Segment)
{
	if (Segment.Bytes.size() < KVSRP_HEADER_SIZE + KVSRP_HANDSHAKE_SIZE)
		return false;
	PeerWindow = std::clamp<uint32_t>(Segment.Field(HandshakeWindow), 1, KVSRP_MAX_WINDOW);
	PeerId = Segment.Field(HandshakeId);
	PeerSeed = Segment.Field(HandshakeSeed);
	// A size that would not fit the largest datagram is cut to it.
	PeerDataSize = std::clamp<uint32_t>(Segment.Field(HandshakeDataSize), 1, KVSRP_MAX_BUFFER - KVSRP_HEADER_SIZE);
	SendWindow.Size(KVSRP_WINDOW);
	ReceiveWindow.SizeReceiving(PeerWindow);
	return true;
}

void clSRProtocol::AcceptFrom(const clSegment& Syn, clSRPTransport* To, uint16_t Id, uint16_t Port)
{
	AttachTo(To, Id, Port);
	PeerAddress = Syn.Address;
	PeerPort = Syn.Port;
	TakeHandshake(Syn);
	State = KVSRP_ACCEPTED;
	ConnectDeadline = KVNow() + ConnectTimeout;
	clSegment* SynAck = MakeHandshake(KVSRP_FLAGS | KVSRP_SYN | KVSRP_ACK);
	SynAck->SetField(10, 0);
	Queue(SynAck);
}

void clSRProtocol::RepeatAnswer()
{
	clSRPWindow::Slot& Answer = SendWindow.Slots[0];
	if (State == KVSRP_ACCEPTED && Answer.Segment && (Answer.Segment->Flags() & KVSRP_SYN))
		Answer.Deadline = 0;
}

void clSRProtocol::Enter(int32_t NewState)
{
	State = NewState;
	if (NewState == KVSRP_ESTABLISHED)
	{
		KeepAliveDeadline = KVNow() + KeepAliveInterval;
		IdleDeadline = KVNow() + IdleTimeout;
		ClosingDeadline = 0;
	}
}

void clSRProtocol::Queue(clSegment* Segment)
{
	clSRPWindow::Slot& Slot = SendWindow.Slots[SendWindow.Next];
	delete Slot.Segment;
	Slot = {Segment, 0, 0};
	Segment->SetField(8, static_cast<uint16_t>(SendWindow.Next));
	++SendWindow.Used;
	SendWindow.Next = (SendWindow.Next + 1) % SendWindow.Range;
}

void clSRProtocol::SendRaw(clSegment& Segment, uint16_t Seed)
{
	Segment.SetField(0, 0);
	Segment.SetField(0, KVSRP_Checksum(Segment.Bytes.data(), static_cast<uint32_t>(Segment.Bytes.size()), Seed));
	if (Transport)
		Transport->Send(Segment);
}

bool clSRProtocol::IsDeliveredRepeat(uint16_t Sequence) const
{
	const clSRPWindow& W = ReceiveWindow;
	if (W.Range == 0 || Sequence >= W.Range)
		return false;
	const uint32_t Behind = (W.First + W.Range - Sequence) % W.Range;
	return Behind >= 1 && Behind <= W.Capacity;
}

bool clSRProtocol::IsAcceptable(const clSegment& Segment) const
{
	if (!KVSRP_IsWellFormed(Segment))
		return false;
	const uint32_t Size = static_cast<uint32_t>(Segment.Bytes.size());
	const uint16_t Flags = Segment.Flags();
	const uint16_t Sequence = Segment.Field(8);
	// The header may not claim more data than came, another end's id, an
	// index outside either window's range, or a handshake without its data.
	if (Segment.DataLength() > Size - KVSRP_HEADER_SIZE || Segment.Field(2) != OwnId)
		return false;
	if (Sequence != KVSRP_NO_SEQUENCE && Sequence >= ReceiveWindow.Range)
		return false;
	if (Sequence == KVSRP_NO_SEQUENCE && !(Flags & (KVSRP_ACK | KVSRP_FIN)))
		return false;
	if ((Flags & KVSRP_ACK) && Segment.Field(10) >= SendWindow.Range)
		return false;
	if ((Flags & KVSRP_SYN) && Segment.DataLength() != KVSRP_HANDSHAKE_SIZE)
		return false;
	return KVSRP_Checksum(Segment.Bytes.data(), Size, OwnSeed) == Segment.Field(0);
}

bool clSRProtocol::AttachTo(clSRPTransport* To, uint16_t Id, uint16_t Port)
{
	Transport = To;
	OwnId = Id;
	LocalPort = Port;
	return To != nullptr;
}

void clSRProtocol::SendPass()
{
	const uint32_t Now = KVNow();
	while (SendBuffer.Count > 0 && SendWindow.Used < SendWindow.Capacity)
	{
		const uint32_t Take = std::min<uint32_t>(static_cast<uint32_t>(SendBuffer.Count), PeerDataSize);
		ExtAlloc::vector<uint8_t> Data(Take);
		SendBuffer.Read(static_cast<int32_t>(Take), Data.data());
		Queue(MakeSegment(KVSRP_FLAGS, 0, Data.data(), Take));
	}
	for (uint32_t I = SendWindow.First; I != SendWindow.Next; I = (I + 1) % SendWindow.Range)
	{
		clSRPWindow::Slot& Slot = SendWindow.Slots[I];
		if (!Slot.Segment || Slot.Deadline > Now)
			continue;
		// An acknowledgement that rode on an earlier copy is not sent again:
		// by the time this copy arrives its index can name another segment.
		// The handshake's answer keeps its own.
		if (!(Slot.Segment->Flags() & KVSRP_SYN))
		{
			Slot.Segment->SetField(6, Slot.Segment->Flags() & ~KVSRP_ACK);
			Slot.Segment->SetField(10, 0);
		}
		if (!PendingAcks.empty())
		{
			Slot.Segment->SetField(6, Slot.Segment->Flags() | KVSRP_ACK);
			Slot.Segment->SetField(10, PendingAcks.front());
			PendingAcks.pop_front();
		}
		SendRaw(*Slot.Segment, PeerSeed);
		Slot.SentAt = Now;
		// The handshake's answer goes again within the connect time-out,
		// which the time-out before the first round trip (the maximum) is not.
		const bool Answer = Slot.Segment->Flags() & KVSRP_SYN;
		Slot.Deadline = Now + (Answer ? MinRetransmit : RetransmitTimeout);
		if (Slot.Deadline == 0)
			Slot.Deadline = 1;
	}
	while (!PendingAcks.empty())
	{
		clSegment* Ack = MakeSegment(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, nullptr, 0);
		Ack->SetField(10, PendingAcks.front());
		PendingAcks.pop_front();
		SendRaw(*Ack, PeerSeed);
		delete Ack;
	}
}

bool clSRProtocol::ReceivePass()
{
	if (Transport)
		Transport->Poll();
	const uint32_t Now = KVNow();
	const bool Arrived = !InputList.empty();
	if (State == KVSRP_ESTABLISHED)
	{
		if (Arrived)
		{
			IdleDeadline = Now + IdleTimeout;
			KeepAliveDeadline = Now + KeepAliveInterval;
		}
		else if (Now > KeepAliveDeadline)
		{
			if (Now > IdleDeadline)
			{
				Abort();
				return false;
			}
			KeepAliveDeadline = Now + KeepAliveInterval;
			if (SendWindow.Used == 0)
				Queue(MakeSegment(KVSRP_FLAGS, 0, nullptr, 0));
		}
	}
	while (!InputList.empty())
	{
		clSegment* S = InputList.front();
		InputList.pop_front();
		const bool Valid = IsAcceptable(*S);
		// Past the handshake only the peer's own address and port are heard.
		const bool FromPeer = State < KVSRP_ACCEPTED || (S->Address == PeerAddress && S->Port == PeerPort);
		if (!Valid || !FromPeer)
		{
			delete S;
			continue;
		}
		const uint16_t Flags = S->Flags();
		const uint16_t Sequence = S->Field(8);
		if ((Flags & KVSRP_SYN) && State != KVSRP_CONNECTING)
		{
			// The peer's answer to our handshake once more, since our
			// acknowledgement of it was lost: acknowledged again, but its
			// acknowledgement of index 0 is not taken for one of our data.
			if (S->Field(HandshakeId) == PeerId && IsDeliveredRepeat(Sequence))
				PendingAcks.push_back(Sequence);
			delete S;
			continue;
		}
		if (State == KVSRP_CONNECTING)
		{
			if ((Flags & (KVSRP_SYN | KVSRP_ACK)) != (KVSRP_SYN | KVSRP_ACK) || !TakeHandshake(*S))
			{
				delete S;
				continue;
			}
			PeerPort = S->Port;
			if (Transport)
				Transport->SetBufferSize(PeerDataSize + KVSRP_HEADER_SIZE);
			Enter(KVSRP_ESTABLISHED);
			// Handled as a data segment without data, so it is acknowledged.
			S->Bytes.resize(KVSRP_HEADER_SIZE);
			S->SetField(4, 0);
		}
		if (Flags & KVSRP_ACK)
		{
			const uint16_t Acked = S->Field(10);
			if (SendWindow.Contains(Acked) && SendWindow.Slots[Acked].Segment)
			{
				clSRPWindow::Slot& Slot = SendWindow.Slots[Acked];
				const bool CarriedFin = Slot.Segment->Flags() & KVSRP_FIN;
				const double Sample = static_cast<double>(Now - Slot.SentAt);
				delete Slot.Segment;
				Slot = clSRPWindow::Slot();
				while (SendWindow.First != SendWindow.Next && !SendWindow.Slots[SendWindow.First].Segment)
				{
					SendWindow.First = (SendWindow.First + 1) % SendWindow.Range;
					--SendWindow.Used;
				}
				SmoothedRoundTrip = 0.1 * Sample + 0.9 * SmoothedRoundTrip;
				RetransmitTimeout =
				    std::clamp<uint32_t>(static_cast<uint32_t>(2 * SmoothedRoundTrip), MinRetransmit, MaxRetransmit);
				if (State == KVSRP_ACCEPTED && Acked == 0)
					Enter(KVSRP_ESTABLISHED);
				if (State == KVSRP_CLOSING && CarriedFin && !BeganClose)
				{
					delete S;
					Abort();
					return false;
				}
			}
			if (Sequence == KVSRP_NO_SEQUENCE && !(Flags & KVSRP_FIN))
			{
				delete S;
				continue;
			}
		}
		if (Flags & KVSRP_FIN)
		{
			if (State == KVSRP_ESTABLISHED)
			{
				Enter(KVSRP_CLOSING);
				if (Flags & KVSRP_RST)
					ClosingDeadline = 0;
				else
				{
					ClosingDeadline = Now + ClosingLinger;
					Queue(MakeSegment(KVSRP_FLAGS | KVSRP_FIN, 0, nullptr, 0));
				}
			}
			else if (State == KVSRP_CLOSING)
			{
				if (BeganClose)
				{
					BeganClose = false;
					ClosingDeadline = Now + 2 * MaxRetransmit;
				}
				else
					ClosingDeadline = 0;
			}
			if (Sequence == KVSRP_NO_SEQUENCE)
			{
				delete S;
				continue;
			}
		}
		if (ReceiveWindow.Contains(Sequence))
		{
			clSRPWindow::Slot& Slot = ReceiveWindow.Slots[Sequence];
			if (Slot.Segment)
				delete Slot.Segment;
			else
				++ReceiveWindow.Used;
			Slot.Segment = S;
			continue;
		}
		// Delivered already and sent again because its acknowledgement was
		// lost: without a new one the sender would resend it for ever and
		// its window would never move on.
		if (IsDeliveredRepeat(Sequence))
			PendingAcks.push_back(Sequence);
		delete S;
	}
	// Delivery in order; a segment is acknowledged once it is delivered.
	while (Received.Count <= ReceiveLimit && ReceiveWindow.Slots[ReceiveWindow.First].Segment)
	{
		clSRPWindow::Slot& Slot = ReceiveWindow.Slots[ReceiveWindow.First];
		clSegment* S = Slot.Segment;
		Slot.Segment = nullptr;
		--ReceiveWindow.Used;
		PendingAcks.push_back(static_cast<uint16_t>(ReceiveWindow.First));
		ReceiveWindow.First = (ReceiveWindow.First + 1) % ReceiveWindow.Range;
		ReceiveWindow.Next = (ReceiveWindow.First + ReceiveWindow.Capacity) % ReceiveWindow.Range;
		// The data length is the header's, never more than arrived.
		const uint32_t Length = std::min<uint32_t>(S->DataLength(), static_cast<uint32_t>(S->Bytes.size()) - KVSRP_HEADER_SIZE);
		if (Length)
			Received.Write(S->Bytes.data() + KVSRP_HEADER_SIZE, static_cast<int32_t>(Length));
		delete S;
	}
	return true;
}

bool clSRProtocol::Pump()
{
	const uint32_t Now = KVNow();
	switch (State)
	{
	case KVSRP_CONNECTING:
		if (Now > ConnectDeadline)
		{
			Abort();
			return false;
		}
		// One lost handshake datagram must not cost the whole connect.
		if (Now >= SynDeadline)
			SendSyn();
		return ReceivePass();
	case KVSRP_ACCEPTED:
		if (Now > ConnectDeadline)
		{
			Abort();
			return false;
		}
		SendPass();
		return ReceivePass();
	case KVSRP_ESTABLISHED:
		if (!ReceivePass())
			return false;
		SendPass();
		return true;
	case KVSRP_CLOSING:
		if (Now >= ClosingDeadline)
		{
			Reset();
			return false;
		}
		if (!ReceivePass())
			return false;
		if (State == KVSRP_CLOSING)
			SendPass();
		return State != KVSRP_CLOSED;
	default:
		return false;
	}
}

void clSRProtocol::Close()
{
	if (State != KVSRP_CONNECTING && State != KVSRP_ESTABLISHED)
		return;
	Enter(KVSRP_CLOSING);
	ClosingDeadline = KVNow() + ClosingLinger;
	BeganClose = true;
	Queue(MakeSegment(KVSRP_FLAGS | KVSRP_FIN, 0, nullptr, 0));
}

void clSRProtocol::Abort()
{
	if (State < KVSRP_CONNECTING)
	{
		Reset();
		return;
	}
	for (uint32_t I = 0; I < AbortCopies; ++I)
	{
		clSegment* Fin = MakeSegment(KVSRP_FLAGS | KVSRP_FIN | KVSRP_RST, KVSRP_NO_SEQUENCE, nullptr, 0);
		SendRaw(*Fin, PeerSeed);
		delete Fin;
	}
	State = KVSRP_CLOSING;
	ClosingDeadline = 0;
}

void clSRProtocol::Reset()
{
	State = KVSRP_CLOSED;
	SendBuffer.Clear();
	Received.Clear();
	SendWindow.Size(KVSRP_WINDOW);
	ReceiveWindow.SizeReceiving(KVSRP_WINDOW);
	PendingAcks.clear();
	PeerId = 0;
	PeerSeed = 0;
	RetransmitTimeout = MaxRetransmit;
	for (clSegment* S : InputList)
		delete S;
	InputList.clear();
	if (Transport)
		Transport->ReleaseId(OwnId);
	Transport = nullptr;
}

// The two opens ------------------------------------------------------------------------------------------------

bool clSRPClient::Connect(uint32_t InPeerAddress, uint16_t InPeerPort, uint16_t InLocalPort, bool)
{
	if (State != KVSRP_CLOSED)
		return false;
	PeerAddress = InPeerAddress;
	PeerPort = InPeerPort;
	uint16_t Port = InLocalPort;
	uint16_t Id = 0;
	if (!AttachTo(clSRPTransport::Attach(0, &Port, &Id, this), Id, Port))
		return false;
	Enter(KVSRP_CONNECTING);
	ConnectDeadline = KVNow() + ConnectTimeout;
	Transport->SetBufferSize(KVSRP_DATAGRAM_SIZE);
	PeerId = 0;
	SendSyn();
	return true;
}

void clSRProtocol::SendSyn()
{
	clSegment* Syn = MakeHandshake(KVSRP_FLAGS | KVSRP_SYN);
	SendRaw(*Syn, 0);
	delete Syn;
	SynDeadline = KVNow() + MinRetransmit;
}

clSRPServer::~clSRPServer()
{
	for (auto& [Id, End] : Waiting)
		delete End;
	Waiting.clear();
}

bool clSRPServer::Listen(uint16_t InLocalPort)
{
	if (State != KVSRP_CLOSED)
		return false;
	if (!AttachTo(clSRPTransport::AttachListener(0, InLocalPort, this), 0, InLocalPort))
		return false;
	Transport->SetBufferSize(KVSRP_DATAGRAM_SIZE);
	State = KVSRP_LISTENING;
	return true;
}

clSRProtocol* clSRPServer::Accept()
{
	if (State != KVSRP_LISTENING || !Transport)
		return nullptr;
	Transport->Poll();
	while (!InputList.empty())
	{
		clSegment* S = InputList.front();
		InputList.pop_front();
		const bool Syn = S->Bytes.size() >= KVSRP_HEADER_SIZE + KVSRP_HANDSHAKE_SIZE && KVSRP_IsWellFormed(*S) &&
		                 (S->Flags() & KVSRP_SYN) &&
		                 KVSRP_Checksum(S->Bytes.data(), static_cast<uint32_t>(S->Bytes.size()), 0) == S->Field(0);
		// A handshake sent again while its end waits makes no second end.
		bool Known = false;
		for (const auto& [Id, End] : Waiting)
			if (Syn && End->IsPeer(S->Address, S->Port, S->Field(HandshakeId)))
			{
				End->RepeatAnswer();
				Known = true;
			}
		// Half-open ends are capped: a flood of handshakes makes no more.
		if (Syn && !Known && Waiting.size() < KVSRP_MAX_HALF_OPEN)
		{
			clSRProtocol* End = new clSRProtocol;
			uint16_t Port = LocalPort;
			uint16_t Id = 0;
			clSRPTransport* To = clSRPTransport::Attach(0, &Port, &Id, End);
			if (!To)
			{
				delete End;
				delete S;
				continue;
			}
			End->AcceptFrom(*S, To, Id, Port);
			Waiting[Id] = End;
		}
		delete S;
	}
	for (auto It = Waiting.begin(); It != Waiting.end();)
	{
		clSRProtocol* End = It->second;
		if (!End->Pump())
		{
			delete End;
			It = Waiting.erase(It);
			continue;
		}
		if (End->GetState() == KVSRP_ESTABLISHED)
		{
			Waiting.erase(It);
			return End;
		}
		++It;
	}
	return nullptr;
}
