// A deterministic two-station rig for the reliable transport: each station
// has a fake datagram transport, both joined by an in-memory wire that a
// test script may make drop, duplicate, reorder, damage or cut datagrams.
// Time is a manual clock; nothing runs unless the test pumps it.
#pragma once

#include "replication/Core/Buffer.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Transport/EndPointListener.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/StationURL.h"
#include "replication/Transport/TransportStatistics.h"
#include "ReplicationTestSupport.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ReplicationTest {

using namespace Replication;

// One datagram on the wire. The accessors read the layout that RawPacket::Bytes writes: stream
// bytes at 0 and 1, type and flags at 2, session at 3, signature at 4 to 7, sequence at 8 and 9.
// Each checks the length first, so a cut datagram can be asked too.
struct Datagram {
    std::vector<uint8> bytes;
    SocketAddress from;
    SocketAddress to;
    uint64 sentAt = 0;
    // The low three bits hold the type and the upper five the flags, so 0x0A reads as type 2 with
    // flag 0x08. A datagram too short to have the byte gives 0xFF, which no three-bit type can
    // equal.
    uint8 Type() const { return bytes.size() > 2 ? static_cast<uint8>(bytes[2] & 7) : 0xFF; }
    uint8 Flags() const { return bytes.size() > 2 ? static_cast<uint8>(bytes[2] & 0xF8) : 0; }
    uint16 Sequence() const { return bytes.size() > 9 ? static_cast<uint16>(bytes[8] | bytes[9] << 8) : 0; }
    uint8 Fragment() const { return bytes.size() > 10 ? bytes[10] : 0; }
};

class FakeRoot;

// What the wire does to one datagram: keep it, or leave it out; it may also
// change the bytes and add copies.
using WireScript = std::function<bool(Datagram& d, std::vector<Datagram>& extra)>;

class Wire {
public:
    void Attach(FakeRoot* root, const SocketAddress& address);
    void Put(Datagram d) {
        // Logged before the script runs, so the log keeps each datagram as it was sent, even one
        // that is then dropped or changed. Extras made by the script are not logged.
        log.push_back(d);
        std::vector<Datagram> extra;
        if (script && !script(d, extra)) {
            // Extras go out even when the datagram itself is dropped, which lets a script hold one
            // back and release it with a later one, or replace it. They do not pass through the
            // script again.
            for (auto& e : extra) inFlight.push_back(e);
            return;
        }
        inFlight.push_back(d);
        for (auto& e : extra) inFlight.push_back(e);
    }
    // Delivers what is in flight (and what that makes the receivers send, up
    // to a bound of rounds).
    void Pump(uint32 rounds = 64);
    // Hands a datagram to the station at `to` as if it came from `from`.
    void Inject(const std::vector<uint8>& bytes, const SocketAddress& from, const SocketAddress& to);
    // Picks from the log by sender, type and flags: every bit of mustFlags has to be set and none
    // of noFlags. Dropped datagrams count too, since the log holds them.
    std::vector<Datagram> Sent(const SocketAddress& from, uint8 type, uint8 mustFlags = 0, uint8 noFlags = 0) const {
        std::vector<Datagram> out;
        for (const auto& d : log)
            if (d.from == from && d.Type() == type && (d.Flags() & mustFlags) == mustFlags && (d.Flags() & noFlags) == 0)
                out.push_back(d);
        return out;
    }
    std::vector<Datagram> log;
    std::deque<Datagram> inFlight;
    WireScript script;
    std::map<uint64, FakeRoot*> stations;
};

