// The reliable segment protocol between a connecting and a listening end on
// the loop-back interface, pumped by the test with the library's clock in
// its hand: the handshake, a transfer larger than the window in both
// directions, acknowledgement and in-order delivery, keep-alive and idle
// time-out, the close, and the segments that must be dropped.
#include "client/ServiceTestSupport.h"

#include "online/KVMessageHeader.h"
#include "online/KVNet.h"
#include "online/clKVMessage.h"
#include "online/clSRPKVConnect.h"
#include "online/clSRProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace OnlineTest
{
namespace
{
uint16_t FreeUdpPort()
{
	clUDPSocket Probe;
	if (!Probe.Bind(0, 0, false, false))
		return 0;
	return Probe.GetLocalPort();
}

class SegmentProtocolTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		Port = FreeUdpPort();
		ASSERT_NE(Port, 0);
		ASSERT_TRUE(Server.Listen(Port));
	}
	void TearDown() override
	{
		clSRPTransport::SetSendFilter(nullptr, nullptr);
		Accepted.reset();
		KVClock_SetSource(nullptr);
	}
	// Both ends pumped until the condition holds; the bound only ends a broken test.
	template <typename Condition> bool PumpUntil(Condition Done)
	{
		for (int I = 0; I < 2000; ++I)
		{
			Client.Pump();
			if (!Accepted)
				Accepted.reset(Server.Accept());
			else
				Accepted->Pump();
			if (Done())
				return true;
		}
		return false;
	}
	// The same with a second of the clock passing each round, so that
	// lost segments are sent again.
	template <typename Condition> bool PumpTickingUntil(Condition Done, int Rounds = 20000)
	{
		for (int I = 0; I < Rounds; ++I)
		{
			GClock += 1;
			if (PumpUntil([&] { return true; }) && Done())
				return true;
		}
		return false;
	}
	bool Establish()
	{
		return Client.Connect(KVNet_ParseAddress("127.0.0.1"), Port, 0, false) &&
		       PumpUntil([&] { return Client.GetState() == KVSRP_ESTABLISHED && Accepted; });
	}

	uint16_t Port = 0;
	clSRPServer Server;
	clSRPClient Client;
	std::unique_ptr<clSRProtocol> Accepted;
};

TEST_F(SegmentProtocolTest, AHandshakeThenATransferLargerThanTheWindowArrivesInOrder)
{
	ASSERT_TRUE(Establish());
	EXPECT_EQ(Accepted->GetState(), KVSRP_ESTABLISHED);
	EXPECT_FALSE(Client.Connect(KVNet_ParseAddress("127.0.0.1"), Port, 0, false)) << "only from closed";

	std::vector<uint8_t> Sent(KVSRP_SEGMENT_DATA * 12 + 7);
	for (size_t I = 0; I < Sent.size(); ++I)
		Sent[I] = static_cast<uint8_t>(I * 7 + 3);
	ASSERT_EQ(Client.Write(Sent.data(), static_cast<uint32_t>(Sent.size())), Sent.size());
	EXPECT_EQ(Client.Write(Sent.data(), 1), 0u) << "more than the limit waits";
	Client.Pump();
	EXPECT_EQ(Client.GetUnacknowledged(), KVSRP_WINDOW) << "never more than the window";

	ASSERT_TRUE(PumpUntil([&] { return Accepted->Available() == Sent.size(); }));
	std::vector<uint8_t> Got(Sent.size());
	ASSERT_TRUE(Accepted->Read(Got.data(), static_cast<uint32_t>(Got.size()), false));
	EXPECT_EQ(Got, Sent);
	ASSERT_TRUE(PumpUntil([&] { return Client.IsIdle(); })) << "every segment acknowledged";

	const char Answer[] = "answer";
	ASSERT_EQ(Accepted->Write(Answer, sizeof(Answer)), sizeof(Answer));
	ASSERT_TRUE(PumpUntil([&] { return Client.Available() == sizeof(Answer); }));
	char Peeked[sizeof(Answer)] = {};
	ASSERT_TRUE(Client.Read(Peeked, sizeof(Peeked), true));
	EXPECT_STREQ(Peeked, Answer);
	EXPECT_EQ(Client.Available(), sizeof(Answer)) << "a peek takes nothing";

	Client.Close();
	ASSERT_TRUE(PumpUntil([&] { return Accepted->GetState() == KVSRP_CLOSED || Accepted->GetState() == KVSRP_CLOSING; }));
	EXPECT_EQ(Client.Write(Answer, 1), 0u);
}

