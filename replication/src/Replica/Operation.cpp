#include "replication/Replica/Operation.h"

#include "replication/Core/Log.h"
#include "replication/Replica/ObjectStore.h"

#include <atomic>

namespace Replication {

const WChar* OperationType::GetName(uint32 type) {
    switch (type) {
    case FaultRecovery: return u"FaultRecovery";
    case AddToStore: return u"AddToStore";
    case CallMethod: return u"CallMethod";
    case UpdateDataSet: return u"UpdateDataSet";
    case RemoveFromStore: return u"RemoveFromStore";
    case ChangeMasterStation: return u"ChangeMasterStation";
    case ChangeDupSet: return u"ChangeDupSet";
    case JoinSession: return u"JoinSession";
    case LeaveSession: return u"LeaveSession";
    case CallProtocolMethod: return u"CallProtocolMethod";
    default: return nullptr;
    }
}

void TraceableObject::RaiseEvent(uint32 kind) {
    if (Log::GetTraceLog().IsTraceEnabled(OperationCategory)) TraceEvent(kind, OperationCategory);
}

void Operation::SetStore(ObjectStore& store) {
    m_store = &store;
    m_dispatcher = &store.GetOperationDispatcher();
}

namespace {
std::atomic<OperationApprover*> g_installed{nullptr};
}  // namespace

OperationApprover& OperationApprover::GetInstance() {
    static OperationApprover approveAll;
    OperationApprover* installed = g_installed.load();
    return installed ? *installed : approveAll;
}

void OperationApprover::Install(OperationApprover* approver) { g_installed.store(approver); }

}  // namespace Replication
