#include "replication/Replica/ObjectMap.h"

#include "replication/Core/SystemError.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

ReplicatedObject* ObjectMap::Find(uint32 handle) const {
    const auto it = m_entries.find(handle);
    if (it == m_entries.end()) {
        REPL_SIGNAL(NotFoundWarning);
        return nullptr;
    }
    return it->second;
}

uint32 ObjectMap::GetFirstKey() const { return m_entries.empty() ? 0u : m_entries.begin()->first; }

uint32 ObjectMap::GetNextKey(uint32 key) const {
    if (key == 0xFFFFFFFFu) return 0;
    const auto it = m_entries.upper_bound(key);
    return it == m_entries.end() ? 0u : it->first;
}

bool ObjectMap::Add(ReplicatedObject* object) {
    if (!object) {
        REPL_SIGNAL(NotFoundWarning);
        return false;
    }
    const uint32 handle = object->GetHandle().GetValue();
    if (m_entries.count(handle)) {
        REPL_SIGNAL(DuplicatedKeyWarning);
        return false;
    }
    if ((m_flags & HoldsReference) && !object->AddReference()) return false;
    if ((m_flags & CountsItself) && !object->AddWeakReference()) {
        if (m_flags & HoldsReference) object->ReleaseReference();
        return false;
    }
    m_entries.emplace(handle, object);
    return true;
}

bool ObjectMap::AddByHandle(uint32 handle) {
    if (!m_allObjects) {
        REPL_SIGNAL(NotFoundWarning);
        return false;
    }
    ReplicatedObject* object = m_allObjects->Find(handle);
    if (!object) return false;
    return Add(object);
}

bool ObjectMap::Remove(uint32 handle) {
    const auto it = m_entries.find(handle);
    if (it == m_entries.end()) {
        REPL_SIGNAL(NotFoundWarning);
        return false;
    }
    ReplicatedObject* object = it->second;
    // The entry goes first: a destructor that looks at this set must not
    // find the object it is destroying.
    m_entries.erase(it);
    if (m_flags & CountsItself) object->ReleaseWeakReference();
    if (m_flags & HoldsReference) object->ReleaseReference();
    return true;
}

void ObjectMap::Clear() {
    while (!m_entries.empty()) Remove(m_entries.begin()->first);
}

}  // namespace Replication
