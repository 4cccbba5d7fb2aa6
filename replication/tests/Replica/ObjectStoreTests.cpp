/*
 * Checks how an object's role follows from its master and the local station, how master versions
 * compare, and how ObjectStore sorts objects into a master set and a replica set by that role. The
 * store borrows the objects here: each stays owned by the test's unique_ptr, and removing or
 * forgetting it does not free it. The local station has to be set before objects are added,
 * because the sorting depends on it.
 */
#include "replication/Core/SystemError.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicatedObject.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Replication;

namespace {
constexpr ROHandle kLocal(1, 2);
constexpr ROHandle kOther(1, 3);

// A master handle of value 0 leaves the object without a master, which is how the role cases below
// get their masterless rows.
std::unique_ptr<ReplicatedObject> MadeBy(ROHandle handle, ROHandle master) {
    auto object = std::make_unique<ReplicatedObject>(handle);
    if (master.GetValue()) object->SetMasterStation(master, ReplicatedObject::FirstMasterVersion);
    return object;
}
}  // namespace

// An object without a master has no role. With one, it is the master if the local station is unset
// or equal to that master, and a replica otherwise: master (1, 3) seen from station (1, 2) gives a
// replica.
TEST(ReplicationReplicatedObject, RolesFollowMasterAndLocalStation) {
    struct Case { ROHandle master, local; bool isMaster, isReplica; } const cases[] = {
        {ROHandle(), ROHandle(), false, false},  // no master: neither
        {ROHandle(), kLocal, false, false},
        {kOther, ROHandle(), true, false},       // made here before joining
        {kLocal, kLocal, true, false},
        {kOther, kLocal, false, true},
    };
    for (const Case& c : cases) {
        const auto object = MadeBy(ROHandle(5, 1), c.master);
        EXPECT_EQ(object->IsADuplicationMaster(c.local), c.isMaster) << c.master.GetValue() << " " << c.local.GetValue();
        EXPECT_EQ(object->IsADuplica(c.local), c.isReplica) << c.master.GetValue() << " " << c.local.GetValue();
    }
}

TEST(ReplicationReplicatedObject, MasterVersionsCompareAcrossTheWrap) {
    // The forward distance from b to a, modulo 256, decides: 1 to 127 means a is newer, so 0
    // against 255 is newer at distance 1 and 2 against 129 is not at distance 129. At exactly 128
    // both directions are equally far and the smaller number wins, so 2 is newer than 130 but 130
    // is not newer than 2.
    struct Case { uint8 a, b; bool newer; } const cases[] = {
        {3, 2, true}, {2, 2, false}, {2, 3, false}, {129, 2, true}, {2, 129, false}, {2, 130, true},
        {130, 2, false}, {0, 255, true}, {255, 0, false}, {129, 1, false}, {1, 129, true}, {128, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplicatedObject::IsNewerVersion(c.a, c.b), c.newer) << int(c.a) << " vs " << int(c.b);

    ReplicatedObject object(ROHandle(5, 1));
    EXPECT_TRUE(object.SetMasterStation(kLocal, 2));
    // A stale assignment is reported yet still made.
    EXPECT_FALSE(object.SetMasterStation(kOther, 2));
    // The second assignment carried the same version, 2, which does not count as newer. A false
    // result therefore does not mean that the master stayed as it was.
    EXPECT_EQ(object.GetMasterStation(), kOther);
}

TEST(ReplicationObjectStore, SortsByRoleAndRefusesDuplicates) {
    ObjectStore store;
    store.SetLocalStation(kLocal);
    auto mine = MadeBy(ROHandle(5, 1), kLocal);
    auto theirs = MadeBy(ROHandle(5, 2), kOther);
    ASSERT_TRUE(store.Add(mine.get()));
    ASSERT_TRUE(store.Add(theirs.get()));
    EXPECT_TRUE(mine->GetFlags() & ReplicatedObject::InStore);
    EXPECT_TRUE(store.Select(ObjectStore::MasterSet)->Contains(mine->GetHandle().GetValue()));
    EXPECT_TRUE(store.Select(ObjectStore::ReplicaSet)->Contains(theirs->GetHandle().GetValue()));
    EXPECT_EQ(store.Select(2), nullptr);

    // Same handle as the first object but another master, so it would belong in the other set. The
    // refusal has to cover both sets, and the replica count of 1 below shows that no half-made
    // entry remains.
    auto twin = MadeBy(ROHandle(5, 1), kOther);
    SystemError::ClearLastError();
    EXPECT_FALSE(store.Add(twin.get()));
    EXPECT_EQ(SystemError::GetLastError(), 0xA0000004u);
    EXPECT_EQ(store.Find(ROHandle(5, 1)), mine.get());
    EXPECT_EQ(store.Select(ObjectStore::ReplicaSet)->GetCount(), 1u);

    // A master change moves the object between the two sides.
    ASSERT_TRUE(store.MoveToMasters(theirs.get()));
    EXPECT_EQ(store.Select(ObjectStore::MasterSet)->GetCount(), 2u);
    EXPECT_EQ(store.Select(ObjectStore::ReplicaSet)->GetCount(), 0u);
    // The twin's handle is in the store, but under a different object, so a matching handle alone
    // is not enough to move it.
    EXPECT_FALSE(store.MoveToReplicas(twin.get()));

    EXPECT_TRUE(store.Remove(mine->GetHandle()));
    EXPECT_FALSE(mine->GetFlags() & ReplicatedObject::InStore);
    EXPECT_FALSE(store.Contains(mine->GetHandle()));
    SystemError::ClearLastError();
    EXPECT_FALSE(store.Remove(mine->GetHandle()));
    EXPECT_EQ(SystemError::GetLastError(), 0xA0000006u);
}

TEST(ReplicationObjectStore, HandleWithoutIDAndForgetting) {
    ObjectStore store;
    auto unnamed = MadeBy(ROHandle(5, 0), kLocal);
    SystemError::ClearLastError();
    EXPECT_FALSE(store.Remove(unnamed->GetHandle()));
    auto named = MadeBy(ROHandle(5, 9), kLocal);
    ASSERT_TRUE(store.Add(named.get()));
    EXPECT_FALSE(store.IsRestricted());
    store.SetRestricted();
    store.SetROsTerminated();
    EXPECT_TRUE(store.IsRestricted());
    EXPECT_TRUE(store.AreROsTerminated());
    // Forgetting empties the store without destroying the object, whose strong count is then 0.
    // The unique_ptr frees it when the test ends.
    store.ForgetAll();
    EXPECT_FALSE(store.Contains(named->GetHandle()));
    EXPECT_EQ(named->GetStrongCount(), 0u);
}
