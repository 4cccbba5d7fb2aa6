#include "replication/Replica/RemoveFromStore.h"

#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

RemoveFromStore::RemoveFromStore(ObjectStore& store, ROHandle origin, ROHandle target) : Operation(origin, target), m_store(store) {
    SetDispatcher(&store.GetOperationDispatcher());
}

bool RemoveFromStore::ExecuteOn(ReplicatedObject& target) {
    // Out of the store first: its sets hold no reference and must never
    // name a freed object.
    if (target.GetFlags() & ReplicatedObject::InStore) m_store.Remove(target.GetHandle());
    target.ReleaseMainReference();
    return true;
}

}  // namespace Replication
