// Two stations over the reliable transport: an object made on one is
// duplicated on the other, updated and deleted there by its master, and
// calls from the replica's station run on the master and return.
#include "TwoStationRig.h"

#include "replication/Core/BundlingPolicy.h"

#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/Operation.h"
#include "replication/Replica/RootRO.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Replication;
using namespace ReplicationTest;

namespace {

struct ReplicaTwoStations : ::testing::Test {
    ~ReplicaTwoStations() override {}
    // A counter on a, duplicated on b.
    CounterObject* Duplicated(uint32 label, int32 value) {
        CounterObject* master = rig.MakeCounter(label, value);
        if (!master || !rig.a.AddDuplicaLocation(*master, rig.stationB)) return nullptr;
        const ROHandle handle = master->GetHandle();
        rig.RunUntil([&] { return rig.Find(rig.storeB, handle) != nullptr; }, 200);
        return master;
    }
    bool Done(RMCContext* call) { return call->IsComplete(); }
    TwoStationRig rig;
};

TEST_F(ReplicaTwoStations, AnObjectIsDuplicatedAndARemoteCallRunsOnItsMaster) {
    ASSERT_TRUE(rig.connected);
    CounterObject* master = Duplicated(7, 40);
    ASSERT_NE(master, nullptr);
    const ROHandle handle = master->GetHandle();
    CounterObject* replica = rig.Find(rig.storeB, handle);
    ASSERT_NE(replica, nullptr);
    EXPECT_EQ(replica->label, 7u);
    EXPECT_EQ(replica->value, 40);
    EXPECT_EQ(replica->GetMasterStation(), rig.stationA);
    EXPECT_EQ(replica->GetMasterVersion(), ReplicatedObject::FirstMasterVersion);
    EXPECT_TRUE(replica->IsADuplica(rig.stationB));
    EXPECT_EQ(replica->duplicaCreated, 1);
    EXPECT_TRUE(master->IsInDuplicationSet(rig.stationB));
    EXPECT_TRUE(rig.storeB.Select(ObjectStore::ReplicaSet)->Contains(handle.GetValue()));

    int32 result = 0;
    RMCContext* call = PrepareAdd(rig.b, handle, rig.counter.addID, 2, &result);
    ASSERT_NE(call->GetCallMessage(), nullptr);
    EXPECT_EQ(call->GetRMCID(), 1u);
    ASSERT_TRUE(call->Call());
    EXPECT_EQ(call->GetState(), CallContext::CallInProgress);
    EXPECT_TRUE(rig.RunUntil([&] { return Done(call); }, 200));
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::Success);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(master->value, 42);
    // The method ran on the master only; the replica learns by an update.
    EXPECT_EQ(replica->value, 40);
    EXPECT_EQ(call->GetTargetStationHandle(), rig.stationA);
    EXPECT_EQ(rig.b.GetCallRegister().GetCount(), 0u);
    call->Release();

    EXPECT_EQ(rig.a.UpdateDataSet(*master, CounterClass::CounterData), 1u);
    rig.RunUntil([&] { return replica->value == 42; }, 200);
    EXPECT_EQ(replica->value, 42);

    EXPECT_TRUE(rig.a.DeleteObject(*master));
    rig.RunUntil([&] { return !rig.storeB.Contains(handle); }, 200);
    EXPECT_FALSE(rig.storeB.Contains(handle));
    EXPECT_FALSE(rig.storeA.Contains(handle));
    EXPECT_EQ(CounterObject::Live(), 0);
}

TEST_F(ReplicaTwoStations, AddingAStationTwiceSendsOneReplica) {
    CounterObject* master = Duplicated(1, 1);
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(rig.a.AddDuplicaLocation(*master, rig.stationB));
    rig.Run(20);
    EXPECT_EQ(master->GetDuplicationSet().size(), 1u);
    EXPECT_EQ(rig.Find(rig.storeB, master->GetHandle())->duplicaCreated, 1);
    // Neither the master itself nor a station without an end point gets one.
    EXPECT_FALSE(rig.a.AddDuplicaLocation(*master, rig.stationA));
    EXPECT_FALSE(rig.a.AddDuplicaLocation(*master, ROHandle(TwoStationRig::StationClass, 9)));
    EXPECT_EQ(master->GetDuplicationSet().size(), 1u);
}

// The caller believes a is the master; a has since handed the object to b.
struct RoleCase {
    const char* name;
    uint32 flags;
    uint32 outcome;
    bool runs;
};

