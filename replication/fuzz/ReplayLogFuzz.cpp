// Fuzz entry for replay log files from outside: the input is the whole
// file. Its header is read, then every record, and each record is fed as a
// step record into a store holding an input object mastered here and a
// replica of a peer's (which a log must not be able to set), and the steps
// it names are executed.
#include "replication/Core/Message.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSim.h"
#include "replication/Replica/SyncSimModule.h"
#include "replication/Replica/SyncSimReplayLog.h"
#include "../tests/Replica/LockStepInput.h"
#include "../tests/Replica/MemoryReplayFiles.h"

#include <cstddef>
#include <cstdint>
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

LockStepInput* Add(ObjectStore& store, LockStepInput* object, ROHandle master) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = TheWorld();
    ObjectStore store;
    store.SetLocalStation(kLocal);
    const uint32 inputClass = world.input->GetClassID();
    Add(store, new LockStepInput(ROHandle(inputClass, 1)), kLocal);
    LockStepInput* theirs = Add(store, new LockStepInput(ROHandle(inputClass, 2)), kPeer);

    ReplicationTest::MemoryReplayFileSystem files;
    files.files[u"in.log"].assign(data, data + size);
    {
        SyncSimReplayLog log(files);
        if (log.OpenForRead(u"in.log") && log.ReadHeader()) {
            uint32 type = 0;
            Message record;
            for (uint32 n = 0; n < 256 && log.ReadRecord(type, record) != 0; ++n) {
                SyncSim::ApplyReplayStep(store, record);
                const ObjectMap& all = store.GetAll();
                for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key))
                    static_cast<SyncObject*>(all.Find(key))->StepDatasets(n + 1);
            }
        }
    }
    if (theirs && theirs->Current() != 0) __builtin_trap();
    store.RemoveAndReleaseAll();
    return 0;
}
