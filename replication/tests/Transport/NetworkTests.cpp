/*
 * Exercises the shared network object and the transports that depend on it: counted starts and
 * stops, checksum seeds, the ordering of a peer's station URLs, and transport lookup. The network
 * is one instance per process, so a test that starts it has to give it up again, or the next test
 * would find it still there. A transport holds the network as well, which is why the two tests
 * that build transports call neither Start nor Stop.
 */
#include "replication/Transport/Network.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/Transport.h"
#include "replication/Transport/TransportStatistics.h"
#include "replication/Transport/UDPTransport.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Replication;
using namespace ReplicationTest;

namespace {
class NetworkFixture : public ::testing::Test {
protected:
    // The setting is static and would carry into other tests, so the destructor turns threads back
    // on. Its body runs before core is torn down, because members go last.
    NetworkFixture() : core(Mode::Pumped) { RootTransport::SetThreadsInUse(false); }
    ~NetworkFixture() override { RootTransport::SetThreadsInUse(true); }
    CoreFixture core;
};

std::vector<std::string> Texts(const StationURLList& list) {
    std::vector<std::string> out;
    for (const StationURL& url : list) out.push_back(Narrow(url.GetURL()));
    return out;
}

TEST_F(NetworkFixture, StartsAndStopsByReference) {
    EXPECT_EQ(Network::GetCurrent(), nullptr);
    Network::Start();
    Network* network = Network::GetCurrent();
    ASSERT_NE(network, nullptr);
    ASSERT_NE(network->GetTransport(), nullptr);
    EXPECT_TRUE(network->GetTransport()->HasJob());   // no threads of its own
    Network::Start();
    EXPECT_EQ(Network::GetCurrent(), network);
    Network::Stop();
    EXPECT_EQ(Network::GetCurrent(), network);
    Network::Stop();
    EXPECT_EQ(Network::GetCurrent(), nullptr);
}

TEST_F(NetworkFixture, SeedsTransformsAndDefaultPort) {
    Network::Start();
    Network* network = Network::GetCurrent();
    for (uint32 type = 0; type < Network::StreamTypeCount; ++type) {
        EXPECT_EQ(network->GetPayloadTransform(type) != nullptr, type == 3) << type;
        EXPECT_EQ(network->GetChecksumSeed(type), Network::SharedChecksumSeed);
    }
    network->SetChecksumSeedFromText(1, u"Glasshollow3");
    EXPECT_EQ(network->GetChecksumSeed(1), Network::SharedChecksumSeed);
    // The seed is the sum of the character codes cut to eight bits: 0xFF + 0xFF = 0x1FE, which
    // leaves 0xFE. The text above sums to the shared seed, so that check alone could not show that
    // the setter did anything.
    network->SetChecksumSeedFromText(1, u"\u00ff\u00ff");
    EXPECT_EQ(network->GetChecksumSeed(1), 0xFE);
    // A number is summed byte by byte: 1 + 2 + 3 + 0xF4 = 0xFA.
    network->SetChecksumSeedFromNumber(2, 0x010203F4u);
    EXPECT_EQ(network->GetChecksumSeed(2), static_cast<uint8>(1 + 2 + 3 + 0xF4));
    EXPECT_EQ(Network::GetDefaultPort(), 9103);
    Network::SetDefaultPort(9200);
    EXPECT_EQ(Network::GetDefaultPort(), 9200);
    Network::SetDefaultPort(9103);
    Network::Stop();
}

TEST_F(NetworkFixture, StationURLList) {
    Network::Start();
    Network* network = Network::GetCurrent();
    network->AddStationURL(StationURL(u"rudp:/address=10.0.0.5;port=3"));
    network->AddStationURL(StationURL(u"rudp:/address=10.0.0.5;port=3"));   // duplicates are kept
    EXPECT_FALSE(network->RemoveStationURL(StationURL(u"rudp:/address=10.0.0.6;port=3")));
    StationURLList list;
    network->GetStationURLs(list);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(network->RemoveStationURL(StationURL(u"rudp:/address=10.0.0.5;port=3")));
    list.clear();
    network->GetStationURLs(list);
    EXPECT_EQ(list.size(), 1u);
    Network::Stop();
}

TEST_F(NetworkFixture, OrderURLsForConnection) {
    struct Case {
        std::vector<const char16_t*> local;
        std::vector<const char16_t*> peer;
        std::vector<std::string> ordered;
    };
    const Case cases[] = {
        {{u"rudp:/address=10.0.0.5;port=7"},
         {u"rudp:/address=10.0.0.5;port=3;type=2", u"rudp:/address=192.168.0.2;port=3"},
         {"rudp:/address=192.168.0.2;port=3", "rudp:/address=10.0.0.5;port=3;type=2"}},
        {{u"rudp:/address=10.9.9.9;port=7"},
         {u"rudp:/address=10.0.0.5;port=3;type=2", u"rudp:/address=192.168.0.2;port=3"},
         {"rudp:/address=10.0.0.5;port=3;type=2"}},
        {{u"rudp:/address=10.0.0.5;port=7"},
         {u"rudp:/address=192.168.0.2;port=3", u"rudp:/address=10.0.0.6;port=3"},
         {"rudp:/address=192.168.0.2;port=3", "rudp:/address=10.0.0.6;port=3"}},
        {{},
         {u"rudp:/address=1.1.1.1;port=3;type=3", u"rudp:/address=2.2.2.2;port=3;type=2", u"rudp:/address=3.3.3.3;port=3"},
         {"rudp:/address=1.1.1.1;port=3;type=3", "rudp:/address=2.2.2.2;port=3;type=2"}},
    };
    Network::Start();
    Network* network = Network::GetCurrent();
    for (const Case& c : cases) {
        for (const char16_t* text : c.local) network->AddStationURL(StationURL(text));
        StationURLList peer;
        for (const char16_t* text : c.peer) peer.push_back(StationURL(text));
        network->OrderURLsForConnection(peer);
        EXPECT_EQ(Texts(peer), c.ordered);
        // The network keeps its URLs between cases, and the last case needs an empty local list.
        for (const char16_t* text : c.local) network->RemoveStationURL(StationURL(text));
    }
    Network::Stop();
}

class SchemeTransport : public Transport {
public:
    // Keeps the pointer and not a copy, so the text must outlive the transport; string literals
    // do.
    explicit SchemeTransport(const WChar* scheme) : Transport(1, nullptr), m_scheme(scheme) {}
    const WChar* GetSchemeName() const override { return m_scheme; }

private:
    const WChar* m_scheme;
};

TEST_F(NetworkFixture, TransportListFindsByURLAndScheme) {
    SchemeTransport rudp(u"rudp"), other(u"lan");
    EXPECT_NE(Network::GetCurrent(), nullptr);   // every transport holds the network
    // Built without a parent, the transport shares the statistics of the network's own transport.
    EXPECT_EQ(rudp.GetStatistics(), Network::GetCurrent()->GetTransport()->GetStatistics());
    TransportList list;
    list.Add(&other, 7);
    list.Add(&rudp);
    EXPECT_EQ(list.GetCount(), 2u);
    // Schemes are compared without regard to case and as a whole: rudps must not match rudp by its
    // prefix, nor udp by its suffix.
    EXPECT_EQ(list.FindByURL(StationURL(u"RUDP:/address=1.2.3.4")), &rudp);
    EXPECT_EQ(list.FindByURL(StationURL(u"rudps:/a=1")), nullptr);
    EXPECT_EQ(list.FindByScheme(u"Lan"), &other);
    EXPECT_EQ(list.FindByScheme(u"udp"), nullptr);
    EXPECT_EQ(list.GetAt(1), &rudp);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_TRUE(list.Remove(&other));
    EXPECT_FALSE(list.Remove(&other));
    // Removal closes the gap, so rudp moves from index 1 to index 0.
    EXPECT_EQ(list.GetAt(0), &rudp);

    struct Quiet : TransportListener {
        void OnUserPacket(Transport*, Buffer*, const StationURL&) override {}
        bool OnConnectionRequest(Transport*, const StationURL&, Buffer*, RefCountedObject*) override { return false; }
    } first, second;
    EXPECT_EQ(rudp.SetListener(&first).GetCode(), 0x00010001u);
    EXPECT_EQ(rudp.SetListener(&second).GetCode(), 0x8001000Eu);
    EXPECT_EQ(rudp.GetListener(), &first);
}

TEST_F(NetworkFixture, TransportsKeepTheNetworkAlive) {
    {
        SchemeTransport held(u"rudp");
        ASSERT_NE(Network::GetCurrent(), nullptr);
    }
    // No Stop is needed: the end of the transport gives up the last hold on the network.
    EXPECT_EQ(Network::GetCurrent(), nullptr);
}
}  // namespace
