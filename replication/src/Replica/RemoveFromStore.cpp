#include "replication/Replica/RemoveFromStore.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/Session.h"

namespace Replication {

RemoveFromStore::RemoveFromStore(ObjectStore& store, ROHandle origin, ROHandle target, bool notifyReplicas)
    : Operation(origin, target), m_store(store), m_notify(notifyReplicas) {
    SetStore(store);
}

bool RemoveFromStore::ExecuteOn(ReplicatedObject& target) {
    ReplicaProtocol* protocol = m_store.GetProtocol();
    if (m_notify) {
        std::vector<uint32, LayerAllocator<uint32>> stations;
        {
            ScopedLock guard(CallContext::GetStoreLock());
            stations = target.GetDuplicationSet();
            while (!target.GetDuplicationSet().empty())
                target.RemoveFromDuplicationSet(ROHandle(target.GetDuplicationSet().front()));
        }
        // An ending session takes every replica with it. Without a session
        // object the replicas are told all the same: stations paired by
        // hand would otherwise keep an object whose master is gone.
        const Session* session = Session::GetInstance(m_store);
        const bool ending = session && session->GetSessionState() == Session::Ending;
        if (protocol && !ending && !stations.empty()) {
            Message* message = ReplicaProtocol::CreateDeleteMessage(target.GetHandle());
            for (uint32 station : stations) protocol->Send(ROHandle(station), *message, ReplicaProtocol::Reliable);
            ReplicaProtocol::ReleaseMessage(message);
        }
    }
    // Out of the store first: its sets hold no reference and must never
    // name a freed object.
    if (target.GetFlags() & ReplicatedObject::InStore) m_store.Remove(target.GetHandle());
    target.ReleaseMainReference();
    return true;
}

}  // namespace Replication