// One segment in ten lost on the way out of every transport, chosen by a
// seeded generator in the order the segments go out.
struct FLoss
{
	std::mt19937 Generator;
	uint32_t Passed = 0;
	uint32_t Lost = 0;
	explicit FLoss(uint32_t Seed) : Generator(Seed) {}
	static bool Filter(const clSegment&, void* Context)
	{
		FLoss& Self = *static_cast<FLoss*>(Context);
		const bool Pass = Self.Generator() % 10 != 0;
		++(Pass ? Self.Passed : Self.Lost);
		return Pass;
	}
};

// With loss from the first handshake segment on, a stream of many windows
// in each direction arrives whole: every segment once and in order, the
// lost data and the lost acknowledgements made good by retransmission.
TEST_F(SegmentProtocolTest, UnderTenPercentLossEverySegmentArrivesOnceAndInOrder)
{
	for (const uint32_t Seed : {1u, 7u, 2026u})
	{
		SCOPED_TRACE(Seed);
		Client.Reset();
		Accepted.reset();
		FLoss Loss(Seed);
		clSRPTransport::SetSendFilter(&FLoss::Filter, &Loss);
		ASSERT_TRUE(Client.Connect(KVNet_ParseAddress("127.0.0.1"), Port, 0, false));
		ASSERT_TRUE(PumpTickingUntil([&] { return Client.GetState() == KVSRP_ESTABLISHED && Accepted; }, 40));

		const size_t Total = 150 * KVSRP_SEGMENT_DATA + 11;
		const auto Stream = [&](size_t At, uint32_t Salt) { return static_cast<uint8_t>((At * 31 + At / 256 + Salt) & 0xFF); };
		std::vector<uint8_t> Up(Total), Down(Total);
		for (size_t I = 0; I < Total; ++I)
		{
			Up[I] = Stream(I, Seed);
			Down[I] = Stream(I, Seed + 101);
		}
		size_t UpSent = 0, DownSent = 0;
		std::vector<uint8_t> UpGot, DownGot;
		const auto Feed = [](clSRProtocol& End, const std::vector<uint8_t>& From, size_t& Sent) {
			const uint32_t Chunk = static_cast<uint32_t>(std::min<size_t>(From.size() - Sent, 400));
			if (Chunk)
				Sent += End.Write(From.data() + Sent, Chunk);
		};
		const auto Drain = [](clSRProtocol& End, std::vector<uint8_t>& Into) {
			const uint32_t Count = End.Available();
			if (!Count)
				return;
			const size_t At = Into.size();
			Into.resize(At + Count);
			End.Read(Into.data() + At, Count, false);
		};
		ASSERT_TRUE(PumpTickingUntil([&] {
			Feed(Client, Up, UpSent);
			Feed(*Accepted, Down, DownSent);
			Drain(*Accepted, UpGot);
			Drain(Client, DownGot);
			return UpGot.size() >= Total && DownGot.size() >= Total && Client.IsIdle() && Accepted->IsIdle();
		}));
		EXPECT_EQ(Client.GetState(), KVSRP_ESTABLISHED);
		EXPECT_EQ(Accepted->GetState(), KVSRP_ESTABLISHED);
		EXPECT_TRUE(UpGot == Up) << "client to server";
		EXPECT_TRUE(DownGot == Down) << "server to client";
		PumpTickingUntil([] { return false; }, 30);
		EXPECT_EQ(Client.Available() + Accepted->Available(), 0u) << "nothing delivered twice";
		// The close goes through the same loss: both ends are closed well
		// before the silent end's idle time-out could have closed it.
		Client.Close();
		bool ClientOpen = true, AcceptedOpen = true;
		EXPECT_TRUE(PumpTickingUntil(
		    [&] {
			    ClientOpen = ClientOpen && Client.GetState() != KVSRP_CLOSED;
			    AcceptedOpen = AcceptedOpen && Accepted->GetState() != KVSRP_CLOSED;
			    return !ClientOpen && !AcceptedOpen;
		    },
		    120));
		EXPECT_GT(Loss.Lost * 20, Loss.Passed) << "the loss really happened";
		clSRPTransport::SetSendFilter(nullptr, nullptr);
	}
}

