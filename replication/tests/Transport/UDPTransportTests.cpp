// The UDP transport over real loopback sockets. Every exchange stays on
// 127.0.0.1; waits for arrival are bounded and the verdicts read what
// arrived, never how long it took.
#include "replication/Core/Buffer.h"
#include "replication/Core/Platform.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Transport/EmulationDevice.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/PerfCounter.h"
#include "replication/Transport/QueuingSocket.h"
#include "replication/Transport/TransportStatistics.h"
#include "replication/Transport/UDPTransport.h"
#include "platform/net/UdpSockets.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace Replication;
using namespace ReplicationTest;

namespace {
constexpr uint32 Loopback = 0x7F000001u;

// What one Deliver call saw, held by value so that a test can read it after the packet is gone.
// The source byte carries the sender's stream type in its high nibble and the stream ID in its low
// one: type 1, ID 1 gives 0x11.
struct Arrival {
    uint16 port;
    uint8 remoteID;
    uint8 source;
    std::string payload;
    uint16 fromPort;
};

// Records deliveries for the test to inspect. With a transport thread, Deliver runs there while
// the test polls Count, so the list is touched only under m_lock and the service counter is
// atomic.
class RecordingHandler : public StreamHandler {
public:
    bool Deliver(uint16 localPort, uint8 remoteStreamID, PacketIn* packet) override {
        std::lock_guard<std::mutex> guard(m_lock);
        const Buffer* p = packet->GetPayload();
        // The payload is copied with its explicit size, so bytes of value zero would survive and
        // nothing points into the packet's buffer afterwards.
        m_arrivals.push_back(Arrival{localPort, remoteStreamID, packet->GetSource(),
                                     std::string(reinterpret_cast<const char*>(p->GetData()), p->GetSize()),
                                     packet->GetPeerAddress().GetPort()});
        return m_accept;
    }
    void Service() override { m_services.fetch_add(1); }
    // Returns a copy made under the lock, so the caller can index it while further datagrams
    // arrive.
    std::vector<Arrival> Arrivals() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_arrivals;
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_arrivals.size();
    }
    bool m_accept = true;
    std::atomic<int> m_services{0};

private:
    std::mutex m_lock;
    std::vector<Arrival> m_arrivals;
};

// Counts the datagrams offered to it and remembers the last one's sender and size. The claim flag
// is the answer it gives, which a test can switch between datagrams.
class ClaimingListener : public ForeignPacketListener {
public:
    bool ClaimPacket(const Buffer& datagram, const StationURL& sender) override {
        ++offers;
        lastSender = Narrow(sender.GetURL());
        size = datagram.GetSize();
        return claim;
    }
    bool claim = false;
    int offers = 0;
    std::string lastSender;
    uint32 size = 0;
};

// Builds a DATA packet addressed to a loopback port. The caller holds the packet's reference and
// must release it.
PacketOut* DataPacket(const std::string& text, uint16 toPort) {
    Buffer* payload = new Buffer(static_cast<uint32>(text.size() + 1));
    payload->WriteAt(text.data(), static_cast<uint32>(text.size()), 0);
    PacketOut* packet = new PacketOut(nullptr, PacketType::DATA, 0, payload);
    // The packet keeps the payload, so the reference from the creation is dropped here and the
    // buffer goes with the packet.
    payload->Release();
    SocketAddress to;
    to.SetAddress(Loopback);
    to.SetPort(toPort);
    packet->SetPeerAddress(to);
    return packet;
}

// Sends from stream type 1, ID 1, so the source byte is 0x11, to the given ID of the same type:
// destination 4 becomes key 0x14. The local reference is dropped whether or not Send succeeded.
bool SendText(UDPTransport& transport, uint16 fromPort, uint16 toPort, uint8 destinationID, const std::string& text) {
    PacketOut* packet = DataPacket(text, toPort);
    const bool ok = transport.Send(fromPort, 1, 1, destinationID, packet);
    packet->Release();
    return ok;
}

