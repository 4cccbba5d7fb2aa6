// Fuzz entry for the step data a peer's QueueSteps carries. Each input
// starts a fresh store holding the replica of the peer's simulation
// station, a replica of the peer's input object and an input object
// mastered here (whose values the peer must not be able to set). The input
// is records of [acknowledged u32][first u32][last u32][length u16][bytes];
// each record's bytes become the step data of one received range, and the
// ranges are delivered after each record and executed up to the newest
// step received.
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/SimStation.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSimModule.h"
#include "../tests/Replica/LockStepInput.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace Replication;
using ReplicationTest::LockStepInput;

namespace {

struct World {
    World() {
        CoreClasses::Register();
        LockStepClasses::Register();
        input = std::make_unique<ReplicationTest::LockStepInputClass>();
        ROClassesTable::Register(*input);
    }
    std::unique_ptr<ReplicationTest::LockStepInputClass> input;
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

const ROHandle kLocal(CoreClasses::StationClassID, 1);
const ROHandle kPeer(CoreClasses::StationClassID, 2);

template <typename T>
T* AddReplica(ObjectStore& store, T* object, ROHandle master) {
    object->SetFlags(ReplicatedObject::FromFactory);
    object->AddReference();
    object->SetFlags(ReplicatedObject::MainReference);
    object->SetMasterStation(master, ReplicatedObject::FirstMasterVersion);
    if (!store.Add(object)) {
        object->ReleaseMainReference();
        return nullptr;
    }
    return object;
}

uint32 Read32(const uint8_t* p) {
    uint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    ObjectStore store;
    store.SetLocalStation(kLocal);
    const uint32 inputClass = world.input->GetClassID();
    SimStation* peer = AddReplica(store, new SimStation(ROHandle(SimStation::GetClassID(), 2)), kPeer);
    AddReplica(store, new LockStepInput(ROHandle(inputClass, 3)), kPeer);
    auto* mine = AddReplica(store, new LockStepInput(ROHandle(inputClass, 4)), kLocal);
    uint32 executed = 0;
    for (size_t at = 0; peer && at + 14 <= size;) {
        const uint32 acknowledged = Read32(data + at), first = Read32(data + at + 4), last = Read32(data + at + 8);
        uint16 length = 0;
        std::memcpy(&length, data + at + 12, 2);
        at += 14;
        const size_t take = length < size - at ? length : size - at;
        Message m;
        m.AddBytes(data + at, static_cast<uint32>(take));
        at += take;
        Message* received = new Message(m.GetBuffer());
        peer->Enqueue(acknowledged, first, last, received);
        peer->DeliverQueuedSteps(store);
        // Execute what arrived, a bounded number of steps per record.
        for (uint32 n = 0; n < 64 && executed < peer->GetReceivedUpTo(); ++n) {
            ++executed;
            const ObjectMap& all = store.GetAll();
            for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key))
                static_cast<SyncObject*>(all.Find(key))->StepDatasets(executed);
        }
    }
    // The local input object is this station's alone.
    if (mine && mine->Current() != 0) __builtin_trap();
    store.RemoveAndReleaseAll();
    return 0;
}