class FakeRoot : public RootTransport {
public:
    FakeRoot(Wire* wire, const SocketAddress& address) : m_wire(wire), m_address(address) {
        m_servicePeriod = 0;
        Initialize();
        wire->Attach(this, address);
    }
    bool RegisterStream(StreamHandler* handler, uint8 type, uint8 id, uint8* outID) override {
        // An id of 0 asks for a default, here 15, so stream type 1 lands under key 0x1F, the
        // stream byte a RawPacket starts with.
        if (id == 0) id = 15;
        handlers[static_cast<uint8>(type << 4 | id)] = handler;
        if (outID) *outID = id;
        return true;
    }
    bool UnregisterStream(uint8 type, uint8 id) override { return handlers.erase(static_cast<uint8>(type << 4 | id)) != 0; }
    uint32 GetStreamCount() override { return static_cast<uint32>(handlers.size()); }
    bool OpenPort(uint16, uint16* outPort, bool, uint32) override {
        m_mainPort = m_address.GetPort();
        if (outPort) *outPort = m_mainPort;
        return true;
    }
    bool ClosePort(uint16) override { return true; }
    uint32 GetPortCount() override { return 1; }
    // Stamps time and both stream bytes, turns the packet into bytes and queues them on the wire.
    // True means the packet was serialized, not that it arrives: the script may still drop it.
    bool Send(uint16, uint8 type, uint8 src, uint8 dst, PacketOut* packet) override {
        packet->SetTime(Time::GetLayerTime());
        packet->SetSource(static_cast<uint8>(type << 4 | src));
        packet->SetDestination(static_cast<uint8>(type << 4 | dst));
        Buffer out(1024);
        if (!packet->ToBuffer(out)) return false;
        Datagram d;
        d.bytes.assign(out.GetData(), out.GetData() + out.GetSize());
        d.from = m_address;
        d.to = packet->GetPeerAddress();
        d.sentAt = Time::GetLayerTime().GetValue();
        m_wire->Put(d);
        return true;
    }
    uint32 GetInterfaceCount() override { return 0; }
    uint32 GetInterfaceAddress(uint32) override { return 0; }
    // Routes by the full destination byte, type and id together. A packet that does not parse
    // raises invalid; one for an unregistered stream is dropped without being counted.
    void Receive(const Datagram& d) {
        Buffer in(static_cast<uint32>(d.bytes.size() + 1));
        in.WriteAt(d.bytes.data(), static_cast<uint32>(d.bytes.size()), 0);
        PacketIn* packet = new PacketIn();
        packet->SetPeerAddress(d.from);
        if (packet->FromBuffer(in)) {
            packet->SetTime(Time::GetLayerTime());
            packet->SetLocalPort(m_address.GetPort());
            auto it = handlers.find(packet->GetDestination());
            if (it != handlers.end()) it->second->Deliver(m_address.GetPort(), static_cast<uint8>(packet->GetSource() & 0x0F), packet);
        } else {
            ++invalid;
        }
        // Gives up the reference from new. A handler that wants the packet after Deliver returns
        // has to hold one of its own.
        packet->Release();
    }
    const SocketAddress& Address() const { return m_address; }
    std::map<uint8, StreamHandler*> handlers;
    int invalid = 0;

private:
    Wire* m_wire;
    SocketAddress m_address;
};

inline void Wire::Attach(FakeRoot* root, const SocketAddress& address) { stations[address.GetKey()] = root; }

inline void Wire::Pump(uint32 rounds) {
    for (uint32 r = 0; r < rounds && !inFlight.empty(); ++r) {
        std::deque<Datagram> now;
        // Taking the whole queue first keeps answers sent during Receive out of the deque being
        // walked; they form the next round. If the rounds run out, the rest stays in flight for
        // the next Pump.
        now.swap(inFlight);
        for (const Datagram& d : now) {
            auto it = stations.find(d.to.GetKey());
            if (it != stations.end()) it->second->Receive(d);
        }
    }
}

// Enters the receiver at once, past the queue, the script and the log. After an Inject the log
// therefore grows only by what the receiver sends in answer.
inline void Wire::Inject(const std::vector<uint8>& bytes, const SocketAddress& from, const SocketAddress& to) {
    Datagram d;
    d.bytes = bytes;
    d.from = from;
    d.to = to;
    auto it = stations.find(to.GetKey());
    if (it != stations.end()) it->second->Receive(d);
}

