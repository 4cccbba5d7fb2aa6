// A reliable, ordered byte stream between two ends over UDP: a three-way
// handshake, numbered and checksummed segments in a window of W, one
// acknowledgement per delivered segment, retransmission by a smoothed round
// trip, keep-alive, idle time-out and close. Many ends share one UDP socket
// per local port and are told apart by the connection id every segment
// carries. Everything runs inside the owner's pump; there is no thread.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clFifo.h"
#include "online/clUDPSocket.h"

#include <cstdint>

enum : uint16_t
{
	KVSRP_FIN = 0x1,
	KVSRP_SYN = 0x2,
	KVSRP_ACK = 0x4,
	KVSRP_RST = 0x8,
	// Header length 3 words and the bit every segment carries.
	KVSRP_FLAGS = 0x3040,
	KVSRP_NO_SEQUENCE = 0xFFFF,
};

enum : uint32_t
{
	KVSRP_HEADER_SIZE = 12,
	KVSRP_HANDSHAKE_SIZE = 8,
	KVSRP_DATAGRAM_SIZE = 548,
	KVSRP_SEGMENT_DATA = KVSRP_DATAGRAM_SIZE - KVSRP_HEADER_SIZE,
	KVSRP_WINDOW = 10,
	KVSRP_MAX_WINDOW = 32766,
	KVSRP_MAX_BUFFER = 4096,
	KVSRP_MAX_ENDS = 32767,
	KVSRP_POLL_LIMIT = 1000,
	KVSRP_SEND_BUFFER_LIMIT = 500,
	// Ends a listener keeps waiting for the last step of their handshake; a
	// flood of handshakes makes no more.
	KVSRP_MAX_HALF_OPEN = 100,
	// A receive buffer holds at most this many bytes before acknowledgements
	// stop (the sender then waits).
	KVSRP_RECEIVE_BUFFER_LIMIT = 65536,
};

enum : int32_t
{
	KVSRP_CLOSED = 0,
	KVSRP_LISTENING = 1,
	KVSRP_CONNECTING = 2,
	KVSRP_ACCEPTED = 3,
	KVSRP_ESTABLISHED = 4,
	KVSRP_CLOSING = 5,
};

// One datagram: its peer and its bytes (header and data).
struct clSegment : public virtual ExtAlloc::OverrideAllocOperators
{
	uint32_t Address = 0; // network order
	uint16_t Port = 0;
	ExtAlloc::vector<uint8_t> Bytes;

	uint16_t Field(uint32_t Offset) const
	{
		return Offset + 2 <= Bytes.size() ? static_cast<uint16_t>(Bytes[Offset] | Bytes[Offset + 1] << 8) : 0;
	}
	void SetField(uint32_t Offset, uint16_t Value)
	{
		Bytes[Offset] = static_cast<uint8_t>(Value);
		Bytes[Offset + 1] = static_cast<uint8_t>(Value >> 8);
	}
	uint16_t Flags() const { return Field(6); }
	uint16_t DataLength() const { return Field(4); }
};

// The segment checksum with the given seed in the checksum field: an odd
// length starts with its first byte sign-extended.
uint16_t KVSRP_Checksum(const uint8_t* Data, uint32_t Length, uint16_t Seed);
// Longer than 11 bytes and with the header flags every segment carries.
bool KVSRP_IsWellFormed(const clSegment& Segment);

class clSRProtocol;

// The UDP socket of one local port and the ends it serves.
class clSRPTransport : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	// A transport with room (or a new one bound from the port upward, at
	// least 1024), the port written back, the end registered under a new id.
	static clSRPTransport* Attach(uint32_t LocalAddress, uint16_t* LocalPort, uint16_t* OwnId, clSRProtocol* End);
	// Exactly that port, the end under id 0.
	static clSRPTransport* AttachListener(uint32_t LocalAddress, uint16_t LocalPort, clSRProtocol* End);
	static uint32_t CountTransports();
	// A filter every transport asks before a segment goes out; false loses
	// the segment on the way (the send still counts as done). For links
	// made lossy on purpose; none by default.
	using FSendFilter = bool (*)(const clSegment& Segment, void* Context);
	static void SetSendFilter(FSendFilter Filter, void* Context);

	bool Send(const clSegment& Segment);
	void Poll();
	// Above the largest buffer: cut to it, false.
	bool SetBufferSize(uint32_t Size);
	// The end leaves; the last one takes the transport with it.
	void ReleaseId(uint16_t Id);
	uint16_t GetLocalPort() const { return LocalPort; }

private:
	clSRPTransport() = default;
	~clSRPTransport();
	bool Bind(uint32_t Address, uint16_t Port);
	uint16_t NewId();

	clUDPSocket Socket;
	uint16_t LocalPort = 0;
	uint32_t BufferSize = KVSRP_DATAGRAM_SIZE;
	ExtAlloc::map<uint16_t, clSRProtocol*> Ends;
};

// A window of W segments over the indices 0 to 2W-1.
struct clSRPWindow
{
	struct Slot
	{
		clSegment* Segment = nullptr;
		uint32_t SentAt = 0;
		uint32_t Deadline = 0;
	};
	uint32_t Capacity = 0;
	uint32_t Range = 0;
	uint32_t Used = 0;
	uint32_t First = 0;
	uint32_t Next = 0;
	ExtAlloc::vector<Slot> Slots;

	void Size(uint32_t W);
	// A receiving window accepts the W indices from its first one.
	void SizeReceiving(uint32_t W);
	void Clear();
	bool Contains(uint32_t Index) const;
	~clSRPWindow() { Clear(); }
};

