#include "online/CPingProber.h"

#include "KVSocketLayer.h"
#include "online/KVClock.h"
#include "online/KVNet.h"

#include <cstring>
#include <unistd.h>

namespace
{
constexpr uint8_t EchoRequest = 8;
constexpr uint8_t EchoReply = 0;
constexpr uint8_t Filler = 0x45;
constexpr uint32_t ReceiveBufferSize = 1024;

uint16_t GEchoSequence = 1;

uint16_t ReadLE16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
uint32_t ReadLE32(const uint8_t* P) { return P[0] | P[1] << 8 | P[2] << 16 | uint32_t(P[3]) << 24; }
void WriteLE16(uint8_t* P, uint16_t V)
{
	P[0] = static_cast<uint8_t>(V);
	P[1] = static_cast<uint8_t>(V >> 8);
}

class FSystemPingTransport final : public CPingTransport
{
public:
	~FSystemPingTransport() override { Close(); }
	bool Open() override
	{
		if (Handle != KVSocketLayer::InvalidHandle)
			return true;
		Handle = KVSocketLayer::CreateEcho(&IpHeader);
		if (Handle == KVSocketLayer::InvalidHandle)
			return false;
		if (KVSocketLayer::SetNonBlocking(Handle, true) < 0)
		{
			Close();
			return false;
		}
		// A ping socket's echoes carry the identifier the system gives it
		// (its bound "port"); a raw socket's carry the process's own.
		EchoIdentifier = static_cast<uint16_t>(::getpid() & 0xFFFF);
		if (!IpHeader && KVSocketLayer::Bind(Handle, 0, 0) == 0)
		{
			uint16_t Bound = 0;
			if (KVSocketLayer::GetSockName(Handle, nullptr, &Bound) == 0)
				EchoIdentifier = Bound;
		}
		return true;
	}
	void Close() override
	{
		if (Handle != KVSocketLayer::InvalidHandle)
			KVSocketLayer::Close(Handle);
		Handle = KVSocketLayer::InvalidHandle;
	}
	int32_t Receive(uint8_t* Out, uint32_t Size) override
	{
		const int Got = KVSocketLayer::ReceiveFrom(Handle, Out, Size, false, nullptr, nullptr, nullptr);
		if (Got >= 0)
			return Got;
		return KVSocketLayer::LastError() == KVNET_EWOULDBLOCK ? 0 : -1;
	}
	int32_t Send(const uint8_t* Data, uint32_t Length, uint32_t Address) override
	{
		if (KVSocketLayer::SendTo(Handle, Data, Length, Address, 0) >= 0)
			return 1;
		return KVSocketLayer::LastError() == KVNET_EWOULDBLOCK ? 0 : -1;
	}
	bool HasIpHeader() const override { return IpHeader; }
	uint16_t Identifier() const override { return EchoIdentifier; }
	uint32_t NowMs() override { return KVNowMs(); }

private:
	int Handle = KVSocketLayer::InvalidHandle;
	bool IpHeader = false;
	uint16_t EchoIdentifier = 0;
};
} // namespace

CPingTransport& KVPing_SystemTransport()
{
	static FSystemPingTransport Transport;
	return Transport;
}

CPingProber::CPingProber(CPingTransport* InTransport) : Transport(InTransport ? InTransport : &KVPing_SystemTransport())
{
}

void CPingProber::SetTransport(CPingTransport* InTransport)
{
	Transport = InTransport ? InTransport : &KVPing_SystemTransport();
}

bool CPingProber::OpenSocket() { return Transport->Open(); }

void CPingProber::Close() { Transport->Close(); }

uint16_t CPingProber::Checksum(const uint8_t* Data, uint32_t Length)
{
	uint32_t Sum = 0;
	uint32_t I = 0;
	for (; I + 1 < Length; I += 2)
		Sum += ReadLE16(Data + I);
	if (I < Length)
		Sum += Data[I];
	Sum = (Sum >> 16) + (Sum & 0xFFFF);
	Sum += Sum >> 16;
	return static_cast<uint16_t>(~Sum);
}

