// Reliable end points over the in-memory rig: handshake, timers at their
// virtual times, the window, retransmission, ordering, fragments,
// keep-alive, silence and the orderly close.
#include "replication/Core/Buffer.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/RUDPSequence.h"
#include "replication/Transport/RoundTripEstimator.h"
#include "RUDPTestRig.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace Replication;
using namespace ReplicationTest;

namespace {

struct Completion {
    static void Record(RUDPEndPoint*, const Result& r, void* ctx) {
        auto* self = static_cast<Completion*>(ctx);
        self->codes.push_back(r.GetCode());
        self->times.push_back(Time::GetLayerTime().GetValue());
    }
    std::vector<uint32> codes;
    std::vector<uint64> times;
};

class RUDPEndPointTest : public ::testing::Test {
protected:
    Rig rig;
    RecordingEndPointListener client;
    RecordingEndPointListener& Server() { return rig.b.listener.endPointListener; }
    void Send(RUDPEndPoint* ep, const std::string& s, uint32 options = RUDPEndPoint::SendReliable) {
        Buffer* b = BufferOf(s);
        EXPECT_TRUE(ep->Send(*b, options));
        b->Release();
    }
};

TEST(RUDPSequenceTest, ComparesTheShortWayRound) {
    struct Case { uint16 a, b; int32 d; } cases[] = {
        {1, 0xFFFF, 2}, {0xFFFF, 1, -2}, {5, 5, 0}, {0x8000, 0, -0x8000}, {0x7FFF, 0, 0x7FFF}, {0, 0x7FFF, -0x7FFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(RUDPSequence::Difference(c.a, c.b), c.d) << c.a << " " << c.b;
        EXPECT_EQ(RUDPSequence::IsAfter(c.a, c.b), c.d > 0);
    }
    EXPECT_EQ(RUDPSequence::Add(0xFFFF, 2), 1);
}

TEST(RoundTripEstimatorTest, TimeoutFollowsTheSamples) {
    struct Case { std::vector<uint32> samples; uint32 timeout; uint32 smoothed; } cases[] = {
        {{}, 250, 250},
        {{100}, 100, 100},
        {{100, 100}, 100, 100},
        // e = 100: smoothed8 = 900, deviation4 = 100 -> (100 & ~3) + 112.
        {{100, 200}, 212, 112},
        // e = -50 after 100: smoothed8 = 750, deviation4 = 50 -> 48 + 93.
        {{100, 50}, 141, 93},
    };
    for (const auto& c : cases) {
        RoundTripEstimator rtt;
        for (uint32 s : c.samples) rtt.AddSample(s);
        EXPECT_EQ(rtt.GetTimeout(), c.timeout);
        if (!c.samples.empty()) {
            EXPECT_EQ(rtt.GetSmoothed(), c.smoothed);
        }
        EXPECT_EQ(rtt.GetLastSample(), c.samples.empty() ? 2000u : c.samples.back());
    }
}

TEST_F(RUDPEndPointTest, HandshakeExchangesSignaturesSessionsAndPayloads) {
    rig.b.listener.response = "welcome";
    RUDPEndPoint* ep = rig.a.rudp->GetEndPoint(rig.b.URL());
    ASSERT_NE(ep, nullptr);
    Buffer* request = BufferOf("hello");
    Buffer response(16);
    Completion done;
    EXPECT_TRUE(ep->Connect(request, &response, &Completion::Record, &done, 5000));
    request->Release();
    rig.wire.Pump();
    ASSERT_EQ(done.codes, std::vector<uint32>{ResultCode::Success});
    EXPECT_TRUE(ep->IsConnected());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(response.GetData()), response.GetSize()), "welcome");
    ASSERT_EQ(rig.b.listener.requestPayloads, std::vector<std::string>{"hello"});
    ASSERT_EQ(rig.b.listener.accepted.size(), 1u);
    RUDPEndPoint* server = rig.b.listener.accepted[0];
    EXPECT_TRUE(server->IsAccepted());
    EXPECT_TRUE(server->IsNotConnected());
    EXPECT_EQ(ep->GetOutgoingSignature(), rig.b.rudp->Sign(rig.a.root.Address()));
    EXPECT_EQ(server->GetOutgoingSignature(), rig.a.rudp->Sign(rig.b.root.Address()));
    EXPECT_EQ(ep->GetPeerSessionID(), server->GetSessionID());
    EXPECT_EQ(server->GetPeerSessionID(), ep->GetSessionID());
    EXPECT_NE(ep->GetSessionID(), 0);

