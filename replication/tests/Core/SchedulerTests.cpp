/*
 * Runs the scheduler through its queueing, timing, suspension and removal rules and judges the
 * result mainly by the order in which recording jobs leave their tags. A CoreFixture set to one
 * Mode supplies the Scheduler, and the jobs write to a Recorder that the test then reads. Tests
 * that start workers after queueing have a fixed starting order before anything runs, and RunUntil
 * holds them until the expected state is reached. The pumped tests call Dispatch themselves, with
 * -1 for no deadline or a number of milliseconds as the budget. A test that still needs a job
 * after the scheduler has dropped it takes its own reference.
 */
#include "replication/Core/Job.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/Threads.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using namespace Replication;
using namespace ReplicationTest;

namespace {
// Parked until its third poll.
class PollingJob : public RecordingJob {
public:
    // Suspended before it is queued, so QueueJob already finds it in that state and it shows up in
    // GetSuspendedCount instead of the queue size.
    PollingJob(Recorder* r, std::string tag) : RecordingJob(r, std::move(tag)) { SetState(Suspended); }
    void PollSuspended() override {
        // Polls 1 and 2 leave the state alone, poll 3 makes the job Ready.
        if (++polls >= 3) SetState(Ready);
    }
    // Atomic because in threaded mode the polls may come from a worker and not from the thread
    // that made the job.
    std::atomic<int> polls{0};
};

// gtest builds a new instance for each test and mode, so no tag recorded in one run shows up in
// the next.
class ReplicationSchedulerModes : public ::testing::TestWithParam<Mode> {
protected:
    ReplicationSchedulerModes() : fixture(GetParam()) {}
    CoreFixture fixture;
    Recorder recorder;
};

// The jobs are queued in another order than they must run in: r0 goes to the front through the
// extra true, r1 and r2 keep their order, "event" needs three polls and "timed" its delay.
TEST_P(ReplicationSchedulerModes, TimedSuspendedAndReadyJobsRunInOrder) {
    // Pumped, virtual time makes the timed job due when the test says so.
    // Worker threads wait on the real clock, so there the delay is long
    // enough that the workers have started well before it passes.
    std::optional<ManualClock> clock;
    // Has to be in place before the delay is set and queuedAt is read, so that both count on the
    // same clock.
    if (GetParam() != Mode::Threaded) clock.emplace();
    const uint32 delay = clock ? 40 : 400;
    Scheduler* s = fixture.Scheduler();
    auto* timed = new RecordingJob(&recorder, "timed");
    timed->WaitFor(delay);
    // Keeps the job alive until the Release near the end, after the scheduler has run it and
    // dropped its own reference.
    timed->AddRef();
    const uint64 queuedAt = Time::GetSystemTime().GetValue();
    s->QueueJob(timed);
    s->QueueJob(new PollingJob(&recorder, "event"));
    s->QueueJob(new RecordingJob(&recorder, "r1"));
    s->QueueJob(new RecordingJob(&recorder, "r2"));
    s->QueueJob(new RecordingJob(&recorder, "r0"), true);
    EXPECT_EQ(s->GetTotalQueueSize(), 4u);   // the suspended job is not counted
    EXPECT_EQ(s->GetSuspendedCount(), 1u);
    // The job count takes in the suspended job too: 4 queued and 1 suspended make 5.
    EXPECT_EQ(s->GetJobCount().GetCurrent(), 5);
    fixture.StartWorkers();
    if (clock) {
        ASSERT_TRUE(fixture.RunUntil([&] { return recorder.Size() == 4; }));
        EXPECT_EQ(recorder.Get(), (std::vector<std::string>{"r0", "r1", "r2", "event"}));
        // With a delay of 40, the pass at 39 ms must run nothing, and the last millisecond makes
        // the job due.
        clock->Advance(delay - 1);
        s->Dispatch(-1, true);
        EXPECT_EQ(recorder.Size(), 4u);   // not due yet
        clock->Advance(1);
    }
    ASSERT_TRUE(fixture.RunUntil([&] { return recorder.Size() == 5; }));
    EXPECT_EQ(recorder.Get(), (std::vector<std::string>{"r0", "r1", "r2", "event", "timed"}));
    // Manual time moves only by Advance, so the difference is exactly 40. On the real clock a
    // worker may come late, so only a lower bound with 1 ms of slack can be asked for.
    if (clock) EXPECT_EQ(recorder.TimeOf("timed") - queuedAt, delay);
    else EXPECT_GE(recorder.TimeOf("timed") - queuedAt, delay - 1);
    timed->Release();
    fixture.StopWorkers();
    EXPECT_EQ(s->GetJobCount().GetCurrent(), 0);
    EXPECT_EQ(s->GetTotalQueueSize(), 0u);
}

TEST_P(ReplicationSchedulerModes, EqualDueTimesKeepQueueOrder) {
    Scheduler* s = fixture.Scheduler();
    for (const char* tag : {"a", "b", "c"}) {
        auto* job = new RecordingJob(&recorder, tag);
        job->WaitFor(20);
        s->QueueJob(job);
    }
    fixture.StartWorkers();
    ASSERT_TRUE(fixture.RunUntil([&] { return recorder.Size() == 3; }));
    EXPECT_EQ(recorder.Get(), (std::vector<std::string>{"a", "b", "c"}));
}

// The job is due in 100000 ms but becomes Complete while it sits in the queue. It must be dropped
// without running: queue size 0, one reference left (the test's own) and an empty recorder.
TEST_P(ReplicationSchedulerModes, CompletedTimedJobIsReleasedWhateverItsDueTime) {
    Scheduler* s = fixture.Scheduler();
    auto* job = new RecordingJob(&recorder, "never");
    job->WaitFor(100000);
    job->AddRef();
    s->QueueJob(job);
    job->SetState(Job::Complete);
    fixture.StartWorkers();
    // A worker lets go of the job after it has left the queue's lock, so
    // the empty queue alone does not yet mean the job was released.
    ASSERT_TRUE(fixture.RunUntil([&] { return s->GetTotalQueueSize() == 0 && job->GetRefCount() == 1; }));
    EXPECT_EQ(recorder.Size(), 0u);
    job->Release();
}

// After QueueJob there are two references, the one handed to the scheduler and the test's.
// RemoveJob gives up the first, and a second call finds nothing and returns false.
TEST_P(ReplicationSchedulerModes, RemoveJobTakesItOffAndReleasesIt) {
    Scheduler* s = fixture.Scheduler();
    auto* job = new RecordingJob(&recorder, "x");
    job->WaitFor(100000);
    job->AddRef();
    s->QueueJob(job);
    EXPECT_TRUE(s->RemoveJob(job));
    EXPECT_EQ(job->GetRefCount(), 1);
    EXPECT_FALSE(s->RemoveJob(job));
    job->Release();
    EXPECT_EQ(s->GetJobCount().GetCurrent(), 0);
}

// The mode becomes part of each test's name, for which gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, ReplicationSchedulerModes,
                         ::testing::Values(Mode::Threaded, Mode::Pumped, Mode::SingleThreaded),
                         [](const ::testing::TestParamInfo<Mode>& info) { return ModeName(info.param); });

