/*
 * Gives sync objects the dataset that carries their 16-bit simulation ID, and finds them in the
 * store by handle. The class constructor registers the dataset with its protocol, which copies the
 * ID between object and message. Once an object's addition to the store completes, its association
 * is performed.
 */
#include "replication/Replica/SyncObject.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/Operation.h"
#include "replication/Replica/SyncSimModule.h"

namespace Replication {

namespace {

// The run's number, two bytes.
class SyncObjectInfoProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        message.AddUInt16(static_cast<const SyncObject&>(object).GetSimulationID());
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        uint16 id = 0;
        // A short message fails before the object is touched, so its old ID stays.
        if (!message.ExtractUInt16(id)) return false;
        static_cast<SyncObject&>(object).SetSimulationID(id);
        return true;
    }
};

}  // namespace

SyncObjectClass::SyncObjectClass(const WChar* name, const ROClass* base) : ROClass(name, base) {
    // Only the class that introduces the dataset registers it; derived
    // classes find it through their base.
    if (!base || !base->FindDataSet(SyncObject::SyncObjectInfo)) {
        DataSetDescriptor* info = RegisterDataSet(SyncObject::SyncObjectInfo);
        info->SetUpdateProtocol(new SyncObjectInfoProtocol);
        info->AddObserver(new ConstantDataSetObserver);
    }
}

uint32 SyncObject::GetClassID() { return LockStepClasses::SyncObjectClassID(); }

bool SyncObject::IsSyncObjectClass(uint32 classID) {
    const ROClass* cls = ROClassesTable::GetClass(classID);
    return cls && cls->IsAKindOf(GetClassID());
}

// The class is checked before the lookup, which is what makes the cast valid. A handle of another
// class and one not in the store both give null.
SyncObject* SyncObject::Find(const ObjectStore& store, ROHandle handle) {
    if (!IsSyncObjectClass(handle.GetClassID())) return nullptr;
    ScopedLock guard(CallContext::GetStoreLock());
    return store.Contains(handle) ? static_cast<SyncObject*>(store.Find(handle)) : nullptr;
}

void SyncObject::OperationCompleted(Operation& operation) {
    if (operation.GetType() == OperationType::AddToStore) PerformAssociation();
}

}  // namespace Replication