    // The first SYN: 14-byte header and checksum, session 0, signature 0.
    auto syns = rig.wire.Sent(rig.a.root.Address(), PacketType::SYN, 0, PacketFlag::Ack);
    ASSERT_EQ(syns.size(), 1u);
    const std::vector<uint8> expected = {0x1F, 0x1F, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(syns[0].bytes.size(), 15u);
    EXPECT_EQ(std::vector<uint8>(syns[0].bytes.begin(), syns[0].bytes.end() - 1), expected);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, LostSynIsRetransmittedWithLinearBackoffTwentyTimes) {
    rig.wire.script = [](Datagram&, std::vector<Datagram>&) { return false; };
    RUDPEndPoint* ep = rig.a.rudp->GetEndPoint(rig.b.URL());
    Completion done;
    const uint64 t0 = rig.clock.Get();
    ASSERT_TRUE(ep->Connect(nullptr, nullptr, &Completion::Record, &done, RUDPEndPoint::NoTimeout));
    rig.TickUntil([&] { return !done.codes.empty(); }, 60000);
    auto syns = rig.wire.Sent(rig.a.root.Address(), PacketType::SYN);
    ASSERT_EQ(syns.size(), 20u);
    // Each period is 250 ms times the count so far; a timer fires only once
    // its time has passed, one millisecond later on this clock.
    uint64 expected = t0;
    for (uint32 k = 0; k < syns.size(); ++k) {
        EXPECT_EQ(syns[k].sentAt, expected) << "transmission " << k + 1;
        expected += 250u * (k + 1) + 1;
    }
    ASSERT_EQ(done.codes, std::vector<uint32>{ResultCode::TransportOperationFailed});
    EXPECT_EQ(done.times[0], expected - 250u * 20 - 1 + 250u * 20 + 1);
    EXPECT_TRUE(ep->IsNotConnected());
    rig.a.rudp->ReleaseEndPoint(ep);
}

// An end point that is not connected any more connects again as a new
// connection: after a clean close, and after a connect that gave up (its
// CONNECT kept in the window, its SYN at 20 sends, the peer's session ID
// of a connection that is gone).
TEST(RUDPReconnectTest, AnEndPointNotConnectedAgainConnectsAfresh) {
    enum class Before { CleanClose, ConnectGaveUp };
    for (const Before before : {Before::CleanClose, Before::ConnectGaveUp}) {
        SCOPED_TRACE(before == Before::CleanClose ? "after a clean close" : "after a connect that gave up");
        Rig fresh;
        RecordingEndPointListener listener;
        RUDPEndPoint* ep = fresh.Connect(&listener);
        ASSERT_TRUE(ep->IsConnected());
        Completion done;
        if (before == Before::CleanClose) {
            ASSERT_TRUE(ep->Disconnect(&Completion::Record, &done, 5000));
            fresh.TickUntil([&] { return !done.codes.empty(); }, 5000);
            ASSERT_EQ(done.codes, std::vector<uint32>{ResultCode::Success});
            fresh.Tick(2);
            EXPECT_EQ(fresh.b.rudp->GetEndPointCount(), 0u);
        } else {
            // The peer forgets the connection and the SYN gets through, but
            // the CONNECT never does, so the try gives up.
            ASSERT_TRUE(ep->Disconnect(&Completion::Record, &done, 5000));
            fresh.TickUntil([&] { return !done.codes.empty(); }, 5000);
            fresh.Tick(2);
            fresh.wire.script = [](Datagram& d, std::vector<Datagram>&) { return d.Type() != PacketType::CONNECT; };
            Completion gaveUp;
            ASSERT_TRUE(ep->Connect(nullptr, nullptr, &Completion::Record, &gaveUp, RUDPEndPoint::NoTimeout));
            fresh.TickUntil([&] { return !gaveUp.codes.empty(); }, 60000);
            ASSERT_EQ(gaveUp.codes, std::vector<uint32>{ResultCode::TransportOperationFailed});
            fresh.wire.script = nullptr;
            fresh.Tick(6000);
        }
        ASSERT_TRUE(ep->IsNotConnected());
        const size_t synsBefore = fresh.wire.Sent(fresh.a.root.Address(), PacketType::SYN, 0, PacketFlag::Ack).size();
        Completion again;
        ASSERT_TRUE(ep->Connect(nullptr, nullptr, &Completion::Record, &again, 5000));
        fresh.wire.Pump();
        fresh.TickUntil([&] { return !again.codes.empty(); }, 5000);
        ASSERT_EQ(again.codes, std::vector<uint32>{ResultCode::Success});
        EXPECT_TRUE(ep->IsConnected());
        EXPECT_EQ(fresh.wire.Sent(fresh.a.root.Address(), PacketType::SYN, 0, PacketFlag::Ack).size(), synsBefore + 1);
        ASSERT_FALSE(fresh.b.listener.accepted.empty());
        RUDPEndPoint* server = fresh.b.listener.accepted.back();
        EXPECT_EQ(ep->GetPeerSessionID(), server->GetSessionID());
        Buffer* b = BufferOf("second life");
        EXPECT_TRUE(ep->Send(*b, RUDPEndPoint::SendReliable));
        b->Release();
        fresh.Tick(10);
        EXPECT_EQ(fresh.b.listener.endPointListener.messages.back(), "second life");
        fresh.a.rudp->ReleaseEndPoint(ep);
    }
}

TEST_F(RUDPEndPointTest, SynchronousConnectPumpsAndTimesOut) {
    class PumpJob : public Job {
    public:
        explicit PumpJob(Rig* rig) : Job(u"Pump"), m_rig(rig) {}
        void Execute() override { m_rig->Tick(); SetState(Ready); }
        Rig* m_rig;
    };
    PumpJob* pump = new PumpJob(&rig);
    pump->AddRef();
    rig.core.Scheduler()->AddPerPassJob(pump);
    RUDPEndPoint* ep = rig.a.rudp->GetEndPoint(rig.b.URL());
    EXPECT_TRUE(ep->Connect(nullptr, nullptr, nullptr, nullptr, 5000));
    EXPECT_TRUE(ep->IsConnected());
    EXPECT_EQ(ep->Connect(nullptr, nullptr, nullptr, nullptr, 5000).GetCode(), ResultCode::EndPointWrongState);

    // A peer that never answers: the wait ends at the time-out, not before.
    rig.wire.script = [](Datagram&, std::vector<Datagram>&) { return false; };
    StationURL nowhere = rig.b.URL();
    nowhere.SetAddress(String(u"127.0.0.9"));
    RUDPEndPoint* lost = rig.a.rudp->GetEndPoint(nowhere);
    const uint64 start = rig.clock.Get();
    EXPECT_EQ(lost->Connect(nullptr, nullptr, nullptr, nullptr, 1000).GetCode(), ResultCode::TransportStateTimeout);
    EXPECT_GE(rig.clock.Get() - start, 1000u);
    EXPECT_LT(rig.clock.Get() - start, 1200u);
    EXPECT_TRUE(lost->IsNotConnected());
    rig.core.Scheduler()->RemovePerPassJob(pump);
    pump->Release();
    rig.a.rudp->ReleaseEndPoint(lost);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, MessagesAreCutIntoNumberedFragmentsAndJoinedAgain) {
    struct Case { uint32 size; std::vector<uint8> firstFragments; uint32 packets; } cases[] = {
        {0, {0}, 1}, {1, {0}, 1}, {984, {0}, 1}, {985, {1, 0}, 2}, {300 * 984, {1, 2, 3}, 300},
    };
    RUDPEndPoint* ep = rig.Connect(&client);
    ASSERT_TRUE(ep->IsConnected());
    uint32 seed = 0;
    for (const auto& c : cases) {
        const std::size_t before = rig.wire.Sent(rig.a.root.Address(), PacketType::DATA, 0, PacketFlag::Ack).size();
        const std::string message = PatternOf(c.size, ++seed);
        Send(ep, message);
        rig.TickUntil([&] { return Server().messages.size() == seed; }, 10000);
        ASSERT_EQ(Server().messages.size(), seed);
        EXPECT_TRUE(Server().messages.back() == message) << c.size;
        auto data = rig.wire.Sent(rig.a.root.Address(), PacketType::DATA, 0, PacketFlag::Ack);
        // First transmissions only: the order of the fragments as cut.
        std::vector<uint8> fragments;
        std::set<uint16> seen;
        for (std::size_t i = before; i < data.size(); ++i)
            if (seen.insert(data[i].Sequence()).second) fragments.push_back(data[i].Fragment());
        ASSERT_EQ(fragments.size(), c.packets) << c.size;
        for (std::size_t i = 0; i < c.firstFragments.size(); ++i) EXPECT_EQ(fragments[i], c.firstFragments[i]);
        EXPECT_EQ(fragments.back(), 0);
        if (c.packets == 300) {
            EXPECT_EQ(fragments[254], 255);
            EXPECT_EQ(fragments[255], 1);
            EXPECT_EQ(fragments[298], 44);
        }
    }
    Buffer big(2000);
    big.SetSize(985);
    EXPECT_EQ(ep->Send(big, 0).GetCode(), ResultCode::InvalidArgument);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, WindowHoldsTheNinthPacketUntilTheFirstIsAcknowledged) {
    RUDPEndPoint* ep = rig.Connect(&client);
    bool holdAcks = true;
    std::vector<Datagram> held;
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>&) {
        if (holdAcks && d.from == rig.b.root.Address() && d.Type() == PacketType::DATA) {
            held.push_back(d);
            return false;
        }
        return true;
    };
    for (int i = 0; i < 9; ++i) Send(ep, "m" + std::to_string(i));
    rig.wire.Pump();
    auto data = rig.wire.Sent(rig.a.root.Address(), PacketType::DATA, 0, PacketFlag::Ack);
    ASSERT_EQ(data.size(), 8u);
    ASSERT_EQ(held.size(), 8u);
    EXPECT_EQ(ep->GetWindow().GetHeldCount(), 9u);
    holdAcks = false;
    rig.wire.inFlight.push_back(held[0]);
    rig.wire.Pump();
    data = rig.wire.Sent(rig.a.root.Address(), PacketType::DATA, 0, PacketFlag::Ack);
    ASSERT_EQ(data.size(), 9u);
    EXPECT_EQ(data[8].Sequence(), RUDPSequence::Add(data[0].Sequence(), 8));
    rig.TickUntil([&] { return Server().messages.size() == 9; }, 5000);
    EXPECT_EQ(Server().messages.size(), 9u);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, OnlyPacketsSentOnceFeedTheRoundTripEstimator) {
    std::vector<Datagram> held;
    uint8 holdType = PacketType::CONNECT;
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>&) {
        if (d.from == rig.b.root.Address() && d.Type() == holdType && (d.Flags() & PacketFlag::Ack)) {
            held.push_back(d);
            return false;
        }
        return true;
    };
    RUDPEndPoint* ep = rig.a.rudp->GetEndPoint(rig.b.URL());
    ep->SetListener(&client);
    EXPECT_EQ(ep->GetRetransmissionTimeout(), 250u);
    ep->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 60000);
    rig.wire.Pump();
    ASSERT_EQ(held.size(), 1u);
    rig.Tick(40);
    rig.wire.inFlight.push_back(held[0]);
    rig.wire.Pump();
    ASSERT_TRUE(ep->IsConnected());
    EXPECT_EQ(ep->GetLastRoundTrip(), 40u);
    EXPECT_EQ(ep->GetRetransmissionTimeout(), 40u);

    held.clear();
    holdType = PacketType::DATA;
    Send(ep, "x");
    rig.Tick(60);
    EXPECT_EQ(rig.wire.Sent(rig.a.root.Address(), PacketType::DATA, 0, PacketFlag::Ack).size(), 2u);
    holdType = 0xFF;
    rig.wire.inFlight.push_back(held.back());
    rig.wire.Pump();
    EXPECT_EQ(ep->GetWindow().GetHeldCount(), 0u);
    EXPECT_EQ(ep->GetLastRoundTrip(), 40u);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, DuplicatesAreAcknowledgedAgainButDeliveredOnce) {
    RUDPEndPoint* ep = rig.Connect(&client);
    rig.wire.script = [](Datagram& d, std::vector<Datagram>& extra) {
        extra.push_back(d);
        return true;
    };
    for (int i = 0; i < 5; ++i) Send(ep, "d" + std::to_string(i));
    rig.Tick(20);
    EXPECT_EQ(Server().messages, (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4"}));
    // Each copy of each packet is answered.
    EXPECT_GE(rig.wire.Sent(rig.b.root.Address(), PacketType::DATA, PacketFlag::Ack).size(), 10u);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, ReorderedPacketsAreDeliveredInOrder) {
    RUDPEndPoint* ep = rig.Connect(&client);
    std::vector<Datagram> stash;
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>& extra) {
        if (d.from != rig.a.root.Address()) return true;
        if (stash.empty()) {
            stash.push_back(d);
            return false;
        }
        extra.push_back(stash.back());
        stash.clear();
        return true;
    };
    for (int i = 0; i < 6; ++i) Send(ep, std::string(1, static_cast<char>('a' + i)));
    rig.Tick(600);
    EXPECT_EQ(Server().messages, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, KeepAlivePingsWhenIdleAndSilenceFaults) {
    RUDPEndPoint* ep = rig.Connect(&client);
    ASSERT_TRUE(ep->HasKeepAlive());
    const uint64 connected = rig.clock.Get();
    rig.Tick(3100);
    auto pings = rig.wire.Sent(rig.a.root.Address(), PacketType::PING, PacketFlag::NeedAck);
    ASSERT_GE(pings.size(), 3u);
    // Armed when the CONNECT acknowledgement came; fires once past 1000 ms.
    EXPECT_EQ(pings[0].sentAt, connected + 1001);
    EXPECT_EQ(pings[1].sentAt, pings[0].sentAt + 1001);
    EXPECT_TRUE(client.faults.empty());

    // The peer goes silent: the fault comes at the first keep-alive tick
    // more than 5000 ms after the last arrival.
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>&) { return d.from != rig.b.root.Address(); };
    const uint64 lastArrival = rig.clock.Get();
    rig.TickUntil([&] { return !client.faults.empty(); }, 8000);
    ASSERT_EQ(client.faults, std::vector<int>{RUDPEndPoint::FaultSilence});
    EXPECT_GT(client.faultTimes[0], lastArrival + 5000 - 1001);
    EXPECT_LE(client.faultTimes[0], lastArrival + 5000 + 1001);
    EXPECT_TRUE(ep->IsFaulty());
    rig.a.rudp->ReleaseEndPoint(ep);
}

// A cut longer than a packet's 20 transmissions (about 210 ms at the rig's
// round trip) while the keep-alive keeps silence away: the stream either
// delivers everything once the link is back, or the end point faults and
// refuses later sends. Never a stall with Send still reporting success.
TEST_F(RUDPEndPointTest, ACutLongerThanTheRetransmissionsDeliversEverythingOrFaults) {
    RUDPEndPoint* ep = rig.Connect(&client);
    ASSERT_TRUE(ep->IsConnected());
    Send(ep, "before");
    rig.Tick(5);
    bool cut = true;
    rig.wire.script = [&](Datagram&, std::vector<Datagram>&) { return !cut; };
    Send(ep, "during");
    rig.Tick(1000);
    cut = false;
    std::vector<std::string> sent = {"before", "during"};
    for (const char* text : {"after 1", "after 2"}) {
        Buffer* b = BufferOf(text);
        if (ep->Send(*b, RUDPEndPoint::SendReliable)) sent.push_back(text);
        b->Release();
        rig.Tick(100);
    }
    rig.Tick(3000);
    if (Server().messages != sent) {
        ASSERT_EQ(client.faults, std::vector<int>{RUDPEndPoint::FaultUndelivered});
        EXPECT_TRUE(ep->IsFaulty());
        // Only what was accepted before the fault may be missing.
        EXPECT_EQ(sent.size(), 2u);
        Buffer* b = BufferOf("later");
        EXPECT_EQ(ep->Send(*b, RUDPEndPoint::SendReliable).GetCode(), ResultCode::EndPointWrongState);
        b->Release();
    }
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, SilenceIsWatchedWithKeepAliveOff) {
    uint32 off = 0;
    ASSERT_TRUE(rig.a.rudp->SetOption(RUDPTransport::KeepAliveInterval, &off));
    RUDPEndPoint* ep = rig.Connect(&client);
    rig.wire.script = [](Datagram&, std::vector<Datagram>&) { return false; };
    const uint64 start = rig.clock.Get();
    rig.TickUntil([&] { return !client.faults.empty(); }, 12000);
    EXPECT_TRUE(rig.wire.Sent(rig.a.root.Address(), PacketType::PING).empty());
    ASSERT_EQ(client.faults, std::vector<int>{RUDPEndPoint::FaultSilence});
    EXPECT_GT(client.faultTimes[0], start + 5000);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, DisconnectWaitsBehindOutstandingData) {
    RUDPEndPoint* ep = rig.Connect(&client);
    bool dropData = true;
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>&) {
        return !(dropData && d.from == rig.a.root.Address() && d.Type() == PacketType::DATA);
    };
    Send(ep, "last words");
    Completion done;
    const uint64 asked = rig.clock.Get();
    ASSERT_TRUE(ep->Disconnect(&Completion::Record, &done, 10000));
    EXPECT_TRUE(ep->IsDisconnecting());
    dropData = false;
    rig.TickUntil([&] { return !done.codes.empty(); }, 5000);
    auto disconnects = rig.wire.Sent(rig.a.root.Address(), PacketType::DISCONNECT, 0, PacketFlag::Ack);
    ASSERT_FALSE(disconnects.empty());
    auto data = rig.wire.Sent(rig.a.root.Address(), PacketType::DATA, 0, PacketFlag::Ack);
    // The DISCONNECT went out at its first 500 ms check after the data was through.
    EXPECT_EQ(disconnects[0].sentAt, asked + 501);
    EXPECT_LT(data.back().sentAt, disconnects[0].sentAt);
    EXPECT_EQ(Server().messages, std::vector<std::string>{"last words"});
    EXPECT_EQ(done.codes, std::vector<uint32>{ResultCode::Success});
    EXPECT_TRUE(ep->IsNotConnected());
    EXPECT_EQ(Server().disconnects, 1);
    rig.Tick(2);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
    EXPECT_EQ(ep->Disconnect(nullptr, nullptr, 100).GetCode(), ResultCode::EndPointWrongState);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, ConnectRequestUnderANewSessionFaultsTheConnection) {
    RUDPEndPoint* ep = rig.Connect(&client);
    auto connects = rig.wire.Sent(rig.a.root.Address(), PacketType::CONNECT, 0, PacketFlag::Ack);
    ASSERT_FALSE(connects.empty());
    std::vector<uint8> again = connects[0].bytes;
    again[3] = static_cast<uint8>(again[3] + 1);
    RawPacket::Reseal(again);
    rig.wire.Inject(again, rig.a.root.Address(), rig.b.root.Address());
    EXPECT_EQ(Server().faults, std::vector<int>{RUDPEndPoint::FaultSessionChanged});
    rig.Tick(2);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, WrongFragmentDropsThePartialMessageOnly) {
    RUDPEndPoint* ep = rig.Connect(&client);
    int dataSeen = 0;
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>&) {
        if (d.from == rig.a.root.Address() && d.Type() == PacketType::DATA && !(d.Flags() & PacketFlag::Ack) &&
            ++dataSeen == 2) {
            d.bytes[10] = 7;
            RawPacket::Reseal(d.bytes);
        }
        return true;
    };
    Send(ep, PatternOf(3 * 984, 1));
    Send(ep, PatternOf(2 * 984, 2));
    rig.Tick(50);
    // The rest of the broken message is skipped too: only whole messages arrive.
    ASSERT_EQ(Server().messages.size(), 1u);
    EXPECT_TRUE(Server().messages[0] == PatternOf(2 * 984, 2));
    rig.a.rudp->ReleaseEndPoint(ep);
}

