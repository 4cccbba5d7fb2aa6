#include "replication/Core/CallContext.h"
#include "replication/Core/Job.h"
#include "replication/Core/StepSequenceJob.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Core/SystemError.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Replication;
using namespace ReplicationTest;

namespace {
class PlainJob : public Job {
public:
    PlainJob() : Job(u"Plain") {}
    void Execute() override { ++runs; }
    int runs = 0;
};

class PlainPeriodic : public PeriodicJob {
public:
    PlainPeriodic() : PeriodicJob(u"Periodic") {}
    void Execute() override {}
};

void CountCompletion(Job*, void* counter) { ++*static_cast<int*>(counter); }

class FlagSignal : public CompletionSignal {
public:
    explicit FlagSignal(std::atomic<int>* flag) : m_flag(flag) {}
    ~FlagSignal() override { m_flag->fetch_add(10); }
    void Signal() override { m_flag->fetch_add(1); }
private:
    std::atomic<int>* m_flag;
};
}  // namespace

TEST(ReplicationJob, RunCompletesAJobThatLeftItsStateAlone) {
    PlainJob* job = new PlainJob;
    int completions = 0;
    job->SetCompletionCallback(&CountCompletion, &completions);
    EXPECT_EQ(job->GetState(), Job::Ready);
    EXPECT_EQ(ReplicationTest::Narrow(job->GetProfilingUnit().GetName()), "Job/Plain");
    job->SetState(Job::Running);
    job->Run(Time(0));
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_EQ(job->GetExecutions(), 1u);
    EXPECT_EQ(job->GetProfilingUnit().GetCount(), 1u);
    job->SetState(Job::Complete);
    EXPECT_EQ(completions, 1);   // the callback runs once
    job->Release();
}

TEST(ReplicationJob, PeriodicJobRearmsOrFinishes) {
    PlainPeriodic* job = new PlainPeriodic;
    EXPECT_EQ(job->GetState(), Job::Waiting);
    job->SetPeriod(100);
    EXPECT_FALSE(job->WakeOnTeardown());
    job->SetState(Job::Running);
    job->Run(Time(0));
    EXPECT_EQ(job->GetState(), Job::Waiting);
    EXPECT_EQ(job->GetDelay(), 100u);
    job->SetPeriod(0);
    EXPECT_TRUE(job->WakeOnTeardown());
    job->SetState(Job::Running);
    job->Run(Time(0));
    EXPECT_EQ(job->GetState(), Job::Complete);
    job->Release();
}

TEST(ReplicationJob, StateNamesAndCompletionSignal) {
    EXPECT_EQ(ReplicationTest::Narrow(Job::GetStateName(7)), "Unknown");
    EXPECT_EQ(ReplicationTest::Narrow(Job::GetStateName(Job::Suspended)), "Suspended");
    std::atomic<int> flag{0};
    PlainJob* signalled = new PlainJob;
    signalled->SetCompletionSignal(new FlagSignal(&flag));
    signalled->SetState(Job::Complete);
    EXPECT_EQ(flag.load(), 11);   // signalled, then destroyed
    signalled->Release();
    PlainJob* dropped = new PlainJob;
    dropped->SetCompletionSignal(new FlagSignal(&flag));
    dropped->Release();
    EXPECT_EQ(flag.load(), 21);   // never signalled, but not leaked
}

TEST(ReplicationJob, WaitForCompletionWithoutTimeoutCostsOneStep) {
    CoreFixture fixture(Mode::Pumped);
    PlainJob* job = new PlainJob;
    SystemError::ClearLastError();
    const uint64 start = Time::GetSystemTime().GetValue();
    EXPECT_FALSE(job->WaitForCompletion(0));
    EXPECT_GE(Time::GetSystemTime().GetValue() - start, 9u);
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Cu);
    job->SetState(Job::Complete);
    EXPECT_TRUE(job->WaitForCompletion(0));
    job->Release();
}

TEST(ReplicationJob, WaitForCompletionPumpsWhenNoWorkerCan) {
    CoreFixture fixture(Mode::Pumped);
    PlainJob* job = new PlainJob;
    job->AddRef();
    fixture.Scheduler()->QueueJob(job);
    EXPECT_TRUE(job->WaitForCompletion(1000));
    EXPECT_EQ(job->runs, 1);
    job->Release();
}

TEST(ReplicationJob, WaitingFromInsideARunIsRefused) {
    CoreFixture fixture(Mode::Pumped);
    struct Waiter : Job {
        Waiter(Job* other) : Job(u"Waiter"), m_other(other) {}
        void Execute() override {
            SystemError::ClearLastError();
            result = m_other->WaitForCompletion(100);
            error = SystemError::GetLastError();
        }
        Job* m_other;
        bool result = true;
        uint32 error = 0;
    };
    PlainJob* other = new PlainJob;
    other->WaitFor(100000);
    Waiter* waiter = new Waiter(other);
    waiter->AddRef();
    fixture.Scheduler()->QueueJob(other);
    fixture.Scheduler()->QueueJob(waiter);
    ManualClock clock;   // a wait that slept would move it
    const uint64 start = clock.Get();
    fixture.Scheduler()->Dispatch(-1, true);
    EXPECT_EQ(clock.Get() - start, 0u);
    EXPECT_FALSE(waiter->result);
    EXPECT_EQ(waiter->error, 0xE000001Au);
    waiter->Release();
}

