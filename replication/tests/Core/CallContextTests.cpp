#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Core/SystemError.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Replication;
using namespace ReplicationTest;

namespace {
class CountingCallback : public CallContextCallback {
public:
    CountingCallback(std::atomic<int>* calls, std::atomic<int>* deletions, std::vector<int>* order = nullptr, int tag = 0)
        : m_calls(calls), m_deletions(deletions), m_order(order), m_tag(tag) {}
    ~CountingCallback() override { m_deletions->fetch_add(1); }
    void Call(CallContext*) override {
        m_calls->fetch_add(1);
        if (m_order) m_order->push_back(m_tag);
    }
private:
    std::atomic<int>* m_calls;
    std::atomic<int>* m_deletions;
    std::vector<int>* m_order;
    int m_tag;
};

class RecordingCallObject : public CallObject {
public:
    explicit RecordingCallObject(std::atomic<int>* cancels) : m_cancels(cancels) {}
    void Cancel() override { m_cancels->fetch_add(1); }
private:
    std::atomic<int>* m_cancels;
};

class TrackedContext : public CallContext {
public:
    explicit TrackedContext(std::atomic<int>* destroyed) : m_destroyed(destroyed) {}
    ~TrackedContext() override { m_destroyed->fetch_add(1); }
    void OnCompletion() override { ++completions; }
    int completions = 0;
private:
    std::atomic<int>* m_destroyed;
};
}  // namespace

TEST(ReplicationCallContext, StatesNamesAndTransitions) {
    EXPECT_EQ(Narrow(CallContext::GetStateName(7)), "InvalidState");
    EXPECT_EQ(Narrow(CallContext::GetStateName(CallContext::CallInProgress)), "CallInProgress");
    const uint32 all[] = {0, 1, 2, 3, 4};
    for (uint32 from : all)
        for (uint32 to : all) {
            const bool expected = (from == 0 && to == 1) || (from == 1 && to >= 2) || (from >= 2 && to == 0);
            EXPECT_EQ(CallContext::IsTransitionAllowed(from, to), expected) << from << "->" << to;
        }
    CallContext* c = new CallContext;
    EXPECT_EQ(c->GetOutcome().GetCode(), 0x80010001u);
    EXPECT_TRUE(c->TestFlags());
    c->SetFlag(CallContext::FlagEight);
    EXPECT_FALSE(c->TestFlags());
    c->SetFlag(CallContext::FlagFour);
    EXPECT_TRUE(c->TestFlags());
    c->Release();
}

TEST(ReplicationCallContext, WaitOnIdleAndCompletedContextsReturnsAtOnce) {
    CoreFixture fixture(Mode::Pumped);
    ManualClock clock;   // every step of a wait would move it
    CallContext* c = new CallContext;
    const uint64 start = clock.Get();
    EXPECT_FALSE(c->Wait(1000));
    c->Start();
    c->SetStateAndOutcome(CallContext::CallSuccess, Result(true));
    EXPECT_TRUE(c->Wait(1000));
    EXPECT_EQ(clock.Get() - start, 0u);
    c->Release();
}

TEST(ReplicationCallContext, CompletionRunsCallbacksInOrderOnceAndHonoursSuccessOnly) {
    std::atomic<int> calls{0}, deletions{0};
    std::vector<int> order;
    CallContext* c = new CallContext;
    ASSERT_TRUE(c->Start());
    EXPECT_FALSE(c->Start());
    c->AddCompletionCallback(new CountingCallback(&calls, &deletions, &order, 2));
    c->AddCompletionCallback(new CountingCallback(&calls, &deletions, &order, 1), false, false);
    c->AddCompletionCallback(new CountingCallback(&calls, &deletions, &order, 3), true);
    ASSERT_TRUE(c->SetStateAndOutcome(CallContext::CallFailure, Result(0x80060001u)));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(deletions.load(), 3);   // the success-only one was deleted unrun
    EXPECT_EQ(c->GetOutcome().GetCode(), 0x80060001u);
    // A second completion is refused: callbacks and releases happen once.
    EXPECT_FALSE(c->SetStateAndOutcome(CallContext::CallSuccess, Result(true)));
    EXPECT_EQ(c->GetState(), CallContext::CallFailure);
    c->Release();
}

