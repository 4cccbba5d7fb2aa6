// The reliable transport's receive rules, options and limits over the
// in-memory rig, with hostile datagrams from stations that are not peers.
#include "replication/Core/Buffer.h"
#include "replication/Transport/PacketTransform.h"
#include "replication/Transport/RUDPSequence.h"
#include "RUDPTestRig.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace Replication;
using namespace ReplicationTest;

namespace {

// Drives station b with hand-built datagrams. The stranger's address has no station on the wire,
// so answers to it show up in the log and are then discarded; none of them can provoke a further
// packet.
class RUDPTransportTest : public ::testing::Test {
protected:
    Rig rig;
    LogCapture log;
    const SocketAddress stranger = FakeAddress(0x7F000009u, 4000);
    RawPacket From(uint8 type, uint8 flags, uint32 signature) {
        RawPacket p;
        p.typeAndFlags = static_cast<uint8>(type | flags);
        p.signature = signature;
        return p;
    }
    // Bytes seals the packet, so whatever fields a test sets arrive under a right checksum and
    // what is tested is the transport's own rule.
    void Inject(const RawPacket& p, const SocketAddress& from) {
        rig.wire.Inject(p.Bytes(), from, rig.b.root.Address());
    }
    std::size_t AnswersTo(const SocketAddress& peer) const {
        std::size_t n = 0;
        for (const auto& d : rig.wire.log)
            if (d.to == peer) ++n;
        return n;
    }
};

TEST_F(RUDPTransportTest, SynFromAStrangerIsAnsweredStatelessly) {
    RawPacket syn = From(PacketType::SYN, PacketFlag::NeedAck, 0);
    syn.sequence = 0x1234;
    Inject(syn, stranger);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
    ASSERT_EQ(rig.wire.log.size(), 1u);
    const Datagram& answer = rig.wire.log[0];
    EXPECT_EQ(answer.to, stranger);
    EXPECT_EQ(answer.Type(), PacketType::SYN);
    EXPECT_EQ(answer.Flags(), PacketFlag::Ack);
    EXPECT_EQ(answer.Sequence(), 0x1234);
    // In an answer of this type the connection signature follows the ten common bytes, low byte
    // first. The last byte is widened before its shift, since shifting it by 24 as a signed int
    // could reach the sign bit.
    const uint32 signature = answer.bytes[10] | answer.bytes[11] << 8 | answer.bytes[12] << 16 |
                             static_cast<uint32>(answer.bytes[13]) << 24;
    // The answer carries the signature computed for the sender's address, so b can check it later
    // by computing it again, without having stored anything; hence the end point count of 0.
    EXPECT_EQ(signature, rig.b.rudp->Sign(stranger));
}

TEST_F(RUDPTransportTest, UnsignedPacketsAreDroppedWithTheBadSignatureLine) {
    const uint8 types[] = {PacketType::CONNECT, PacketType::DATA, PacketType::PING, PacketType::DISCONNECT};
    for (uint8 type : types) Inject(From(type, PacketFlag::Reliable | PacketFlag::NeedAck, 0x5151), stranger);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
    EXPECT_EQ(rig.b.listener.requests, 0);
    EXPECT_EQ(AnswersTo(stranger), 0u);
    std::size_t bad = 0;
    for (const auto& line : log.Events())
        if (line.find("Bad Signature (5151,") != std::string::npos && line.find("127.0.0.9:4000, Dropped !") != std::string::npos) ++bad;
    EXPECT_EQ(bad, 4u);
}

// A payload transform that counts what it is asked to decode; its encoded
// form is the payload behind one byte, and 'X' there fails the decode.
class CountingTransform : public PacketTransform {
public:
    int decodes = 0;
protected:
    bool EncodeBuffer(const Buffer& input, Buffer& output) override {
        output.SetSize(0);
        const uint8 flag = 0;
        return output.WriteAt(&flag, 1, Buffer::AtEnd) && output.Append(input);
    }
    bool DecodeBuffer(const Buffer& input, Buffer& output, uint32) override {
        ++decodes;
        output.SetSize(0);
        // Anything but 'X' in front is accepted, which is why the cases can use 'Z' where
        // EncodeBuffer writes 0: "Zhello" decodes to "hello".
        if (input.GetSize() == 0 || input.GetData()[0] == 'X') return false;
        return output.WriteAt(input.GetData() + 1, input.GetSize() - 1, 0);
    }
};

TEST_F(RUDPTransportTest, PayloadsAreDecodedOnlyBehindTheSignatureCheck) {
    const uint32 signed_ = rig.b.rudp->Sign(stranger);
    struct Case {
        const char* name;
        uint8 type;
        uint8 flags;
        bool sign;
        std::string payload;
        int decodes;          // decodes the transform must have run
        const char* logged;   // a line the transport must have logged, or null
    } cases[] = {
        {"unsigned data", PacketType::DATA, PacketFlag::Reliable | PacketFlag::NeedAck, false, "Zbomb", 0, "Bad Signature"},
        {"unsigned connect", PacketType::CONNECT, PacketFlag::NeedAck, false, "Zbomb", 0, "Bad Signature"},
        {"syn from a stranger", PacketType::SYN, PacketFlag::NeedAck, false, "Zbomb", 0, nullptr},
        {"signed ping", PacketType::PING, 0, true, "Zhello", 1, nullptr},
        {"user packet", PacketType::USER, 0, false, "Zdiscover", 1, nullptr},
        {"undecodable user packet", PacketType::USER, 0, false, "Xjunk", 1, "Received Invalid Packet"},
    };
    // The packet goes straight to ReceivePacket, not over the wire, because FakeRoot parses
    // without a transform and this test has to supply its own. The transform is new for each case,
    // so the counts start at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t linesBefore = log.Events().size();
        const std::size_t usersBefore = rig.b.listener.users.size();
        CountingTransform transform;
        RawPacket raw = From(c.type, c.flags, c.sign ? signed_ : 0x5151);
        raw.payload = c.payload;
        const std::vector<uint8> bytes = raw.Bytes();
        Buffer datagram(static_cast<uint32>(bytes.size()));
        datagram.WriteAt(bytes.data(), static_cast<uint32>(bytes.size()), 0);
        PacketIn* packet = new PacketIn;
        packet->SetPeerAddress(stranger);
        Network* network = Network::GetCurrent();
        // FromBuffer has to be given the seed that Bytes sealed with, so the choice is made in the
        // same way.
        const uint8 seed = network ? network->GetChecksumSeed(bytes[0] >> 4) : Network::SharedChecksumSeed;
        ASSERT_TRUE(packet->FromBuffer(datagram, seed, &transform));
        EXPECT_EQ(transform.decodes, 0);   // reading the datagram decodes nothing
        rig.b.rudp->ReceivePacket(rig.b.root.Address().GetPort(), 0x0F, packet);
        EXPECT_EQ(transform.decodes, c.decodes);
        if (c.logged) {
            bool found = false;
            const std::vector<std::string> lines = log.Events();
            // Only lines added by this case are searched; two cases expect the same text, and the
            // second would otherwise match the first one's line.
            for (std::size_t i = linesBefore; i < lines.size(); ++i)
                found = found || lines[i].find(c.logged) != std::string::npos;
            EXPECT_TRUE(found) << c.logged;
        }
        // Only a user packet that decodes reaches the listener, without its first byte. A failed
        // decode or any other type has to leave users unchanged.
        if (c.type == PacketType::USER && c.decodes == 1 && !c.logged) {
            ASSERT_EQ(rig.b.listener.users.size(), usersBefore + 1);
            EXPECT_EQ(rig.b.listener.users.back(), c.payload.substr(1));
        } else {
            EXPECT_EQ(rig.b.listener.users.size(), usersBefore);
        }
        // The packet decodes through the transform inside ReceivePacket, so it is released while
        // the transform still exists.
        packet->Release();
    }
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
}