namespace {
// Needs three termination attempts.
class StubbornComponent : public SystemComponent {
public:
    StubbornComponent() : SystemComponent(u"Stubborn") {}
    bool BeginTermination() override { return ++attempts >= 3; }
    bool ContinueTermination() override { return ++attempts >= 3; }
    int attempts = 0;
};

class TeardownJob : public StepSequenceJob {
public:
    TeardownJob(SystemComponent* component, CallContext* call)
        : StepSequenceJob(u"TeardownJob"), m_component(component), m_call(call) {
        SetStep(REPL_STEP(TeardownJob, StopComponent));
    }
    void StopComponent() {
        stopTimes.push_back(Time::GetSystemTime().GetValue());
        TerminateComponentThen(m_component, REPL_STEP(TeardownJob, WaitForCall));
    }
    void WaitForCall() {
        names.push_back(ReplicationTest::Narrow(GetStepName()));
        // Suspended first: a call that is already over makes the job Ready at once.
        SetState(Suspended);
        ContinueWhenCallCompletes(m_call, REPL_STEP(TeardownJob, Finish));
    }
    void Finish() {
        names.push_back(ReplicationTest::Narrow(GetStepName()));
        SetState(Complete);
    }
    std::vector<uint64> stopTimes;
    std::vector<std::string> names;

private:
    SystemComponent* m_component;
    CallContext* m_call;
};
}  // namespace

TEST(ReplicationStepSequenceJob, StepsRetryWaitAndContinue) {
    CoreFixture fixture(Mode::Pumped);
    StubbornComponent* component = new StubbornComponent;
    component->Initialize();
    CallContext* call = new CallContext;
    ASSERT_TRUE(call->Start());
    TeardownJob* job = new TeardownJob(component, call);
    job->AddRef();
    EXPECT_EQ(ReplicationTest::Narrow(job->GetStepName()), "TeardownJob::StopComponent");
    fixture.Scheduler()->QueueJob(job);
    ASSERT_TRUE(fixture.RunUntil([&] { return job->GetState() == Job::Suspended && !job->names.empty(); }));
    ASSERT_EQ(job->stopTimes.size(), 3u);
    EXPECT_GE(job->stopTimes[1] - job->stopTimes[0], 49u);
    EXPECT_GE(job->stopTimes[2] - job->stopTimes[1], 49u);
    EXPECT_EQ(component->GetState(), SystemComponent::Terminated);
    EXPECT_EQ(job->names[0], "TeardownJob::WaitForCall");
    EXPECT_EQ(job->GetRefCount(), 3);   // ours, the scheduler's and the continuation's
    fixture.Scheduler()->Dispatch(-1, true);
    EXPECT_EQ(job->GetState(), Job::Suspended);   // nothing happens until the call ends

    std::thread completer([call] { call->SetStateAndOutcome(CallContext::CallSuccess, Result(true)); });
    completer.join();
    EXPECT_EQ(job->GetRefCount(), 2);   // the continuation let go
    fixture.Scheduler()->Dispatch(-1, true);
    EXPECT_EQ(job->GetState(), Job::Complete);
    ASSERT_EQ(job->names.size(), 2u);
    EXPECT_EQ(job->names[1], "TeardownJob::Finish");
    EXPECT_EQ(job->GetRefCount(), 1);
    job->Release();
    call->Release();
    component->Release();
}

TEST(ReplicationStepSequenceJob, ContinuationOnAnAlreadyCompletedCallRunsAtOnce) {
    CoreFixture fixture(Mode::Pumped);
    StubbornComponent* component = new StubbornComponent;
    CallContext* call = new CallContext;
    call->Start();
    call->SetStateAndOutcome(CallContext::CallFailure, Result(false));
    TeardownJob* job = new TeardownJob(component, call);
    job->SetStep(REPL_STEP(TeardownJob, WaitForCall));
    job->AddRef();
    fixture.Scheduler()->QueueJob(job);
    fixture.Scheduler()->Dispatch(-1, true);
    fixture.Scheduler()->Dispatch(-1, true);
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_EQ(job->GetRefCount(), 1);
    job->Release();
    call->Release();
    component->Release();
}

TEST(ReplicationStepSequenceJob, AJobWithoutAStepCompletes) {
    struct Empty : StepSequenceJob { Empty() : StepSequenceJob(u"Empty") {} };
    Empty* job = new Empty;
    job->SetState(Job::Running);
    job->Run(Time(0));
    EXPECT_EQ(job->GetState(), Job::Complete);
    job->Release();
}
