// Whether this station may record into a lock-step object's step data: only
// the station that masters the object does, and values (not events) only
// while the simulation has not ended.
#pragma once

namespace Replication {
class ObjectStore;
class ReplicatedObject;
class SyncSim;
}  // namespace Replication

namespace GameNet {

enum class RecordKind { Event, Value };

bool MayRecord(const Replication::ReplicatedObject& object, const Replication::ObjectStore& store,
               const Replication::SyncSim* simulation, RecordKind kind);

}  // namespace GameNet
