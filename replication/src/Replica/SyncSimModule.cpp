#include "replication/Replica/SyncSimModule.h"

#include "replication/Core/CallContext.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/SimStation.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSim.h"
#include "replication/Replica/WellKnownHandle.h"

namespace Replication {

namespace {

struct LockStepClassSet {
    explicit LockStepClassSet(const ROClass* root)
        : syncObject(u"SyncObject", root), simStation(&syncObject), syncSim(root) {}
    SyncObjectClass syncObject;
    SimStationClass simStation;
    SyncSimClass syncSim;
    WellKnownHandle syncSimHandle;
};

LockStepClassSet& LockStepClassesSet() {
    // The class table first, so that it outlives the classes it lists.
    ROClassesTable::GetCount();
    static LockStepClassSet set(ROClassesTable::GetClass(CoreClasses::RootROClassID));
    return set;
}

}  // namespace

namespace LockStepClasses {
void Register() {
    LockStepClassSet& set = LockStepClassesSet();
    ROClassesTable::RegisterOnce(set.syncObject);
    ROClassesTable::RegisterOnce(set.simStation);
    ROClassesTable::RegisterOnce(set.syncSim);
    if (!set.syncSimHandle.IsRegistered()) set.syncSimHandle.Register(set.syncSim.GetClassID());
}
void Unregister() {
    LockStepClassSet& set = LockStepClassesSet();
    set.syncSimHandle.Unregister();
    ROClassesTable::Unregister(set.syncSim);
    ROClassesTable::Unregister(set.simStation);
    ROClassesTable::Unregister(set.syncObject);
}
uint32 SyncObjectClassID() { return LockStepClassesSet().syncObject.GetClassID(); }
uint32 SimStationClassID() { return LockStepClassesSet().simStation.GetClassID(); }
uint32 SyncSimClassID() { return LockStepClassesSet().syncSim.GetClassID(); }
const ROClass& SyncObjectBase() { return LockStepClassesSet().syncObject; }
WellKnownHandle& SyncSimHandle() { return LockStepClassesSet().syncSimHandle; }
}  // namespace LockStepClasses

SyncSimExtension::SyncSimExtension(ReplicaProtocol& protocol) : m_protocol(protocol) {
    m_protocol.GetSessionContext().AddSessionCreatedCallback(&SessionCreated);
}

SyncSimExtension::~SyncSimExtension() { m_protocol.GetSessionContext().RemoveSessionCreatedCallback(&SessionCreated); }

void SyncSimExtension::SessionCreated(ReplicaProtocol& protocol) {
    WellKnownHandle& handle = LockStepClasses::SyncSimHandle();
    if (handle.IsRegistered() && !handle.IsCreated()) handle.CreateAndPublish(protocol.GetStore());
}

}  // namespace Replication
