#include "replication/Core/StepSequenceJob.h"

#include "replication/Core/SystemComponent.h"

namespace Replication {

namespace {
// Carries the job and its next step to a completion source; holds a
// reference on the job until it is invoked or dropped.
class StepContinuation : public CallContextCallback {
public:
    StepContinuation(StepSequenceJob* job, StepSequenceJob::Step next) : m_job(job), m_next(next) { m_job->AddRef(); }
    ~StepContinuation() override {
        if (m_job) m_job->Release();
    }
    void Call(CallContext*) override {
        if (!m_job) return;
        // The step first, so a dispatcher that sees the job Ready runs it.
        m_job->SetStep(m_next);
        m_job->SetState(Job::Ready);
        m_job->Release();
        m_job = nullptr;
    }

private:
    StepSequenceJob* m_job;
    StepSequenceJob::Step m_next;
};
}  // namespace

StepSequenceJob::StepSequenceJob(const WChar* name) : Job(name), m_stepsRun(0), m_step(nullptr), m_stepName(nullptr) {}

void StepSequenceJob::SetStep(StepFunction function, const WChar* name) {
    m_step = function;
    m_stepName = name;
}

void StepSequenceJob::Execute() {
    if (GetExecutions() == 0) Trace(m_traceArgument);
    do {
        BeforeStep();
        if (GetState() == Running) {
            // A job without a step has nothing left to do; looping on it
            // would hang the dispatcher.
            if (!m_step) {
                SetState(Complete);
                break;
            }
            (this->*m_step)();
            ++m_stepsRun;
        }
        Trace(m_traceArgument);
    } while (GetState() == Running);
}

void StepSequenceJob::TerminateComponentThen(SystemComponent* component, StepFunction next, const WChar* name) {
    if (!component) {
        SetStep(next, name);
        return;
    }
    component->Terminate();
    if (component->GetState() == SystemComponent::Terminated) SetStep(next, name);
    else WaitFor(50);
}

CallContextCallback* StepSequenceJob::MakeContinuation(StepFunction next, const WChar* name) {
    return new StepContinuation(this, Step{next, name});
}

bool StepSequenceJob::ContinueWhenCallCompletes(CallContext* context, StepFunction next, const WChar* name) {
    if (!context) return false;
    CallContextCallback* continuation = MakeContinuation(next, name);
    if (!continuation) return false;
    // A context that completed already runs the continuation at once.
    context->AddCompletionCallback(continuation);
    return true;
}

}  // namespace Replication
