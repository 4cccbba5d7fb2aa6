// Objects meant for every station reach each station that may take them,
// once, as operations complete on the master's station.
#include "TwoStationRig.h"

#include "replication/Core/Message.h"
#include "replication/Replica/EveryStationDuplicationPolicy.h"
#include "replication/Replica/UpdateDataSet.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

namespace {

// Every station's protocol installs its own policy; the fixture's second
// one is never registered and only hears the operations a case hands it.
struct EveryStation : ::testing::Test {
    EveryStation() : policy(rig.a) {}
    Replication::Station* BOnA() { return Replication::Station::Find(rig.storeA, rig.stationB); }
    // What a completed update of b's station object on a tells the policy.
    void StationObjectUpdated() {
        Message empty;
        UpdateDataSet update(rig.a, rig.stationB, rig.stationB, false, 0, empty);
        policy.OnOperation(update);
    }
    TwoStationRig rig;
    EveryStationDuplicationPolicy policy;
};

TEST_F(EveryStation, APublishedObjectGoesToAParticipatingStationOnce) {
    ASSERT_TRUE(rig.connected);
    ASSERT_NE(BOnA(), nullptr);
    BOnA()->SetStateQuietly(StationState::Participating);
    CounterObject* master = rig.MakeCounter(5, 9);
    ASSERT_NE(master, nullptr);
    // Publishing alone sent it: nobody asked for the location.
    EXPECT_TRUE(master->IsInDuplicationSet(rig.stationB));
    const ROHandle handle = master->GetHandle();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Find(rig.storeB, handle) != nullptr; }, 200));
    EXPECT_EQ(rig.Find(rig.storeB, handle)->value, 9);
    // Later operations find it there and send nothing more.
    StationObjectUpdated();
    EXPECT_EQ(rig.a.DuplicateOnEveryStation(*master), 0u);
    rig.Run(50);
    EXPECT_EQ(master->GetDuplicationSet().size(), 1u);
    EXPECT_EQ(rig.Find(rig.storeB, handle)->duplicaCreated, 1);
}

TEST_F(EveryStation, AJoiningStationGetsTheGameObjectsOnlyOnceItParticipates) {
    ASSERT_TRUE(rig.connected);
    ASSERT_NE(BOnA(), nullptr);
    BOnA()->SetStateQuietly(StationState::JoiningSession);
    CounterObject* master = rig.MakeCounter(6, 1);
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(master->IsInDuplicationSet(rig.stationB));
    StationObjectUpdated();
    EXPECT_FALSE(master->IsInDuplicationSet(rig.stationB));
    // The next change of its station object after it takes part serves it.
    BOnA()->SetStateQuietly(StationState::Participating);
    StationObjectUpdated();
    EXPECT_TRUE(master->IsInDuplicationSet(rig.stationB));
    const ROHandle handle = master->GetHandle();
    EXPECT_TRUE(rig.RunUntil([&] { return rig.Find(rig.storeB, handle) != nullptr; }, 200));
}

TEST_F(EveryStation, OperationsOfOtherKindsAndObjectsMasteredElsewhereChangeNothing) {
    ASSERT_TRUE(rig.connected);
    BOnA()->SetStateQuietly(StationState::JoiningSession);
    CounterObject* master = rig.MakeCounter(8, 2);
    ASSERT_NE(master, nullptr);
    BOnA()->SetStateQuietly(StationState::Participating);
    struct Other : Operation {
        Other(ROHandle target) : Operation(ROHandle(), target) {}
        uint32 GetType() const override { return OperationType::CallMethod; }
        const WChar* GetName() const override { return u"CallMethod"; }
        bool ExecuteOn(ReplicatedObject&) override { return true; }
    } call(master->GetHandle()), onStation(rig.stationB);
    policy.OnOperation(call);
    policy.OnOperation(onStation);
    EXPECT_FALSE(master->IsInDuplicationSet(rig.stationB));
    // Mastered by b: a has nothing to hand out.
    master->SetMasterStation(rig.stationB, ReplicatedObject::FirstMasterVersion + 1);
    StationObjectUpdated();
    EXPECT_FALSE(master->IsInDuplicationSet(rig.stationB));
    master->SetMasterStation(rig.stationA, ReplicatedObject::FirstMasterVersion + 2);
}

}  // namespace