// Each segment of a short exchange lost once on its own, the handshake's
// too: the connection still comes up and the data arrives once, in order.
TEST_F(SegmentProtocolTest, AnySingleLostSegmentIsMadeGood)
{
	struct FDrop
	{
		uint16_t Flags;
		int Nth; // the how-manyth segment with those flags is the first lost
		int Times;
		// Only the client's pure acknowledgements count.
		bool ClientAcksOnly;
		uint16_t ClientId = 0;
		int Seen = 0;
		int Dropped = 0;
		static bool Filter(const clSegment& Segment, void* Context)
		{
			FDrop& Self = *static_cast<FDrop*>(Context);
			if (Segment.Flags() != Self.Flags)
				return true;
			if (Self.ClientAcksOnly && (Segment.Field(2) == Self.ClientId || Segment.DataLength() != 0))
				return true;
			++Self.Seen;
			if (Self.Seen < Self.Nth || Self.Seen >= Self.Nth + Self.Times)
				return true;
			++Self.Dropped;
			return false;
		}
	};
	const uint16_t Ack = KVSRP_FLAGS | KVSRP_ACK;
	const size_t Three = 3 * KVSRP_SEGMENT_DATA + 5; // more than one segment, less than the window
	const struct
	{
		const char* Name;
		uint16_t Flags;
		int Nth;
		int Times;
		bool ClientAcksOnly;
		size_t Bytes;
	} Cases[] = {
	    {"the handshake", KVSRP_FLAGS | KVSRP_SYN, 1, 1, false, Three},
	    {"its answer", KVSRP_FLAGS | KVSRP_SYN | KVSRP_ACK, 1, 1, false, Three},
	    {"two acknowledgements of the answer, nothing to send", Ack, 1, 2, true, 0},
	    {"the first data", KVSRP_FLAGS, 1, 1, false, Three},
	    {"the second data", KVSRP_FLAGS, 2, 1, false, Three},
	    {"the first data's acknowledgement", Ack, 2, 1, false, Three},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Client.Reset();
		Accepted.reset();
		FDrop Drop{Case.Flags, Case.Nth, Case.Times, Case.ClientAcksOnly};
		clSRPTransport::SetSendFilter(&FDrop::Filter, &Drop);
		ASSERT_TRUE(Client.Connect(KVNet_ParseAddress("127.0.0.1"), Port, 0, false));
		Drop.ClientId = Client.GetOwnId();
		// The client writes as soon as it is up.
		std::vector<uint8_t> Sent(Case.Bytes);
		for (size_t I = 0; I < Sent.size(); ++I)
			Sent[I] = static_cast<uint8_t>(I * 13 + 1);
		size_t Written = 0;
		std::vector<uint8_t> Got;
		const bool Done = PumpTickingUntil(
		    [&] {
			    const uint32_t Chunk = static_cast<uint32_t>(std::min<size_t>(Sent.size() - Written, 400));
			    if (Chunk)
				    Written += Client.Write(Sent.data() + Written, Chunk);
			    if (Accepted && Accepted->Available())
			    {
				    const size_t At = Got.size();
				    Got.resize(At + Accepted->Available());
				    Accepted->Read(Got.data() + At, static_cast<uint32_t>(Got.size() - At), false);
			    }
			    return Accepted && Got.size() >= Sent.size() && Client.IsIdle();
		    },
		    60);
		EXPECT_GT(Drop.Dropped, 0);
		ASSERT_TRUE(Done);
		EXPECT_TRUE(Got == Sent);
		EXPECT_EQ(Accepted->GetState(), KVSRP_ESTABLISHED);
		clSRPTransport::SetSendFilter(nullptr, nullptr);
	}
}

