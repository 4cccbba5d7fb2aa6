#include "replication/Replica/UpdateDataSet.h"

#include "replication/Core/Log.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

UpdateDataSet::UpdateDataSet(ReplicaProtocol& protocol, ROHandle origin, ROHandle target, bool allDataSets, uint8 dataSetID,
                             Message& message)
    : Operation(origin, target), m_all(allDataSets), m_dataSetID(dataSetID), m_message(message) {
    SetStore(protocol.GetStore());
}

bool UpdateDataSet::ExecuteOn(ReplicatedObject& target) {
    const ROClass* cls = ROClassesTable::GetClass(target.GetHandle().GetClassID());
    if (!cls) return false;
    if (m_all) return cls->ReadDataSets(target, m_message);
    if (!cls->FindDataSet(m_dataSetID)) {
        Log::PrintEvent(4, u"Received an update message for an invalid DataSet (%d)", static_cast<int32>(m_dataSetID));
        return false;
    }
    return cls->ReadDataSet(target, m_message, m_dataSetID);
}

}  // namespace Replication
