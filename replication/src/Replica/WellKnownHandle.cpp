#include "replication/Replica/WellKnownHandle.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

namespace {
struct Chain {
    MutexPrimitive lock;
    WellKnownHandle* first = nullptr;
    uint32 nextID = 1;
};
Chain& TheChain() {
    static Chain chain;
    return chain;
}
}  // namespace

WellKnownHandle::WellKnownHandle() : m_registered(false), m_created(false), m_next(nullptr) {
    // The chain must outlive every descriptor, static ones included.
    TheChain();
}

WellKnownHandle::WellKnownHandle(uint32 classID) : WellKnownHandle() { Register(classID); }

bool WellKnownHandle::Register(uint32 classID) {
    Chain& chain = TheChain();
    ScopedLock guard(chain.lock);
    if (m_registered || chain.nextID > ROHandle::LastObjectID) return false;
    m_handle = ROHandle(classID, chain.nextID++);
    m_created = false;
    m_next = chain.first;
    chain.first = this;
    m_registered = true;
    return true;
}

void WellKnownHandle::Unregister() {
    Chain& chain = TheChain();
    ScopedLock guard(chain.lock);
    if (!m_registered) return;
    for (WellKnownHandle** at = &chain.first; *at; at = &(*at)->m_next) {
        if (*at == this) {
            *at = m_next;
            break;
        }
    }
    if (m_handle.GetObjectID() + 1 == chain.nextID) --chain.nextID;
    m_next = nullptr;
    m_registered = m_created = false;
}

WellKnownHandle::~WellKnownHandle() {
    Chain& chain = TheChain();
    ScopedLock guard(chain.lock);
    for (WellKnownHandle** at = &chain.first; *at; at = &(*at)->m_next) {
        if (*at == this) {
            *at = m_next;
            break;
        }
    }
}

ReplicatedObject* WellKnownHandle::CreateAndPublish(ObjectStore& store) {
    ReplicatedObject* object = Create();
    if (object && !object->Publish(store)) {
        object->ReleaseMainReference();
        return nullptr;
    }
    return object;
}

ReplicatedObject* WellKnownHandle::Create() {
    ScopedLock guard(CallContext::GetStoreLock());
    if (m_created) {
        REPL_SIGNAL(ROCodes::WellKnownAlreadyCreated);
        return nullptr;
    }
    const ROClass* cls = ROClassesTable::GetClass(m_handle.GetClassID());
    ReplicatedObject* object = cls ? cls->CreateDO(m_handle) : nullptr;
    if (!object || !(object->GetHandle() == m_handle)) {
        delete object;
        REPL_SIGNAL(ROCodes::InvalidConstruction);
        return nullptr;
    }
    object->SetFlags(ReplicatedObject::FromFactory);
    object->AddReference();
    object->SetFlags(ReplicatedObject::MainReference);
    object->SetMasterStation(ROHandle(StationClassID, 1), FirstMasterVersion);
    m_created = true;
    return object;
}

bool WellKnownHandle::IsWellKnown(ROHandle handle) {
    Chain& chain = TheChain();
    ScopedLock guard(chain.lock);
    for (const WellKnownHandle* d = chain.first; d; d = d->m_next)
        if (d->m_handle == handle) return true;
    return false;
}

bool WellKnownHandle::AllIn(const ObjectStore& store) {
    Chain& chain = TheChain();
    ScopedLock guard(chain.lock);
    for (const WellKnownHandle* d = chain.first; d; d = d->m_next)
        if (!store.Contains(d->m_handle)) return false;
    return true;
}

bool WellKnownHandle::AnyIn(const ObjectStore& store) {
    Chain& chain = TheChain();
    ScopedLock guard(chain.lock);
    for (const WellKnownHandle* d = chain.first; d; d = d->m_next)
        if (store.Contains(d->m_handle)) return true;
    return false;
}

void WellKnownHandle::ResetAll() {
    Chain& chain = TheChain();
    ScopedLock guard(chain.lock);
    for (WellKnownHandle* d = chain.first; d;) {
        WellKnownHandle* next = d->m_next;
        d->m_registered = d->m_created = false;
        d->m_next = nullptr;
        d = next;
    }
    chain.first = nullptr;
    chain.nextID = 1;
}

void WellKnownHandle::ResetIDs() {
    Chain& chain = TheChain();
    ScopedLock guard(chain.lock);
    chain.nextID = 1;
}

}  // namespace Replication
