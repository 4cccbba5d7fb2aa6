// The ID generators of two stations over the reliable transport's
// manual-clock wire: blocks on the master, blocks fetched by a replica, the
// exhausted space, the gap a new master leaves and the session's first set.
#include "TwoStationRig.h"

#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/MasterChange.h"

#include <gtest/gtest.h>

#include <set>

using namespace Replication;
using namespace ReplicationTest;

namespace {

struct ReplicaIDGenerator : ::testing::Test {
    TwoStationRig rig;
    IDGenerator* onA = nullptr;
    void SetUp() override {
        ASSERT_TRUE(rig.connected);
        onA = IDGenerator::CreateFor(rig.a, rig.counter.GetClassID(), 1);
        ASSERT_NE(onA, nullptr);
    }
    // The generator's replica on b, once it arrived.
    IDGenerator* Replicate() {
        const ROHandle handle = onA->GetHandle();
        if (!rig.a.AddDuplicaLocation(*onA, rig.stationB)) return nullptr;
        rig.RunUntil([&] { return rig.storeB.Contains(handle); }, 300);
        return IDGenerator::Find(rig.storeB, rig.counter.GetClassID());
    }
};

TEST_F(ReplicaIDGenerator, TheMasterHandsOutInOrderAndReservesTheNextBlockEarly) {
    EXPECT_EQ(onA->GetHandle(), IDGenerator::HandleFor(rig.counter.GetClassID()));
    uint32 id = 0;
    for (uint32 expected = 1; expected <= 12; ++expected) {
        ASSERT_TRUE(onA->GetID(rig.a, id, 0));
        EXPECT_EQ(id, expected);
    }
    EXPECT_EQ(onA->GetMasterFirst(), 17u);
    // The 13th leaves 3, fewer than a quarter of a block: the next is reserved.
    ASSERT_TRUE(onA->GetID(rig.a, id, 0));
    EXPECT_EQ(id, 13u);
    EXPECT_EQ(onA->GetMasterFirst(), 33u);
    // New objects of the class take their IDs from it.
    CounterObject* made = rig.MakeCounter(1, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetHandle().GetObjectID(), 14u);
}

TEST_F(ReplicaIDGenerator, AClassSetsItsIDRangeOnlyThroughTheMasterCopyOfItsGenerator) {
    const ROClass* cls = ROClassesTable::GetClass(rig.counter.GetClassID());
    ASSERT_NE(cls, nullptr);
    // No generator on b yet, then only a replica of a's.
    EXPECT_FALSE(cls->SetIDRange(rig.b, 500));
    IDGenerator* onB = Replicate();
    ASSERT_NE(onB, nullptr);
    EXPECT_FALSE(cls->SetIDRange(rig.b, 500));
    ASSERT_TRUE(cls->SetIDRange(rig.a, 500));
    EXPECT_EQ(onA->GetMasterFirst(), 500u);
    EXPECT_EQ(onA->GetMasterLast(), ROHandle::LastObjectID);
    EXPECT_TRUE(rig.RunUntil([&] { return onB->GetMasterFirst() == 500u; }, 300));
}

TEST_F(ReplicaIDGenerator, ASpaceWithFewerThanABlockLeftGivesNone) {
    ASSERT_TRUE(onA->SetMasterRange(rig.a, 115, 100));
    EXPECT_EQ(onA->GetMasterFirst(), 100u);
    EXPECT_EQ(onA->GetMasterLast(), 115u);
    uint32 first = 7, last = 7;
    onA->ServeRange(rig.a, IDGenerator::BlockSize, first, last);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 0u);
    uint32 id = 5;
    EXPECT_FALSE(onA->GetID(rig.a, id, 0));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(rig.MakeCounter(1, 1), nullptr);
    // A block of 15 still fits.
    onA->ServeRange(rig.a, 15, first, last);
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(last, 115u);
}

TEST_F(ReplicaIDGenerator, AStationAskingForMoreThanABlockGetsOne) {
    IDGenerator* onB = Replicate();
    ASSERT_NE(onB, nullptr);
    rig.Run(50);
    const uint32 before = onA->GetMasterFirst();
    uint32 first = 0, last = 0;
    auto* call = new RMCContext(rig.b, onA->GetHandle(), MethodIDGenerator::GenerateID(u"RequestIDRangeFromMaster"));
    call->SetROFlags(ROCallContext::ToMaster);
    call->InitCall()->AddUInt32(0x100000);
    call->AddReturnValue(&first);
    call->AddReturnValue(&last);
    ASSERT_TRUE(call->Call());
    EXPECT_TRUE(rig.RunUntil([&] { return call->IsComplete(); }, 300));
    call->Release();
    EXPECT_EQ(first, before);
    EXPECT_EQ(last, before + IDGenerator::BlockSize);
    EXPECT_EQ(onA->GetMasterFirst(), before + IDGenerator::BlockSize);
}

TEST_F(ReplicaIDGenerator, OnlyTheMasterCopyHandsOutIDsWhateverTheCallerAsks) {
    IDGenerator* onB = Replicate();
    ASSERT_NE(onB, nullptr);
    rig.Run(50);
    // a takes b for the master: b's call, asking no role check, reaches a copy
    // that may not serve it.
    onA->SetMasterStation(rig.stationB, 3);
    uint32 first = 7, last = 7;
    auto* call = new RMCContext(rig.b, onA->GetHandle(), MethodIDGenerator::GenerateID(u"RequestIDRangeFromMaster"));
    call->SetROFlags(ROCallContext::ToMaster);
    call->InitCall()->AddUInt32(IDGenerator::BlockSize);
    call->AddReturnValue(&first);
    call->AddReturnValue(&last);
    ASSERT_TRUE(call->Call());
    EXPECT_TRUE(rig.RunUntil([&] { return call->IsComplete(); }, 300));
    EXPECT_EQ(call->GetOutcomeCode(), CallOutcome::ErrorInvalidRole);
    call->Release();
    EXPECT_EQ(first, 7u);
    onA->SetMasterStation(rig.stationA, 4);
}