TEST_F(RUDPTransportTest, SignedPacketsWithoutAnEndPointGetNoAnswer) {
    const uint32 s = rig.b.rudp->Sign(stranger);
    // The signature is right for the address, so these pass that check and fail only for want of
    // an end point. CONNECT is left out because a signed one can create an end point.
    const uint8 types[] = {PacketType::DATA, PacketType::PING, PacketType::DISCONNECT, PacketType::ACK, PacketType::RESET};
    for (uint8 type : types) Inject(From(type, PacketFlag::NeedAck, s), stranger);
    EXPECT_EQ(AnswersTo(stranger), 0u);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
}

TEST_F(RUDPTransportTest, UserPacketsNeedNoHandshake) {
    RawPacket user = From(PacketType::USER, 0, 0);
    user.payload = "discover";
    Inject(user, stranger);
    Inject(From(PacketType::USER, 0, 0), stranger);
    EXPECT_EQ(rig.b.listener.users, (std::vector<std::string>{"discover", ""}));
    ASSERT_FALSE(rig.b.listener.senders.empty());
    EXPECT_NE(rig.b.listener.senders[0].find("127.0.0.9"), std::string::npos);
    Buffer* payload = new Buffer(8);
    payload->WriteAt("hi", 2, 0);
    EXPECT_TRUE(rig.a.rudp->SendUser(rig.b.URL(), payload));
    EXPECT_EQ(rig.a.rudp->SendUser(rig.b.URL(), nullptr).GetCode(), ResultCode::InvalidArgument);
    EXPECT_EQ(rig.a.rudp->SendUser(StationURL(u"rudp:/port=1"), payload).GetCode(), ResultCode::InvalidStationURL);
    payload->Release();
    rig.wire.Pump();
    EXPECT_EQ(rig.b.listener.users.back(), "hi");
}