// An acknowledgement that rode on a segment is not sent again with that
// segment's later copies: by the time a copy arrives, the index it names can
// hold another segment, one that never arrived. Here the client's segment
// carrying the acknowledgement of the server's segment S is lost; S is sent
// again and acknowledged, the server's window comes round to S's index with
// a segment that is lost too, and only then does the client's copy go out.
TEST_F(SegmentProtocolTest, ALaterCopyOfASegmentCarriesNoOldAcknowledgement)
{
	ASSERT_TRUE(Establish());
	// Fixed time-outs, taken at the first round trip of each end.
	ASSERT_TRUE(Client.SetMinRetransmitTimeout(6) && Client.SetMaxRetransmitTimeout(6));
	ASSERT_TRUE(Accepted->SetMinRetransmitTimeout(4) && Accepted->SetMaxRetransmitTimeout(4));
	uint8_t Byte = 1;
	ASSERT_EQ(Client.Write(&Byte, 1), 1u);
	ASSERT_EQ(Accepted->Write(&Byte, 1), 1u);
	ASSERT_TRUE(PumpUntil([&] { return Client.Available() == 1 && Accepted->Available() == 1; }));
	ASSERT_TRUE(Client.Read(&Byte, 1, false) && Accepted->Read(&Byte, 1, false));
	ASSERT_TRUE(PumpUntil([&] { return Client.IsIdle() && Accepted->IsIdle(); }));

	struct FStale
	{
		uint16_t ClientId = 0;
		bool LostClientData = false;
		int First = -1; // the index of S
		bool LostLater = false;
		static bool Filter(const clSegment& Segment, void* Context)
		{
			FStale& Self = *static_cast<FStale*>(Context);
			if (Segment.DataLength() == 0 || (Segment.Flags() & KVSRP_SYN))
				return true;
			if (Segment.Field(2) != Self.ClientId)
			{
				const bool Lose = !Self.LostClientData;
				Self.LostClientData = true;
				return !Lose;
			}
			if (Self.First < 0)
				Self.First = Segment.Field(8);
			else if (Segment.Field(8) == Self.First && Segment.Bytes[KVSRP_HEADER_SIZE] != 'S' && !Self.LostLater)
			{
				Self.LostLater = true;
				return false;
			}
			return true;
		}
	} Stale;
	Stale.ClientId = Client.GetOwnId();
	clSRPTransport::SetSendFilter(&FStale::Filter, &Stale);
	const std::vector<uint8_t> S(100, 'S');
	ASSERT_EQ(Accepted->Write(S.data(), 100), 100u);
	Accepted->Pump();
	ASSERT_EQ(Client.Write("D", 1), 1u);
	Client.Pump(); // takes S and sends D with its acknowledgement: lost
	ASSERT_TRUE(Stale.LostClientData);

	GClock += 4;
	ASSERT_TRUE(PumpUntil([&] { return Accepted->GetUnacknowledged() == 0; })) << "S again, acknowledged again";
	std::vector<uint8_t> Later(2 * KVSRP_WINDOW * KVSRP_SEGMENT_DATA);
	for (size_t I = 0; I < Later.size(); ++I)
		Later[I] = static_cast<uint8_t>('a' + I % 20);
	size_t Written = 0;
	std::vector<uint8_t> Got;
	const auto Exchange = [&] {
		const uint32_t Chunk = static_cast<uint32_t>(std::min<size_t>(Later.size() - Written, 400));
		if (Chunk)
			Written += Accepted->Write(Later.data() + Written, Chunk);
		const uint32_t Count = Client.Available();
		if (Count)
		{
			Got.resize(Got.size() + Count);
			Client.Read(Got.data() + Got.size() - Count, Count, false);
		}
		return Stale.LostLater;
	};
	ASSERT_TRUE(PumpUntil(Exchange)) << "the window came round to S's index";
	GClock += 2; // the client's copy of D goes out before the server's copy of the lost segment
	ASSERT_TRUE(PumpTickingUntil([&] { return Exchange() && Got.size() == 100 + Later.size(); }, 60));
	EXPECT_TRUE(std::equal(Later.begin(), Later.end(), Got.begin() + 100));
	EXPECT_EQ(Accepted->Available(), 1u) << "D arrived";
}

