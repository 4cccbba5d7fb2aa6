// The round-trip measurement of the listed rooms: ICMP echo requests to each
// room's host, from a non-blocking socket, at most five requests and twenty
// read replies a sweep, so the frame step it runs in never waits.
#pragma once

#include "online/COnlineRecords.h"

#include <cstdint>

enum : uint32_t
{
	KVPING_ECHO_SIZE = 44,
	KVPING_MAX_REPLIES = 20,
	KVPING_SENDS_PER_SWEEP = 5,
	KVPING_NO_REPLY_MS = 1000,
	KVPING_RESEND_MS = 10000,
	KVPING_MAX_FAILURES = 3,
};

// The socket the echoes travel on and the clock they are stamped with. The
// system's kind opens a raw socket, or an unprivileged ping socket where raw
// ones are not allowed; tests supply their own.
class CPingTransport
{
public:
	virtual ~CPingTransport() = default;
	// True once a socket is open (opening one when none is).
	virtual bool Open() = 0;
	virtual void Close() = 0;
	// One datagram into Out: its length, 0 when none waits, -1 on an error.
	virtual int32_t Receive(uint8_t* Out, uint32_t Size) = 0;
	// Address in network order: 1 sent, 0 when the send would block, -1 on an error.
	virtual int32_t Send(const uint8_t* Data, uint32_t Length, uint32_t Address) = 0;
	// Whether received datagrams start with their IP header.
	virtual bool HasIpHeader() const = 0;
	// The identifier the replies meant for this process carry.
	virtual uint16_t Identifier() const = 0;
	// Milliseconds; only differences count.
	virtual uint32_t NowMs() = 0;
};

// The system's ICMP socket and the library's millisecond clock.
CPingTransport& KVPing_SystemTransport();

class CPingProber
{
public:
	struct Reply
	{
		uint32_t SendStamp = 0;
		uint32_t ReceiveTime = 0;
		uint16_t Sequence = 0;
	};

	// Null uses the system's transport.
	explicit CPingProber(CPingTransport* InTransport = nullptr);

	bool OpenSocket();
	// Reads the waiting replies; false without a socket or on a read error.
	bool Receive();
	void SendEcho(RoomPingRecord& Record);
	void MatchReply(RoomPingRecord& Record) const;
	// Ends a sweep: no replies kept, the send budget full again.
	void EndSweep();
	void Close();

	uint32_t GetReplyCount() const { return ReplyCount; }
	uint32_t GetSendBudget() const { return SendBudget; }
	void SetTransport(CPingTransport* InTransport);

	// The echo request: type 8, the identifier, the sequence number, the
	// send stamp and 32 bytes of filler, with its Internet checksum.
	static void BuildEcho(uint8_t* Out, uint16_t Identifier, uint16_t Sequence, uint32_t Stamp);
	static uint16_t Checksum(const uint8_t* Data, uint32_t Length);

private:
	CPingTransport* Transport;
	Reply Replies[KVPING_MAX_REPLIES];
	uint32_t ReplyCount = 0;
	uint32_t SendBudget = KVPING_SENDS_PER_SWEEP;
};