TEST(ReplicationCallContext, StartAgainResetsAndDropsOldCallbacks) {
    std::atomic<int> calls{0}, deletions{0};
    CallContext* c = new CallContext;
    c->Start();
    c->SetStateAndOutcome(CallContext::CallSuccess, Result(true));
    SystemError::ClearLastError();
    ASSERT_TRUE(c->Start());
    EXPECT_EQ(c->GetState(), CallContext::CallInProgress);
    EXPECT_EQ(c->GetOutcome().GetCode(), 0x80010001u);
    EXPECT_FALSE(c->Reset());
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Eu);
    c->AddCompletionCallback(new CountingCallback(&calls, &deletions));
    c->SetStateAndOutcome(CallContext::CallSuccess, Result(true));
    EXPECT_EQ(calls.load(), 1);
    c->Release();
}

TEST(ReplicationCallContext, ReleaseFlagReleasesAfterCallbacks) {
    std::atomic<int> destroyed{0}, calls{0}, deletions{0};
    TrackedContext* kept = new TrackedContext(&destroyed);
    kept->Start();
    kept->SetStateAndOutcome(CallContext::CallSuccess, Result(true));
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(kept->completions, 1);
    kept->Release();
    EXPECT_EQ(destroyed.load(), 1);

    TrackedContext* fire = new TrackedContext(&destroyed);
    fire->SetFlag(CallContext::ReleaseOnCompletion);
    fire->Start();
    fire->AddCompletionCallback(new CountingCallback(&calls, &deletions));
    fire->SetStateAndOutcome(CallContext::CallSuccess, Result(true));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(destroyed.load(), 2);
}

TEST(ReplicationCallContext, CompletedFromAnotherThreadWhileWaiting) {
    for (Mode mode : {Mode::Threaded, Mode::Pumped}) {
        CoreFixture fixture(mode);
        fixture.StartWorkers();
        CallContext* c = new CallContext;
        c->Start();
        ASSERT_TRUE(c->Register());
        EXPECT_EQ(fixture.Core()->GetPendingCalls()->Find(c->GetCallID()), c);
        c->AddRef();
        std::thread completer([c] {
            Platform::Sleep(40);
            c->SetStateAndOutcome(CallContext::CallSuccess, Result(0x00010001u, u"remote", 1));
            c->Release();
        });
        EXPECT_TRUE(c->Wait(5000)) << ModeName(mode);
        completer.join();
        EXPECT_EQ(c->GetState(), CallContext::CallSuccess);
        EXPECT_EQ(fixture.Core()->GetPendingCalls()->Count(), 0u);   // unregistered on completion
        c->Release();
    }
}

TEST(ReplicationCallContext, WaitTimesOutInStepsWithWorkerThreads) {
    CoreFixture fixture(Mode::Threaded);
    fixture.StartWorkers();
    CallContext* c = new CallContext;
    c->Start();
    SystemError::ClearLastError();
    ReplicationTest::ManualClock clock;
    const uint64 start = clock.Get();
    EXPECT_FALSE(c->Wait(25));
    // Steps of 10 ms: 10 and 20 are within 25, the third step ends the wait.
    EXPECT_EQ(clock.Get() - start, 30u);
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Cu);
    c->SetStateAndOutcome(CallContext::CallCancelled, Result(false));
    c->Release();
}

TEST(ReplicationCallContext, WaitFromInsideADispatchWithoutWorkersIsInvalid) {
    CoreFixture fixture(Mode::Pumped);
    struct Waiter : Job {
        explicit Waiter(CallContext* c) : Job(u"Waiter"), m_c(c) {}
        void Execute() override {
            SystemError::ClearLastError();
            result = m_c->Wait(100);
            error = SystemError::GetLastError();
        }
        CallContext* m_c;
        bool result = true;
        uint32 error = 0;
    };
    CallContext* c = new CallContext;
    c->Start();
    Waiter* w = new Waiter(c);
    w->AddRef();
    fixture.Scheduler()->QueueJob(w);
    fixture.Scheduler()->Dispatch(-1, true);
    EXPECT_FALSE(w->result);
    EXPECT_EQ(w->error, 0xE000001Au);
    w->Release();
    c->SetStateAndOutcome(CallContext::CallFailure, Result(false));
    c->Release();
}

