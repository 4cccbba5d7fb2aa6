/*
 * Tears down the replication layer as a chain of job steps, where a step does one part of the work
 * and names its successor with SetStep. Component groups go first, then the store, listening,
 * queued jobs and station connections, and near the end the ROCore itself. Steps that depend on
 * other work poll: they call WaitFor and leave the step unchanged, so they run again later. The
 * current Core, ROCore and Scheduler are looked up afresh where needed and a null one is passed
 * over, so the chain can finish on a partly built system. The last step reports success to the
 * call numbered m_callID.
 */
#include "replication/Replica/JobTerminateFacade.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemComponents.h"
#include "replication/Core/BundlingPolicy.h"
#include "replication/Core/ClassRegistrationNode.h"
#include "replication/Replica/ROCore.h"
#include "replication/Replica/ProductFacade.h"
#include "replication/Replica/StationConnectionManager.h"

namespace Replication {

namespace {
SystemComponents* Components() {
    Core* core = Core::GetCurrent();
    return core ? core->GetSystemComponents() : nullptr;
}
SystemComponentGroup* Group(uint32 slot) {
    SystemComponents* components = Components();
    return components ? components->GetGroupSlot(slot) : nullptr;
}
}  // namespace

JobTerminateFacade::JobTerminateFacade(ProductFacade* facade, uint32 callID)
    : StepSequenceJob(u"JobTerminateFacade"), m_subJob(nullptr), m_facade(facade), m_callID(callID) {
    SetStep(REPL_STEP(JobTerminateFacade, InitiateTeardown));
}

JobTerminateFacade::~JobTerminateFacade() {
    // Still set only if the job goes away while the store is being cleared; ClearTheStore nulls
    // the pointer when it gives up its reference.
    if (m_subJob) m_subJob->Release();
}

void JobTerminateFacade::BeforeStep() {
    // A step that waits is entered again under the same name, so a name equal to the last one
    // recorded is not added twice in a row.
    if (GetStepName() && (m_steps.empty() || m_steps.back() != GetStepName())) m_steps.push_back(GetStepName());
}

void JobTerminateFacade::InitiateTeardown() { SetStep(REPL_STEP(JobTerminateFacade, TerminateSessionGroup)); }

void JobTerminateFacade::TerminateSessionGroup() {
    TerminateComponentThen(Group(ROCore::SessionGroupSlot), REPL_STEP(JobTerminateFacade, TerminateDOCoreGroup));
}

void JobTerminateFacade::TerminateDOCoreGroup() {
    TerminateComponentThen(Group(ROCore::ROCoreGroupSlot), REPL_STEP(JobTerminateFacade, TerminateSystemComponents));
}

void JobTerminateFacade::TerminateSystemComponents() {
    TerminateComponentThen(Components(), REPL_STEP(JobTerminateFacade, ClearTheStore));
}

void JobTerminateFacade::ClearTheStore() {
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!m_subJob) {
        m_subJob = new JobClearTheStore;
        // Without a scheduler nothing would run the sub-job, so clearing is skipped and the
        // teardown goes on.
        if (!m_subJob || !scheduler) {
            if (m_subJob) m_subJob->Release();
            m_subJob = nullptr;
            SetStep(REPL_STEP(JobTerminateFacade, StopToListen));
            return;
        }
        // The extra reference is taken before the scheduler gets the job, so that m_subJob can
        // still be polled by later runs of this step.
        m_subJob->AddRef();
        scheduler->QueueJob(m_subJob);
    }
    if (m_subJob->GetState() == Job::Complete) {
        m_subJob->Release();
        m_subJob = nullptr;
        SetStep(REPL_STEP(JobTerminateFacade, StopToListen));
        return;
    }
    WaitFor(10);
}

void JobTerminateFacade::StopToListen() {
    if (ROCore* rocore = ROCore::GetCurrent()) rocore->StopListening();
    SetStep(REPL_STEP(JobTerminateFacade, TerminateDOS));
}

void JobTerminateFacade::TerminateDOS() {
    if (ROCore* rocore = ROCore::GetCurrent()) {
        rocore->StopCallExpiry();
        rocore->SetTerminating();
    }
    SetStep(REPL_STEP(JobTerminateFacade, CompleteAllJobs));
}

void JobTerminateFacade::CompleteAllJobs() {
    // Set ahead of the next step, which does not end until the total queue size is zero.
    if (Scheduler* scheduler = Scheduler::GetCurrent()) scheduler->SetReleaseTimedJobsEarly(true);
    SetStep(REPL_STEP(JobTerminateFacade, WaitForJobsTermination));
}

void JobTerminateFacade::WaitForJobsTermination() {
    Scheduler* scheduler = Scheduler::GetCurrent();
    ROCore* rocore = ROCore::GetCurrent();
    // Clearing comes before the size is read, so jobs dropped here need not cost another wait.
    if (scheduler && rocore && rocore->DropsQueuedJobs()) scheduler->ClearQueues();
    if (scheduler && scheduler->GetTotalQueueSize() > 0) {
        WaitFor(50);
        return;
    }
    SetStep(REPL_STEP(JobTerminateFacade, TerminateStationConnectionManager));
}

void JobTerminateFacade::TerminateStationConnectionManager() {
    ROCore* rocore = ROCore::GetCurrent();
    StationConnectionManager* stations = rocore ? rocore->GetStationConnectionManager() : nullptr;
    // Terminate is called again on each pass until it returns Terminated. With no ROCore or no
    // manager there is nothing to wait for.
    if (!stations || stations->Terminate() == SystemComponent::Terminated) {
        SetStep(REPL_STEP(JobTerminateFacade, DeleteDOCore));
        return;
    }
    WaitFor(50);
}

void JobTerminateFacade::DeleteDOCore() {
    // From here on steps must not need the ROCore; CompleteTeardown works through Core instead.
    // Deleting null has no effect.
    delete ROCore::GetCurrent();
    SetStep(REPL_STEP(JobTerminateFacade, CompleteTeardown));
}

void JobTerminateFacade::CompleteTeardown() {
    if (ProductFacade::EndStartedFacade()) ClassRegistrationNode::ResetAll();
    BundlingPolicy::DestroyCurrent();
    Core* core = Core::GetCurrent();
    // The call is found by number instead of being held by pointer, so one that has left the
    // pending calls is simply not reported to.
    CallContext* call = core && core->GetPendingCalls() ? core->GetPendingCalls()->Find(m_callID) : nullptr;
    if (call) call->SetStateAndOutcome(CallContext::CallSuccess, REPL_RESULT(ResultCode::Success));
    SetState(Complete);
}

}  // namespace Replication
