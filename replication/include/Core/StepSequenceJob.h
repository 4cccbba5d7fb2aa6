// A job made of named steps; each step does a little work and names the
// next step, waits, or completes the job.
#pragma once

#include "replication/Core/CallContext.h"
#include "replication/Core/Job.h"

namespace Replication {

class SystemComponent;
class StepSequenceJob;

class StepSequenceJob : public Job {
public:
    using StepFunction = void (StepSequenceJob::*)();
    struct Step {
        StepFunction function = nullptr;
        const WChar* name = nullptr;
    };

    explicit StepSequenceJob(const WChar* name);
    void Execute() override;
    virtual void BeforeStep() {}

    void SetStep(StepFunction function, const WChar* name);
    void SetStep(const Step& step) { SetStep(step.function, step.name); }
    const WChar* GetStepName() const { return m_stepName; }
    uint32 GetStepsRun() const { return m_stepsRun; }

    // One attempt to terminate the component; the next step once it is
    // Terminated, else the same step again in 50 ms.
    void TerminateComponentThen(SystemComponent* component, StepFunction next, const WChar* name);
    // Continues with the next step once the call completes. The step should
    // set Suspended before calling this: a call that is already over makes
    // the job Ready at once. False when no continuation could be made.
    bool ContinueWhenCallCompletes(CallContext* context, StepFunction next, const WChar* name);
    // The continuation for another completion source; it owns a reference
    // on the job until it is invoked or destroyed.
    CallContextCallback* MakeContinuation(StepFunction next, const WChar* name);

protected:
    uint32 m_traceArgument = 0;

private:
    uint32 m_stepsRun;
    StepFunction m_step;
    const WChar* m_stepName;
};

// SetStep(REPL_STEP(Class, Name)) names the step "Class::Name".
#define REPL_STEP(Class, Name) \
    static_cast<::Replication::StepSequenceJob::StepFunction>(&Class::Name), u"" #Class "::" #Name

}  // namespace Replication