TEST_F(ReplicaTwoStations, RoleChecksAnswerTheCallerWithoutRunningTheMethod) {
    const RoleCase cases[] = {
        {"no role asked", 0, CallOutcome::Success, true},
        {"master required", ROCallContext::MasterRequired, CallOutcome::ErrorInvalidRole, false},
        {"master without migration", ROCallContext::MasterWithoutMigration, CallOutcome::ErrorNoAuthority, false},
        {"both", ROCallContext::MasterRequired | ROCallContext::MasterWithoutMigration, CallOutcome::ErrorNoAuthority, false},
    };
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    master->SetMasterStation(rig.stationB, 3);
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32 before = master->value;
        int32 result = -1;
        RMCContext* call = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addID, 5, &result, ROCallContext::ToMaster | c.flags);
        ASSERT_TRUE(call->Call());
        EXPECT_TRUE(rig.RunUntil([&] { return Done(call); }, 200));
        EXPECT_EQ(call->GetOutcomeCode(), c.outcome);
        EXPECT_EQ(call->GetState(), c.runs ? CallContext::CallSuccess : CallContext::CallFailure);
        EXPECT_EQ(master->value, c.runs ? before + 5 : before);
        EXPECT_EQ(result, c.runs ? before + 5 : -1);
        call->Release();
    }
}

TEST_F(ReplicaTwoStations, ACallSentAgainOnAWrongRoleEndsWhenItsObjectIsGone) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    master->SetMasterStation(rig.stationB, 3);
    RMCContext* call = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addID, 5, nullptr,
                                  ROCallContext::ToMaster | ROCallContext::MasterRequired | ROCallContext::ResendOnRole);
    ASSERT_TRUE(call->Call());
    CounterObject* replica = rig.Find(rig.storeB, master->GetHandle());
    ASSERT_NE(replica, nullptr);
    rig.storeB.Remove(replica->GetHandle());
    replica->ReleaseMainReference();
    EXPECT_TRUE(rig.RunUntil([&] { return Done(call); }, 200));
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorObjectNotFound);
    call->Release();
}

TEST_F(ReplicaTwoStations, ACallSentAgainOnAWrongRoleReachesTheMasterOnceItIsBack) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    master->SetMasterStation(rig.stationB, 3);
    int32 result = 0;
    RMCContext* call = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addID, 5, &result,
                                  ROCallContext::ToMaster | ROCallContext::MasterRequired | ROCallContext::ResendOnRole);
    ASSERT_TRUE(call->Call());
    // The first answer is a wrong role: the call is sent again and stays in progress.
    const uint32 sends = static_cast<uint32>(rig.rig.wire.log.size());
    rig.RunUntil([&] { return rig.rig.wire.log.size() > sends + 2; }, 50);
    EXPECT_EQ(call->GetState(), CallContext::CallInProgress);
    master->SetMasterStation(rig.stationA, 4);
    EXPECT_TRUE(rig.RunUntil([&] { return Done(call); }, 200));
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(result, 15);
    call->Release();
}

TEST_F(ReplicaTwoStations, APostponedCallRunsAgainAfterItsDelayAndAnswersOnce) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    master->postponeLeft = 1;
    int32 result = 0;
    RMCContext* call = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addLaterID, 4, &result,
                                  ROCallContext::ToMaster | ROCallContext::MasterRequired);
    ASSERT_TRUE(call->Call());
    rig.RunUntil([&] { return master->postponeLeft == 0; }, 50);
    ASSERT_EQ(master->postponeLeft, 0u);
    // The re-run skips the role check the first run passed.
    master->SetMasterStation(rig.stationB, 3);
    rig.Run(40);
    EXPECT_EQ(call->GetState(), CallContext::CallInProgress);
    EXPECT_EQ(master->value, 10);
    EXPECT_TRUE(rig.RunUntil([&] { return Done(call); }, 100));
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(result, 14);
    EXPECT_EQ(master->value, 14);
    call->Release();
}

TEST_F(ReplicaTwoStations, ACallToAnObjectTheTargetLacksEndsWithObjectNotFound) {
    RMCContext* call = PrepareAdd(rig.b, ROHandle(rig.counter.GetClassID(), 77), rig.counter.addID, 1, nullptr, 0);
    call->SetTargetStation(rig.stationA);
    ASSERT_TRUE(call->Call());
    EXPECT_TRUE(rig.RunUntil([&] { return Done(call); }, 200));
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorObjectNotFound);
    call->Release();
}

class DenyCalls : public OperationApprover {
public:
    bool ApproveOrDeny(Operation& operation) override { return operation.GetType() != OperationType::CallMethod; }
};

