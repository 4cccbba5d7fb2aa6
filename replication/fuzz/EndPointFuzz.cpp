// Fuzz entry for what peers make a reliable transport, its end points and
// the request broker do. Byte 0 picks the reader, the rest is records of
// [control][length][bytes]:
//   0  datagrams from two peer addresses into a transport that accepts
//      connections. Control bit 0 signs the datagram as the transport
//      expects, bit 1 makes its checksum right, bit 2 picks the peer, the
//      high nibble moves the clock by that many 64 ms steps and services
//      the transport, so retransmission, keep-alive and silence run too;
//   1  protocol messages through the broker from one end point, with a
//      server protocol registered; the control byte's low bits set the end
//      point's identity.
#include "replication/Core/Buffer.h"
#include "replication/Core/Core.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Core/Message.h"
#include "replication/Transport/EndPointListener.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/CallProtocolMethod.h"
#include "replication/Transport/ProtocolRequestBroker.h"
#include "replication/Transport/ServerProtocol.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

using namespace Replication;

namespace {

std::atomic<uint64> g_now{1000};
const Time::ClockSource g_clock{[] { return g_now.load(); }, [](uint32 ms) { g_now.fetch_add(ms); }};

// A datagram transport that parses what it is given and sends nowhere.
class NullRoot : public RootTransport {
public:
    NullRoot() {
        m_servicePeriod = 0;
        m_mainPort = 7002;
        Initialize();
    }
    bool RegisterStream(StreamHandler* h, uint8, uint8, uint8* outID) override {
        handler = h;
        if (outID) *outID = 15;
        return true;
    }
    bool UnregisterStream(uint8, uint8) override { handler = nullptr; return true; }
    uint32 GetStreamCount() override { return handler ? 1 : 0; }
    bool OpenPort(uint16, uint16* out, bool, uint32) override { if (out) *out = m_mainPort; return true; }
    bool ClosePort(uint16) override { return true; }
    uint32 GetPortCount() override { return 1; }
    bool Send(uint16, uint8 type, uint8 src, uint8 dst, PacketOut* packet) override {
        packet->SetTime(Time::GetLayerTime());
        packet->SetSource(static_cast<uint8>(type << 4 | src));
        packet->SetDestination(static_cast<uint8>(type << 4 | dst));
        Buffer out(1024);
        return packet->ToBuffer(out);
    }
    uint32 GetInterfaceCount() override { return 0; }
    uint32 GetInterfaceAddress(uint32) override { return 0; }
    StreamHandler* handler = nullptr;
};

class EchoServer : public ServerProtocol {
public:
    void DispatchCall(Message& request, Message& payload, bool& respond, EndPoint*) override {
        uint32 method = 0, value = 0;
        request.ExtractUInt32(method);
        request.ExtractUInt32(value);
        if (method == 9) GetOwner()->GetCurrentContext()->Postpone(value & 0xFF);
        payload.AddUInt32(method | 0x8000).AddUInt32(value);
        respond = (method & 1) != 0;
    }
};

class QuietEndPoint : public EndPoint {
public:
    QuietEndPoint() : EndPoint(nullptr, StationURL(u"rudp:/address=127.0.0.5;port=9")) {}
    Result Send(const Buffer&, uint32) override { return REPL_RESULT(ResultCode::Success); }
};

class Accepting : public TransportListener {
public:
    explicit Accepting(EndPointListener* listener) : m_listener(listener) {}
    void OnUserPacket(Transport*, Buffer*, const StationURL&) override {}
    bool OnConnectionRequest(Transport*, const StationURL&, Buffer* payload, RefCountedObject* endPoint) override {
        if (payload && payload->GetSize() == 1 && payload->GetData()[0] == 'n') return false;
        static_cast<RUDPEndPoint*>(endPoint)->SetListener(m_listener);
        return true;
    }

private:
    EndPointListener* m_listener;
};

struct World {
    World() {
        Time::SetClockSource(&g_clock);
        RootTransport::SetThreadsInUse(false);
        core = Core::Acquire();
        broker = new ProtocolRequestBroker;
        server = new EchoServer;
        broker->AddProtocol(server, 7);
    }
    Core* core;
    ProtocolRequestBroker* broker;
    EchoServer* server;
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

void Datagrams(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    NullRoot root;
    RUDPTransport* transport = new RUDPTransport(1, &root);
    transport->Start();
    Accepting accepting(world.broker);
    transport->SetListener(&accepting);
    SocketAddress peers[2];
    peers[0].SetAddress(0x7F000002u);
    peers[0].SetPort(7001);
    peers[1].SetAddress(0x7F000003u);
    peers[1].SetPort(7003);
    const uint8 seed = Network::GetCurrent() ? Network::GetCurrent()->GetChecksumSeed(1) : Network::SharedChecksumSeed;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8 control = data[at];
        const uint32 length = data[at + 1] * 5u;
        at += 2;
        const uint32 take = static_cast<uint32>(size - at < length ? size - at : length);
        Buffer datagram(take + 1);
        datagram.WriteAt(data + at, take, 0);
        at += take;
        const SocketAddress& from = peers[(control >> 2) & 1];
        uint8* bytes = datagram.GetData();
        if ((control & 1) && take >= 8) {
            const uint32 s = transport->Sign(from);
            for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8>(s >> (8 * i));
        }
        if ((control & 2) && take > 0) bytes[take - 1] = datagram.Checksum8(take - 1, seed);
        PacketIn* packet = new PacketIn();
        packet->SetPeerAddress(from);
        if (packet->FromBuffer(datagram)) {
            packet->SetTime(Time::GetLayerTime());
            transport->Deliver(7002, static_cast<uint8>(packet->GetSource() & 0x0F), packet);
        }
        packet->Release();
        if (control >> 4) {
            g_now.fetch_add((control >> 4) * 64u);
            transport->Service();
            g_now.fetch_add(1);
            transport->Service();
        }
    }
    // The broker's jobs for what the end points delivered, postponed ones
    // included (they hold their end points, so they end before the transport).
    Scheduler* scheduler = world.core->GetScheduler();
    for (uint32 round = 0; round < ProtocolRequestBroker::MaxAttempts + 2 && scheduler->GetTotalQueueSize(); ++round) {
        scheduler->Dispatch(0, true);
        g_now.fetch_add(256);
    }
    delete transport;
}

void BrokerMessages(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    QuietEndPoint peer;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8 control = data[at];
        const uint32 length = data[at + 1];
        at += 2;
        const uint32 take = static_cast<uint32>(size - at < length ? size - at : length);
        peer.SetCID(control & 3);
        peer.SetPID((control >> 2) & 3);
        // The length header is made right on even controls, so most
        // messages get past it to the key, the call ID and the method.
        Message message;
        message.AddBytes(data + at, take);
        at += take;
        Buffer* bytes = message.GetBuffer();
        if (control & 0x10) bytes->GetData()[0] ^= control;
        CallProtocolMethod* context = new CallProtocolMethod;
        world.broker->HandleMessage(context, &peer, bytes);
        context->Release();
        if (control & 0x20) world.broker->EndPointFaulted(&peer, control);
    }

}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) BrokerMessages(data + 1, size - 1);
    else Datagrams(data + 1, size - 1);
    return 0;
}