// A link of fixed one-way delay over the rig's wire: what the script keeps
// is held back and put on the wire once its time has come.
class SlowLink {
public:
    SlowLink(Rig& rig, uint64 delay) : m_rig(rig), m_delay(delay) {}
    // Takes the datagram off the wire; lost ones are never put back.
    void Hold(const Datagram& d) { m_held.emplace_back(m_rig.clock.Get() + m_delay, d); }
    template <typename Done>
    void TickUntil(Done done, uint32 limitMs) {
        for (uint32 ms = 0; ms < limitMs && !done(); ++ms) {
            for (auto it = m_held.begin(); it != m_held.end();) {
                if (it->first > m_rig.clock.Get()) {
                    ++it;
                    continue;
                }
                m_rig.wire.inFlight.push_back(it->second);
                it = m_held.erase(it);
            }
            m_rig.Tick();
        }
    }

private:
    Rig& m_rig;
    uint64 m_delay;
    std::vector<std::pair<uint64, Datagram>> m_held;
};

// The round trip learnt on an instant link is 0 ms. When the link then
// slows (a loaded host, a queue on the way), every packet is sent again
// before its acknowledgement can come back, so no new sample ever corrects
// the estimate: the retransmission period must still grow past the real
// round trip instead of spending every transmission at once.
TEST_F(RUDPEndPointTest, ALinkThatSlowsAfterAnInstantRoundTripStillDelivers) {
    RUDPEndPoint* ep = rig.Connect(&client);
    ASSERT_TRUE(ep->IsConnected());
    Send(ep, "learn");
    rig.Tick(5);
    ASSERT_EQ(ep->GetLastRoundTrip(), 0u);
    // Now each datagram takes 40 ms each way, and one in ten is lost.
    std::mt19937 random(20261215);
    SlowLink link(rig, 40);
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>&) {
        if (random() % 10 != 0) link.Hold(d);
        return false;
    };
    std::vector<std::string> sent = {"learn"};
    for (uint32 i = 0; i < 40; ++i) {
        sent.push_back(PatternOf(1 + i % 3 * 984, i));
        Send(ep, sent.back());
    }
    link.TickUntil([&] { return Server().messages.size() >= sent.size() || !client.faults.empty(); }, 60000);
    EXPECT_TRUE(client.faults.empty());
    ASSERT_EQ(Server().messages.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_TRUE(Server().messages[i] == sent[i]) << i;
    rig.a.rudp->ReleaseEndPoint(ep);
}

