/*
 * Checks how ReplicatedObject::CreateImpl makes an object through its class's factory, names it
 * and gives it a master, and how Publish and Delete then accept or refuse it. The outcome depends
 * on whether the store already knows its local station when the call is made. A refusal is checked
 * twice, by the return value and by the code left in SystemError. Test objects keep a shared live
 * count that the fixture expects to be zero at the end, so a test must delete or release whatever
 * it creates.
 */
#include "replication/Core/SystemError.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

#include <gtest/gtest.h>

using namespace Replication;

namespace {
int g_liveCreated = 0;
const ROHandle kLocalStation(1, 1);
}  // namespace

class CreationTestObject : public ReplicatedObject {
public:
    explicit CreationTestObject(ROHandle handle) : ReplicatedObject(handle) { ++g_liveCreated; }
    ~CreationTestObject() override { --g_liveCreated; }
};

class CreationTestClass : public ROClass {
public:
    CreationTestClass(const WChar* name, int32 firstID) : ROClass(name, nullptr, firstID) {}
    ReplicatedObject* CreateDO(ROHandle handle) const override { return new CreationTestObject(handle); }
};

// Registers the classes a test makes objects of, and leaves the table as it was.
struct ReplicationObjectCreation : ::testing::Test {
    // The three classes differ in what creation can do. The first hands out IDs from 1, the second
    // starts at the last possible ID and so has just one to give, and the third is a bare ROClass
    // without a CreateDO of its own.
    ReplicationObjectCreation() : counted(u"TestCounted", -1), lastID(u"TestLastID", static_cast<int32>(ROHandle::LastObjectID)),
                        plain(u"TestNoFactory", nullptr) {
        EXPECT_TRUE(ROClassesTable::Register(counted));
        EXPECT_TRUE(ROClassesTable::Register(lastID));
        EXPECT_TRUE(ROClassesTable::Register(plain));
        // Drops whatever registration may have signalled, so that the codes read later come from
        // the test's own calls.
        SystemError::ClearLastError();
    }
    // This body runs before the store member is destroyed, so objects still alive in the store at
    // that point would be counted as leaks.
    ~ReplicationObjectCreation() override { EXPECT_EQ(g_liveCreated, 0); }
    CreationTestClass counted;
    CreationTestClass lastID;
    ROClass plain;
    ObjectStore store;
};

TEST_F(ReplicationObjectCreation, CreatedObjectIsNamedMasteredAndPublished) {
    // Has to come before creation: an object made while no local station is set gets neither an ID
    // nor a master, as the next test shows.
    store.SetLocalStation(kLocalStation);
    ReplicatedObject* first = ReplicatedObject::CreateImpl(counted.GetClassID(), 0, store);
    ReplicatedObject* second = ReplicatedObject::CreateImpl(counted.GetClassID(), 0, store);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetHandle(), ROHandle(counted.GetClassID(), 1));
    EXPECT_EQ(second->GetHandle(), ROHandle(counted.GetClassID(), 2));
    EXPECT_TRUE(first->IsADuplicationMaster(kLocalStation));
    EXPECT_EQ(first->GetMasterVersion(), ReplicatedObject::FirstMasterVersion);
    // The one strong reference is the main reference from creation. Delete gives it up for a
    // published object, ReleaseMainReference for one that was never published.
    EXPECT_EQ(first->GetStrongCount(), 1u);

    ASSERT_TRUE(first->Publish(store));
    EXPECT_EQ(store.Select(ObjectStore::MasterSet)->Find(first->GetHandle().GetValue()), first);
    EXPECT_FALSE(first->Publish(store));
    EXPECT_EQ(SystemError::GetLastError(), 0xE0030008u);

    EXPECT_TRUE(first->Delete(store));
    EXPECT_FALSE(store.Contains(ROHandle(counted.GetClassID(), 1)));
    second->ReleaseMainReference();
}

TEST_F(ReplicationObjectCreation, RefusalsNameTheirCause) {
    // An unknown class, or one that cannot make objects, makes nothing.
    EXPECT_EQ(ReplicatedObject::CreateImpl(0x3FF, 0, store), nullptr);
    EXPECT_EQ(SystemError::GetLastError(), 0xE0000016u);
    EXPECT_EQ(ReplicatedObject::CreateImpl(plain.GetClassID(), 0, store), nullptr);
    EXPECT_EQ(SystemError::GetLastError(), 0xE0030007u);
    EXPECT_EQ(ReplicatedObject::CreateImpl(counted.GetClassID(), 0x400000, store), nullptr);
    EXPECT_EQ(SystemError::GetLastError(), 0xE0000012u);

    // Outside a session the object stays unnamed, without master, unpublishable.
    ReplicatedObject* loose = ReplicatedObject::CreateImpl(counted.GetClassID(), 0, store);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetHandle().GetObjectID(), 0u);
    EXPECT_FALSE(loose->HasMaster());
    EXPECT_FALSE(loose->Publish(store));
    EXPECT_EQ(SystemError::GetLastError(), 0xE0030015u);
    // Once in session, publishing names it.
    store.SetLocalStation(kLocalStation);
    ASSERT_TRUE(loose->Publish(store));
    // ID 1 shows that neither the refused calls nor the creation outside a session used up an ID.
    EXPECT_EQ(loose->GetHandle().GetObjectID(), 1u);
    EXPECT_TRUE(loose->IsADuplicationMaster(kLocalStation));

    // A replica is not the master's to delete.
    ReplicatedObject* replica = ReplicatedObject::CreateImpl(counted.GetClassID(), 50, store);
    ASSERT_NE(replica, nullptr);
    // The master becomes station (1, 2) while the store's local station is (1, 1), which makes the
    // object a replica here. Delete therefore refuses, and the reference is released directly.
    replica->SetMasterStation(ROHandle(1, 2), 3);
    EXPECT_FALSE(replica->Delete(store));
    EXPECT_EQ(SystemError::GetLastError(), 0xE0030000u);
    replica->ReleaseMainReference();

    // A spent ID range frees the new object and says so.
    ReplicatedObject* last = ReplicatedObject::CreateImpl(lastID.GetClassID(), 0, store);
    ASSERT_NE(last, nullptr);
    // The first creation took the only ID. The object made for this second attempt has no pointer
    // left to release it by, so only the live count in the fixture's destructor shows that it was
    // freed.
    EXPECT_EQ(ReplicatedObject::CreateImpl(lastID.GetClassID(), 0, store), nullptr);
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Cu);
    last->ReleaseMainReference();
    EXPECT_TRUE(loose->Delete(store));
}
