// Fuzz entry for what peers make a station's RO protocol do. Each input
// starts a fresh station holding a master counter and a replica of a peer's
// counter, with one call of its own outstanding to that peer, the counters'
// ID generator as master and a replica of another generator whose block
// request to the peer is outstanding too. The input is
// records of [control][length][bytes]; each record's bytes become one RO
// message (the length header made right unless control bit 4 is set). Bit 0
// says whether it comes from the peer's end point or from the station
// itself; bit 1 hands the bytes to the station manager's URL table reader
// instead, bit 2 to the check of a connection request's data, bit 3 to
// the session description's reader. The session's replica (mastered by the
// peer) takes the peer's updates, and two calls of the session's methods
// to the peer wait for their answers (call IDs 3 and 4). The high
// nibble then moves the clock by that many 16 ms steps, so postponed calls
// and expiry run too. The peer's station object is there, so station
// datasets arrive and change too. The promotion referee is mastered here,
// so the peer's election calls reach its table; control bits 1 and 2
// together hand the bytes to the participant registry (a request's URL
// list, then the answer's lists as a joining station reads them). Station
// data from the peer reaches a handler that checks its bound.
#include "replication/Core/Buffer.h"
#include "replication/Core/Core.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ParticipationManager.h"
#include "replication/Replica/PromotionReferee.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/SessionDescription.h"
#include "replication/Transport/EndPoint.h"
#include "replication/Transport/StationURL.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationConnectionManager.h"
#include "replication/Replica/StationManager.h"
#include "../tests/Replica/CounterClass.h"
#include "../tests/Replica/StationEndPointDouble.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Replication;
using ReplicationTest::CounterClass;
using ReplicationTest::CounterObject;