// Handshakes to the listener: each new client gets one waiting end (seen in
// the ids its answers carry), a handshake sent again makes no second one,
// and a flood stops at the cap.
TEST_F(SegmentProtocolTest, AListenerKeepsOneWaitingEndAClientUpToItsCap)
{
	struct FAnswered
	{
		std::set<uint16_t> Ends;
		static bool Filter(const clSegment& Segment, void* Context)
		{
			if (Segment.Flags() == (KVSRP_FLAGS | KVSRP_SYN | KVSRP_ACK))
				static_cast<FAnswered*>(Context)->Ends.insert(Segment.Field(14));
			return false; // nothing reaches the made-up clients
		}
	};
	const auto Handshake = [&](clSRPServer& Listener, uint16_t ClientId) {
		clSegment* Syn = new clSegment;
		Syn->Address = KVNet_ParseAddress("127.0.0.1");
		Syn->Port = 4000;
		Syn->Bytes.assign(KVSRP_HEADER_SIZE + KVSRP_HANDSHAKE_SIZE, 0);
		Syn->SetField(4, KVSRP_HANDSHAKE_SIZE);
		Syn->SetField(6, KVSRP_FLAGS | KVSRP_SYN);
		Syn->SetField(12, KVSRP_WINDOW);
		Syn->SetField(14, ClientId);
		Syn->SetField(18, KVSRP_SEGMENT_DATA);
		Syn->SetField(0, KVSRP_Checksum(Syn->Bytes.data(), static_cast<uint32_t>(Syn->Bytes.size()), 0));
		Listener.Input(Syn);
	};
	const struct
	{
		const char* Name;
		uint16_t Clients;
		uint16_t Repeats;
		size_t Answered;
	} Cases[] = {
	    {"one client", 1, 1, 1},
	    {"one client five times", 1, 5, 1},
	    {"as many as the cap", KVSRP_MAX_HALF_OPEN, 1, KVSRP_MAX_HALF_OPEN},
	    {"a flood", 3 * KVSRP_MAX_HALF_OPEN, 1, KVSRP_MAX_HALF_OPEN},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FAnswered Answered;
		clSRPTransport::SetSendFilter(&FAnswered::Filter, &Answered);
		auto Listener = std::make_unique<clSRPServer>();
		ASSERT_TRUE(Listener->Listen(FreeUdpPort()));
		for (uint16_t Repeat = 0; Repeat < Case.Repeats; ++Repeat)
		{
			for (uint16_t Id = 1; Id <= Case.Clients; ++Id)
				Handshake(*Listener, Id);
			EXPECT_EQ(Listener->Accept(), nullptr);
		}
		EXPECT_EQ(Answered.Ends.size(), Case.Answered);
		Listener.reset(); // its waiting ends' aborts are lost too
		clSRPTransport::SetSendFilter(nullptr, nullptr);
	}
}

// After the keep-alive interval without traffic an empty segment goes out
// and is acknowledged; with no segment at all for the idle time-out the
// connection aborts.
TEST_F(SegmentProtocolTest, KeepAliveAndIdleTimeOut)
{
	ASSERT_TRUE(Establish());
	ASSERT_TRUE(PumpUntil([&] { return Client.IsIdle() && Accepted->IsIdle(); }));
	GClock += 56;
	Client.Pump();
	EXPECT_EQ(Client.GetUnacknowledged(), 1u) << "the keep-alive";
	ASSERT_TRUE(PumpUntil([&] { return Client.GetUnacknowledged() == 0; }));

	Accepted.reset(); // the other end goes silent (its abort is not heard once it is gone)
	GClock += 301;
	bool Alive = true;
	for (int I = 0; I < 3 && Alive; ++I)
		Alive = Client.Pump();
	EXPECT_FALSE(Alive);
}

