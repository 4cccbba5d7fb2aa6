// The room ping prober over a transport of the test's own: the echo
// request's layout and checksum, the sweep's send budget, matching replies
// by sequence and identifier, time-outs and the end of retries, and replies
// whose header or length would take a read past the datagram.
#include "online/COnlineServiceManager.h"
#include "online/CPingProber.h"
#include "OnlineHostFake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace OnlineTest
{
namespace
{
class FPingTransport : public CPingTransport
{
public:
	bool CanOpen = true;
	bool IsOpen = false;
	bool IpHeader = true;
	uint16_t Id = 0x4242;
	uint32_t Now = 50000;
	int32_t SendResult = 1;
	std::deque<std::vector<uint8_t>> Incoming;
	std::vector<std::pair<std::vector<uint8_t>, uint32_t>> Sent;

	bool Open() override { return IsOpen = IsOpen || CanOpen; }
	void Close() override { IsOpen = false; }
	int32_t Receive(uint8_t* Out, uint32_t Size) override
	{
		if (Incoming.empty())
			return 0;
		std::vector<uint8_t> D = Incoming.front();
		Incoming.pop_front();
		const uint32_t N = D.size() < Size ? static_cast<uint32_t>(D.size()) : Size;
		if (N)
			std::memcpy(Out, D.data(), N);
		return static_cast<int32_t>(N);
	}
	int32_t Send(const uint8_t* Data, uint32_t Length, uint32_t Address) override
	{
		Sent.push_back({std::vector<uint8_t>(Data, Data + Length), Address});
		return SendResult;
	}
	bool HasIpHeader() const override { return IpHeader; }
	uint16_t Identifier() const override { return Id; }
	uint32_t NowMs() override { return Now; }

	// The reply to a sent echo as the network gives it back.
	std::vector<uint8_t> ReplyTo(const std::vector<uint8_t>& Echo, uint16_t Identifier) const
	{
		std::vector<uint8_t> Out;
		if (IpHeader)
			Out = {0x45, 0, 0, 64, 0, 0, 0, 0, 64, 1, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
		std::vector<uint8_t> Message = Echo;
		Message[0] = 0;
		Message[4] = static_cast<uint8_t>(Identifier);
		Message[5] = static_cast<uint8_t>(Identifier >> 8);
		Out.insert(Out.end(), Message.begin(), Message.end());
		return Out;
	}
};

RoomPingRecord PingRoom(const char* Address)
{
	RoomPingRecord R;
	std::strcpy(R.Address, Address);
	return R;
}

uint16_t SequenceOf(const std::vector<uint8_t>& Echo) { return static_cast<uint16_t>(Echo[6] | Echo[7] << 8); }

TEST(PingProberTest, TheEchoRequestHasItsLayoutAndAValidChecksum)
{
	uint8_t Echo[KVPING_ECHO_SIZE];
	CPingProber::BuildEcho(Echo, 0x1234, 0x0102, 0xA0B0C0D0u);
	EXPECT_EQ(Echo[0], 8);
	EXPECT_EQ(Echo[1], 0);
	EXPECT_EQ(Echo[4], 0x34);
	EXPECT_EQ(Echo[5], 0x12);
	EXPECT_EQ(Echo[6], 0x02);
	EXPECT_EQ(Echo[7], 0x01);
	EXPECT_EQ(Echo[8], 0xD0);
	EXPECT_EQ(Echo[11], 0xA0);
	for (uint32_t I = 12; I < KVPING_ECHO_SIZE; ++I)
		EXPECT_EQ(Echo[I], 0x45);
	EXPECT_EQ(CPingProber::Checksum(Echo, KVPING_ECHO_SIZE), 0) << "the sum over a checked message";
	const uint8_t Odd[] = {0x01, 0x02, 0x03};
	EXPECT_EQ(CPingProber::Checksum(Odd, 3), static_cast<uint16_t>(~(0x0201 + 0x03)));
}

// A reply matches the record's outstanding request by its sequence and
// sets the round trip; one for an earlier request does not, nor one with
// another identifier; an unanswered request times out after a second, and
// a room that timed out four times is asked no more.
TEST(PingProberTest, RepliesMatchTheirRequestAndUnansweredOnesTimeOut)
{
	FPingTransport Net;
	CPingProber Prober(&Net);
	RoomPingRecord R = PingRoom("10.0.0.1");
	Prober.SendEcho(R);
	ASSERT_EQ(Net.Sent.size(), 1u);
	const std::vector<uint8_t> First = Net.Sent[0].first;
	EXPECT_EQ(R.Sequence, SequenceOf(First));
	EXPECT_EQ(Net.Sent[0].second, 0x0100000Au) << "10.0.0.1 in network order";

	Net.Now += 10001;
	Prober.EndSweep();
	R.Sequence = SequenceOf(First);
	Prober.SendEcho(R);
	ASSERT_EQ(Net.Sent.size(), 2u);
	const std::vector<uint8_t> Second = Net.Sent[1].first;
	Net.Now += 40;
	Net.Incoming.push_back(Net.ReplyTo(First, Net.Id));
	Net.Incoming.push_back(Net.ReplyTo(Second, Net.Id + 1));
	ASSERT_TRUE(Prober.Receive());
	Prober.MatchReply(R);
	EXPECT_EQ(R.Sequence, SequenceOf(Second)) << "neither the earlier request's nor a stranger's reply";
	EXPECT_EQ(Prober.GetReplyCount(), 1u);

	Net.Incoming.push_back(Net.ReplyTo(Second, Net.Id));
	ASSERT_TRUE(Prober.Receive());
	Prober.MatchReply(R);
	EXPECT_EQ(R.Sequence, 0);
	EXPECT_EQ(R.RoundTrip, 40u);

	for (uint32_t Failure = 1; Failure <= 4; ++Failure)
	{
		Net.Now += 10001;
		Prober.EndSweep();
		Prober.SendEcho(R);
		Net.Now += 1000;
		Prober.MatchReply(R);
		EXPECT_NE(R.Sequence, 0) << "a second is not yet more than one";
		Net.Now += 1;
		Prober.MatchReply(R);
		EXPECT_EQ(R.Failures, Failure);
		EXPECT_EQ(R.RoundTrip, 1000u);
	}
	const size_t SentBefore = Net.Sent.size();
	Net.Now += 20000;
	Prober.EndSweep();
	Prober.SendEcho(R);
	EXPECT_EQ(Net.Sent.size(), SentBefore) << "four time-outs end the retries";
}

// A sweep over eight rooms asks only the first five in list order; the
// next sweep goes on with the rest.
TEST(PingProberTest, ASweepSendsAtMostFiveRequests)
{
	FOnlineHostFake Host;
	COnlineServiceManager M(Host, true);
	FPingTransport Net;
	M.GetPingProber().SetTransport(&Net);
	for (uint32_t Id = 1; Id <= 8; ++Id)
	{
		GameDataBlock Block;
		Block.SetHostAddress(("10.0.0." + std::to_string(Id)).c_str());
		M.RoomNew(1, "R", Id, 1, 0, 0, 0, "H", "", KVMANAGER_PRODUCT_ID, "", "", Block.Bytes, KVGAMEDATA_SIZE, 2,
		          1, 0, 0, "", "", 0);
	}
	M.MeasurePings();
	ASSERT_EQ(Net.Sent.size(), 5u);
	for (uint32_t I = 0; I < 5; ++I)
		EXPECT_EQ(Net.Sent[I].second >> 24, I + 1);
	Net.Now += 100;
	M.MeasurePings();
	ASSERT_EQ(Net.Sent.size(), 8u);
	EXPECT_EQ(Net.Sent[7].second >> 24, 8u);
	EXPECT_EQ(M.GetPingProber().GetSendBudget(), KVPING_SENDS_PER_SWEEP);
	M.GetPingProber().SetTransport(nullptr);
}

// Datagrams too short for the header length they announce, or for the
// reply's fields after it, are skipped; a read error ends the pass; a
// failed send closes the socket; no socket means no sends.
TEST(PingProberTest, ShortRepliesAreSkippedAndFailuresCloseTheSocket)
{
	FPingTransport Net;
	CPingProber Prober(&Net);
	Net.Incoming.push_back({0x4F, 0, 0, 0});
	Net.Incoming.push_back(std::vector<uint8_t>(20, 0x45));
	Net.Incoming.push_back(std::vector<uint8_t>(31, 0x45));
	Net.Incoming.push_back({});
	EXPECT_TRUE(Prober.Receive());
	EXPECT_EQ(Prober.GetReplyCount(), 0u);

	RoomPingRecord R = PingRoom("10.0.0.1");
	Net.SendResult = -1;
	Prober.SendEcho(R);
	EXPECT_FALSE(Net.IsOpen);
	Net.CanOpen = false;
	Net.Now += 20000;
	Prober.EndSweep();
	const size_t Sent = Net.Sent.size();
	Prober.SendEcho(R);
	EXPECT_EQ(Net.Sent.size(), Sent);
	EXPECT_FALSE(Prober.Receive());

	RoomPingRecord Nowhere = PingRoom("not.an.ip");
	Net.CanOpen = true;
	Prober.SendEcho(Nowhere);
	EXPECT_EQ(Net.Sent.size(), Sent) << "an address that does not parse gets nothing";
	EXPECT_NE(Nowhere.Sequence, 0) << "and times out like any other";
}
} // namespace
} // namespace OnlineTest
