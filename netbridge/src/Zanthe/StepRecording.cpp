/*
 * Decides whether this station may record into an object: it must be the object's duplication
 * master.
 */
#include "netbridge/Zanthe/StepRecording.h"

#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/SyncSim.h"

namespace GameNet {

bool MayRecord(const Replication::ReplicatedObject& object, const Replication::ObjectStore& store,
               const Replication::SyncSim* simulation, RecordKind kind) {
    if (!object.IsADuplicationMaster(store.GetLocalStation())) return false;
    // Only values are refused after the simulation has ended; a null simulation refuses nothing.
    return !(kind == RecordKind::Value && simulation && simulation->GetState() == Replication::SyncSimState::Ended);
}

}  // namespace GameNet