TEST_F(RUDPTransportTest, RepeatedConnectAsksTheListenerOnceAndKeepsItsAnswer) {
    rig.b.listener.response = "ok";
    // Every datagram arrives twice, and the first CONNECT acknowledgement is lost.
    bool lostOne = false;
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>& extra) {
        // In this exchange b is the one that acknowledges a CONNECT, so this loses its first
        // answer. Station a has to repeat the request, and b has to repeat its answer without
        // asking the listener again.
        if (!lostOne && d.Type() == PacketType::CONNECT && (d.Flags() & PacketFlag::Ack)) {
            lostOne = true;
            return false;
        }
        // The copy skips the script, so each datagram that passes arrives exactly twice and not in
        // a growing chain.
        extra.push_back(d);
        return true;
    };
    RUDPEndPoint* ep = rig.a.rudp->GetEndPoint(rig.b.URL());
    // A request payload is needed here: AcceptingListener writes its response into that buffer and
    // has nowhere to put it without one.
    Buffer* request = new Buffer(8);
    request->WriteAt("req", 3, 0);
    Buffer response(8);
    ep->Connect(request, &response, &Rig::Ignore, nullptr, 5000);
    request->Release();
    rig.TickUntil([&] { return !ep->IsConnecting(); }, 2000);
    ASSERT_TRUE(ep->IsConnected());
    EXPECT_EQ(rig.b.listener.requests, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(response.GetData()), response.GetSize()), "ok");
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 1u);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPTransportTest, RefusedAndLimitedConnectionsLeaveNoEntry) {
    rig.b.listener.accept = false;
    RUDPEndPoint* ep = rig.a.rudp->GetEndPoint(rig.b.URL());
    ep->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 2000);
    rig.Tick(5);
    // A lower bound: with no entry kept, a repeated request may be put to the listener again.
    EXPECT_GE(rig.b.listener.requests, 1);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
    EXPECT_EQ(rig.b.rudp->GetRetiredCount(), 0u);
    rig.a.rudp->ReleaseEndPoint(ep);

    // A full process-wide limit ignores the request silently.
    rig.b.listener.accept = true;
    // The request below is signed and well formed, so only the limit can be what stops it before
    // the listener.
    RUDPTransport::SetConnectionLimit(0);
    const int before = rig.b.listener.requests;
    RawPacket connect = From(PacketType::CONNECT, PacketFlag::Reliable | PacketFlag::NeedAck, rig.b.rudp->Sign(stranger));
    connect.sequence = 1;
    connect.session = 9;
    Inject(connect, stranger);
    // The limit belongs to the class, not to this rig, so it is set back before the checks and
    // cannot carry over into later tests.
    RUDPTransport::SetConnectionLimit(-1);
    EXPECT_EQ(rig.b.listener.requests, before);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
}