TEST_F(ReplicaTwoStations, ADeniedCallIsAnsweredWithAccessDenied) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    DenyCalls deny;
    OperationApprover::Install(&deny);
    RMCContext* call = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addID, 1, nullptr);
    ASSERT_TRUE(call->Call());
    rig.RunUntil([&] { return Done(call); }, 200);
    OperationApprover::Install(nullptr);
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorAccessDenied);
    EXPECT_EQ(master->value, 10);
    call->Release();
}

TEST_F(ReplicaTwoStations, AMethodTheClassLacksIsAnsweredWithDispatchFailed) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    RMCContext* call = PrepareAdd(rig.b, master->GetHandle(), MethodIDGenerator::GenerateID(u"NoSuchMethod"), 1, nullptr);
    ASSERT_TRUE(call->Call());
    rig.RunUntil([&] { return Done(call); }, 200);
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorRMCDispatchFailed);
    call->Release();
}

TEST_F(ReplicaTwoStations, CallsEndWhenTheirStationGoesOrTheirTimeRunsOut) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    master->postponeLeft = 100;
    rig.b.GetCallRegister().StartExpiryCheck();
    RMCContext* timed = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addLaterID, 1, nullptr);
    timed->SetTimeout(120);
    ASSERT_TRUE(timed->Call());
    rig.Run(110);
    EXPECT_EQ(timed->GetState(), CallContext::CallInProgress);
    rig.Run(120);
    EXPECT_EQ(timed->GetOutcomeCode(), CallOutcome::ErrorCallTimeout);
    timed->Release();

    RMCContext* stranded = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addLaterID, 1, nullptr);
    ASSERT_TRUE(stranded->Call());
    rig.Run(5);
    Replication::Station* stationA = Replication::Station::Find(rig.storeB, rig.stationA);
    ASSERT_NE(stationA, nullptr);
    stationA->DetachEndPoint()->GiveBack();
    rig.b.ReleaseSystemReferences(rig.stationA);
    rig.Run(1);
    EXPECT_EQ(stranded->GetOutcomeCode(), CallOutcome::ErrorTargetStationDisconnect);
    EXPECT_EQ(rig.b.GetCallRegister().GetCount(), 0u);
    stranded->Release();
    rig.b.GetCallRegister().StopExpiryCheck();
}

TEST_F(ReplicaTwoStations, AOneWayCallEndsAtOnceAndGetsNoAnswer) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    RMCContext* call = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addID, 6, nullptr,
                                  ROCallContext::ToMaster | ROCallContext::OneWay);
    ASSERT_TRUE(call->Call());
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    rig.RunUntil([&] { return master->value == 16; }, 200);
    EXPECT_EQ(master->value, 16);
    const uint32 dropped = rig.b.GetDroppedCount();
    rig.Run(20);
    EXPECT_EQ(rig.b.GetDroppedCount(), dropped);
    call->Release();
}

}  // namespace

namespace {

TEST_F(ReplicaTwoStations, WhileBundlingIsOnUpdatesWaitForTheFlushAndArriveInOrder) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    CounterObject* replica = rig.Find(rig.storeB, master->GetHandle());
    ASSERT_NE(replica, nullptr);
    BundlingPolicy* policy = BundlingPolicy::Create();
    ASSERT_NE(policy->Start(), nullptr);
    // The flush job's first run flushes what there is: nothing yet.
    rig.Run(5);
    for (int32 value : {11, 12, 13}) {
        master->value = value;
        EXPECT_EQ(rig.a.UpdateDataSet(*master, CounterClass::CounterData), 1u);
    }
    rig.Run(40);
    EXPECT_EQ(replica->value, 10);
    EXPECT_TRUE(rig.RunUntil([&] { return replica->value != 10; }, 300));
    EXPECT_EQ(replica->value, 13);
    policy->Stop();
    BundlingPolicy::DestroyCurrent();
    // Off again: an update goes at once.
    master->value = 14;
    rig.a.UpdateDataSet(*master, CounterClass::CounterData);
    EXPECT_TRUE(rig.RunUntil([&] { return replica->value == 14; }, 40));
}