class clSRProtocol : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clSRProtocol();
	virtual ~clSRProtocol();
	clSRProtocol(const clSRProtocol&) = delete;
	clSRProtocol& operator=(const clSRProtocol&) = delete;

	// The transport hands over a segment meant for this end.
	virtual void Input(clSegment* Segment);
	virtual bool Connect(uint32_t PeerAddress, uint16_t PeerPort, uint16_t LocalPort, bool Flag);
	virtual bool Listen(uint16_t LocalPort);
	virtual clSRProtocol* Accept();

	// In the established state the whole write is taken unless more than
	// the send buffer's limit waits already; otherwise nothing (0).
	uint32_t Write(const void* Bytes, uint32_t Length);
	// False while fewer than Length bytes have arrived.
	bool Read(void* Buffer, uint32_t Length, bool Peek);
	// False once the connection is closed or failed.
	bool Pump();
	void Close();
	void Abort();
	void Reset();
	// For the listening end: this new end takes a client's handshake and
	// queues its answer.
	void AcceptFrom(const clSegment& Syn, clSRPTransport* To, uint16_t Id, uint16_t Port);
	// The client sent its handshake again, so our answer was lost: it goes
	// out with the next pump instead of after the retransmission time-out.
	void RepeatAnswer();

	int32_t GetState() const { return State; }
	bool IsIdle() const;
	uint32_t Available() const { return static_cast<uint32_t>(Received.Count); }
	// The bytes received and delivered in order, for a reader that frames them.
	clFifo& ReceivedStream() { return Received; }
	uint16_t GetOwnId() const { return OwnId; }
	uint16_t GetLocalPort() const { return LocalPort; }
	uint16_t GetPeerPort() const { return PeerPort; }
	// The end that took this handshake already.
	bool IsPeer(uint32_t Address, uint16_t Port, uint16_t Id) const
	{
		return PeerAddress == Address && PeerPort == Port && PeerId == Id;
	}
	uint32_t GetRetransmitTimeout() const { return RetransmitTimeout; }
	uint32_t GetUnacknowledged() const { return SendWindow.Used; }
	bool SetMaxRetransmitTimeout(uint32_t Seconds);
	bool SetMinRetransmitTimeout(uint32_t Seconds);
	void SetKeepAliveInterval(uint32_t Seconds) { KeepAliveInterval = Seconds; }
	void SetIdleTimeout(uint32_t Seconds) { IdleTimeout = Seconds; }
	void SetSendBufferLimit(int32_t Bytes) { SendBuffer.Maximum = Bytes; }
	void SetReceiveBufferLimit(int32_t Bytes) { ReceiveLimit = Bytes; }

protected:
	// Takes the peer's handshake data out of a SYN segment; false when it is short.
	bool TakeHandshake(const clSegment& Segment);
	clSegment* MakeSegment(uint16_t Flags, uint16_t Sequence, const uint8_t* Data, uint32_t Length) const;
	clSegment* MakeHandshake(uint16_t Flags) const;
	void Enter(int32_t NewState);
	void Queue(clSegment* Segment);
	bool ReceivePass();
	void SendPass();
	void SendRaw(clSegment& Segment, uint16_t Seed);
	bool AttachTo(clSRPTransport* To, uint16_t Id, uint16_t Port);
	// A segment this end delivered already: its index lies among the W
	// before the receive window's first.
	bool IsDeliveredRepeat(uint16_t Sequence) const;
	// Every header field agrees with the segment and with this end.
	bool IsAcceptable(const clSegment& Segment) const;
	void SendSyn();

	int32_t State = KVSRP_CLOSED;
	uint32_t PeerAddress = 0;
	uint16_t PeerPort = 0;
	uint32_t LocalAddress = 0;
	uint16_t LocalPort = 0;
	uint16_t OwnId = 0;
	uint16_t PeerId = 0;
	uint16_t OwnSeed = 0;
	uint16_t PeerSeed = 0;
	uint32_t PeerWindow = KVSRP_WINDOW;
	uint32_t PeerDataSize = KVSRP_SEGMENT_DATA;
	uint32_t ConnectDeadline = 0;
	uint32_t SynDeadline = 0;
	uint32_t KeepAliveDeadline = 0;
	uint32_t IdleDeadline = 0;
	uint32_t ClosingDeadline = 0;
	bool BeganClose = false;
	uint32_t ClosingLinger = 60;
	uint32_t IdleTimeout = 300;
	uint32_t KeepAliveInterval = 55;
	uint32_t ConnectTimeout = 15;
	uint32_t MaxRetransmit = 24;
	uint32_t MinRetransmit = 2;
	uint32_t RetransmitTimeout = 24;
	double SmoothedRoundTrip = 5.0;
	int32_t ReceiveLimit = KVSRP_RECEIVE_BUFFER_LIMIT;
	clFifo SendBuffer;
	clFifo Received;
	clSRPWindow SendWindow;
	clSRPWindow ReceiveWindow;
	ExtAlloc::deque<uint16_t> PendingAcks;
	ExtAlloc::deque<clSegment*> InputList;
	clSRPTransport* Transport = nullptr;
};

class clSRPClient : public clSRProtocol
{
public:
	// Sends the one SYN; the pump finishes the handshake.
	bool Connect(uint32_t PeerAddress, uint16_t PeerPort, uint16_t LocalPort, bool Flag) override;
};

class clSRPServer : public clSRProtocol
{
public:
	~clSRPServer() override;
	bool Listen(uint16_t LocalPort) override;
	// Ends whose handshake finished, one a call.
	clSRProtocol* Accept() override;

private:
	ExtAlloc::map<uint16_t, clSRProtocol*> Waiting;
};