namespace {

std::atomic<uint64> g_now{1000};
const Time::ClockSource g_clock{[] { return g_now.load(); }, [](uint32 ms) { g_now.fetch_add(ms); }};

struct World {
    World() {
        Time::SetClockSource(&g_clock);
        core = Core::Acquire();
        // The counter first: the seeds name it by class ID 1.
        ROClassesTable::Register(counter);
        CoreClasses::Register();
        rudp = new RUDPTransport(1, &root);
        rudp->Start();
        peer = new ReplicationTest::ConnectedEndPoint(rudp);
    }
    Core* core;
    CounterClass counter;
    ReplicationTest::SilentRoot root;
    RUDPTransport* rudp;
    ReplicationTest::ConnectedEndPoint* peer;
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

const ROHandle kLocal(3, 1);
const ROHandle kPeer(3, 2);

void ClearStore(ObjectStore& store) {
    store.RemoveAndReleaseAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    Scheduler* scheduler = world.core->GetScheduler();
    ReplicationTest::ConnectedEndPoint* peer = world.peer;
    peer->sent.clear();
    {
        ObjectStore store;
        store.SetLocalStation(kLocal);
        ReplicaProtocol protocol(store);
        // The peer's station object, reached over the connected end point.
        protocol.GetStationManager().AttachConnectedStation(kPeer, peer);
        protocol.GetCallRegister().StartExpiryCheck();
        // What a peer's station data hands the product must be what the
        // reader accepted: within the bound.
        protocol.SetStationDataHandler([](ROHandle, const uint8* data, uint32 size) {
            if (size > ReplicaProtocol::MaxStationData || (size && !data)) __builtin_trap();
        });

        auto* master = static_cast<CounterObject*>(ReplicatedObject::CreateImpl(world.counter.GetClassID(), 1, store));
        if (master) {
            master->SetMasterStation(kLocal, 2);
            master->postponeLeft = 2;
            if (!master->Publish(store)) master->ReleaseMainReference();
        }
        auto* replica = static_cast<CounterObject*>(world.counter.CreateDO(ROHandle(world.counter.GetClassID(), 2)));
        replica->SetFlags(ReplicatedObject::FromFactory);
        replica->AddReference();
        replica->SetFlags(ReplicatedObject::MainReference);
        replica->SetMasterStation(kPeer, 2);
        if (!store.Add(replica)) replica->ReleaseMainReference();

        // The counters' ID generator mastered here, whose blocks the peer may
        // ask for, and a replica of the stations' one, asking the peer for
        // a block (its call follows the counter call's).
        IDGenerator::CreateFor(protocol, world.counter.GetClassID(), 1);
        auto* asking = static_cast<IDGenerator*>(ReplicatedObject::CreateImpl(IDGenerator::GetClassID(), 3, store));
        if (asking) {
            asking->SetMasterStation(kPeer, 2);
            if (!store.Add(asking)) asking->ReleaseMainReference();
        }

        int32 result = 0;
        RMCContext* call = ReplicationTest::PrepareAdd(protocol, ROHandle(world.counter.GetClassID(), 2),
                                                       world.counter.addID, 1, &result);
        call->SetTimeout(200);
        call->Call();
        if (asking && store.Contains(asking->GetHandle())) asking->RequestNextRange(protocol);

        Session* session = static_cast<Session*>(
            ROClassesTable::GetClass(Session::GetClassID())->CreateDO(Session::GetWellKnownHandle()));
        session->SetFlags(ReplicatedObject::FromFactory);
        session->AddReference();
        session->SetFlags(ReplicatedObject::MainReference);
        session->SetMasterStation(kPeer, 2);
        if (!store.Add(session)) session->ReleaseMainReference();
        auto* referee = static_cast<PromotionReferee*>(ROClassesTable::GetClass(PromotionReferee::GetClassID())
                                                           ->CreateDO(PromotionReferee::GetWellKnownHandle()));
        referee->SetFlags(ReplicatedObject::FromFactory);
        referee->AddReference();
        referee->SetFlags(ReplicatedObject::MainReference);
        referee->SetMasterStation(kLocal, 2);
        if (!store.Add(referee)) referee->ReleaseMainReference();
        StationURLList urls;
        bool granted = false;
        RMCContext* urlCall = Session::PrepareRetrieveURLs(protocol, kLocal, &urls);
        RMCContext* terminationCall = Session::PrepareSynchronizeTermination(protocol, kLocal, &granted);
        for (RMCContext* c : {urlCall, terminationCall}) {
            c->SetTimeout(200);
            c->Call();
        }

        size_t at = 0;
        while (at + 2 <= size) {
            const uint8 control = data[at];
            const size_t take = data[at + 1] < size - at - 2 ? data[at + 1] : size - at - 2;
            at += 2;
            Message message;
            message.AddBytes(data + at, static_cast<uint32>(take));
            at += take;
            Buffer* bytes = message.GetBuffer();
            if (control & 0x10) bytes->GetData()[0] ^= control;
            if ((control & 0x06) == 0x06) {
                message.SetCursor(Message::HeaderSize);
                ParticipationManager registry;
                registry.RegisterParticipant(peer, message);
                message.SetCursor(Message::HeaderSize);
                std::vector<StationURLList> lists;
                ParticipationManager::ReadParticipantLists(message, lists);
            } else if (control & 0x02) {
                // A welcome's URL table, as the station manager reads it.
                message.SetCursor(Message::HeaderSize);
                protocol.GetStationManager().ReadStationURLs(message);
            } else if (control & 0x04) {
                // A station connection request's data.
                Buffer* raw = new Buffer(static_cast<uint32>(take) + 1);
                raw->WriteAt(data + at - take, static_cast<uint32>(take), 0);
                ROHandle requester;
                StationConnectionManager::CheckConnectionData(raw, kLocal, requester);
                raw->Release();
            } else if (control & 0x08) {
                message.SetCursor(Message::HeaderSize);
                SessionDescription description;
                description.Read(message);
            } else {
                protocol.ProcessPacket((control & 1) ? peer : nullptr, *bytes);
            }
            scheduler->Dispatch(-1, true);
            for (uint32 step = 0; step < (control >> 4); ++step) {
                g_now.fetch_add(16);
                scheduler->Dispatch(-1, true);
            }
        }
        protocol.GetCallRegister().StopExpiryCheck();
        scheduler->ClearQueues();
        call->Release();
        urlCall->Release();
        terminationCall->Release();
        ClearStore(store);
    }
    return 0;
}
