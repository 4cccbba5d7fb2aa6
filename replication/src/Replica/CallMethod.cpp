#include "replication/Replica/CallMethod.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

CallMethod::CallMethod(ReplicaProtocol& protocol, uint16 callID, ROHandle origin, uint32 flags, ROHandle target,
                       uint16 methodID, Message& parameters)
    : Operation(origin, target), m_protocol(protocol), m_executions(0), m_postponed(false), m_delay(0), m_callID(callID),
      m_methodID(methodID), m_parameters(parameters), m_response(nullptr), m_outcomeWritten(false), m_flags(flags),
      m_outcome(CallOutcome::UnknownOutcome), m_object(nullptr) {
    SetStore(protocol.GetStore());
}

CallMethod::~CallMethod() { DiscardResponse(); }

bool CallMethod::ExecuteOn(ReplicatedObject& target) {
    const ROClass* cls = ROClassesTable::GetClass(target.GetHandle().GetClassID());
    return cls && cls->CallMethod(*this);
}

void CallMethod::Execute() {
    m_postponed = false;
    DiscardResponse();
    m_response = ReplicaProtocol::CreateRMCResponseMessage(*this);
    m_outcomeWritten = false;
    m_outcome = CallOutcome::UnknownOutcome;

    ObjectStore& store = m_protocol.GetStore();
    ReplicatedObject* object = nullptr;
    bool run = false;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        if (store.Contains(GetTargetHandle())) object = store.Find(GetTargetHandle());
        // The method's own role checks hold on the first run whatever the
        // caller's flags; a postponed run skips them as it skips those.
        if (object && m_executions == 0)
            if (const ROClass* cls = ROClassesTable::GetClass(object->GetHandle().GetClassID()))
                m_flags |= cls->GetMethodRoleFlags(m_methodID) & (MasterRequired | MasterWithoutMigration);
        if (!object) {
            m_outcome = CallOutcome::ErrorObjectNotFound;
        } else if (m_flags & (MasterRequired | MasterWithoutMigration)) {
            const bool master = object->IsADuplicationMaster(store.GetLocalStation());
            const bool noAuthority = (m_flags & MasterWithoutMigration) &&
                                     (!master || m_protocol.GetCallRegister().IsCallOutstanding(GetTargetHandle(), ROHandle()));
            const bool invalidRole = (m_flags & MasterRequired) && !master;
            if (noAuthority) m_outcome = CallOutcome::ErrorNoAuthority;
            else if (invalidRole) m_outcome = CallOutcome::ErrorInvalidRole;
            else run = true;
        } else {
            run = true;
        }
        if (run) object->AddReference();
    }

    if (run) {
        ++m_executions;
        SystemError::ClearLastError();
        m_object = object;
        const bool done = object->ApplyOperation(*this);
        m_object = nullptr;
        object->ReleaseReference();
        if (done && m_postponed) {
            // The next run comes from the job, past the role checks made now.
            m_flags &= ~(MasterRequired | MasterWithoutMigration);
            return;
        }
        if (done) {
            m_outcome = CallOutcome::Success;
            if (!m_outcomeWritten && m_response) GetResponseMessage();
        } else {
            m_outcome = SystemError::GetLastError() == ResultCode::AccessDeniedError ? CallOutcome::ErrorAccessDenied
                                                                                      : CallOutcome::ErrorRMCDispatchFailed;
        }
    }
    if (CallOutcome::IsFailure(m_outcome)) {
        // A method that failed after writing part of its answer must not
        // send it: the caller would read it as a success.
        if (m_outcomeWritten) {
            DiscardResponse();
            m_response = ReplicaProtocol::CreateRMCResponseMessage(*this);
        }
        if (m_response) m_response->AddInt32(static_cast<int32>(m_outcome));
        m_outcomeWritten = true;
    }
}

void CallMethod::Postpone(uint32 delayMs) {
    m_outcome = CallOutcome::CallPostponed;
    m_postponed = true;
    m_delay = delayMs;
}

Message* CallMethod::GetResponseMessage() {
    if (!m_response) return nullptr;
    if (m_outcome == CallOutcome::UnknownOutcome) m_outcome = CallOutcome::Success;
    if (!m_outcomeWritten) {
        m_response->AddInt32(static_cast<int32>(m_outcome));
        m_outcomeWritten = true;
    }
    return m_response;
}

void CallMethod::SendResponse() {
    if (!m_response) return;
    if (m_protocol.IsReachable(GetOrigin())) m_protocol.Send(GetOrigin(), *m_response, ReplicaProtocol::Reliable);
    DiscardResponse();
}

void CallMethod::DiscardResponse() {
    ReplicaProtocol::ReleaseMessage(m_response);
    m_response = nullptr;
}

JobExecuteDelayedRMC::JobExecuteDelayedRMC(CallMethod* operation, Message* parameters, ProtocolLink* link)
    : Job(u"ExecuteDelayedRMC"), m_operation(operation), m_parameters(parameters), m_link(link) {}

JobExecuteDelayedRMC::~JobExecuteDelayedRMC() {
    delete m_operation;
    ReplicaProtocol::ReleaseMessage(m_parameters);
    if (m_link) m_link->Release();
}

void JobExecuteDelayedRMC::Execute() {
    if (!m_operation || !m_link || !m_link->Get()) {
        SetState(Complete);
        return;
    }
    const uint32 position = m_operation->GetParameters().GetCursor();
    m_operation->Execute();
    if (!m_operation->IsPostponed()) {
        // A postponed call answers even when it asked for no answer.
        m_operation->SendResponse();
        SetState(Complete);
        return;
    }
    m_operation->GetParameters().SetCursor(position);
    m_operation->DiscardResponse();
    WaitFor(m_operation->GetPostponementDelay());
}

}  // namespace Replication
