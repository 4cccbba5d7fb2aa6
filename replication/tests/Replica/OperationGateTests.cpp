// What an operation must pass before it runs: the approver, the store's
// admission while it is being cleared, and the station it needs.
#include "TwoStationRig.h"

#include "replication/Core/SystemError.h"
#include "replication/Replica/AddToStore.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ChangeDupSet.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/StationJob.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

namespace {

struct RefuseEveryOperation : OperationApprover {
    bool ApproveOrDeny(Operation&) override { return false; }
};

struct OperationGates : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(rig.connected); }
    // b's fetch of an object a has not made, left outstanding.
    FetchContext* Fetch(ROHandle handle) {
        auto* fetch = new FetchContext(rig.b, handle, rig.stationA);
        EXPECT_TRUE(fetch->Call());
        return fetch;
    }
    // A copy of the object arriving on b, which the store does not take.
    bool ArriveOnB(ROHandle handle) {
        ReplicatedObject* copy = rig.counter.CreateDO(handle);
        copy->SetMasterStation(rig.stationA, ReplicatedObject::FirstMasterVersion);
        copy->TakeMainReference();
        AddToStore add(rig.storeB, rig.stationA, handle, false, nullptr);
        SystemError::ClearLastError();
        const bool added = copy->ApplyOperation(add);
        if (!rig.storeB.Contains(handle)) copy->ReleaseMainReference();
        return added;
    }
    TwoStationRig rig;
};

TEST_F(OperationGates, AReplicaRefusedOrCancelledOnEntryEndsTheFetchWaitingForIt) {
    const ROHandle denied(rig.counter.GetClassID(), 40), cancelled(rig.counter.GetClassID(), 41);
    FetchContext* first = Fetch(denied);
    FetchContext* second = Fetch(cancelled);
    RefuseEveryOperation deny;
    OperationApprover::Install(&deny);
    EXPECT_FALSE(ArriveOnB(denied));
    OperationApprover::Install(nullptr);
    EXPECT_EQ(SystemError::GetLastError(), ResultCode::AccessDeniedError);
    EXPECT_TRUE(first->IsComplete());
    EXPECT_EQ(first->GetOutcomeCode(), CallOutcome::ErrorAccessDenied);
    // Only the fetch of that object ended.
    EXPECT_FALSE(second->IsComplete());

    // A store being cleared takes nothing in.
    rig.storeB.SetRestricted();
    EXPECT_FALSE(ArriveOnB(cancelled));
    EXPECT_EQ(SystemError::GetLastError(), ResultCode::InvalidOperation);
    EXPECT_FALSE(rig.storeB.Contains(cancelled));
    EXPECT_TRUE(second->IsComplete());
    EXPECT_EQ(second->GetOutcomeCode(), CallOutcome::ErrorAccessDenied);
    first->Release();
    second->Release();
    EXPECT_EQ(CounterObject::Live(), 0);
}

TEST_F(OperationGates, AStoreBeingClearedMakesNoObjectItsMasterButLetsOthersMoveOn) {
    CounterObject* master = rig.MakeCounter(3, 30);
    ASSERT_NE(master, nullptr);
    const ROHandle handle = master->GetHandle();
    ASSERT_TRUE(rig.a.AddDuplicaLocation(*master, rig.stationB));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find(rig.storeB, handle) != nullptr; }, 200));
    CounterObject* replica = rig.Find(rig.storeB, handle);
    rig.storeB.SetRestricted();
    const uint8 version = ReplicatedObject::FirstMasterVersion + 1;
    ChangeMasterStationOperation toB(rig.b, rig.stationA, handle, rig.stationA, rig.stationB, version, nullptr, 0);
    EXPECT_FALSE(replica->ApplyOperation(toB));
    EXPECT_TRUE(toB.IsCancelled());
    EXPECT_EQ(replica->GetMasterStation(), rig.stationA);
    // The restriction is b's alone: a's operations run as before.
    CounterObject* other = rig.MakeCounter(4, 40);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(rig.storeA.Contains(other->GetHandle()));
}