TEST_F(RUDPTransportTest, FloodsStayBounded) {
    // Handshake answers are cut to a fixed rate per second.
    for (int i = 0; i < 1000; ++i) Inject(From(PacketType::SYN, PacketFlag::NeedAck, 0), stranger);
    // Inject does not move the clock, so all 1000 requests fall at one instant and share one
    // allowance. The excess is dropped, not answered later: after the next second the count grows
    // by just one.
    EXPECT_EQ(AnswersTo(stranger), RUDPTransport::SynAnswersPerSecond);
    rig.Tick(1000);
    Inject(From(PacketType::SYN, PacketFlag::NeedAck, 0), stranger);
    EXPECT_EQ(AnswersTo(stranger), RUDPTransport::SynAnswersPerSecond + 1);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);

    // Signed connection requests from many ports of one address.
    for (uint16 port = 1; port <= 40; ++port) {
        const SocketAddress from = FakeAddress(0x7F00000Au, port);
        // Each port gets its own signature, so every request is valid by itself. Of the 40 only
        // PerAddressLimit may leave an end point.
        RawPacket connect = From(PacketType::CONNECT, PacketFlag::Reliable | PacketFlag::NeedAck, rig.b.rudp->Sign(from));
        connect.sequence = 1;
        connect.session = 3;
        Inject(connect, from);
    }
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), RUDPTransport::PerAddressLimit);
}