// A plain socket of the test's own, bound on loopback.
class RawSocket {
public:
    // Binding to port 0 lets the system pick a free port, which is then read back; tests running
    // side by side do not collide over a fixed number.
    RawSocket() : m_handle(plat::net::OpenUdp(nullptr)) {
        plat::net::Bind(m_handle, Network32(Loopback), 0);
        plat::net::GetLocalAddress(m_handle, nullptr, &m_port);
    }
    ~RawSocket() { plat::net::Close(m_handle); }
    uint16 Port() const { return m_port; }
    void SendTo(uint16 port, const std::vector<uint8>& bytes) {
        std::size_t sent = 0;
        plat::net::SendTo(m_handle, bytes.data(), bytes.size(), Network32(Loopback), port, &sent, nullptr);
    }
    // Does not wait: false means that nothing was there to read. In that case out still holds its
    // 2048 zero bytes, so it is meaningful only after true.
    bool Receive(std::vector<uint8>& out) {
        out.assign(2048, 0);
        std::size_t n = 0;
        if (plat::net::ReceiveFrom(m_handle, out.data(), out.size(), &n, nullptr, nullptr, nullptr) !=
            plat::net::IoStatus::Done)
            return false;
        out.resize(n);
        return true;
    }
    // Lays the bytes out most significant first and copies them into the integer, so 0x7F000001 is
    // 7F 00 00 01 in memory whatever the machine's byte order.
    static uint32 Network32(uint32 host) {
        const uint8 b[4] = {static_cast<uint8>(host >> 24), static_cast<uint8>(host >> 16),
                            static_cast<uint8>(host >> 8), static_cast<uint8>(host)};
        uint32 v;
        std::memcpy(&v, b, 4);
        return v;
    }

private:
    plat::net::SocketHandle m_handle;
    uint16 m_port = 0;
};

// A transport driven by the test's thread through the scheduler's passes.
class PumpedTransport : public ::testing::Test {
protected:
    // Threads are switched off before the transport is created, so that it starts none and work
    // happens only while the test pumps. The setting is static and outlives the fixture, hence the
    // destructor turns it on again.
    PumpedTransport() : core(Mode::Pumped) {
        RootTransport::SetThreadsInUse(false);
        transport = new UDPTransport;
        transport->Initialize();
    }
    ~PumpedTransport() override {
        // The destructor's body runs before the members are destroyed, so the transport goes while
        // core still stands.
        delete transport;
        RootTransport::SetThreadsInUse(true);
    }
    // False means that the limit ran out before the condition held; tests assert on the result so
    // that a lost datagram fails instead of hanging.
    bool PumpUntil(const std::function<bool()>& done) { return core.RunUntil(done, 5000); }
    // Port 0 with another socket index opens a socket of its own.
    uint16 Open(uint16 port = 0, uint32 socketIndex = 0) {
        // EXPECT is used because gtest's ASSERT macros need a function returning void. After a
        // failure the caller sees port 0.
        uint16 bound = 0;
        EXPECT_TRUE(transport->OpenPort(port, &bound, false, socketIndex));
        return bound;
    }

    CoreFixture core;
    UDPTransport* transport;
};