TEST(ReplicationCallContext, WaitPumpsTheSchedulerThatCompletesTheCall) {
    CoreFixture fixture(Mode::Pumped);
    struct Completer : Job {
        explicit Completer(CallContext* c) : Job(u"Completer"), m_c(c) {}
        void Execute() override { m_c->SetStateAndOutcome(CallContext::CallSuccess, Result(true)); }
        CallContext* m_c;
    };
    CallContext* c = new CallContext;
    c->Start();
    Completer* job = new Completer(c);
    job->WaitFor(30);
    fixture.Scheduler()->QueueJob(job);
    EXPECT_TRUE(c->Wait(2000));
    c->Release();
}

TEST(ReplicationCallContext, DestroyingACallInProgressCancelsAndUnregistersIt) {
    CoreFixture fixture(Mode::Pumped);
    std::atomic<int> cancels{0}, calls{0}, deletions{0}, destroyed{0};
    TrackedContext* c = new TrackedContext(&destroyed);
    c->SetCallObject(new RecordingCallObject(&cancels));
    c->Start();
    c->Register();
    c->AddCompletionCallback(new CountingCallback(&calls, &deletions));
    EXPECT_EQ(fixture.Core()->GetPendingCalls()->Count(), 1u);
    c->Release();
    EXPECT_EQ(cancels.load(), 1);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(fixture.Core()->GetPendingCalls()->Count(), 0u);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(ReplicationCallContext, CancelAndCancelCallsToAStation) {
    CoreFixture fixture(Mode::Pumped);
    std::atomic<int> cancels{0};
    CallContext* withObject = new CallContext;
    withObject->SetCallObject(new RecordingCallObject(&cancels));
    withObject->Start();
    EXPECT_TRUE(withObject->Cancel());
    EXPECT_EQ(withObject->GetState(), CallContext::CallCancelled);
    EXPECT_EQ(cancels.load(), 1);
    EXPECT_TRUE(withObject->Cancel());   // already complete
    CallContext* bare = new CallContext;
    bare->Start();
    EXPECT_FALSE(bare->Cancel());   // nothing to cancel through

    CallContext* toGone = new CallContext;
    CallContext* toOther = new CallContext;
    CallContext* done = new CallContext;
    toGone->SetTargetStation(7);
    toOther->SetTargetStation(8);
    done->SetTargetStation(7);
    for (CallContext* c : {toGone, toOther, done}) {
        c->Start();
        c->Register();
    }
    done->SetStateAndOutcome(CallContext::CallSuccess, Result(true));
    fixture.Core()->GetPendingCalls()->CancelCallsTo(7);
    EXPECT_EQ(toGone->GetState(), CallContext::CallFailure);
    EXPECT_EQ(toGone->GetOutcome().GetCode(), 0x80010004u);
    EXPECT_EQ(toOther->GetState(), CallContext::CallInProgress);
    EXPECT_EQ(done->GetState(), CallContext::CallSuccess);
    toOther->SetStateAndOutcome(CallContext::CallFailure, Result(false));
    for (CallContext* c : {withObject, bare, toGone, toOther, done}) c->Release();
}

TEST(ReplicationCallContext, CancellingAFireAndForgetCallReachesItsObjectBeforeTheContextGoes) {
    std::atomic<int> destroyed{0}, cancels{0};
    TrackedContext* fire = new TrackedContext(&destroyed);
    fire->SetFlag(CallContext::ReleaseOnCompletion);
    fire->SetCallObject(new RecordingCallObject(&cancels));
    fire->Start();
    EXPECT_TRUE(fire->Cancel());   // completion releases the last reference
    EXPECT_EQ(cancels.load(), 1);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(ReplicationCallContext, ReturnValues) {
    CallContext* c = new CallContext;
    int a = 1, b = 2;
    c->InsertReturnValue(&b, 3);
    c->InsertReturnValue(&a, 0);
    EXPECT_EQ(c->GetReturnValue(0), &a);
    EXPECT_EQ(c->GetReturnValue(1), nullptr);
    EXPECT_EQ(c->GetReturnValue(3), &b);
    EXPECT_EQ(c->GetReturnValue(99), nullptr);
    c->Release();
}
