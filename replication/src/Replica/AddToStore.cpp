#include "replication/Replica/AddToStore.h"

#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

AddToStore::AddToStore(ObjectStore& store, ROHandle origin, ROHandle target, bool local, Message* content)
    : Operation(origin, target), m_store(store), m_local(local), m_content(content) {
    SetDispatcher(&store.GetOperationDispatcher());
}

bool AddToStore::ExecuteOn(ReplicatedObject& target) {
    if (m_content) {
        const ROClass* cls = ROClassesTable::GetClass(target.GetHandle().GetClassID());
        if (!cls || !cls->ReadDataSets(target, *m_content)) return false;
    }
    return m_store.Add(&target);
}

}  // namespace Replication
