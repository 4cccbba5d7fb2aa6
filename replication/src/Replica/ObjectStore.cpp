#include "replication/Replica/ObjectStore.h"

#include <vector>

#include "replication/Core/CallContext.h"
#include "replication/Core/Log.h"
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

bool ObjectStore::Add(ReplicatedObject* object) {
    if (!m_all.Add(object)) return false;
    ObjectMap& side = object->IsADuplicationMaster(m_localStation) ? m_masters : m_replicas;
    side.Add(object);
    object->SetFlags(ReplicatedObject::InStore);
    return true;
}

bool ObjectStore::Remove(ROHandle handle) {
    if (handle.GetObjectID() == 0) {
        REPL_SIGNAL(ResultCode::InvalidOperation);
        handle = ROHandle();
    }
    ReplicatedObject* object = m_all.Contains(handle.GetValue()) ? m_all.Find(handle.GetValue()) : nullptr;
    // Each set is asked on its own, so a set that lost the handle is named.
    const bool inAll = m_all.Remove(handle.GetValue());
    const bool inMasters = m_masters.Remove(handle.GetValue());
    const bool inReplicas = m_replicas.Remove(handle.GetValue());
    if (object) object->ClearFlags(ReplicatedObject::InStore);
    return inAll && (inMasters || inReplicas);
}

bool ObjectStore::MoveBetween(ReplicatedObject* object, ObjectMap& to, ObjectMap& from) {
    // Only the stored object itself moves: another object under the same
    // handle would leave the sides naming an object the store does not hold.
    const uint32 handle = object ? object->GetHandle().GetValue() : 0u;
    if (!object || !m_all.Contains(handle) || m_all.Find(handle) != object) {
        REPL_SIGNAL(ObjectMap::NotFoundWarning);
        return false;
    }
    if (!to.Contains(handle)) to.Add(object);
    if (from.Contains(handle)) from.Remove(handle);
    return true;
}

const ObjectMap* ObjectStore::Select(uint32 which) const {
    if (which == MasterSet) return &m_masters;
    if (which == ReplicaSet) return &m_replicas;
    return nullptr;
}

void ObjectStore::ForgetAll() {
    // The sets hold no counts, so clearing them leaves the objects as they are.
    m_masters.Clear();
    m_replicas.Clear();
    m_all.Clear();
}

void ObjectStore::RemoveAndReleaseAll() {
    std::vector<ReplicatedObject*> objects;
    for (uint32 key = m_all.GetFirstKey(); key != 0; key = m_all.GetNextKey(key)) objects.push_back(m_all.Find(key));
    for (ReplicatedObject* o : objects) {
        Remove(o->GetHandle());
        o->ReleaseMainReference();
    }
}

void ObjectStore::TraceObjects(uint32 level) const {
    ScopedLock guard(CallContext::GetStoreLock());
    for (uint32 key = m_all.GetFirstKey(); key != 0; key = m_all.GetNextKey(key)) {
        const ReplicatedObject* object = m_all.Find(key);
        if (!object) continue;
        const ROClass* cls = ROClassesTable::GetClass(object->GetHandle().GetClassID());
        Log::PrintEvent(level, u"  %x (%s) mastered by %x, version %d", object->GetHandle().GetValue(),
                        cls ? cls->GetClassName() : u"?", object->GetMasterStation().GetValue(),
                        static_cast<int>(object->GetMasterVersion()));
    }
}

}  // namespace Replication
