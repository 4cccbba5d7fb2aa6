// Finding sessions: the LAN method's datagrams (digest and cipher), its
// answers and what the discovery table keeps of them, and one whole search
// over the loopback interface, where the station that advertises answers
// its own broadcast.
#include "ReplicationTestSupport.h"
#include "Replica/StationEndPointDouble.h"
#include "Transport/LoopbackPair.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/LANDiscoveryMethod.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/VersionInfo.h"
#include "replication/Replica/SessionDiscovery.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/RootTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace Replication;
using namespace ReplicationTest;

std::u16string Text(const String& s) { return s.Text() ? std::u16string(s.Text()) : std::u16string(); }

struct DiscoveryOverLoopback : ::testing::Test {
    // The search time runs on this clock only; datagrams cross the real
    // loopback interface.
    ManualClock clock{5000};
    LoopbackPair pair;
    SessionDiscoveryTable table;
    LANDiscoveryMethod* lan = nullptr;
    SessionDiscoveryTable::Results found;
    void SetUp() override {
        ASSERT_TRUE(pair.ok);
        // Port 0: a free port, as a second station of a machine gets.
        lan = new LANDiscoveryMethod(pair.client->GetUnderlying(), 0);
        ASSERT_TRUE(lan->IsListening());
        lan->SetSearchDestination(0x7F000001u, lan->GetPort());
        table.RegisterMethod(lan, true);
        SessionDescription& local = table.GetLocalDescription();
        local.SetSessionName(u"Harbour");
        local.sessionID = 77;
    }
    void TearDown() override {
        table.UnregisterMethod(lan);
        delete lan;
    }
    // Pumps the transports until the answers expected are in (or a bound
    // of passes is spent), then lets the search time pass.
    bool Search(CallContext& call, SessionDiscoveryTable::Filter filter, uint32 ms, std::size_t expected) {
        if (!table.FindSessions(call, found, filter, ms)) return false;
        for (int i = 0; i < 20000 && found.size() < expected; ++i) {
            pair.Pump();
            Scheduler::GetCurrent()->Dispatch(-1, true);
            std::this_thread::yield();
        }
        EXPECT_FALSE(call.IsComplete()) << "the search lasts until its time is up";
        clock.Advance(ms + 1);
        for (int i = 0; i < 100 && !call.IsComplete(); ++i) Scheduler::GetCurrent()->Dispatch(-1, true);
        return call.IsComplete();
    }
};

TEST_F(DiscoveryOverLoopback, TheAdvertisingStationAnswersASearchWithItsDescription) {
    table.SetAdvertising(true);
    table.Advertise();
    CallContext* call = new CallContext;
    ASSERT_TRUE(Search(*call, nullptr, 300, 1));
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    call->Release();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Text(found[0].GetSessionName()), u"Harbour");
    EXPECT_EQ(found[0].sessionID, 77u);
    EXPECT_EQ(Text(found[0].GetDiscoveryMethod()), u"LAN");
    EXPECT_FALSE(table.IsSearching());
}

TEST_F(DiscoveryOverLoopback, AStationThatDoesNotAdvertiseStaysSilentAndTheFilterDecides) {
    CallContext* call = new CallContext;
    ASSERT_TRUE(Search(*call, nullptr, 200, 1));
    EXPECT_TRUE(found.empty());
    table.SetAdvertising(true);
    ASSERT_TRUE(Search(*call, [](const SessionDescription& d) { return d.sessionID != 77; }, 200, 1));
    EXPECT_TRUE(found.empty());
    // A busy call starts no second search.
    ASSERT_TRUE(table.FindSessions(*call, found, nullptr, 10000));
    EXPECT_FALSE(table.FindSessions(*call, found, nullptr, 100));
    call->Cancel();
    call->Release();
}

TEST_F(DiscoveryOverLoopback, ACancelledSearchWritesNoMoreToTheCallersList) {
    CallContext* call = new CallContext;
    auto* list = new SessionDiscoveryTable::Results;
    ASSERT_TRUE(table.FindSessions(*call, *list, nullptr, 1000));
    EXPECT_TRUE(call->Cancel());
    EXPECT_EQ(call->GetState(), CallContext::CallCancelled);
    EXPECT_FALSE(table.IsSearching());
    // The caller may free its list now: an answer that still comes is dropped.
    delete list;
    SessionDescription late;
    late.SetSessionName(u"Late");
    table.AddFoundSession(late);
    clock.Advance(1001);
    for (int i = 0; i < 10; ++i) Scheduler::GetCurrent()->Dispatch(-1, true);
    EXPECT_EQ(call->GetState(), CallContext::CallCancelled);
    // The context serves a new search afterwards.
    ASSERT_TRUE(call->Reset());
    table.SetAdvertising(true);
    ASSERT_TRUE(Search(*call, nullptr, 300, 1));
    EXPECT_EQ(found.size(), 1u);
    call->Release();
}

