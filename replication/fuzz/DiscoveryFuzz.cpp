// Fuzz entry for the LAN discovery datagrams a station receives. The first
// byte chooses the form: odd, the rest is taken as a raw datagram; even,
// the rest becomes a message that is given a right digest and enciphered,
// so the reader of requests and responses (and of the session description
// in a response) sees it. The station advertises a session and has a
// search pending, so both kinds are read to their end.
#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Core/Message.h"
#include "replication/Replica/LANDiscoveryMethod.h"
#include "replication/Replica/SessionDiscovery.h"
#include "replication/Transport/StationURL.h"

#include <cstddef>
#include <cstdint>

using namespace Replication;

namespace {

struct World {
    World() : core(Core::Acquire()), lan(nullptr) {
        table.RegisterMethod(&lan, true);
        table.SetAdvertising(true);
        table.GetLocalDescription().SetSessionName(u"Fuzz");
    }
    Core* core;
    SessionDiscoveryTable table;
    LANDiscoveryMethod lan;
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    World& world = TheWorld();
    SessionDiscoveryTable::Results found;
    CallContext* call = new CallContext;
    world.table.FindSessions(*call, found, nullptr, 1000000);
    Buffer* datagram = nullptr;
    if (data[0] & 1) {
        datagram = new Buffer(static_cast<uint32>(size));
        datagram->WriteAt(data + 1, static_cast<uint32>(size - 1), 0);
    } else {
        Message message;
        message.AddBytes(data + 1, static_cast<uint32>(size - 1));
        datagram = world.lan.Encode(message);
    }
    if (datagram) {
        // From a host of the network, so that requests are answered and
        // answers are taken.
        world.table.Datagram(0, *datagram, StationURL(u"rudp:/address=192.168.7.7;port=9100"));
        datagram->Release();
    }
    world.table.EndSearch(call);
    call->Release();
    return 0;
}