TEST_F(PumpedTransport, StreamIdsAreChosenFromFifteenDown) {
    LogCapture capture;
    RecordingHandler handler;
    std::vector<int> ids;
    for (int i = 0; i < 15; ++i) {
        uint8 id = 0;
        // An ID of 0 asks the transport to choose one and report it through the last argument.
        ASSERT_TRUE(transport->RegisterStream(&handler, 2, 0, &id));
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // IDs 1 to 15 of type 2 are now taken and 0 only means "choose", so the sixteenth request
    // finds nothing left.
    uint8 id = 99;
    EXPECT_FALSE(transport->RegisterStream(&handler, 2, 0, &id));
    ASSERT_FALSE(capture.Events().empty());
    EXPECT_EQ(capture.Events().back(),
              "(Critical) There are no more streams available.  The limit of 16 streams per process has been reached");
    // The same ID can be used under another type, because streams are told apart by type and ID
    // together. Only the exact pair is refused the second time.
    EXPECT_TRUE(transport->RegisterStream(&handler, 1, 1, nullptr));
    EXPECT_FALSE(transport->RegisterStream(&handler, 1, 1, nullptr));
    EXPECT_FALSE(transport->RegisterStream(&handler, 1, 16, nullptr));   // would spill into the type nibble
    // The type has four bits as well: 16 shifted into the high nibble would be 0x100, past the end
    // of the byte.
    EXPECT_FALSE(transport->RegisterStream(&handler, 16, 1, nullptr));
    // Fifteen chosen streams and one explicit one; the refused registrations left no trace in the
    // count.
    EXPECT_EQ(transport->GetStreamCount(), 16u);
    EXPECT_TRUE(transport->UnregisterStream(1, 1));
    EXPECT_FALSE(transport->UnregisterStream(1, 1));
}

TEST_F(PumpedTransport, PortsAreSharedByUseCount) {
    const uint16 port = Open(0);
    ASSERT_NE(port, 0);
    uint16 again = 0;
    ASSERT_TRUE(transport->OpenPort(port, &again, false, 0));
    EXPECT_EQ(again, port);
    EXPECT_EQ(transport->GetPortCount(), 1u);
    EXPECT_EQ(transport->GetUseCount(port), 2);
    // Port 0 again takes the first socket when it was opened with the same index.
    ASSERT_TRUE(transport->OpenPort(0, &again, false, 0));
    EXPECT_EQ(again, port);
    // Three successful opens named this port, so the socket survives two closes and goes with the
    // third. A fourth has nothing to close and returns false.
    EXPECT_TRUE(transport->ClosePort(port));
    EXPECT_TRUE(transport->ClosePort(port));
    EXPECT_EQ(transport->GetPortCount(), 1u);
    EXPECT_TRUE(transport->ClosePort(port));
    EXPECT_EQ(transport->GetPortCount(), 0u);
    EXPECT_FALSE(transport->ClosePort(port));
}

TEST_F(PumpedTransport, OpeningAPortThatIsTakenFailsWithPortZero) {
    RawSocket taken;
    // Starts at a value other than zero, so the check below proves that the failing call itself
    // wrote the 0.
    uint16 out = 1234;
    EXPECT_FALSE(transport->OpenPort(taken.Port(), &out, false, 0));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(transport->GetPortCount(), 0u);
}

TEST_F(PumpedTransport, PublishedURLsFollowTheInterfaces) {
    Network::Start();   // a transport of its own; this test's transport publishes into its list
    Network* network = Network::GetCurrent();
    StationURLList before;
    // The network's own transport may already have URLs in the list, so the test compares against
    // this baseline and expects its entries behind it, one per interface and in interface order.
    network->GetStationURLs(before);
    uint16 port = 0;
    // The third argument asks for the port to be published; the other tests pass false and leave
    // the list alone.
    ASSERT_TRUE(transport->OpenPort(0, &port, true, 0));
    EXPECT_EQ(transport->GetMainPort(), port);
    const uint32 interfaces = transport->GetInterfaceCount();
    ASSERT_GE(interfaces, 1u);
    StationURLList urls;
    network->GetStationURLs(urls);
    ASSERT_EQ(urls.size(), before.size() + interfaces);
    for (uint32 i = 0; i < interfaces; ++i) {
        SocketAddress address;
        address.SetAddress(transport->GetInterfaceAddress(i));
        address.SetPort(port);
        StationURL expected;
        expected.FromSocketAddress(address);
        EXPECT_EQ(urls[before.size() + i], expected);
        EXPECT_EQ(urls[before.size() + i].GetPort(), port);
    }
    // One past the last index yields address 0.
    EXPECT_EQ(transport->GetInterfaceAddress(interfaces), 0u);
    EXPECT_NE(transport->GetMainSocketHandle(), 0);
    // The port is closed while the network still runs, since the check is that closing withdraws
    // its URLs from that network's list.
    ASSERT_TRUE(transport->ClosePort(port));
    StationURLList after;
    network->GetStationURLs(after);
    EXPECT_EQ(after.size(), before.size());
    Network::Stop();
}

TEST_F(PumpedTransport, TwoPortsExchangeDatagramsByStreamKey) {
    RecordingHandler one, two;
    ASSERT_TRUE(transport->RegisterStream(&one, 1, 1, nullptr));
    ASSERT_TRUE(transport->RegisterStream(&two, 1, 2, nullptr));
    // Socket index 1 keeps the second call from sharing the first socket, which port 0 with index
    // 0 would do.
    const uint16 a = Open(0, 0), b = Open(0, 1);
    ASSERT_NE(a, b);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(SendText(*transport, a, b, 2, "to two " + std::to_string(i)));
    ASSERT_TRUE(SendText(*transport, b, a, 1, "to one"));
    ASSERT_TRUE(PumpUntil([&] { return two.Count() == 20 && one.Count() == 1; }));
    const auto arrivals = two.Arrivals();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(arrivals[i].payload, "to two " + std::to_string(i));
        EXPECT_EQ(arrivals[i].port, b);
        EXPECT_EQ(arrivals[i].remoteID, 1);
        EXPECT_EQ(arrivals[i].source, 0x11);
        EXPECT_EQ(arrivals[i].fromPort, a);
    }
    EXPECT_EQ(one.Arrivals()[0].port, a);
    EXPECT_GT(one.m_services.load(), 0);
    TransportStatistics* stats = transport->GetStatistics();
    EXPECT_EQ(stats->Get(TransportStatistics::PacketsReceived, PerfCounter::Total), 21u);
    // The sent counter is pumped for instead of read at once, so the test does not rely on a send
    // being counted before its datagram arrives.
    ASSERT_TRUE(PumpUntil([&] { return stats->Get(TransportStatistics::PacketsSent, PerfCounter::Total) == 21u; }));
    // Each datagram: 10 bytes of header, the fragment id, the payload and the
    // checksum, counted with 28 bytes of IPv4 and UDP headers.
    uint32 bits = 8 * (12 + 6 + 28);
    // The reply is 368 bits. "to two 0" has 8 characters and makes 8 * 48 = 384 bits, "to two 10"
    // has 9 and makes 392; ten of each bring the total to 8128.
    for (int i = 0; i < 20; ++i) bits += 8 * (12 + static_cast<uint32>(arrivals[i].payload.size()) + 28);
    EXPECT_EQ(stats->Get(TransportStatistics::BitsReceived, PerfCounter::Total), bits);
    EXPECT_EQ(stats->Get(TransportStatistics::BitsSent, PerfCounter::Total), bits);
}