// Service messages framed onto the stream: a message of no more than its
// header is read without waiting for more, a pump takes at most 101, and a
// stream that does not frame closes the connection.
TEST_F(SegmentProtocolTest, ServiceMessagesTravelFramedAndAPumpTakesAtMost101)
{
	auto* Near = new clSRPClient;
	ASSERT_TRUE(Near->Connect(KVNet_ParseAddress("127.0.0.1"), Port, 0, false));
	clSRProtocol* Far = nullptr;
	for (int I = 0; I < 2000 && !(Far && Near->GetState() == KVSRP_ESTABLISHED); ++I)
	{
		Near->Pump();
		if (!Far)
			Far = Server.Accept();
		else
			Far->Pump();
	}
	ASSERT_TRUE(Far);
	clSRPKVConnect Sender(Near, 0, 8, 2, 300);
	clSRPKVConnect Receiver(Far, 0, 2, 8, 300);
	EXPECT_TRUE(Sender.IsConnected());

	for (int I = 0; I < 150; ++I)
		ASSERT_TRUE(Sender.PostMessage(77, nullptr));
	const uint32_t Expected = 150 * KVHEADERSIZE;
	for (int I = 0; I < 5000 && Far->Available() < Expected; ++I)
	{
		Sender.Pump();
		Far->Pump();
	}
	ASSERT_EQ(Far->Available(), Expected);
	ASSERT_TRUE(Receiver.Pump());
	EXPECT_EQ(Receiver.GetReceiveQueue().GetEntryCount(), 101u);
	ASSERT_TRUE(Receiver.Pump());
	EXPECT_EQ(Receiver.GetReceiveQueue().GetEntryCount(), 150u);
	clMessage* First = Receiver.TakeMessage();
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First->GetType(), 77);
	delete First;

	// Bytes that announce no possible message.
	const uint8_t Broken[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
	ASSERT_EQ(Near->Write(Broken, sizeof(Broken)), sizeof(Broken));
	bool Up = true;
	for (int I = 0; I < 5000 && Up; ++I)
	{
		Near->Pump();
		Up = Receiver.Pump() && Far->GetState() == KVSRP_ESTABLISHED;
	}
	EXPECT_FALSE(Up);
}

// A quiet minute in steps of five seconds: with its keep-alive at a third
// of the idle time-out (as the port discovery sets it) the link lives; with
// both equal, as long as the time-out, the keep-alive always comes too late.
TEST_F(SegmentProtocolTest, AKeepAliveShorterThanTheIdleTimeOutKeepsAQuietLinkAlive)
{
	for (const uint32_t KeepAlive : {8u, 25u})
	{
		SCOPED_TRACE(KeepAlive);
		Client.Reset();
		Accepted.reset();
		Client.SetKeepAliveInterval(KeepAlive);
		Client.SetIdleTimeout(25);
		ASSERT_TRUE(Establish());
		Accepted->SetKeepAliveInterval(1000);
		Accepted->SetIdleTimeout(1000);
		bool Alive = true;
		for (int Step = 0; Step < 12 && Alive; ++Step)
		{
			GClock += 5;
			Alive = Client.Pump();
			Accepted->Pump();
			PumpUntil([&] { return Client.GetUnacknowledged() == 0 || Client.GetState() != KVSRP_ESTABLISHED; });
			Alive = Alive && Client.GetState() == KVSRP_ESTABLISHED;
		}
		EXPECT_EQ(Alive, KeepAlive < 25);
	}
}

// An end that has taken a handshake, fed segments by the test: no
// transport, so what it sends goes nowhere and only its windows show.
class FAcceptedEnd : public clSRProtocol
{
public:
	clSegment Syn;
	FAcceptedEnd()
	{
		Syn.Address = 0x0100007F;
		Syn.Port = 4000;
		Syn.Bytes.assign(KVSRP_HEADER_SIZE + KVSRP_HANDSHAKE_SIZE, 0);
		Syn.SetField(6, KVSRP_FLAGS | KVSRP_SYN);
		Syn.SetField(12, 10);
		Syn.SetField(14, 5);
		Syn.SetField(18, 536);
		AcceptFrom(Syn, nullptr, 1, 2000);
	}
	// A segment from the peer (or from another port), its checksum right.
	void Give(uint16_t Flags, uint16_t Sequence, uint16_t Acked, size_t DataLength = 0, uint16_t Port = 4000)
	{
		GiveChanged(Flags, Sequence, Acked, DataLength, Port, nullptr);
	}
	// The same with one change made before the checksum is computed.
	void GiveChanged(uint16_t Flags, uint16_t Sequence, uint16_t Acked, size_t DataLength, uint16_t Port,
	                 void (*Change)(clSegment&))
	{
		clSegment* S = new clSegment;
		S->Address = Syn.Address;
		S->Port = Port;
		S->Bytes.assign(KVSRP_HEADER_SIZE + DataLength, 0x61);
		S->SetField(2, 1);
		S->SetField(4, static_cast<uint16_t>(DataLength));
		S->SetField(6, Flags);
		S->SetField(8, Sequence);
		S->SetField(10, Acked);
		if (Change)
			Change(*S);
		S->SetField(0, 0);
		S->SetField(0, KVSRP_Checksum(S->Bytes.data(), static_cast<uint32_t>(S->Bytes.size()), OwnSeed));
		Input(S);
		Pump();
	}
};

