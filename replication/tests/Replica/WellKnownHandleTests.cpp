// Objects with fixed handles.
#include "Replica/CounterClass.h"

#include "replication/Core/SystemError.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/WellKnownHandle.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

TEST(ReplicaWellKnownHandles, HandlesRunInRegistrationOrderAndEachObjectIsMadeOnce) {
    CounterClass counter;
    ASSERT_TRUE(ROClassesTable::Register(counter));
    WellKnownHandle::ResetIDs();
    {
        WellKnownHandle referee(counter.GetClassID());
        WellKnownHandle session(counter.GetClassID());
        EXPECT_EQ(referee.GetHandle(), ROHandle(counter.GetClassID(), 1));
        EXPECT_EQ(session.GetHandle(), ROHandle(counter.GetClassID(), 2));
        EXPECT_TRUE(WellKnownHandle::IsWellKnown(session.GetHandle()));
        EXPECT_FALSE(WellKnownHandle::IsWellKnown(ROHandle(counter.GetClassID(), 3)));

        ObjectStore store;
        store.SetLocalStation(ROHandle(WellKnownHandle::StationClassID, 4));
        ReplicatedObject* object = session.Create();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetHandle(), session.GetHandle());
        EXPECT_EQ(object->GetMasterStation(), ROHandle(WellKnownHandle::StationClassID, 1));
        EXPECT_EQ(object->GetMasterVersion(), 2u);
        SystemError::ClearLastError();
        EXPECT_EQ(session.Create(), nullptr);
        EXPECT_EQ(SystemError::GetLastError(), 0xE003000Du);

        EXPECT_TRUE(store.Add(object));
        EXPECT_FALSE(WellKnownHandle::AllIn(store));
        ReplicatedObject* other = referee.Create();
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(store.Add(other));
        EXPECT_TRUE(WellKnownHandle::AllIn(store));
        for (ReplicatedObject* o : {object, other}) {
            store.Remove(o->GetHandle());
            o->ReleaseMainReference();
        }
    }
    EXPECT_FALSE(WellKnownHandle::IsWellKnown(ROHandle(counter.GetClassID(), 2)));
    WellKnownHandle::ResetIDs();
    ROClassesTable::Unregister(counter);
    EXPECT_EQ(CounterObject::Live(), 0);
}