// While the oldest packet is missing, the acknowledgements of the ones
// behind it open nothing; once it is acknowledged the whole window goes out
// again, not one packet per acknowledgement from then on.
TEST_F(RUDPEndPointTest, TheWindowFillsAgainAfterALoss) {
    SlowLink link(rig, 10);
    bool lose = false;
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>&) {
        const bool data = d.from == rig.a.root.Address() && d.Type() == PacketType::DATA && !(d.Flags() & PacketFlag::Ack);
        if (data && lose) lose = false;
        else link.Hold(d);
        return false;
    };
    // The handshake crosses the same link, so the retransmission period is
    // the link's own round trip.
    RUDPEndPoint* ep = rig.a.rudp->GetEndPoint(rig.b.URL());
    ep->SetListener(&client);
    ep->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 60000);
    link.TickUntil([&] { return !ep->IsConnecting(); }, 1000);
    ASSERT_TRUE(ep->IsConnected());
    ASSERT_EQ(ep->GetLastRoundTrip(), 20u);
    std::vector<std::string> sent;
    lose = true;
    for (uint32 i = 0; i < 40; ++i) {
        sent.push_back("m" + std::to_string(i));
        Send(ep, sent.back());
    }
    const uint64 start = rig.clock.Get();
    link.TickUntil([&] { return Server().messages.size() >= sent.size(); }, 60000);
    EXPECT_EQ(Server().messages, sent);
    // One retransmission period, then five windows of eight at a 20 ms round
    // trip; one packet per round trip after the loss would take 640 ms more.
    EXPECT_LT(rig.clock.Get() - start, 250u);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPEndPointTest, ChaosDeliversEveryMessageOnceInOrderAcrossTheSequenceWrap) {
    std::mt19937 random(20261215);
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>& extra) {
        const uint32 roll = random() % 100;
        if (roll < 10) return false;
        if (roll < 13) extra.push_back(d);
        return true;
    };
    uint32 window = 64;
    ASSERT_TRUE(rig.a.rudp->SetOption(RUDPTransport::WindowSize, &window));
    RUDPEndPoint* ep = rig.Connect(&client);
    ASSERT_TRUE(ep->IsConnected());
    ASSERT_EQ(rig.b.listener.accepted.size(), 1u);
    RUDPEndPoint* peer = rig.b.listener.accepted[0];
    // Both ends go on numbering just short of the wrap once the handshake's
    // packets are all acknowledged, so a few thousand packets cross it.
    const uint16 first = 0x10000 - 150;
    ASSERT_TRUE(rig.TickUntil([&] { return ep->RenumberForTest(first) && peer->RenumberForTest(first); }, 60000));
    std::vector<std::string> sent;
    uint32 packets = 0;
    uint32 index = 0;
    // Single-packet messages across the wrap, with messages of more than
    // 255 fragments among them (the first of which spans the wrap itself).
    while (packets < 2200) {
        const uint32 size = index % 1000 == 7 ? 256 * 984 + 11 : 1 + index % 50;
        sent.push_back(PatternOf(size, index++));
        packets += size / 984 + 1;
        Send(ep, sent.back());
        while (ep->GetWindow().GetHeldCount() > 512) rig.Tick();
    }
    rig.TickUntil([&] { return Server().messages.size() >= sent.size(); }, 200000);
    ASSERT_EQ(Server().messages.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_TRUE(Server().messages[i] == sent[i]) << i;
    EXPECT_TRUE(client.faults.empty());
    // Fewer than 65,536 packets, so numbers below the first mean the wrap
    // was crossed on both sides.
    EXPECT_LT(ep->GetWindow().GetNextToAssign(), first);
    EXPECT_LT(peer->GetDispatchQueue().GetNextToDeliver(), first);
    EXPECT_GE(peer->GetDispatchQueue().GetNextToDeliver(), 2000u);
    rig.a.rudp->ReleaseEndPoint(ep);
}

}  // namespace