TEST_F(PumpedTransport, TwoTransportsInOneProcess) {
    UDPTransport* other = new UDPTransport;
    other->Initialize();
    RecordingHandler handler;
    ASSERT_TRUE(other->RegisterStream(&handler, 1, 3, nullptr));
    uint16 theirs = 0;
    ASSERT_TRUE(other->OpenPort(0, &theirs, false, 0));
    const uint16 ours = Open();
    ASSERT_TRUE(SendText(*transport, ours, theirs, 3, "hello"));
    ASSERT_TRUE(PumpUntil([&] { return handler.Count() == 1; }));
    EXPECT_EQ(handler.Arrivals()[0].payload, "hello");
    // The fixture knows nothing of this second transport, so the test deletes it while the handler
    // and the core still exist.
    delete other;
}

TEST_F(PumpedTransport, FlushAtOnceReachesTheSocketWithinTheSend) {
    RawSocket peer;
    const uint16 a = Open();
    ASSERT_TRUE(transport->GetFlushAtOnce());
    ASSERT_TRUE(SendText(*transport, a, peer.Port(), 4, "now"));
    std::vector<uint8> bytes;
    ASSERT_TRUE(peer.Receive(bytes));   // no pass of the scheduler ran
    // The 11 bytes are the 10-byte header and the fragment ID, followed by three of payload and
    // one of checksum. The first two bytes are the source and destination stream keys.
    ASSERT_EQ(bytes.size(), 11u + 3u + 1u);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x14);
    PacketIn in;
    Buffer* b = new Buffer(64);
    b->WriteAt(bytes.data(), static_cast<uint32>(bytes.size()), 0);
    EXPECT_TRUE(in.FromBuffer(*b));
    b->Release();
}