TEST_F(ReplicaIDGenerator, AReplicaFetchesBlocksFromTheMasterAndNoIDIsGivenTwice) {
    IDGenerator* onB = Replicate();
    ASSERT_NE(onB, nullptr);
    EXPECT_FALSE(onB->SetMasterRange(rig.b, 1, 2));
    uint32 id = 0;
    // The first request is on its way: nothing yet.
    EXPECT_FALSE(onB->GetID(rig.b, id, 0));
    EXPECT_TRUE(rig.RunUntil([&] { return onB->m_nextFirst != 0; }, 300));
    ASSERT_TRUE(onB->GetID(rig.b, id, 0));
    EXPECT_EQ(id, 1u);
    // The master's advance reached the replica's dataset.
    EXPECT_TRUE(rig.RunUntil([&] { return onB->GetMasterFirst() == 17u; }, 300));

    std::set<uint32> seen{id};
    for (int i = 0; i < 40; ++i) {
        uint32 fromA = 0, fromB = 0;
        ASSERT_TRUE(onA->GetID(rig.a, fromA, 0));
        EXPECT_TRUE(seen.insert(fromA).second) << fromA;
        rig.Run(20);
        if (onB->GetID(rig.b, fromB, 0)) {
            EXPECT_TRUE(seen.insert(fromB).second) << fromB;
        }
    }
    EXPECT_GT(seen.size(), 60u);
}

TEST_F(ReplicaIDGenerator, AnArrivingReplicaFetchesItsFirstBlockAtOnce) {
    IDGenerator* onB = Replicate();
    ASSERT_NE(onB, nullptr);
    // Nothing asked for an ID on b: the block comes all the same.
    ASSERT_TRUE(rig.RunUntil([&] { return onB->m_nextFirst != 0; }, 300));
    EXPECT_EQ(onB->m_nextFirst, 1u);
    EXPECT_EQ(onB->m_nextLast, 1u + IDGenerator::BlockSize);
    uint32 id = 0;
    ASSERT_TRUE(onB->GetID(rig.b, id, 0));
    EXPECT_EQ(id, 1u);
}

TEST_F(ReplicaIDGenerator, ANewMasterSkipsTheIDsTheFormerOneMayHaveGiven) {
    IDGenerator* onB = Replicate();
    ASSERT_NE(onB, nullptr);
    // The replica's first block is served before the range is set.
    ASSERT_TRUE(rig.RunUntil([&] { return onB->m_nextFirst != 0; }, 300));
    ASSERT_TRUE(onA->SetMasterRange(rig.a, 40, ROHandle::LastObjectID));
    ASSERT_TRUE(rig.RunUntil([&] { return onB->GetMasterFirst() == 40u; }, 300));
    ASSERT_TRUE(rig.a.EmigrateTo(*onA, rig.stationB));
    ASSERT_TRUE(rig.RunUntil([&] { return onB->IsADuplicationMaster(rig.stationB); }, 500));
    EXPECT_EQ(onB->GetMasterFirst(), 290u);
    uint32 id = 0;
    ASSERT_TRUE(onB->GetID(rig.b, id, 0));
    EXPECT_EQ(id, 290u);

    // Near the end of the space the skip stops at the end.
    ASSERT_TRUE(rig.RunUntil([&] { return onA->GetMasterStation() == rig.stationB; }, 300));
    ASSERT_TRUE(onB->SetMasterRange(rig.b, ROHandle::LastObjectID - 100, ROHandle::LastObjectID));
    ASSERT_TRUE(rig.RunUntil([&] { return onA->GetMasterFirst() == ROHandle::LastObjectID - 100; }, 300));
    ASSERT_TRUE(rig.b.EmigrateTo(*onB, rig.stationA));
    ASSERT_TRUE(rig.RunUntil([&] { return onA->IsADuplicationMaster(rig.stationA); }, 500));
    EXPECT_EQ(onA->GetMasterFirst(), ROHandle::LastObjectID);
}

TEST(ReplicaIDGeneratorSet, TheSessionsGeneratorsStartWhereTheLocalCountersStopped) {
    TwoStationRig rig;
    ASSERT_TRUE(rig.connected);
    // Made before the session's generators: 1, 2 from the class's counter.
    CounterObject* first = rig.MakeCounter(1, 1);
    CounterObject* second = rig.MakeCounter(2, 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->GetHandle().GetObjectID(), first->GetHandle().GetObjectID() + 1);
    const uint32 stopped = second->GetHandle().GetObjectID() + 1;
    ASSERT_TRUE(IDGenerator::CreateAll(rig.a));
    IDGenerator* counters = IDGenerator::Find(rig.storeA, rig.counter.GetClassID());
    ASSERT_NE(counters, nullptr);
    EXPECT_EQ(counters->GetMasterFirst(), stopped);
    CounterObject* third = rig.MakeCounter(3, 3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetHandle().GetObjectID(), stopped);

    IDGenerator* own = IDGenerator::Find(rig.storeA, IDGenerator::GetClassID());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetMasterFirst(), ROClassesTable::GetCount());
}

}  // namespace