TEST_F(DiscoveryOverLoopback, AnAttachedSessionContextIsWhatIsAdvertised) {
    SessionContext context;
    context.GetCurrentDescription().SetSessionName(u"Docks");
    table.Attach(&context);
    EXPECT_FALSE(table.IsAdvertising());
    context.SetAdvertising(true);
    CallContext* call = new CallContext;
    ASSERT_TRUE(Search(*call, nullptr, 100, 1));
    call->Release();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Text(found[0].GetSessionName()), u"Docks");
    table.Attach(nullptr);
}

TEST_F(DiscoveryOverLoopback, ACompatibleSearchKeepsSessionsOfTheSameApplicationAndLayerBuild) {
    VersionInfo::SetApplicationName(u"Glasshollow3");
    SessionDescription same, other, older;
    for (SessionDescription* d : {&same, &other, &older}) {
        d->SetApplicationName(u"Glasshollow3");
        d->SetLayerVersion(VersionInfo::VersionWord, VersionInfo::BuildWord);
    }
    other.SetApplicationName(u"Another game");
    older.SetLayerVersion(VersionInfo::VersionWord, VersionInfo::BuildWord - 0x10000u);
    EXPECT_TRUE(Session::IsCompatible(same));
    EXPECT_FALSE(Session::IsCompatible(other));
    EXPECT_FALSE(Session::IsCompatible(older));
    same.SetLayerVersion(VersionInfo::VersionWord, VersionInfo::BuildWord + 1);
    EXPECT_TRUE(Session::IsCompatible(same)) << "the revision does not count";
    VersionInfo::SetApplicationName(nullptr);
}

TEST_F(DiscoveryOverLoopback, DatagramsThatAreTamperedWithOrAnswerAnotherSearchAreDropped) {
    table.SetAdvertising(true);
    Message request;
    request.AddUInt32(LANDiscoveryMethod::Request).AddUInt32(5);
    Buffer* datagram = lan->Encode(request);
    ASSERT_NE(datagram, nullptr);
    Message* back = lan->Decode(*datagram);
    ASSERT_NE(back, nullptr);
    uint32 kind = 0, id = 0;
    EXPECT_TRUE(back->ExtractUInt32(kind) && back->ExtractUInt32(id));
    EXPECT_EQ(kind, LANDiscoveryMethod::Request);
    EXPECT_EQ(id, 5u);
    delete back;
    // Any flipped byte breaks the digest; so does a cut one.
    for (uint32 at = 0; at < datagram->GetSize(); ++at) {
        Buffer copy(*datagram);
        copy.GetData()[at] ^= 0x40;
        EXPECT_EQ(lan->Decode(copy), nullptr) << at;
    }
    Buffer cut(*datagram);
    cut.SetSize(cut.GetSize() - 1);
    EXPECT_EQ(lan->Decode(cut), nullptr);
    datagram->Release();

    // A response to a request that is not the current one finds nothing.
    CallContext* call = new CallContext;
    ASSERT_TRUE(table.FindSessions(*call, found, nullptr, 10000));
    Message stale;
    stale.AddUInt32(LANDiscoveryMethod::Response).AddUInt32(lan->GetCurrentRequestID() + 1);
    table.GetLocalDescription().Write(stale);
    Buffer* late = lan->Encode(stale);
    EXPECT_TRUE(table.Datagram(0, *late, StationURL()));
    late->Release();
    EXPECT_TRUE(found.empty());
    call->Cancel();
    call->Release();
}

