// The lock-step module: the classes of lock-step objects, simulation
// stations and the simulation, entered in the class table under the next
// free IDs (every station registers them in the same order, after the
// layer's core classes, so all agree), and the well-known handle of the
// session's simulation object. The extension object makes that object on
// the station that creates a session.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class ROClass;
class ReplicaProtocol;
class WellKnownHandle;

namespace LockStepClasses {
// Once per layer start, after CoreClasses::Register; again after a teardown.
void Register();
void Unregister();
uint32 SyncObjectClassID();
uint32 SimStationClassID();
uint32 SyncSimClassID();
// The base a game's lock-step class passes to its class descriptor.
const ROClass& SyncObjectBase();
WellKnownHandle& SyncSimHandle();
}  // namespace LockStepClasses

class SyncSimExtension {
public:
    explicit SyncSimExtension(ReplicaProtocol& protocol);
    ~SyncSimExtension();
    SyncSimExtension(const SyncSimExtension&) = delete;
    SyncSimExtension& operator=(const SyncSimExtension&) = delete;

private:
    static void SessionCreated(ReplicaProtocol& protocol);
    ReplicaProtocol& m_protocol;
};

}  // namespace Replication
