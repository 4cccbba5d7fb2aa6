// The callbacks that watch operations run by priority range around each
// step of an applied operation, and the stack shows what is being applied.
#include "replication/Replica/Operation.h"
#include "replication/Replica/OperationDispatcher.h"
#include "replication/Replica/ReplicatedObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Replication;

namespace {

using Trail = std::vector<std::string>;

struct Recorder : OperationCallback {
    Recorder(int32 priority, Trail& trail) : OperationCallback(priority), trail(trail) {}
    void OnOperation(Operation&) override { trail.push_back("cb" + std::to_string(GetPriority())); }
    Trail& trail;
};

struct RecordingObject : ReplicatedObject {
    explicit RecordingObject(Trail& trail) : ReplicatedObject(ROHandle(0x00400001)), trail(trail) {}
    void AdmitOperation(Operation& op) override {
        trail.push_back("admit");
        if (cancelOnAdmit) op.Cancel();
    }
    void DataSetsOperationHook(Operation&, uint32 phase) override { trail.push_back("datasets" + std::to_string(phase)); }
    void OperationBegin(Operation&) override { trail.push_back("begin"); }
    void OperationEnd(Operation&) override { trail.push_back("end"); }
    void OperationCompleted(Operation&) override { trail.push_back("completed"); }
    Trail& trail;
    bool cancelOnAdmit = false;
};

struct RecordingOperation : Operation {
    RecordingOperation(OperationDispatcher& dispatcher, Trail& trail, bool dataSetHooks, bool result = true)
        : Operation(ROHandle(0x00000001), ROHandle(0x00400001)), dispatcher(dispatcher), trail(trail), dataSetHooks(dataSetHooks),
          result(result) {
        SetDispatcher(&dispatcher);
    }
    uint32 GetType() const override { return OperationType::UpdateDataSet; }
    const WChar* GetName() const override { return u"UpdateDataSet"; }
    bool HasDataSetHooks() const override { return dataSetHooks; }
    bool ExecuteOn(ReplicatedObject& target) override {
        trail.push_back("execute");
        seenOnTop = dispatcher.GetCurrentOperation();
        if (inner) {
            target.ApplyOperation(*inner);
            seenAfterInner = dispatcher.GetCurrentOperation();
        }
        return result;
    }
    OperationDispatcher& dispatcher;
    Trail& trail;
    bool dataSetHooks;
    bool result;
    Operation* seenOnTop = nullptr;
    Operation* seenAfterInner = nullptr;
    RecordingOperation* inner = nullptr;
};

struct DenyAll : OperationApprover {
    bool ApproveOrDeny(Operation&) override { return false; }
};

struct OperationCallbacks : ::testing::Test {
    OperationCallbacks() : object(new RecordingObject(trail)) {
        object->AddReference();
        // A callback at every edge of the ranges, registered out of order;
        // -512, 0 and 512 lie between the ranges an operation runs.
        for (int32 p : {513, -1, 1024, 0, -511, 1, -1024, 512, 511, -513, -512})
            callbacks.push_back(std::make_unique<Recorder>(p, trail));
        for (auto& c : callbacks) dispatcher.Register(c.get());
    }
    ~OperationCallbacks() override { object->ReleaseReference(); }
    Trail trail;
    OperationDispatcher dispatcher;
    std::vector<std::unique_ptr<Recorder>> callbacks;
    RecordingObject* object;
};

TEST_F(OperationCallbacks, RunInAscendingOrderAndEqualPrioritiesInTheOrderTheyRegistered) {
    Trail other;
    Recorder first(500, other), second(500, other), low(-3, other);
    OperationDispatcher d;
    d.Register(&first);
    d.Register(&low);
    d.Register(&second);
    d.Register(&first);  // already there: no second run
    struct Named : OperationCallback {
        Named(int32 p, Trail& t, const char* n) : OperationCallback(p), t(t), n(n) {}
        void OnOperation(Operation&) override { t.push_back(n); }
        Trail& t;
        const char* n;
    } a(7, other, "a"), b(7, other, "b"), c(7, other, "c");
    d.Register(&b);
    d.Register(&a);
    d.Register(&c);
    RecordingOperation op(d, other, false);
    d.RunCallbacks(-1024, 1024, op);
    EXPECT_EQ(other, (Trail{"cb-3", "b", "a", "c", "cb500", "cb500"}));
    other.clear();
    d.Unregister(&a);
    d.RunCallbacks(7, 7, op);
    EXPECT_EQ(other, (Trail{"b", "c"}));
}

TEST_F(OperationCallbacks, BracketEachStepOfAnAppliedOperation) {
    struct Case {
        bool dataSetHooks;
        bool result;
        Trail expected;
    } cases[] = {
        {true, true, {"admit", "cb-1024", "cb-513", "datasets0", "begin", "cb-511", "cb-1", "execute", "cb1", "cb511", "datasets1", "end",
                      "completed", "cb513", "cb1024"}},
        // No dataset hooks; a failed execution still ends, but does not complete.
        {false, false, {"admit", "cb-1024", "cb-513", "begin", "cb-511", "cb-1", "execute", "cb1", "cb511", "end", "cb513", "cb1024"}},
    };
    for (const Case& c : cases) {
        trail.clear();
        RecordingOperation op(dispatcher, trail, c.dataSetHooks, c.result);
        EXPECT_EQ(object->ApplyOperation(op), c.result);
        EXPECT_EQ(trail, c.expected);
        EXPECT_EQ(op.seenOnTop, &op);
        EXPECT_EQ(dispatcher.GetCurrentOperation(), nullptr);
        EXPECT_TRUE(op.IsAdmitted());
    }
}

TEST_F(OperationCallbacks, ANestedOperationIsOnTopWhileItRunsAndTheOuterOneAfter) {
    RecordingOperation outer(dispatcher, trail, false), inner(dispatcher, trail, false);
    outer.inner = &inner;
    EXPECT_TRUE(object->ApplyOperation(outer));
    EXPECT_EQ(inner.seenOnTop, &inner);
    EXPECT_EQ(outer.seenAfterInner, &outer);
    EXPECT_EQ(dispatcher.GetCurrentOperation(), nullptr);
}

TEST_F(OperationCallbacks, ADeniedOrCancelledOperationRunsNoCallbackAndLeavesNothingOnTheStack) {
    {
        DenyAll deny;
        OperationApprover::Install(&deny);
        RecordingOperation op(dispatcher, trail, true);
        EXPECT_FALSE(object->ApplyOperation(op));
        OperationApprover::Install(nullptr);
        EXPECT_TRUE(trail.empty());
        EXPECT_FALSE(op.IsAdmitted());
    }
    object->cancelOnAdmit = true;
    RecordingOperation op(dispatcher, trail, true);
    EXPECT_FALSE(object->ApplyOperation(op));
    EXPECT_EQ(trail, Trail{"admit"});
    EXPECT_EQ(dispatcher.GetCurrentOperation(), nullptr);
}

TEST_F(OperationCallbacks, AnOperationEndingTakesOnlyItselfOffTheStack) {
    RecordingOperation a(dispatcher, trail, false), b(dispatcher, trail, false);
    // Two threads' operations interleaved: the first to end is the lower one.
    dispatcher.PushAndRun(a);
    dispatcher.Push(b);
    EXPECT_EQ(trail, (Trail{"cb-1024", "cb-513", "cb-512", "cb-511", "cb-1"}));
    trail.clear();
    dispatcher.RunAndPop(a);
    EXPECT_EQ(trail, (Trail{"cb1", "cb511", "cb512", "cb513", "cb1024"}));
    EXPECT_EQ(dispatcher.GetCurrentOperation(), &b);
    dispatcher.Pop(a);  // not there any more: nothing changes
    EXPECT_EQ(dispatcher.GetCurrentOperation(), &b);
    dispatcher.Pop(b);
    EXPECT_EQ(dispatcher.GetCurrentOperation(), nullptr);
}

}  // namespace