void CPingProber::BuildEcho(uint8_t* Out, uint16_t Identifier, uint16_t Sequence, uint32_t Stamp)
{
	std::memset(Out, 0, KVPING_ECHO_SIZE);
	Out[0] = EchoRequest;
	WriteLE16(Out + 4, Identifier);
	WriteLE16(Out + 6, Sequence);
	for (int I = 0; I < 4; ++I)
		Out[8 + I] = static_cast<uint8_t>(Stamp >> (8 * I));
	std::memset(Out + 12, Filler, KVPING_ECHO_SIZE - 12);
	WriteLE16(Out + 2, Checksum(Out, KVPING_ECHO_SIZE));
}

bool CPingProber::Receive()
{
	if (!OpenSocket())
		return false;
	const uint32_t Now = Transport->NowMs();
	uint8_t Buffer[ReceiveBufferSize];
	for (uint32_t Read = 0; Read < KVPING_MAX_REPLIES; ++Read)
	{
		std::memset(Buffer, 0, sizeof(Buffer));
		const int32_t Got = Transport->Receive(Buffer, sizeof(Buffer));
		if (Got == 0)
			return true;
		if (Got < 0)
			return false;
		const uint32_t Length = static_cast<uint32_t>(Got) < sizeof(Buffer) ? static_cast<uint32_t>(Got) : sizeof(Buffer);
		// The header's length comes from the datagram: a reply too short for
		// it and the fields read below is skipped.
		const uint32_t Start = Transport->HasIpHeader() ? (Buffer[0] & 0x0F) * 4u : 0u;
		if (Start + 12 > Length)
			continue;
		const uint8_t* Message = Buffer + Start;
		if (Message[0] != EchoReply || ReadLE16(Message + 4) != Transport->Identifier())
			continue;
		if (ReplyCount < KVPING_MAX_REPLIES)
			Replies[ReplyCount++] = {ReadLE32(Message + 8), Now, ReadLE16(Message + 6)};
	}
	return true;
}

void CPingProber::SendEcho(RoomPingRecord& Record)
{
	if (SendBudget == 0 || !Transport->Open())
		return;
	const uint32_t Now = Transport->NowMs();
	if (Now - Record.SendTime <= KVPING_RESEND_MS || Record.Failures > KVPING_MAX_FAILURES)
		return;
	uint8_t Echo[KVPING_ECHO_SIZE];
	const uint16_t Sequence = GEchoSequence++;
	if (GEchoSequence == 0)
		GEchoSequence = 1;
	BuildEcho(Echo, Transport->Identifier(), Sequence, Now);
	Record.SendTime = Now;
	Record.Sequence = Sequence;
	--SendBudget;
	char Address[sizeof(Record.Address) + 1] = {};
	std::memcpy(Address, Record.Address, sizeof(Record.Address));
	const uint32_t Target = KVNet_ParseAddress(Address);
	// An address that does not parse gets no datagram; the request times out.
	if (Target == 0 || Target == 0xFFFFFFFFu)
		return;
	if (Transport->Send(Echo, sizeof(Echo), Target) < 0)
		Transport->Close();
}

void CPingProber::MatchReply(RoomPingRecord& Record) const
{
	if (Record.Sequence == 0)
		return;
	for (uint32_t I = 0; I < ReplyCount; ++I)
		if (Replies[I].Sequence == Record.Sequence)
		{
			Record.RoundTrip = Replies[I].ReceiveTime - Replies[I].SendStamp;
			Record.Sequence = 0;
			return;
		}
	if (Transport->NowMs() - Record.SendTime > KVPING_NO_REPLY_MS)
	{
		Record.RoundTrip = KVPING_NO_REPLY_MS;
		++Record.Failures;
		Record.Sequence = 0;
	}
}

void CPingProber::EndSweep()
{
	ReplyCount = 0;
	SendBudget = KVPING_SENDS_PER_SWEEP;
}
