// How a replicated object comes to be on its master: made through its
// class's factory, named, and published into the store.
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/AddToStore.h"
#include "replication/Replica/RemoveFromStore.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

namespace {
// Names the object from the class's generator once the session has one,
// before that from the class's local counter; false when no ID is left.
bool AssignNewID(ReplicatedObject& object, ROClass& cls, ObjectStore& store) {
    uint32 id = LocalIDCounter::NoID;
    IDGenerator* generator = store.GetProtocol() ? IDGenerator::Find(store, cls.GetClassID()) : nullptr;
    if (generator) {
        if (!generator->GetID(*store.GetProtocol(), id, 0)) return false;
    } else {
        id = cls.GenerateObjectID();
    }
    if (id == LocalIDCounter::NoID) return false;
    object.SetObjectID(id);
    return true;
}
}  // namespace

ReplicatedObject* ReplicatedObject::CreateImpl(uint32 classID, uint32 objectID, ObjectStore& store) {
    ROClass* cls = ROClassesTable::GetDOClass(classID);
    if (!cls) {
        REPL_SIGNAL(ResultCode::InvalidParameter);
        return nullptr;
    }
    if (objectID > ROHandle::LastObjectID) {
        REPL_SIGNAL(ResultCode::ParameterOutOfRange);
        return nullptr;
    }
    ReplicatedObject* object = cls->CreateDO(ROHandle(classID, 0));
    if (!object) {
        REPL_SIGNAL(ROCodes::InvalidConstruction);
        return nullptr;
    }
    object->m_handle = ROHandle(classID, 0);
    object->SetFlags(FromFactory);
    object->TakeMainReference();

    const ROHandle local = store.GetLocalStation();
    const bool inSession = local.GetValue() != 0;
    if (objectID != 0) {
        object->SetObjectID(objectID);
    } else if (inSession && !AssignNewID(*object, *cls, store)) {
        object->ReleaseMainReference();
        REPL_SIGNAL(ResultCode::Timeout);
        return nullptr;
    }
    if (inSession) object->SetMasterStation(local, FirstMasterVersion);
    return object;
}

bool ReplicatedObject::Publish(ObjectStore& store) {
    if (!(m_flags & MainReference)) {
        REPL_SIGNAL(ResultCode::InvalidOperation);
        return false;
    }
    const ROHandle local = store.GetLocalStation();
    if (local.GetValue() == 0) {
        REPL_SIGNAL(ROCodes::NotInSession);
        return false;
    }
    if (!(m_flags & FromFactory)) {
        REPL_SIGNAL(ROCodes::InvalidConstruction);
        return false;
    }
    if (m_handle.GetObjectID() == 0) {
        ROClass* cls = ROClassesTable::GetClass(m_handle.GetClassID());
        if (!cls || !AssignNewID(*this, *cls, store)) {
            REPL_SIGNAL(ResultCode::Timeout);
            return false;
        }
        SetMasterStation(local, FirstMasterVersion);
    }
    if (store.Contains(m_handle)) {
        REPL_SIGNAL(ROCodes::AlreadyPublished);
        return false;
    }
    AddToStore add(store, local, m_handle, true, nullptr);
    return ApplyOperation(add);
}

bool ReplicatedObject::Delete(ObjectStore& store) {
    if (!IsADuplicationMaster(store.GetLocalStation())) {
        REPL_SIGNAL(ROCodes::InvalidOnReplica);
        return false;
    }
    return DeleteLocally(store);
}

bool ReplicatedObject::DeleteLocally(ObjectStore& store) {
    if (!(m_flags & (MainReference | InStore))) return true;
    // Never stored: nobody else knows of it.
    if (!(m_flags & InStore)) {
        ReleaseMainReference();
        return true;
    }
    RemoveFromStore remove(store, store.GetLocalStation(), m_handle, true);
    if (ApplyOperation(remove)) return true;
    // Refused or cancelled: the object still leaves, as its owner asked.
    if (m_flags & InStore) store.Remove(m_handle);
    ReleaseMainReference();
    return true;
}

void ReplicatedObject::ReleaseMainReference() {
    if (!(m_flags & MainReference)) return;
    ClearFlags(MainReference);
    ReleaseReference();
}

bool ReplicatedObject::TakeMainReference() {
    if ((m_flags & MainReference) || !AddReference()) return false;
    SetFlags(MainReference);
    return true;
}

bool ReplicatedObject::Refresh(const ObjectStore& store, int32 dataSetID) {
    if (IsADuplicationMaster(store.GetLocalStation())) {
        REPL_SIGNAL(ROCodes::InvalidOnMaster);
        return false;
    }
    const ROClass* cls = ROClassesTable::GetClass(m_handle.GetClassID());
    return cls && cls->RefreshDataSets(*this, dataSetID);
}

}  // namespace Replication