class ReplicationSchedulerPumped : public ::testing::Test {
protected:
    ReplicationSchedulerPumped() : fixture(Mode::Pumped) {}
    CoreFixture fixture;
    Recorder recorder;
};

// A wait of 0 is due in the first pass. The other job is due at 50, so the pass at 49 must leave
// it alone.
TEST_F(ReplicationSchedulerPumped, WaitingJobIsNotPromotedEarly) {
    ManualClock clock;
    Scheduler* s = fixture.Scheduler();
    auto* soon = new RecordingJob(&recorder, "zero");
    soon->WaitFor(0);
    s->QueueJob(soon);
    auto* later = new RecordingJob(&recorder, "fifty");
    later->WaitFor(50);
    s->QueueJob(later);
    s->Dispatch(-1, true);
    EXPECT_EQ(recorder.Get(), (std::vector<std::string>{"zero"}));
    clock.Advance(49);
    s->Dispatch(-1, true);
    EXPECT_EQ(recorder.Size(), 1u);
    clock.Advance(1);
    s->Dispatch(-1, true);
    EXPECT_EQ(recorder.Get(), (std::vector<std::string>{"zero", "fifty"}));
}

// The 1 leaves A ready after its first run. It goes behind B and, with budget left from the 500
// ms, runs again in the same pass.
TEST_F(ReplicationSchedulerPumped, JobLeftReadyRunsAgainInThePassWhenThereIsADeadline) {
    Scheduler* s = fixture.Scheduler();
    s->QueueJob(new RecordingJob(&recorder, "A", 1));
    s->QueueJob(new RecordingJob(&recorder, "B"));
    s->Dispatch(500, true);
    EXPECT_EQ(recorder.Get(), (std::vector<std::string>{"A", "B", "A"}));
}

// Pass one runs both jobs once, giving 2 entries; pass two adds one more "spin", giving 3, and
// "spin" stays as the one queued job.
TEST_F(ReplicationSchedulerPumped, WithoutADeadlineAJobLeftReadyWaitsForTheNextPass) {
    Scheduler* s = fixture.Scheduler();
    s->QueueJob(new RecordingJob(&recorder, "spin", 1000000));
    s->QueueJob(new RecordingJob(&recorder, "B"));
    s->Dispatch(-1, true);   // must return although "spin" never finishes
    EXPECT_EQ(recorder.Get(), (std::vector<std::string>{"spin", "B"}));
    s->Dispatch(-1, true);
    EXPECT_EQ(recorder.Size(), 3u);
    EXPECT_EQ(s->GetTotalQueueSize(), 1u);
}

