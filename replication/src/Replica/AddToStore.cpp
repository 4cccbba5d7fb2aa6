#include "replication/Replica/AddToStore.h"

#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

AddToStore::AddToStore(ObjectStore& store, ROHandle origin, ROHandle target, bool local, Message* content)
    : Operation(origin, target), m_store(store), m_local(local), m_content(content) {
    SetStore(store);
}

bool AddToStore::ExecuteOn(ReplicatedObject& target) {
    if (m_content) {
        const ROClass* cls = ROClassesTable::GetClass(target.GetHandle().GetClassID());
        if (!cls || !cls->ReadDataSets(target, *m_content)) return false;
    }
    if (!m_local) target.Refresh(m_store);
    ReplicaProtocol* protocol = m_store.GetProtocol();
    const bool fromHere = GetOrigin() == m_store.GetLocalStation();
    if (target.GetFlags() & ReplicatedObject::MainReference) {
        target.AddedToStore();
        if (!m_store.Add(&target)) return false;
    } else {
        // A removed object coming back: its removal took it out of the store too.
        target.TakeMainReference();
        if (!m_store.Contains(target.GetHandle()) && !m_store.Add(&target)) return false;
        if (fromHere && protocol) protocol->Fetch(target, true);
    }
    if (!m_local) {
        if (protocol) protocol->GetCallRegister().DeliverToCalls(target.GetHandle(), CallOutcome::Success);
        if (!fromHere) target.ClearFlags(ReplicatedObject::AwaitingState);
    }
    target.SetFlags(ReplicatedObject::InStore);
    return true;
}

}  // namespace Replication
