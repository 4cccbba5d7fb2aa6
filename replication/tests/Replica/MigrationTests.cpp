// Objects emigrating between two stations over the reliable transport's
// manual-clock wire: with and without a replica at the destination, a
// second migration while one is under way, and the refusals.
#include "TwoStationRig.h"

#include "replication/Core/SystemError.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/MasterChange.h"
#include "replication/Replica/Station.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

namespace {

struct ReplicaMigration : ::testing::Test {
    TwoStationRig rig;
    // Runs until the object is mastered on b and a holds a replica of it.
    bool Moved(ROHandle handle) {
        return rig.RunUntil([&] {
            CounterObject* onA = rig.Find(rig.storeA, handle);
            CounterObject* onB = rig.Find(rig.storeB, handle);
            return onA && onB && onB->IsADuplicationMaster(rig.stationB) && onA->GetMasterStation() == rig.stationB;
        }, 500);
    }
};

TEST_F(ReplicaMigration, AnObjectWithoutAReplicaThereIsCreatedAndPromotedAtOnce) {
    ASSERT_TRUE(rig.connected);
    CounterObject* object = rig.MakeCounter(5, 50);
    ASSERT_NE(object, nullptr);
    const ROHandle handle = object->GetHandle();
    const uint8 version = object->GetMasterVersion();
    MigrationContext* call = new MigrationContext(rig.a, false);
    ASSERT_TRUE(call->Emigrate(*object, rig.stationB));
    ASSERT_TRUE(Moved(handle));
    EXPECT_TRUE(rig.RunUntil([&] { return call->IsComplete(); }, 100));
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::Success);
    CounterObject* onB = rig.Find(rig.storeB, handle);
    EXPECT_EQ(onB->value, 50);
    EXPECT_EQ(onB->GetMasterVersion(), static_cast<uint8>(version + 1));
    EXPECT_TRUE(onB->IsInDuplicationSet(rig.stationA));
    EXPECT_TRUE(rig.storeA.Select(ObjectStore::ReplicaSet)->Contains(handle.GetValue()));
    EXPECT_TRUE(object->GetDuplicationSet().empty());
    call->Release();

    // The session goes on from the new master: an update reaches a.
    onB->value = 51;
    EXPECT_EQ(rig.b.UpdateDataSet(*onB, CounterClass::CounterData), 1u);
    EXPECT_TRUE(rig.RunUntil([&] { return object->value == 51; }, 200));
}

TEST_F(ReplicaMigration, AnObjectWithAReplicaThereMovesByTheMigrationRequest) {
    ASSERT_TRUE(rig.connected);
    CounterObject* object = rig.MakeCounter(6, 60);
    ASSERT_TRUE(rig.a.AddDuplicaLocation(*object, rig.stationB));
    const ROHandle handle = object->GetHandle();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find(rig.storeB, handle) != nullptr; }, 200));
    ASSERT_TRUE(rig.a.EmigrateTo(*object, rig.stationB));
    // A second migration while the first is under way is refused.
    MigrationContext* second = new MigrationContext(rig.a, false);
    EXPECT_FALSE(second->Emigrate(*object, rig.stationB));
    EXPECT_EQ(second->GetOutcomeCode(), CallOutcome::ErrorMigrationInProgress);
    second->Release();
    ASSERT_TRUE(Moved(handle));
    EXPECT_EQ(rig.Find(rig.storeB, handle)->duplicaCreated, 1);
}

TEST_F(ReplicaMigration, NeitherToItselfNorFromAReplica) {
    ASSERT_TRUE(rig.connected);
    CounterObject* object = rig.MakeCounter(7, 70);
    struct Case { ROHandle to; bool fromReplica; uint32 signalled; } cases[] = {
        {rig.stationA, false, ROCodes::CannotEmigrate},
        {rig.stationB, true, ROCodes::InvalidOnReplica},
    };
    for (const Case& c : cases) {
        if (c.fromReplica) object->SetMasterStation(rig.stationB, 9);
        MigrationContext* call = new MigrationContext(rig.a, false);
        SystemError::ClearLastError();
        EXPECT_FALSE(call->Emigrate(*object, c.to));
        EXPECT_EQ(SystemError::GetLastError(), c.signalled);
        EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorStationNotReached);
        call->Release();
    }
}

TEST_F(ReplicaMigration, WhenTheMasterLeavesAnObjectMovesOnOrEnds) {
    ASSERT_TRUE(rig.connected);
    // b is participating as a seen from a: the first station to go to.
    Replication::Station* b = Replication::Station::Find(rig.storeA, rig.stationB);
    ASSERT_NE(b, nullptr);
    CounterObject* stays = rig.MakeCounter(8, 80);
    CounterObject* ends = rig.MakeCounter(9, 90);
    for (CounterObject* o : {stays, ends}) ASSERT_TRUE(rig.a.AddDuplicaLocation(*o, rig.stationB));
    const ROHandle staying = stays->GetHandle(), ending = ends->GetHandle();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find(rig.storeB, staying) && rig.Find(rig.storeB, ending); }, 200));
    stays->survivesLeaving = true;

    // No participating station to go to: even a surviving object ends.
    CounterObject* alone = rig.MakeCounter(10, 100);
    alone->survivesLeaving = true;
    const ROHandle lonely = alone->GetHandle();
    rig.a.ResolveMasterLeaving(*alone);
    EXPECT_FALSE(rig.storeA.Contains(lonely));

    b->SetState(rig.a, StationState::Participating);
    rig.a.ResolveMasterLeaving(*stays);
    rig.a.ResolveMasterLeaving(*ends);
    EXPECT_TRUE(Moved(staying));
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.Find(rig.storeB, ending); }, 200));
    EXPECT_FALSE(rig.storeA.Contains(ending));
}

}  // namespace