TEST_F(PumpedTransport, UnknownStreamsInvalidAndOversizedDatagramsAreDropped) {
    LogCapture capture;
    RecordingHandler handler;
    ClaimingListener listener;
    ASSERT_TRUE(transport->RegisterStream(&handler, 1, 1, nullptr));
    ASSERT_TRUE(transport->AddPacketListener(&listener));
    EXPECT_FALSE(transport->AddPacketListener(&listener));
    const uint16 port = Open();
    RawSocket peer;
    peer.SendTo(port, std::vector<uint8>(1500, 0x41));           // larger than a datagram may be
    peer.SendTo(port, std::vector<uint8>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});   // not a packet
    peer.SendTo(port, std::vector<uint8>());                      // empty
    ASSERT_TRUE(SendText(*transport, port, port, 9, "nobody"));   // no handler for 0x19
    // Serves as a fence: it is sent last to the same socket, so once it is delivered the four
    // datagrams before it have been dealt with and the counts below are final.
    ASSERT_TRUE(SendText(*transport, port, port, 1, "last"));
    ASSERT_TRUE(PumpUntil([&] { return handler.Count() == 1; }));
    EXPECT_EQ(handler.Arrivals()[0].payload, "last");
    EXPECT_EQ(listener.offers, 1);   // the invalid one only: offered before it is logged
    EXPECT_EQ(listener.size, 12u);
    EXPECT_EQ(listener.lastSender, "rudp:/address=127.0.0.1;port=" + std::to_string(peer.Port()));
    // Other drops may log lines of their own, so only those containing "Rejecting" are counted.
    std::vector<std::string> rejected;
    for (const std::string& line : capture.Events())
        if (line.find("Rejecting") != std::string::npos) rejected.push_back(line);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0], "(Warning) Received Invalid Packet of size 16 from 127.0.0.1:" + std::to_string(peer.Port()) +
                               ",  Rejecting !");
    // A listener that claims the datagram silences the line.
    listener.claim = true;
    peer.SendTo(port, std::vector<uint8>{9, 9, 9});
    ASSERT_TRUE(SendText(*transport, port, port, 1, "after"));
    ASSERT_TRUE(PumpUntil([&] { return handler.Count() == 2; }));
    EXPECT_EQ(listener.offers, 2);
    // The capture keeps its earlier events, so the list is rebuilt from all of them. Still finding
    // one line means that the claimed datagram added none.
    rejected.clear();
    for (const std::string& line : capture.Events())
        if (line.find("Rejecting") != std::string::npos) rejected.push_back(line);
    EXPECT_EQ(rejected.size(), 1u);
    // The listener is local to this test while the transport lives until the fixture is destroyed,
    // so it must be taken off the list here.
    EXPECT_TRUE(transport->RemovePacketListener(&listener));
}

TEST_F(PumpedTransport, InputLossDropsBeforeTheDevice) {
    RecordingHandler handler;
    ASSERT_TRUE(transport->RegisterStream(&handler, 1, 1, nullptr));
    const uint16 port = Open();
    transport->GetInputDevice()->Initialize();
    ASSERT_TRUE(transport->GetInputDevice()->SetLossProbability(1.0f));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(SendText(*transport, port, port, 1, "lost"));
    // Lost datagrams still count as received, which gives the test something to wait for although
    // nothing is delivered.
    ASSERT_TRUE(PumpUntil([&] {
        return transport->GetStatistics()->Get(TransportStatistics::PacketsReceived, PerfCounter::Total) == 5u;
    }));
    // One more pass gives a datagram that wrongly got through the chance to reach the handler
    // before the count is checked.
    core.Scheduler()->Dispatch(-1, true);
    EXPECT_EQ(handler.Count(), 0u);
    ASSERT_TRUE(transport->GetInputDevice()->SetLossProbability(0.0f));
    ASSERT_TRUE(SendText(*transport, port, port, 1, "kept"));
    ASSERT_TRUE(PumpUntil([&] { return handler.Count() == 1; }));
    EXPECT_EQ(handler.Arrivals()[0].payload, "kept");
}