TEST_F(RUDPTransportTest, HostileDatagramsAreDroppedWithoutState) {
    RUDPEndPoint* ep = rig.Connect();
    ASSERT_TRUE(ep->IsConnected());
    RUDPEndPoint* server = rig.b.listener.accepted.at(0);
    const uint32 s = rig.b.rudp->Sign(rig.a.root.Address());
    const std::size_t messages = rig.b.listener.endPointListener.messages.size();

    // A model packet that matches the live connection in signature, session and streams; the
    // variants below are made from it. Its sequence is 5000 past the next expected, so it could
    // not be delivered next in any case.
    RawPacket good = From(PacketType::DATA, PacketFlag::Reliable | PacketFlag::NeedAck, s);
    good.session = ep->GetSessionID();
    good.destination = static_cast<uint8>(0x10 | rig.b.rudp->GetLocalStreamID());
    good.source = static_cast<uint8>(0x10 | rig.a.rudp->GetLocalStreamID());
    good.payload = "x";
    good.sequence = RUDPSequence::Add(server->GetDispatchQueue().GetNextToDeliver(), 5000);
    std::vector<std::vector<uint8>> hostile;
    // Out of reach ahead, and long delivered.
    for (uint16 offset : {4096, 20000, 40000}) {
        // Sequence numbers are 16 bits wide, so the offset wraps: 4096 and 20000 lie ahead, but
        // 40000 is the same as 25536 back and reads as delivered long ago.
        RawPacket p = good;
        p.sequence = RUDPSequence::Add(server->GetDispatchQueue().GetNextToDeliver(), offset);
        hostile.push_back(p.Bytes());
    }
    // Truncated, checksum broken, one bit flipped, foreign session, empty, oversized.
    std::vector<uint8> b = good.Bytes();
    // Ten bytes end right after the sequence number, so the rest of the header, the payload and
    // the checksum are cut off.
    hostile.push_back(std::vector<uint8>(b.begin(), b.begin() + 10));
    std::vector<uint8> broken = b;
    broken.back() ^= 1;
    hostile.push_back(broken);
    std::vector<uint8> flipped = b;
    flipped[12] ^= 0x40;
    hostile.push_back(flipped);
    RawPacket foreign = good;
    foreign.session = static_cast<uint8>(good.session + 1);
    hostile.push_back(foreign.Bytes());
    hostile.push_back({});
    RawPacket huge = good;
    huge.payload.assign(70000, 'z');
    hostile.push_back(huge.Bytes());

    const std::size_t logged = rig.wire.log.size();
    for (const auto& h : hostile) rig.wire.Inject(h, rig.a.root.Address(), rig.b.root.Address());
    // Only the long-delivered packet is acknowledged again; nothing is kept or handed up.
    std::size_t answers = 0;
    for (std::size_t i = logged; i < rig.wire.log.size(); ++i) ++answers;
    EXPECT_EQ(answers, 1u);
    EXPECT_EQ(server->GetDispatchQueue().GetHeldCount(), 0u);
    EXPECT_EQ(rig.b.listener.endPointListener.messages.size(), messages + 0);
    EXPECT_TRUE(server->IsAccepted());
    EXPECT_GE(rig.b.root.invalid, 4);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPTransportTest, OptionsAndTheirEffects) {
    struct Case { uint32 number; uint32 initial; } cases[] = {
        {RUDPTransport::MaxTransmissions, 20}, {RUDPTransport::KeepAliveInterval, 1000},
        {RUDPTransport::SilenceTimeout, 5000}, {RUDPTransport::WindowSize, 8}};
    for (const auto& c : cases) {
        uint32 v = 0;
        EXPECT_TRUE(rig.a.rudp->GetOption(c.number, &v));
        EXPECT_EQ(v, c.initial) << c.number;
    }
    uint32 v = 1;
    EXPECT_EQ(rig.a.rudp->SetOption(258, &v).GetCode(), ResultCode::Failure);
    EXPECT_EQ(rig.a.rudp->GetOption(261, &v).GetCode(), ResultCode::Failure);
    EXPECT_TRUE(rig.a.rudp->TestFeature(4));
    EXPECT_FALSE(rig.a.rudp->TestFeature(5));
    EXPECT_TRUE(rig.a.rudp->CanHandleURL(StationURL(u"RUDP:/address=1.2.3.4")));
    EXPECT_FALSE(rig.a.rudp->CanHandleURL(StationURL(u"udp:/address=1.2.3.4")));

    // A window of one: one reliable packet on the wire at a time.
    ASSERT_TRUE(rig.a.rudp->SetOption(RUDPTransport::WindowSize, &v));
    std::vector<Datagram> held;
    RUDPEndPoint* ep = rig.Connect();
    // Set after Connect, because the handshake needs b's answers. From here nothing from b
    // arrives, so no acknowledgement can open the window again.
    rig.wire.script = [&](Datagram& d, std::vector<Datagram>&) {
        if (d.from == rig.b.root.Address()) {
            held.push_back(d);
            return false;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i) {
        Buffer m(4);
        m.WriteAt("abc", 3, 0);
        ep->Send(m, RUDPEndPoint::SendReliable);
    }
    rig.wire.Pump();
    std::set<uint16> sequences;
    // Leaving out Ack skips a's acknowledgements, and the set folds a resent packet into one
    // entry. One sequence number on the wire and 3 packets held means two are still waiting.
    for (const auto& d : rig.wire.Sent(rig.a.root.Address(), PacketType::DATA, 0, PacketFlag::Ack)) sequences.insert(d.Sequence());
    EXPECT_EQ(sequences.size(), 1u);
    EXPECT_EQ(ep->GetWindow().GetHeldCount(), 3u);
    rig.a.rudp->ReleaseEndPoint(ep);
}

TEST_F(RUDPTransportTest, EndPointsAreFoundByIdentityAndRetiredWhenUnused) {
    RUDPEndPoint* ep = rig.Connect();
    ep->SetCID(77);
    ep->SetPID(5);
    RUDPEndPoint* byCID = rig.a.rudp->FindEndPointByCID(77);
    RUDPEndPoint* byPID = rig.a.rudp->FindEndPointByPID(5);
    EXPECT_EQ(byCID, ep);
    EXPECT_EQ(byPID, ep);
    // One user from Connect and one from each lookup, so each has to be given back on its own.
    EXPECT_EQ(ep->GetUserCount(), 3u);
    rig.a.rudp->ReleaseEndPoint(byCID);
    rig.a.rudp->ReleaseEndPoint(byPID);
    EXPECT_EQ(rig.a.rudp->GetEndPointCount(), 1u);
    // The last release takes the end point off the list but only retires it; the next service, run
    // by Tick, removes it.
    rig.a.rudp->ReleaseEndPoint(ep);
    EXPECT_EQ(rig.a.rudp->GetEndPointCount(), 0u);
    EXPECT_EQ(rig.a.rudp->GetRetiredCount(), 1u);
    rig.Tick();
    EXPECT_EQ(rig.a.rudp->GetRetiredCount(), 0u);
    const StationURL url = rig.a.rudp->GetURL(0);
    EXPECT_EQ(url.GetSID(), rig.a.rudp->GetLocalStreamID());
    EXPECT_EQ(url.GetPort(), 7001);
}



// Holds every end point that hands it data, as a queued message job does.
class HoldingListener : public EndPointListener {
public:
    // Takes two holds: the reference keeps the object in memory, and the acquired use keeps the
    // transport from clearing it off the retired list.
    void DataReceived(EndPoint* ep, Buffer*) override {
        ep->AddRef();
        ep->Acquire();
        held.push_back(ep);
    }
    void EndPointFaulted(EndPoint*, uint8) override {}
    void EndPointDisconnected(EndPoint*) override { ++disconnects; }
    void GiveAllBack() {
        for (EndPoint* ep : held) {
            // The use goes back first, since the Release after it may drop the last reference and
            // end the object.
            ep->GiveBack();
            ep->Release();
        }
        held.clear();
    }
    std::vector<EndPoint*> held;
    int disconnects = 0;
};

TEST_F(RUDPTransportTest, AnEndPointRetiredWhileItsDataIsHeldLivesUntilGivenBack) {
    HoldingListener holder;
    // Set before Connect, because the listener is installed while the request is being accepted.
    rig.b.listener.installInstead = &holder;
    RUDPEndPoint* ep = rig.Connect();
    ASSERT_TRUE(ep->IsConnected());
    RUDPEndPoint* server = rig.b.listener.accepted.at(0);
    const uint16 next = server->GetDispatchQueue().GetNextToDeliver();
    RawPacket data = From(PacketType::DATA, PacketFlag::Reliable | PacketFlag::NeedAck, rig.b.rudp->Sign(rig.a.root.Address()));
    data.session = ep->GetSessionID();
    data.source = static_cast<uint8>(0x10 | rig.a.rudp->GetLocalStreamID());
    data.destination = static_cast<uint8>(0x10 | rig.b.rudp->GetLocalStreamID());
    // One past the next expected, so b must keep the data until the packet at next, the
    // disconnect, fills the gap.
    data.sequence = RUDPSequence::Add(next, 1);
    data.payload = "after";
    RawPacket disconnect = data;
    disconnect.typeAndFlags = PacketType::DISCONNECT | PacketFlag::Reliable | PacketFlag::NeedAck;
    disconnect.sequence = next;
    disconnect.payload.clear();
    // The data behind the close arrives first; the close retires the end
    // point and then hands that data up, to a listener that keeps it.
    rig.wire.Inject(data.Bytes(), rig.a.root.Address(), rig.b.root.Address());
    rig.wire.Inject(disconnect.Bytes(), rig.a.root.Address(), rig.b.root.Address());
    ASSERT_EQ(holder.held.size(), 1u);
    EXPECT_EQ(holder.disconnects, 1);
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
    rig.Tick(3);
    EXPECT_EQ(rig.b.rudp->GetRetiredCount(), 1u);
    // The end point can still be read here because the holder has it: the services in Tick find
    // one user left and keep it retired.
    EXPECT_EQ(server->GetUserCount(), 1u);
    holder.GiveAllBack();
    rig.Tick(3);
    // The holder is a local and goes before the fixture's rig, so no end point may still point at
    // it when the test ends.
    EXPECT_EQ(rig.b.rudp->GetRetiredCount(), 0u);
    rig.a.rudp->ReleaseEndPoint(ep);
}
}  // namespace
