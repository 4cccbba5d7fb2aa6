#include "replication/Replica/ReplicatedObject.h"

#include "replication/Core/CriticalSection.h"
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/Operation.h"
#include "replication/Replica/OperationDispatcher.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/StationJob.h"
#include "replication/Replica/StationManager.h"

#include <algorithm>

namespace Replication {

namespace {
// One lock for every object's counts, as the sets change them in pairs.
MutexPrimitive& ReferenceLock() {
    static MutexPrimitive lock;
    return lock;
}
struct ReferenceScope {
    ReferenceScope() { CriticalSection::Enter(ReferenceLock()); }
    ~ReferenceScope() { CriticalSection::Leave(ReferenceLock()); }
    ReferenceScope(const ReferenceScope&) = delete;
    ReferenceScope& operator=(const ReferenceScope&) = delete;
};
}  // namespace

bool ReplicatedObject::AddReference() {
    {
        ReferenceScope scope;
        if (m_strong != 0xFFFF && m_total != 0xFFFF) {
            ++m_strong;
            ++m_total;
            return true;
        }
    }
    REPL_SIGNAL(ResultCode::InvalidOperation);
    return false;
}

bool ReplicatedObject::AddWeakReference() {
    {
        ReferenceScope scope;
        if (m_total != 0xFFFF) {
            ++m_total;
            return true;
        }
    }
    REPL_SIGNAL(ResultCode::InvalidOperation);
    return false;
}

bool ReplicatedObject::ReleaseWeakReference() {
    {
        ReferenceScope scope;
        // The total never drops below the strong holders it includes.
        if (m_total > m_strong) {
            --m_total;
            return true;
        }
    }
    REPL_SIGNAL(ResultCode::InvalidOperation);
    return false;
}

void ReplicatedObject::ReleaseReference() {
    bool last = false;
    {
        ReferenceScope scope;
        if (m_strong == 0) {
            last = false;
        } else {
            --m_strong;
            --m_total;
            last = m_strong == 0;
        }
    }
    if (last) delete this;
}

uint16 ReplicatedObject::GetStrongCount() const {
    ReferenceScope scope;
    return m_strong;
}

uint16 ReplicatedObject::GetTotalCount() const {
    ReferenceScope scope;
    return m_total;
}

bool ReplicatedObject::IsADuplicationMaster(ROHandle localStation) const {
    if (!HasMaster()) return false;
    return localStation.GetValue() == 0 || m_master == localStation;
}

bool ReplicatedObject::IsADuplica(ROHandle localStation) const {
    if (!HasMaster() || localStation.GetValue() == 0) return false;
    return !(m_master == localStation);
}

bool ReplicatedObject::IsNewerVersion(uint8 a, uint8 b) {
    const int32 d = static_cast<int32>(a) - static_cast<int32>(b);
    if (d > 0 && d < 128) return true;
    return (d >= 128 || d <= -128) && a < b;
}

bool ReplicatedObject::SetMasterStation(ROHandle station, uint8 version) {
    const bool newer = IsNewerVersion(version, m_masterVersion);
    m_master = station;
    m_masterVersion = version;
    return newer;
}

bool ReplicatedObject::AddToDuplicationSet(ROHandle station) {
    auto at = std::lower_bound(m_dupSet.begin(), m_dupSet.end(), station.GetValue());
    if (at != m_dupSet.end() && *at == station.GetValue()) {
        REPL_SIGNAL(ResultCode::DuplicatedKeyWarning);
        return false;
    }
    m_dupSet.insert(at, station.GetValue());
    return true;
}

bool ReplicatedObject::RemoveFromDuplicationSet(ROHandle station) {
    auto at = std::lower_bound(m_dupSet.begin(), m_dupSet.end(), station.GetValue());
    if (at == m_dupSet.end() || *at != station.GetValue()) {
        REPL_SIGNAL(ResultCode::ItemNotFoundWarning);
        return false;
    }
    m_dupSet.erase(at);
    return true;
}

bool ReplicatedObject::IsInDuplicationSet(ROHandle station) const {
    return std::binary_search(m_dupSet.begin(), m_dupSet.end(), station.GetValue());
}

namespace {
// A replica that cannot enter leaves whoever fetched it waiting no longer.
void FailAddition(const Operation& operation, uint32 outcome) {
    if (operation.GetType() != OperationType::AddToStore || !operation.GetStore()) return;
    if (ReplicaProtocol* protocol = operation.GetStore()->GetProtocol())
        protocol->GetCallRegister().DeliverToCalls(operation.GetTargetHandle(), outcome);
}

// While the store is being cleared nothing may enter it, be recovered into
// it or come to be mastered here.
void AdmitByStore(Operation& operation) {
    operation.SetAdmitted();
    const ObjectStore* store = operation.GetStore();
    if (!store || !store->IsRestricted()) return;
    const uint32 type = operation.GetType();
    if (type == OperationType::FaultRecovery || type == OperationType::AddToStore) operation.Cancel();
    if (type == OperationType::ChangeMasterStation &&
        static_cast<const ChangeMasterStationOperation&>(operation).GetNewMaster() == store->GetLocalStation())
        operation.Cancel();
}
}  // namespace

bool ReplicatedObject::ApplyOperation(Operation& operation) {
    if (!OperationApprover::GetInstance().ApproveOrDeny(operation)) {
        operation.RaiseEvent(TraceableObject::Denied);
        FailAddition(operation, CallOutcome::ErrorAccessDenied);
        REPL_SIGNAL(ResultCode::AccessDeniedError);
        return false;
    }
    operation.RaiseEvent(TraceableObject::Approved);
    AdmitByStore(operation);
    AdmitOperation(operation);
    if (operation.IsCancelled()) {
        FailAddition(operation, CallOutcome::ErrorAccessDenied);
        REPL_SIGNAL(ResultCode::InvalidOperation);
        return false;
    }
    // An operation that needs a station runs once it is connected.
    const ROHandle needed = operation.GetRequiredStation();
    ReplicaProtocol* protocol = operation.GetStore() ? operation.GetStore()->GetProtocol() : nullptr;
    if (needed.GetValue() != 0 && protocol) {
        JobConnectStation* connection = nullptr;
        const uint32 state = protocol->PrepareStation(needed, true, &connection);
        if (state == StationManager::Connecting) {
            connection->AddWaitingOperation(operation);
            return true;
        }
        if (state != StationManager::Usable) return false;
    }
    // The operation may end the object (a removal): keep it alive until the end hooks.
    const bool held = AddReference();
    OperationDispatcher* dispatcher = operation.GetDispatcher();
    if (dispatcher) {
        dispatcher->Push(operation);
        dispatcher->RunCallbacks(OperationDispatcher::LowestPriority, -513, operation);
    }
    const bool dataSetHooks = operation.HasDataSetHooks();
    if (dataSetHooks) DataSetsOperationHook(operation, DataSetsBefore);
    OperationBegin(operation);
    operation.RaiseEvent(TraceableObject::Begin);
    if (dispatcher) dispatcher->RunCallbacks(-511, -1, operation);
    const bool done = operation.ExecuteOn(*this);
    if (dispatcher) dispatcher->RunCallbacks(1, 511, operation);
    if (dataSetHooks) DataSetsOperationHook(operation, DataSetsAfter);
    OperationEnd(operation);
    if (done) OperationCompleted(operation);
    operation.RaiseEvent(TraceableObject::End);
    if (dispatcher) {
        dispatcher->RunCallbacks(513, OperationDispatcher::HighestPriority, operation);
        dispatcher->Pop(operation);
    }
    if (held) ReleaseReference();
    return done;
}

bool RORef::CheckTarget(const ReplicatedObject* object) const {
    if (!object) {
        REPL_SIGNAL(ROCodes::ObjectNotFound);
        return false;
    }
    if (!object->GetHandle().IsAKindOf(m_expected)) {
        REPL_SIGNAL(ROCodes::MismatchedTypes);
        return false;
    }
    return true;
}

}  // namespace Replication