TEST_F(ReplicaTwoStations, AStationFetchesAnObjectFromItsMaster) {
    CounterObject* master = rig.MakeCounter(2, 20);
    ASSERT_NE(master, nullptr);
    const ROHandle handle = master->GetHandle();
    FetchContext* fetch = new FetchContext(rig.b, handle, rig.stationA);
    ASSERT_TRUE(fetch->Call());
    EXPECT_TRUE(rig.RunUntil([&] { return fetch->IsComplete(); }, 200));
    EXPECT_EQ(fetch->GetState(), CallContext::CallSuccess);
    CounterObject* replica = rig.Find(rig.storeB, handle);
    ASSERT_NE(replica, nullptr);
    EXPECT_EQ(replica->value, 20);
    EXPECT_TRUE(master->IsInDuplicationSet(rig.stationB));
    fetch->Release();

    // Asking again sends the object anew, with what the master holds now.
    master->value = 21;
    fetch = new FetchContext(rig.b, handle, rig.stationA);
    ASSERT_TRUE(fetch->Call());
    EXPECT_TRUE(rig.RunUntil([&] { return fetch->IsComplete(); }, 200));
    EXPECT_EQ(fetch->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(replica->value, 21);
    EXPECT_EQ(replica->duplicaCreated, 1);
    EXPECT_EQ(master->GetDuplicationSet().size(), 1u);
    fetch->Release();

    fetch = new FetchContext(rig.b, ROHandle(rig.counter.GetClassID(), 99), rig.stationA);
    ASSERT_TRUE(fetch->Call());
    EXPECT_TRUE(rig.RunUntil([&] { return fetch->IsComplete(); }, 200));
    EXPECT_EQ(fetch->GetOutcomeCode(), CallOutcome::ErrorObjectNotFound);
    fetch->Release();
    EXPECT_EQ(rig.b.GetCallRegister().GetCount(), 0u);
}

}  // namespace

namespace {

// What b would send a's object through the root methods.
Message& Action(Message& m, ROHandle object, uint16 method) {
    m.AddByte(ACTION).AddUInt32(object.GetValue()).AddUInt16(method);
    return m;
}

TEST_F(ReplicaTwoStations, AReplicaForwardsARequestForItselfAndTheMasterSendsTheObjectAnew) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    CounterObject* replica = rig.Find(rig.storeB, master->GetHandle());
    ASSERT_NE(replica, nullptr);
    master->value = 11;
    // b asks its own copy: the replica forwards to a, which sends it again.
    EXPECT_TRUE(RootRO::AddDuplicaLocation(rig.b, *replica, rig.stationB, rig.stationB, true, ROHandle()));
    rig.RunUntil([&] { return replica->value == 11; }, 200);
    EXPECT_EQ(replica->value, 11);
    EXPECT_EQ(master->GetDuplicationSet().size(), 1u);
    // The master never adds itself.
    EXPECT_FALSE(RootRO::AddDuplicaLocation(rig.a, *master, rig.stationA, rig.stationA, false, ROHandle()));
}

TEST_F(ReplicaTwoStations, AStationLeavesADuplicationSetOnlyForItself) {
    CounterObject* master = Duplicated(3, 10);
    ASSERT_NE(master, nullptr);
    Message forged;
    Action(forged, master->GetHandle(), RootRO::DeleteDuplicaID()).AddUInt32(ROHandle(3, 9).GetValue());
    rig.b.Send(rig.stationA, forged, ReplicaProtocol::Reliable);
    rig.Run(20);
    EXPECT_TRUE(master->IsInDuplicationSet(rig.stationB));
    Message leave;
    Action(leave, master->GetHandle(), RootRO::DeleteDuplicaID()).AddUInt32(rig.stationB.GetValue());
    rig.b.Send(rig.stationA, leave, ReplicaProtocol::Reliable);
    rig.RunUntil([&] { return !master->IsInDuplicationSet(rig.stationB); }, 200);
    EXPECT_FALSE(master->IsInDuplicationSet(rig.stationB));
    EXPECT_EQ(rig.a.UpdateDataSet(*master, CounterClass::CounterData), 0u);
    // A cut-short action changes nothing.
    const uint32 dropped = rig.a.GetDroppedCount();
    Message cut;
    Action(cut, master->GetHandle(), RootRO::AddDuplicaLocationID()).AddUInt32(1);
    rig.b.Send(rig.stationA, cut, ReplicaProtocol::Reliable);
    rig.Run(20);
    EXPECT_EQ(rig.a.GetDroppedCount(), dropped + 1);
}

}  // namespace

namespace {
struct TypeRecorder : OperationCallback {
    explicit TypeRecorder(ObjectStore& store) : OperationCallback(500), store(store) {}
    void OnOperation(Operation& operation) override {
        types.push_back(operation.GetType());
        onTop = store.GetOperationDispatcher().GetCurrentOperation() == &operation;
    }
    ObjectStore& store;
    std::vector<uint32> types;
    bool onTop = false;
};
}  // namespace