// Past the handshake an end hears only its peer's address and port: a
// segment that is right in every other way but comes from elsewhere is
// dropped.
TEST(SegmentPeerTest, SegmentsFromAnotherSourceAreDropped)
{
	FAcceptedEnd End;
	ASSERT_EQ(End.GetState(), KVSRP_ACCEPTED);
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 0, 0, 4001);
	EXPECT_EQ(End.GetState(), KVSRP_ACCEPTED) << "another port";
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 0);
	EXPECT_EQ(End.GetState(), KVSRP_ESTABLISHED);
}

// Every field of a segment is checked: one that is right but for a single
// field does not complete the handshake it acknowledges.
TEST(SegmentPeerTest, ASegmentWithAnyFieldWrongIsDropped)
{
	struct FCase
	{
		const char* Name;
		uint16_t Flags;
		uint16_t Sequence;
		size_t DataLength;
		void (*Change)(clSegment&);
	};
	const uint16_t AckFlags = KVSRP_FLAGS | KVSRP_ACK;
	const FCase Cases[] = {
	    {"another end's id", AckFlags, KVSRP_NO_SEQUENCE, 0, [](clSegment& S) { S.SetField(2, 2); }},
	    {"more data claimed than came", AckFlags, 0, 4, [](clSegment& S) { S.SetField(4, 5); }},
	    {"a sequence beyond the window's range", AckFlags, 20, 0, nullptr},
	    {"an acknowledged index beyond the range", AckFlags, KVSRP_NO_SEQUENCE, 0,
	     [](clSegment& S) { S.SetField(10, 20); }},
	    {"a handshake without its data", AckFlags | KVSRP_SYN, 0, 0, nullptr},
	    {"a bit that is always clear", AckFlags | 0x0100, KVSRP_NO_SEQUENCE, 0, nullptr},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FAcceptedEnd End;
		End.GiveChanged(C.Flags, C.Sequence, 0, C.DataLength, 4000, C.Change);
		EXPECT_EQ(End.GetState(), KVSRP_ACCEPTED);
		EXPECT_EQ(End.Available(), 0u);
		End.Give(AckFlags, 0, 0, 4);
		EXPECT_EQ(End.GetState(), KVSRP_ESTABLISHED) << "the same without the fault";
		EXPECT_EQ(End.Available(), 4u);
	}
}

// A pure acknowledgement frees its slot; one for a later slot frees it but
// the window moves on only once the first is acknowledged.
TEST(SegmentPeerTest, TheSendWindowMovesOnWithItsFirstSlot)
{
	FAcceptedEnd End;
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 0);
	ASSERT_EQ(End.GetState(), KVSRP_ESTABLISHED);
	const std::vector<uint8_t> Data(3 * KVSRP_SEGMENT_DATA, 7);
	ASSERT_EQ(End.Write(Data.data(), static_cast<uint32_t>(Data.size())), Data.size());
	End.Pump();
	ASSERT_EQ(End.GetUnacknowledged(), 3u);
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 2);
	EXPECT_EQ(End.GetUnacknowledged(), 3u) << "slot 1 is still first";
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 1);
	EXPECT_EQ(End.GetUnacknowledged(), 1u);
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 9);
	EXPECT_EQ(End.GetUnacknowledged(), 1u) << "outside the window";
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 3);
	EXPECT_TRUE(End.IsIdle());
}

// A repeated handshake segment is acknowledged again, but the index it
// acknowledges is the handshake's, never taken for one of our data.
TEST(SegmentPeerTest, ARepeatedHandshakeFreesNoData)
{
	FAcceptedEnd End;
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 0);
	ASSERT_EQ(End.GetState(), KVSRP_ESTABLISHED);
	const std::vector<uint8_t> Data(2 * KVSRP_SEGMENT_DATA, 7);
	ASSERT_EQ(End.Write(Data.data(), static_cast<uint32_t>(Data.size())), Data.size());
	End.Pump();
	ASSERT_EQ(End.GetUnacknowledged(), 2u);
	End.GiveChanged(KVSRP_FLAGS | KVSRP_SYN | KVSRP_ACK, 0, 1, KVSRP_HANDSHAKE_SIZE, 4000,
	                [](clSegment& S) { S.SetField(14, 5); });
	EXPECT_EQ(End.GetUnacknowledged(), 2u);
	EXPECT_EQ(End.Available(), 0u) << "nor is it data";
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 1);
	EXPECT_EQ(End.GetUnacknowledged(), 1u);
}

