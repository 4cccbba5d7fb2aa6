// Objects with fixed handles.
#include "Replica/CounterClass.h"

#include "replication/Core/SystemError.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/WellKnownHandle.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

// Pins the numbering and lifetime of well-known handles, first with two local descriptors of a
// counting class and then with the layer's own registration. Descriptors share one process-wide
// chain, and a descriptor's place in it gives its handle index, counted from 1. Each test
// therefore empties the chain before it relies on the numbers, and the last one registers the
// layer's classes again when it is done.
TEST(ReplicaWellKnownHandles, HandlesRunInRegistrationOrderAndEachObjectIsMadeOnce) {
    CounterClass counter;
    ASSERT_TRUE(ROClassesTable::Register(counter));
    // Alone in the chain: the layer's own descriptors leave it as at a teardown.
    WellKnownHandle::ResetAll();
    {
        WellKnownHandle referee(counter.GetClassID());
        WellKnownHandle session(counter.GetClassID());
        EXPECT_EQ(referee.GetHandle(), ROHandle(counter.GetClassID(), 1));
        EXPECT_EQ(session.GetHandle(), ROHandle(counter.GetClassID(), 2));
        EXPECT_TRUE(WellKnownHandle::IsWellKnown(session.GetHandle()));
        EXPECT_FALSE(WellKnownHandle::IsWellKnown(ROHandle(counter.GetClassID(), 3)));

        ObjectStore store;
        // Station 4 is local here, yet the created object must name station 1 as its master, so a
        // different local station does not show through.
        store.SetLocalStation(ROHandle(WellKnownHandle::StationClassID, 4));
        ReplicatedObject* object = session.Create();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetHandle(), session.GetHandle());
        EXPECT_EQ(object->GetMasterStation(), ROHandle(WellKnownHandle::StationClassID, 1));
        EXPECT_EQ(object->GetMasterVersion(), 2u);
        // Cleared first so that the code read below can only come from the refused second Create.
        SystemError::ClearLastError();
        EXPECT_EQ(session.Create(), nullptr);
        EXPECT_EQ(SystemError::GetLastError(), 0xE003000Du);

        // AnyIn and AllIn look at what the store holds: the session object exists by now but
        // counts only once added. With it alone, AllIn still fails because the referee's handle is
        // absent.
        EXPECT_FALSE(WellKnownHandle::AnyIn(store));
        EXPECT_TRUE(store.Add(object));
        EXPECT_TRUE(WellKnownHandle::AnyIn(store));
        EXPECT_FALSE(WellKnownHandle::AllIn(store));
        ReplicatedObject* other = referee.Create();
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(store.Add(other));
        EXPECT_TRUE(WellKnownHandle::AllIn(store));
        for (ReplicatedObject* o : {object, other}) {
            // The object leaves the store before its main reference is given up; the live count at
            // the end shows that both are gone.
            store.Remove(o->GetHandle());
            o->ReleaseMainReference();
        }
    }
    // The descriptors went out of scope just above, and that alone withdraws their handles, as
    // ResetAll has not run yet.
    EXPECT_FALSE(WellKnownHandle::IsWellKnown(ROHandle(counter.GetClassID(), 2)));
    WellKnownHandle::ResetAll();
    ROClassesTable::Unregister(counter);
    EXPECT_EQ(CounterObject::Live(), 0);
}

TEST(ReplicaWellKnownHandles, TheLayersRegistrationGivesTheSameHandlesAfterEveryTeardown) {
    for (int startUp = 0; startUp < 2; ++startUp) {
        CoreClasses::Register();
        EXPECT_EQ(PromotionReferee::GetWellKnownHandle(), ROHandle(CoreClasses::PromotionRefereeClassID, 1));
        // Index 2 although it is the first handle of its class: the count runs across classes,
        // after the referee's 1.
        EXPECT_EQ(Session::GetWellKnownHandle(), ROHandle(CoreClasses::SessionClassID, 2));
        EXPECT_TRUE(WellKnownHandle::IsWellKnown(Session::GetWellKnownHandle()));
        // Registering again while registered changes nothing.
        CoreClasses::Register();
        EXPECT_EQ(Session::GetWellKnownHandle(), ROHandle(CoreClasses::SessionClassID, 2));
        const ROClass* session = ROClassesTable::GetClass(CoreClasses::SessionClassID);
        ASSERT_NE(session, nullptr);
        EXPECT_TRUE(session->IsAKindOf(CoreClasses::RootROClassID));
        WellKnownHandle::ResetAll();
        EXPECT_FALSE(WellKnownHandle::IsWellKnown(ROHandle(CoreClasses::SessionClassID, 2)));
    }
    // The loop ends with an empty chain, so the registration is put back for whatever runs next in
    // this process.
    CoreClasses::Register();
}