// The method over a transport that sends nowhere: requests and answers are
// handed to it as the transport would, from any sender, on the manual clock.
struct DiscoveryFromStrangers : ::testing::Test {
    ManualClock clock{5000};
    CoreFixture core{Mode::Pumped};
    SilentRoot root;
    LANDiscoveryMethod lan{&root, 7009};
    SessionDiscoveryTable table;
    SessionDiscoveryTable::Results found;
    void SetUp() override {
        ASSERT_TRUE(lan.IsListening());
        table.RegisterMethod(&lan, true);
        table.GetLocalDescription().SetSessionName(u"Harbour");
    }
    void TearDown() override { table.UnregisterMethod(&lan); }
    static uint32 Host(uint8 last) { return 0xC0A80100u | last; }
    // A datagram on the discovery stream from the sender, as the transport
    // reads it off the wire.
    void Arrive(Buffer* datagram, uint32 address, uint16 port) {
        ASSERT_NE(datagram, nullptr);
        PacketOut* out = new PacketOut(nullptr, PacketType::USER, 0, datagram);
        datagram->Release();
        out->SetSource(static_cast<uint8>(LANDiscoveryMethod::StreamType << 4 | LANDiscoveryMethod::StreamID));
        out->SetDestination(out->GetSource());
        Buffer wire(2048);
        const bool written = out->ToBuffer(wire);
        out->Release();
        ASSERT_TRUE(written);
        PacketIn* packet = new PacketIn();
        SocketAddress from;
        from.SetAddress(address);
        from.SetPort(port);
        packet->SetPeerAddress(from);
        if (packet->FromBuffer(wire)) lan.Deliver(7009, LANDiscoveryMethod::StreamID, packet);
        else ADD_FAILURE() << "the datagram does not read back";
        packet->Release();
    }
    // How many answers went out for one request from the sender.
    std::size_t Ask(uint32 address, uint16 port = 9100) {
        const std::size_t before = root.sentTo.size();
        Message request;
        request.AddUInt32(LANDiscoveryMethod::Request).AddUInt32(9);
        Arrive(lan.Encode(request), address, port);
        const std::size_t sent = root.sentTo.size() - before;
        if (sent) {
            EXPECT_EQ(root.sentTo.back().GetAddress(), address);
            EXPECT_EQ(root.sentTo.back().GetPort(), port);
        }
        return sent;
    }
    // The enciphered answer to the current search, naming the station.
    Buffer* Answer(const WChar* stationURL) {
        SessionDescription hosted;
        hosted.SetSessionName(u"Docks");
        hosted.SetStationURL(stationURL);
        Message response;
        response.AddUInt32(LANDiscoveryMethod::Response).AddUInt32(lan.GetCurrentRequestID());
        hosted.Write(response);
        return lan.Encode(response);
    }
};

TEST_F(DiscoveryFromStrangers, AnswersAreRationedPerSenderAddressAndPerWindow) {
    table.SetAdvertising(true);
    const uint32 a = Host(10), b = Host(11);
    for (uint32 i = 0; i < LANDiscoveryMethod::AnswersPerSender; ++i) EXPECT_EQ(Ask(a), 1u) << i;
    EXPECT_EQ(Ask(a), 0u);
    EXPECT_EQ(Ask(a, 9200), 0u) << "another port of the same host is the same sender";
    EXPECT_EQ(Ask(b), 1u) << "another sender has its own budget";
    clock.Advance(LANDiscoveryMethod::AnswerWindowMs - 1);
    EXPECT_EQ(Ask(a), 0u);
    clock.Advance(1);
    EXPECT_EQ(Ask(a), 1u) << "a new window";

    // A crowd of senders, or one that changes its address, gets no more
    // than the window's answers.
    clock.Advance(LANDiscoveryMethod::AnswerWindowMs);
    std::size_t answered = 0;
    for (uint32 i = 0; i < 3 * LANDiscoveryMethod::AnswersPerWindow; ++i) answered += Ask(0x0A000000u + i);
    EXPECT_EQ(answered, LANDiscoveryMethod::AnswersPerWindow);
    clock.Advance(LANDiscoveryMethod::AnswerWindowMs);
    EXPECT_EQ(Ask(b), 1u);
}

TEST_F(DiscoveryFromStrangers, AFoundSessionIsJoinedAtTheAddressItsAnswerCameFrom) {
    CallContext* call = new CallContext;
    ASSERT_TRUE(table.FindSessions(*call, found, nullptr, 10000));
    // The answer names a third host; the station to join is the one that answered.
    Arrive(Answer(u"rudp:/address=10.9.9.9;port=7777;sid=15"), Host(20), 9100);
    ASSERT_EQ(found.size(), 1u);
    StationURL joined(found[0].GetStationURL());
    EXPECT_EQ(Text(joined.GetAddress()), u"192.168.1.20");
    EXPECT_EQ(joined.GetPort(), 7777) << "the session's own port stays";
    EXPECT_EQ(joined.GetSID(), 15);

    // Through the connection manager: the sender's URL is the address; a
    // sender that is no peer's address, or none, leaves the answer untaken.
    const struct {
        const WChar* sender;
        const WChar* joinedAt;
    } cases[] = {
        {u"rudp:/address=192.168.1.30;port=9100", u"192.168.1.30"},
        {u"rudp:/address=255.255.255.255;port=9100", nullptr},
        {u"rudp:/address=192.168.1.30;port=0", nullptr},
        {u"", nullptr},
    };
    for (const auto& c : cases) {
        found.clear();
        Buffer* datagram = Answer(u"rudp:/address=10.9.9.9;port=7777");
        EXPECT_TRUE(table.Datagram(0, *datagram, StationURL(c.sender)));
        datagram->Release();
        if (!c.joinedAt) {
            EXPECT_TRUE(found.empty()) << Narrow(c.sender);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << Narrow(c.sender);
        EXPECT_EQ(Text(StationURL(found[0].GetStationURL()).GetAddress()), std::u16string(c.joinedAt));
    }
    // A description that names a station in no readable form is dropped.
    found.clear();
    Arrive(Answer(u"no scheme here"), Host(20), 9100);
    EXPECT_TRUE(found.empty());
    call->Cancel();
    call->Release();
}

}  // namespace