// A receive buffer over its limit holds the next segments back (and so
// their acknowledgements) until the owner reads.
TEST(SegmentPeerTest, AFullReceiveBufferHoldsSegmentsBackUntilRead)
{
	FAcceptedEnd End;
	End.Give(KVSRP_FLAGS | KVSRP_ACK, KVSRP_NO_SEQUENCE, 0);
	End.SetReceiveBufferLimit(100);
	End.Give(KVSRP_FLAGS, 1, 0, 300);
	End.Give(KVSRP_FLAGS, 2, 0, 50);
	End.Give(KVSRP_FLAGS, 0, 0, 200);
	EXPECT_EQ(End.Available(), 200u) << "in order, and no more once over the limit";
	std::vector<uint8_t> Sink(500);
	ASSERT_TRUE(End.Read(Sink.data(), 200, false));
	End.Pump();
	EXPECT_EQ(End.Available(), 300u);
	ASSERT_TRUE(End.Read(Sink.data(), 300, false));
	End.Pump();
	EXPECT_EQ(End.Available(), 50u);
}

// Ends that share a transport get distinct ids that do not count up, so
// that an off-path sender cannot guess which id a connection answers to.
TEST(SegmentTransportTest, EndsGetDistinctIdsThatDoNotCountUp)
{
	std::vector<std::unique_ptr<clSRProtocol>> Ends;
	std::vector<uint16_t> Ids;
	for (int I = 0; I < 16; ++I)
	{
		Ends.push_back(std::make_unique<clSRPClient>());
		ASSERT_TRUE(Ends.back()->Connect(KVNet_ParseAddress("127.0.0.1"), 9, 0, false));
		Ids.push_back(Ends.back()->GetOwnId());
		EXPECT_NE(Ids.back(), 0) << "0 is the listener's";
	}
	std::vector<uint16_t> Sorted = Ids;
	std::sort(Sorted.begin(), Sorted.end());
	EXPECT_EQ(std::unique(Sorted.begin(), Sorted.end()), Sorted.end()) << "distinct";
	std::vector<uint16_t> Counting(Ids.size());
	for (size_t I = 0; I < Counting.size(); ++I)
		Counting[I] = static_cast<uint16_t>(I + 1);
	EXPECT_NE(Ids, Counting);
}

TEST(SegmentChecksumTest, OddLengthsSignExtendTheirFirstByte)
{
	const uint8_t High[] = {0x00, 0x00, 0x90, 0x01, 0x02};
	const uint8_t Seed = 0x80;
	// The first byte is the seed's low byte: 0x80 read as -128; the pairs
	// start at the second byte (the seed's high byte and 0x90).
	uint32_t Sum = static_cast<uint32_t>(-128) + 0x9000 + 0x0201;
	Sum = (Sum >> 16) + (Sum & 0xFFFF);
	Sum += Sum >> 16;
	EXPECT_EQ(KVSRP_Checksum(High, sizeof(High), Seed), static_cast<uint16_t>(~Sum));
	uint32_t Unsigned = 0x80 + 0x9000 + 0x0201;
	Unsigned = (Unsigned >> 16) + (Unsigned & 0xFFFF);
	EXPECT_NE(KVSRP_Checksum(High, sizeof(High), Seed), static_cast<uint16_t>(~Unsigned));

	clSegment S;
	S.Bytes.assign(12, 0);
	S.SetField(6, KVSRP_FLAGS | KVSRP_ACK);
	EXPECT_TRUE(KVSRP_IsWellFormed(S));
	S.SetField(6, 0x3840);
	EXPECT_FALSE(KVSRP_IsWellFormed(S)) << "bits 7 to 11 are never set";
	S.SetField(6, KVSRP_FLAGS);
	S.Bytes.resize(11);
	EXPECT_FALSE(KVSRP_IsWellFormed(S));
}
} // namespace
} // namespace OnlineTest
