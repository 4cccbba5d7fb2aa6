#include "replication/Replica/EveryStationDuplicationPolicy.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/Operation.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Station.h"

namespace Replication {

void EveryStationDuplicationPolicy::OnOperation(Operation& operation) {
    const uint32 type = operation.GetType();
    const bool entered = type == OperationType::AddToStore || type == OperationType::ChangeMasterStation;
    if (!entered && type != OperationType::UpdateDataSet) return;
    ReplicatedObject* object = nullptr;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        const ObjectStore& store = m_protocol.GetStore();
        if (store.Contains(operation.GetTargetHandle())) object = store.Find(operation.GetTargetHandle());
    }
    // An object that did not enter (its content did not read) is nobody's business.
    if (!object) return;
    const ROHandle local = m_protocol.GetLocalStation();
    if (object->GetHandle().GetClassID() == Station::GetClassID()) {
        // A station that says it faulted is ended, not served.
        auto& station = static_cast<Station&>(*object);
        if (station.IsADuplica(local) && station.GetState() != StationState::LeavingOnFault) m_protocol.StationChanged(station);
        return;
    }
    if (entered && ReplicaProtocol::GoesToEveryStation(*object) && object->IsADuplicationMaster(local))
        m_protocol.DuplicateOnEveryStation(*object);
}

}  // namespace Replication