TEST_F(ReplicaTwoStations, AStationsOperationsReachItsOwnCallbacksOnly) {
    ASSERT_TRUE(rig.connected);
    TypeRecorder onA(rig.storeA), onB(rig.storeB);
    rig.storeA.GetOperationDispatcher().Register(&onA);
    rig.storeB.GetOperationDispatcher().Register(&onB);
    CounterObject* master = Duplicated(3, 1);
    ASSERT_NE(master, nullptr);
    // Published on a, sent to b, entered in b's store.
    EXPECT_EQ(onA.types, (std::vector<uint32>{OperationType::AddToStore, OperationType::ChangeDupSet}));
    EXPECT_TRUE(onA.onTop);
    // b's copy entered while it served a's request, which its callbacks see end.
    EXPECT_EQ(onB.types, (std::vector<uint32>{OperationType::AddToStore, OperationType::CallProtocolMethod}));
    EXPECT_EQ(rig.storeB.GetOperationDispatcher().GetCurrentOperation(), nullptr);
    int32 result = 0;
    RMCContext* call = PrepareAdd(rig.b, master->GetHandle(), rig.counter.addID, 2, &result);
    ASSERT_TRUE(call->Call());
    EXPECT_TRUE(rig.RunUntil([&] { return Done(call); }, 200));
    EXPECT_EQ(result, 3);
    EXPECT_EQ(onA.types, (std::vector<uint32>{OperationType::AddToStore, OperationType::ChangeDupSet, OperationType::CallMethod}));
    // The call ran on a: b's callbacks never saw it.
    EXPECT_EQ(std::count(onB.types.begin(), onB.types.end(), OperationType::CallMethod), 0);
    call->Release();
    // An update reaches the replica as an operation b's callbacks watch.
    CounterObject* replica = rig.Find(rig.storeB, master->GetHandle());
    ASSERT_NE(replica, nullptr);
    EXPECT_EQ(rig.a.UpdateDataSet(*master, CounterClass::CounterData), 1u);
    EXPECT_TRUE(rig.RunUntil([&] { return replica->value == 3; }, 200));
    EXPECT_EQ(std::count(onB.types.begin(), onB.types.end(), OperationType::UpdateDataSet), 1);
    // The master's delete takes it out of a's store as an operation too.
    const ROHandle handle = master->GetHandle();
    EXPECT_TRUE(rig.a.DeleteObject(*master));
    EXPECT_EQ(onA.types.back(), OperationType::RemoveFromStore);
    EXPECT_FALSE(rig.storeA.Contains(handle));
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.storeB.Contains(handle); }, 200));
    rig.storeA.GetOperationDispatcher().Unregister(&onA);
    rig.storeB.GetOperationDispatcher().Unregister(&onB);
}

namespace {

// Holds a call until the scheduler runs it, then lets go.
class HoldingJob : public Job {
public:
    explicit HoldingJob(CallContext* call) : Job(u"HoldingJob"), m_call(call) { m_call->AddRef(); }
    ~HoldingJob() override {
        if (m_call) m_call->Release();
    }
    void Execute() override {
        stateSeen = m_call->GetState();
        outcomeSeen = m_call->GetOutcome().GetCode();
        m_call->Release();
        m_call = nullptr;
        ran = true;
        SetState(Complete);
    }
    bool ran = false;
    uint32 stateSeen = 0;
    uint32 outcomeSeen = 0;

private:
    CallContext* m_call;
};

TEST_F(ReplicaTwoStations, AnOwnerLetsGoOfACallOnlyOnceItIsCancelledAndNobodyElseHoldsIt) {
    CounterObject* master = rig.MakeCounter(9, 90);
    ASSERT_NE(master, nullptr);
    auto* fetch = new FetchContext(rig.b, master->GetHandle(), rig.stationA);
    ASSERT_TRUE(fetch->Call());
    ASSERT_EQ(rig.b.GetCallRegister().GetCount(), 1u);
    auto* holder = new HoldingJob(fetch);
    holder->AddRef();
    rig.rig.core.Scheduler()->QueueJob(holder);
    fetch->CancelAndRelease(CallOutcome::ErrorStationNotReached);
    // The call was cancelled first, then the owner waited for the job that
    // still held it, which the scheduler ran meanwhile.
    EXPECT_TRUE(holder->ran);
    EXPECT_EQ(holder->stateSeen, CallContext::CallCancelled);
    EXPECT_EQ(holder->outcomeSeen, CallOutcome::ErrorStationNotReached);
    EXPECT_EQ(rig.b.GetCallRegister().GetCount(), 0u);
    holder->Release();
}

}  // namespace