TEST_F(ReplicationSchedulerPumped, OnePassRunsThePerPassJobsBeforeAndAfter) {
    Scheduler* s = fixture.Scheduler();
    auto* perPass = new RecordingJob(&recorder, "kick");
    s->AddPerPassJob(perPass);
    s->QueueJob(new RecordingJob(&recorder, "job"));
    s->Dispatch(-1, true);
    EXPECT_EQ(recorder.Get(), (std::vector<std::string>{"kick", "job", "kick"}));
    EXPECT_EQ(perPass->GetRefCount(), 1);   // the list's own reference
    Scheduler::KickPerPassJobs();
    EXPECT_EQ(recorder.Size(), 4u);
    // The job holds a pointer to this test's recorder, so it must be off the list before the
    // recorder goes.
    s->RemovePerPassJob(perPass);
}

// With nothing to run and false as the second argument, Dispatch must sleep for about its 100 ms
// instead of returning at once. The upper bound is wide to leave room for a loaded machine.
TEST_F(ReplicationSchedulerPumped, IdleDispatchSleepsOnTheWakeUpEventForItsBudget) {
    Scheduler* s = fixture.Scheduler();
    const uint64 start = Time::GetSystemTime().GetValue();
    s->Dispatch(100, false);
    const uint64 took = Time::GetSystemTime().GetValue() - start;
    EXPECT_GE(took, 95u);
    EXPECT_LT(took, 400u);
    EXPECT_FALSE(s->CanWaitWithoutPumping());
}

TEST_F(ReplicationSchedulerPumped, QueueingWakesAnIdleDispatcher) {
    Scheduler* s = fixture.Scheduler();
    std::atomic<bool> done{false};
    std::thread queuer([&] {
        Platform::Sleep(30);
        s->QueueJob(new RecordingJob(&recorder, "late"));
        done = true;
    });
    // No new pass starts after 2000 ms, so a job that never arrives fails the check below and does
    // not hang the test.
    const uint64 start = Time::GetSystemTime().GetValue();
    while (recorder.Size() == 0 && Time::GetSystemTime().GetValue() - start < 2000) s->Dispatch(1000, false);
    // The lambda uses locals of this test, and a std::thread destroyed while still joinable ends
    // the program.
    queuer.join();
    EXPECT_EQ(recorder.Size(), 1u);
    EXPECT_LT(Time::GetSystemTime().GetValue() - start, 1500u);   // woken, not timed out
}

TEST_F(ReplicationSchedulerPumped, DispatchForTheInstanceAndBusyRatio) {
    Scheduler* s = fixture.Scheduler();
    s->QueueJob(new RecordingJob(&recorder, "via instance"));
    Scheduler::DispatchAllInstances(-1);
    EXPECT_EQ(recorder.Size(), 1u);
    s->Dispatch(-1, true);
    s->Dispatch(-1, true);
    EXPECT_GE(s->GetBusyRatio().GetCurrent(), 0);
    EXPECT_LE(s->GetBusyRatio().GetCurrent(), 100);
    EXPECT_TRUE(s->WaitForEmptyQueues());
}

// ClearQueues empties the queues without releasing, so the count stays at 2 and the test must
// release twice, once for itself and once for the reference it had handed over.
TEST_F(ReplicationSchedulerPumped, ClearQueuesLeavesTheJobsToTheCaller) {
    Scheduler* s = fixture.Scheduler();
    auto* job = new RecordingJob(&recorder, "kept");
    job->AddRef();
    s->QueueJob(job);
    s->ClearQueues();
    EXPECT_EQ(s->GetTotalQueueSize(), 0u);
    EXPECT_EQ(job->GetRefCount(), 2);
    job->Release();
    job->Release();
}

// The 20 passes on the test thread compete with the workers for the 50 jobs. If two threads could
// run jobs side by side, a later job could record its tag first and break the 0 to 49 order.
TEST(ReplicationSchedulerThreads, WorkerDispatchesWhileAnotherThreadDispatchesToo) {
    CoreFixture fixture(Mode::Threaded);
    Recorder recorder;
    Scheduler* s = fixture.Scheduler();
    fixture.StartWorkers();
    EXPECT_TRUE(s->CanWaitWithoutPumping());
    for (int i = 0; i < 50; ++i) s->QueueJob(new RecordingJob(&recorder, std::to_string(i)));
    for (int i = 0; i < 20; ++i) s->Dispatch(-1, true);   // the main thread's per-frame pass
    ASSERT_TRUE(fixture.RunUntil([&] { return recorder.Size() == 50; }));
    const auto order = recorder.Get();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], std::to_string(i));   // strictly one at a time, in order
}
}  // namespace