TEST_F(OperationGates, AnAdditionForAStationBeingConnectedWaitsAndOneForALeavingStationIsRefused) {
    CounterObject* master = rig.MakeCounter(5, 50);
    ASSERT_NE(master, nullptr);
    const ROHandle unknown = Replication::Station::MakeHandle(9);
    ChangeDupSet toUnknown(rig.a, rig.stationA, master->GetHandle(), unknown, true, true);
    // It runs once the connection is made: not yet.
    EXPECT_TRUE(master->ApplyOperation(toUnknown));
    EXPECT_FALSE(master->IsInDuplicationSet(unknown));
    StationJob* connecting = rig.a.GetStationManager().GetStationJob(unknown);
    ASSERT_NE(connecting, nullptr);
    EXPECT_TRUE(connecting->IsConnectionJob());

    Replication::Station* b = Replication::Station::Find(rig.storeA, rig.stationB);
    ASSERT_NE(b, nullptr);
    b->SetStateQuietly(StationState::Leaving);
    ChangeDupSet toLeaving(rig.a, rig.stationA, master->GetHandle(), rig.stationB, true, true);
    EXPECT_FALSE(master->ApplyOperation(toLeaving));
    EXPECT_FALSE(master->IsInDuplicationSet(rig.stationB));
    // Removals need no station.
    b->SetStateQuietly(StationState::Participating);
    ASSERT_TRUE(rig.a.AddDuplicaLocation(*master, rig.stationB));
    b->SetStateQuietly(StationState::Leaving);
    ChangeDupSet removal(rig.a, rig.stationA, master->GetHandle(), rig.stationB, false, false);
    EXPECT_TRUE(master->ApplyOperation(removal));
    EXPECT_FALSE(master->IsInDuplicationSet(rig.stationB));
}

TEST_F(OperationGates, ARemovedObjectEnteringAgainIsStoredWithItsMainReference) {
    CounterObject* object = rig.MakeCounter(7, 70);
    ASSERT_NE(object, nullptr);
    const ROHandle handle = object->GetHandle();
    ASSERT_TRUE(object->AddReference());  // someone still holds it
    ASSERT_TRUE(object->Delete(rig.storeA));
    EXPECT_FALSE(rig.storeA.Contains(handle));
    EXPECT_FALSE(object->GetFlags() & ReplicatedObject::MainReference);
    // Another station's word brings it back.
    AddToStore add(rig.storeA, rig.stationB, handle, false, nullptr);
    EXPECT_TRUE(object->ApplyOperation(add));
    EXPECT_TRUE(rig.storeA.Contains(handle));
    EXPECT_EQ(object->GetFlags() & (ReplicatedObject::MainReference | ReplicatedObject::InStore),
              ReplicatedObject::MainReference | ReplicatedObject::InStore);
    object->ReleaseReference();
    EXPECT_EQ(CounterObject::Live(), 1);
}

TEST_F(OperationGates, RefreshIsTheReplicasAndIsRefusedOnTheMaster) {
    CounterObject* master = rig.MakeCounter(6, 60);
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(rig.a.AddDuplicaLocation(*master, rig.stationB));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find(rig.storeB, master->GetHandle()) != nullptr; }, 200));
    SystemError::ClearLastError();
    EXPECT_FALSE(master->Refresh(rig.storeA));
    EXPECT_EQ(SystemError::GetLastError(), ROCodes::InvalidOnMaster);
    // No dataset of the counter has a refresh hook: nothing to run, no error.
    SystemError::ClearLastError();
    EXPECT_FALSE(rig.Find(rig.storeB, master->GetHandle())->Refresh(rig.storeB, CounterClass::CounterData));
    EXPECT_EQ(SystemError::GetLastError(), 0u);
}

}  // namespace
