#include "replication/Transport/DeriveKeyJob.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Transport/ByteArray.h"
#include "replication/Transport/ChecksumAlgorithm.h"

namespace Replication {

DeriveKeyJob::DeriveKeyJob(uint32 callID, ChecksumAlgorithm* algorithm, const Buffer& input, uint32 iterations,
                           ByteArray* destination)
    : Job(u"DeriveKey"), m_callID(callID), m_algorithm(algorithm), m_key(new Buffer(1024)), m_done(0),
      m_iterations(iterations), m_destination(destination) {
    if (m_key) m_key->Assign(input);
    SetState(Ready);
}

DeriveKeyJob::~DeriveKeyJob() {
    delete m_algorithm;
    if (m_key) m_key->Release();
}

void DeriveKeyJob::Execute() {
    const Time deadline = GetRunDeadline();
    while (m_key && m_algorithm && m_done < m_iterations) {
        if (deadline.GetValue() != 0 && Time::IsDue(deadline)) break;
        if (!m_algorithm->Iterate(m_key)) break;
        ++m_done;
    }
    if (m_key && m_algorithm && m_done < m_iterations) {
        SetState(Ready);
        return;
    }
    Core* core = Core::GetCurrent();
    CallContext* context = core && core->GetPendingCalls() ? core->GetPendingCalls()->Find(m_callID) : nullptr;
    if (context) {
        const bool whole = m_key && m_done == m_iterations;
        if (whole && m_destination) *m_destination = ByteArray(m_key->GetData(), m_key->GetSize());
        context->SetStateAndOutcome(whole ? CallContext::CallSuccess : CallContext::CallFailure,
                                    REPL_RESULT(whole ? ResultCode::Success : ResultCode::InsufficientMemory));
    }
    SetState(Complete);
}

}  // namespace Replication