// Records what one end point reports.
class RecordingEndPointListener : public EndPointListener {
public:
    void DataReceived(EndPoint*, Buffer* message) override {
        messages.emplace_back(reinterpret_cast<const char*>(message->GetData()), message->GetSize());
    }
    void EndPointFaulted(EndPoint*, uint8 reason) override {
        faults.push_back(reason);
        faultTimes.push_back(Time::GetLayerTime().GetValue());
    }
    void EndPointDisconnected(EndPoint*) override { ++disconnects; }
    std::vector<std::string> messages;
    std::vector<int> faults;
    std::vector<uint64> faultTimes;
    int disconnects = 0;
};

// Accepts (or refuses) connection requests and installs an end-point listener.
class AcceptingListener : public TransportListener {
public:
    void OnUserPacket(Transport*, Buffer* payload, const StationURL& sender) override {
        users.emplace_back(payload ? std::string(reinterpret_cast<const char*>(payload->GetData()), payload->GetSize()) : "");
        senders.push_back(Narrow16(sender.GetURL()));
    }
    bool OnConnectionRequest(Transport*, const StationURL&, Buffer* payload, RefCountedObject* endPoint) override {
        ++requests;
        if (payload) {
            requestPayloads.emplace_back(reinterpret_cast<const char*>(payload->GetData()), payload->GetSize());
            // The payload buffer carries the request in and the response out, so the request is
            // recorded before it is overwritten. A request without a payload leaves nowhere to put
            // the response.
            if (!response.empty()) {
                payload->Clear();
                payload->WriteAt(response.data(), static_cast<uint32>(response.size()), 0);
            }
        }
        if (!accept) return false;
        auto* ep = static_cast<RUDPEndPoint*>(endPoint);
        ep->SetListener(installInstead ? installInstead : &endPointListener);
        // Kept as a bare pointer with no reference taken: it is good only while the transport
        // still holds the end point.
        accepted.push_back(ep);
        return true;
    }
    static std::string Narrow16(const char16_t* t) {
        std::string s;
        for (; t && *t; ++t) s += static_cast<char>(*t);
        return s;
    }
    bool accept = true;
    EndPointListener* installInstead = nullptr;
    std::string response;
    int requests = 0;
    std::vector<std::string> requestPayloads;
    std::vector<std::string> users;
    std::vector<std::string> senders;
    std::vector<RUDPEndPoint*> accepted;
    RecordingEndPointListener endPointListener;
};

inline SocketAddress FakeAddress(uint32 hostOrder, uint16 port) {
    SocketAddress a;
    a.SetAddress(hostOrder);
    a.SetPort(port);
    return a;
}

// One end of the rig: a fake root, the transport running on it and a listener. The transport is
// created after root and deleted in the destructor body, before root and listener go, so its
// pointers to both hold for its whole life.
struct Station {
    Station(Wire* wire, const SocketAddress& address) : root(wire, address), rudp(new RUDPTransport(1, &root)) {
        rudp->Start();
        rudp->SetListener(&listener);
    }
    ~Station() { delete rudp; }
    // A fresh transport reporting to another listener.
    void Listen(TransportListener* other) {
        delete rudp;
        rudp = new RUDPTransport(1, &root);
        rudp->Start();
        if (other) rudp->SetListener(other);
    }
    StationURL URL() const {
        StationURL url(u"rudp:/");
        url.FromSocketAddress(root.Address());
        url.SetSID(rudp->GetLocalStreamID());
        return url;
    }
    FakeRoot root;
    RUDPTransport* rudp;
    AcceptingListener listener;
};

class ThreadsOff {
public:
    ThreadsOff() { RootTransport::SetThreadsInUse(false); }
    // Sets true rather than an earlier value, so with two overlapping instances the first to go
    // would end the threadless state for both.
    ~ThreadsOff() { RootTransport::SetThreadsInUse(true); }
};