TEST_F(PumpedTransport, InputLossFollowsTheLayersSeededGenerator) {
    RecordingHandler handler;
    ASSERT_TRUE(transport->RegisterStream(&handler, 1, 1, nullptr));
    const uint16 port = Open();
    transport->GetInputDevice()->Initialize();
    ASSERT_TRUE(transport->GetInputDevice()->SetLossProbability(0.5f));
    // Predicts the losses by making the same draws the input device will make: a draw below 0.5
    // loses that datagram. Seeding again with the same number replays the sequence for the
    // transport, so any other use of the generator in between would shift the results.
    Platform::SeedRandom(2024);
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
        if (!(Platform::RandomFloat(1.0f) < 0.5f)) expected.push_back(std::to_string(i));
    // Guards against a one-sided sequence, with which a device that lost nearly everything or
    // nearly nothing could pass.
    ASSERT_GT(expected.size(), 5u);
    ASSERT_LT(expected.size(), 35u);
    Platform::SeedRandom(2024);
    // One datagram at a time, so each draw belongs to a known datagram.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(SendText(*transport, port, port, 1, std::to_string(i)));
        ASSERT_TRUE(PumpUntil([&] {
            return transport->GetStatistics()->Get(TransportStatistics::PacketsReceived, PerfCounter::Total) ==
                   static_cast<uint32>(i + 1);
        }));
    }
    core.Scheduler()->Dispatch(-1, true);
    std::vector<std::string> delivered;
    for (const Arrival& a : handler.Arrivals()) delivered.push_back(a.payload);
    EXPECT_EQ(delivered, expected);
}

// Does not use PumpedTransport, whose constructor switches threads off. Here the transport's own
// thread calls Deliver while this thread waits for the count.
TEST(ReplicationUDPTransportThread, TheTransportThreadDeliversWithoutPumping) {
    CoreFixture core(Mode::Threaded);
    UDPTransport* transport = new UDPTransport;
    transport->Initialize();
    EXPECT_TRUE(transport->HasThread());
    RecordingHandler handler;
    ASSERT_TRUE(transport->RegisterStream(&handler, 1, 5, nullptr));
    uint16 port = 0;
    ASSERT_TRUE(transport->OpenPort(0, &port, false, 0));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(SendText(*transport, port, port, 5, std::to_string(i)));
    ASSERT_TRUE(core.RunUntil([&] { return handler.Count() == 10; }, 10000));
    const auto arrivals = handler.Arrivals();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(arrivals[i].payload, std::to_string(i));
    // Deleted by hand before the locals go, so the transport's thread cannot call into a handler
    // or core that is already destroyed.
    delete transport;
}

TEST(ReplicationSockets, OneSendInFlightAndANinthRequestIsRefused) {
    IOCompletionNotifier notifier;
    QueuingSocket a(&notifier, 0), b(&notifier, 0), c(&notifier, 0), d(&notifier, 0);
    // Four sockets use up the notifier's eight requests, two apiece, so no send request is left to
    // take and a fifth socket ends up without its own.
    EXPECT_TRUE(a.HasRequests() && b.HasRequests() && c.HasRequests() && d.HasRequests());
    EXPECT_EQ(notifier.TakeRequest(IORequest::Send), nullptr);
    QueuingSocket e(&notifier, 0);
    EXPECT_FALSE(e.HasRequests());
    ASSERT_TRUE(a.Create());
    SocketAddress any;
    any.SetAddress(0u);
    uint16 port = 0;
    ASSERT_TRUE(a.Open(any, &port));
    RawSocket peer;
    PacketOut* first = DataPacket("1", peer.Port());
    PacketOut* second = DataPacket("2", peer.Port());
    EXPECT_TRUE(a.SendPacket(*first));
    // The first send still occupies the socket until CompleteSend is called, even though the
    // system may have finished with it. The second packet is refused, not queued, and remains the
    // caller's.
    EXPECT_FALSE(a.SendPacket(*second));
    EXPECT_TRUE(a.IsSendComplete());
    EXPECT_EQ(a.CompleteSend(), 13u);   // header 11, payload 1, checksum 1
    std::vector<uint8> bytes;
    ASSERT_TRUE(peer.Receive(bytes));
    EXPECT_FALSE(peer.Receive(bytes));   // the refused one never went out
    first->Release();
    second->Release();
}
}  // namespace
