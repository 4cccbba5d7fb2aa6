/*
 * Checks how ObjectMap keeps objects by handle and counts its hold on them, how the counts in
 * ReplicatedObject behave at their limits, and how RORef judges a target. A map's flags decide
 * whether its hold is strong, keeping the object alive, or shows only in the total count. Objects
 * are made with no references, so the first strong holder becomes the owner and the last strong
 * release frees them. Failures are read from SystemError, which tests clear before provoking one.
 */
#include "replication/Core/SystemError.h"
#include "replication/Replica/ObjectMap.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Replication;

namespace {
// Records its own destruction, so a test sees which release freed it.
class WatchedObject : public ReplicatedObject {
public:
    WatchedObject(uint32 handle, int& destroyed) : ReplicatedObject(ROHandle(handle)), m_destroyed(destroyed) {}
    ~WatchedObject() override { ++m_destroyed; }
private:
    // Belongs to the test and is written by the destructor, so it must outlive the object. That is
    // why tests declare the counter before any object or map.
    int& m_destroyed;
};

// Clears the code after comparing it, so the next check cannot pass on a signal left over from
// this one.
void ExpectMapSignal(uint32 code) {
    EXPECT_EQ(SystemError::GetLastError(), code);
    SystemError::ClearLastError();
}
}  // namespace

TEST(ReplicationObjectMap, AddingTwiceFailsAndCountsChangeOnce) {
    int destroyed = 0;
    auto* object = new WatchedObject(0x00400001u, destroyed);
    {
        ObjectMap set(ObjectMap::HoldsReference | ObjectMap::CountsItself);
        SystemError::ClearLastError();
        ASSERT_TRUE(set.Add(object));
        EXPECT_FALSE(set.Add(object));
        ExpectMapSignal(0xA0000004u);
        // HoldsReference accounts for the strong count of 1, and CountsItself adds one that shows
        // only in the total, giving 2. The refused second Add has changed neither.
        EXPECT_EQ(object->GetStrongCount(), 1u);
        EXPECT_EQ(object->GetTotalCount(), 2u);
        EXPECT_EQ(destroyed, 0);
    }
    // The set held the last reference: its destruction freed the object.
    EXPECT_EQ(destroyed, 1);
}

TEST(ReplicationObjectMap, RemovingAnAbsentHandleChangesNothing) {
    int destroyed = 0;
    auto* object = new WatchedObject(0x00400002u, destroyed);
    // Stands for a second holder: the strong count goes from 1 to 2 when the set adds the object,
    // and back to 1 when the set removes it.
    object->AddReference();
    ObjectMap set(ObjectMap::HoldsReference);
    ASSERT_TRUE(set.Add(object));
    SystemError::ClearLastError();
    EXPECT_FALSE(set.Remove(0x00400003u));
    ExpectMapSignal(0xA0000006u);
    EXPECT_EQ(set.Find(0x00400003u), nullptr);
    ExpectMapSignal(0xA0000006u);
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(object->GetStrongCount(), 2u);

    // With another holder left, removal only drops the set's reference.
    EXPECT_TRUE(set.Remove(0x00400002u));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->GetStrongCount(), 1u);
    object->ReleaseReference();
    EXPECT_EQ(destroyed, 1);
}

TEST(ReplicationObjectMap, WatchingSetNeverFreesAndKeysRunAscending) {
    int destroyed = 0;
    ObjectMap all(ObjectMap::HoldsReference);
    ObjectMap watching(ObjectMap::CountsItself, &all);
    for (uint32 handle : {0x00800009u, 0x00400001u, 0xFFFFFFFFu, 0x00800002u})
        ASSERT_TRUE(all.Add(new WatchedObject(handle, destroyed)));

    std::vector<uint32> keys;
    // Key 0 marks the end of the walk, so it cannot serve as a handle in a map. The handles went
    // in unsorted and come out ascending.
    for (uint32 k = all.GetFirstKey(); k != 0; k = all.GetNextKey(k)) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<uint32>{0x00400001u, 0x00800002u, 0x00800009u, 0xFFFFFFFFu}));
    // The highest key is the edge case: adding one to it would wrap to 0, the same value that
    // means there is no further key.
    EXPECT_EQ(all.GetNextKey(0xFFFFFFFFu), 0u);
    EXPECT_EQ(watching.GetFirstKey(), 0u);

    SystemError::ClearLastError();
    // The watching map was built over the other one and looks handles up there. 0x00800003 was
    // never added to it, so the next call fails as not found.
    ASSERT_TRUE(watching.AddByHandle(0x00800002u));
    EXPECT_FALSE(watching.AddByHandle(0x00800003u));
    ExpectMapSignal(0xA0000006u);
    ReplicatedObject* watched = all.Find(0x00800002u);
    ASSERT_NE(watched, nullptr);
    EXPECT_EQ(watched->GetStrongCount(), 1u);
    EXPECT_EQ(watched->GetTotalCount(), 2u);
    EXPECT_TRUE(watching.Remove(0x00800002u));
    EXPECT_EQ(watched->GetTotalCount(), 1u);
    EXPECT_EQ(destroyed, 0);

    all.Clear();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(all.GetFirstKey(), 0u);
}

TEST(ReplicationReplicatedObject, CountsRefuseToWrap) {
    int destroyed = 0;
    auto* object = new WatchedObject(0x00400001u, destroyed);
    // 65535 references fill the count. One more is refused, strong or weak, instead of wrapping to
    // 0 and making a held object look free.
    for (uint32 i = 0; i < 0xFFFF; ++i) ASSERT_TRUE(object->AddReference());
    SystemError::ClearLastError();
    EXPECT_FALSE(object->AddReference());
    ExpectMapSignal(0xE000000Eu);
    EXPECT_FALSE(object->AddWeakReference());
    // A set that cannot count the object leaves no entry behind.
    ObjectMap set(ObjectMap::HoldsReference);
    EXPECT_FALSE(set.Add(object));
    EXPECT_FALSE(set.Contains(0x00400001u));
    // A weak release beyond the weak holders would hide strong ones.
    SystemError::ClearLastError();
    EXPECT_FALSE(object->ReleaseWeakReference());
    ExpectMapSignal(0xE000000Eu);
    // Exactly as many releases as successful adds, so the refused calls in between left the count
    // untouched and the last release frees the object.
    for (uint32 i = 0; i < 0xFFFF; ++i) object->ReleaseReference();
    EXPECT_EQ(destroyed, 1);
}

TEST(ReplicationRORef, CheckTargetNamesTheFault) {
    ROClass base(u"TestRefBase", nullptr);
    ROClass other(u"TestRefOther", nullptr);
    ASSERT_TRUE(ROClassesTable::Register(base));
    ASSERT_TRUE(ROClassesTable::Register(other));
    int destroyed = 0;
    // Lives on the stack, so no reference may be taken on it: releasing the last one would try to
    // free it.
    WatchedObject object(ROHandle(base.GetClassID(), 7).GetValue(), destroyed);
    const RORef ref(object.GetHandle(), base.GetClassID());
    EXPECT_TRUE(ref.CheckTarget(&object));

    SystemError::ClearLastError();
    EXPECT_FALSE(ref.CheckTarget(nullptr));
    ExpectMapSignal(0xA0030004u);
    const RORef wrongKind(object.GetHandle(), other.GetClassID());
    EXPECT_FALSE(wrongKind.CheckTarget(&object));
    ExpectMapSignal(0xE003000Cu);
}