// Client station a (127.0.0.2) and server station b (127.0.0.3), never on
// a real network.
class Rig {
public:
    // Members are built in declaration order: the clock and the thread switch before the core and
    // the transports that run under them, and the wire before the stations that attach to it.
    // Destruction runs the other way round.
    Rig() : clock(100000), core(Mode::Pumped), a(&wire, FakeAddress(0x7F000002u, 7001)), b(&wire, FakeAddress(0x7F000003u, 7002)) {}
    // One millisecond: the clock moves, both transports service, the wire delivers.
    void Tick(uint32 ms = 1) {
        for (uint32 i = 0; i < ms; ++i) {
            // The first pump delivers what the test queued while the clock still shows the old
            // time. After the step both transports service at the same time, and the second pump
            // delivers what they sent within that millisecond.
            wire.Pump();
            clock.Advance(1);
            a.rudp->Service();
            b.rudp->Service();
            wire.Pump();
        }
    }
    template <typename Done>
    bool TickUntil(Done done, uint32 limitMs) {
        for (uint32 i = 0; i < limitMs; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    // An end point of a connected to b (asynchronous connect, pumped).
    RUDPEndPoint* Connect(RecordingEndPointListener* listener = nullptr) {
        RUDPEndPoint* ep = a.rudp->GetEndPoint(b.URL());
        if (!ep) return nullptr;
        if (listener) ep->SetListener(listener);
        ep->Connect(nullptr, nullptr, &Ignore, nullptr, 60000);
        wire.Pump();
        TickUntil([&] { return ep->GetState() != RUDPEndPoint::Connecting; }, 60000);
        // Leaving Connecting does not mean success, so callers check IsConnected. The end point is
        // theirs to hand back with ReleaseEndPoint.
        return ep;
    }
    static void Ignore(RUDPEndPoint*, const Result&, void*) {}
    ManualClock clock;
    ThreadsOff threadsOff;
    CoreFixture core;
    Wire wire;
    Station a;
    Station b;
};

}  // namespace ReplicationTest

namespace ReplicationTest {

// The wire form of a packet, built by hand for hostile and crafted cases.
struct RawPacket {
    uint8 source = 0x1F;
    uint8 destination = 0x1F;
    uint8 typeAndFlags = 0;
    uint8 session = 0;
    uint32 signature = 0;
    uint16 sequence = 0;
    uint32 connectionSignature = 0;
    uint8 fragment = 0;
    std::string payload;

    // Writes numbers low byte first and adds the part that depends on the type: connection
    // signature for 0 and 1, fragment for 2. With an empty payload types 0 and 1 give 15 bytes,
    // type 2 gives 12 and the rest 11, checksum included.
    std::vector<uint8> Bytes() const {
        std::vector<uint8> b{source, destination, typeAndFlags, session};
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8>(signature >> (8 * i)));
        b.push_back(static_cast<uint8>(sequence));
        b.push_back(static_cast<uint8>(sequence >> 8));
        const uint8 type = typeAndFlags & 7;
        if (type == 0 || type == 1)
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8>(connectionSignature >> (8 * i)));
        if (type == 2) b.push_back(fragment);
        b.insert(b.end(), payload.begin(), payload.end());
        Reseal(b, false);
        return b;
    }
    // Appends (or, with replace, rewrites) the checksum byte under the seed
    // of the packet's stream type.
    static void Reseal(std::vector<uint8>& b, bool replace = true) {
        // Bytes has no checksum yet and passes false; a caller that altered a finished datagram
        // uses the default, which drops the old byte before summing the rest.
        if (replace && !b.empty()) b.pop_back();
        Buffer tmp(static_cast<uint32>(b.size() + 1));
        tmp.WriteAt(b.data(), static_cast<uint32>(b.size()), 0);
        Network* network = Network::GetCurrent();
        // The seed depends on the stream type in the high half of byte 0, so a change there needs
        // a new seal as well. 0x1F gives type 1.
        const uint8 seed = network ? network->GetChecksumSeed(b.empty() ? 0 : b[0] >> 4) : Network::SharedChecksumSeed;
        b.push_back(tmp.Checksum8(tmp.GetSize(), seed));
    }
};

}  // namespace ReplicationTest
