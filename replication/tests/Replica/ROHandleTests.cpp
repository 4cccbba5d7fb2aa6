#include "replication/Core/SystemError.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ROHandle.h"

#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

using namespace Replication;

namespace {
std::u16string ClassNameText(const WChar* text) { return text; }
}  // namespace

TEST(ReplicationROHandle, FieldsAndWireValues) {
    struct Case { uint32 classID, objectID, value; } const cases[] = {
        {3, 5, 0x00C00005u}, {0, 0, 0u}, {0x3FF, 0x3FFFFF, 0xFFFFFFFFu}, {1, 0x3FFFFE, 0x007FFFFEu}};
    for (const Case& c : cases) {
        const ROHandle h(c.classID, c.objectID);
        EXPECT_EQ(h.GetValue(), c.value);
        EXPECT_EQ(ROHandle(c.value).GetClassID(), c.classID);
        EXPECT_EQ(ROHandle(c.value).GetObjectID(), c.objectID);
        EXPECT_TRUE(h.IsOfClass(c.classID));
    }
    ROHandle h(0x00C00005u);
    h.SetClassID(4);
    EXPECT_EQ(h.GetValue(), 0x01000005u);
    h.SetObjectID(0x2);
    EXPECT_EQ(h.GetValue(), 0x01000007u);
    // An over-wide ID never changes the class.
    h.SetObjectID(0xFFC00000u);
    EXPECT_EQ(h.GetClassID(), 4u);
    EXPECT_EQ(ROHandle::ForClass(9).GetValue(), (ROClass::DescriptorClassID << 22) | 9u);
}

TEST(ReplicationROClassesTable, RegistersNamesAndKinds) {
    ROClass base(u"TestBase", nullptr);
    ROClass derived(u"TestDerived", &base);
    ASSERT_TRUE(ROClassesTable::Register(base));
    ASSERT_TRUE(ROClassesTable::Register(derived));
    EXPECT_NE(base.GetClassID(), derived.GetClassID());
    const uint32 count = ROClassesTable::GetCount();
    ASSERT_TRUE(ROClassesTable::Register(derived));
    EXPECT_EQ(ROClassesTable::GetCount(), count);
    EXPECT_EQ(ROClassesTable::GetClass(derived.GetClassID()), &derived);
    EXPECT_EQ(ROClassesTable::FindByName(u"TestDerived"), &derived);

    const ROHandle object(derived.GetClassID(), 12);
    EXPECT_TRUE(object.HasValidClass());
    EXPECT_EQ(ClassNameText(object.GetClassName()), u"TestDerived");
    EXPECT_TRUE(object.IsAKindOf(base.GetClassID()));
    EXPECT_TRUE(object.IsAKindOf(derived.GetClassID()));
    EXPECT_FALSE(ROHandle(base.GetClassID(), 1).IsAKindOf(derived.GetClassID()));
    EXPECT_EQ(derived.GetClassHandle().GetObjectID(), derived.GetClassID());
    EXPECT_EQ(ClassNameText(derived.GetClassHandle().GetClassName()), u"ROClass");

    // A handle whose class the table lacks names no class and is of no kind.
    const ROHandle stray(0x3FF, 1);
    EXPECT_TRUE(stray.HasInvalidClass());
    EXPECT_EQ(ClassNameText(stray.GetClassName()), u"Invalid ROClass");
    EXPECT_FALSE(stray.IsAKindOf(0x3FF));
    EXPECT_EQ(ROClassesTable::GetClass(0xFFFFFFFFu), nullptr);
}

TEST(ReplicationROClassesTable, ALookUpThatExpectsAClassLogsEachMiss) {
    ReplicationTest::LogCapture capture;
    EXPECT_EQ(ROClassesTable::GetDOClass(0x3FE), nullptr);
    EXPECT_EQ(ROClassesTable::GetDOClass(0x3FE), nullptr);
    EXPECT_EQ(ROClassesTable::GetClass(0x3FE), nullptr);
    ASSERT_EQ(capture.Events().size(), 2u);
    EXPECT_EQ(capture.Events()[0], "(Critical) ROClass for class ID 3fe cannot be found.");
    ROClass known(u"TestKnown", nullptr);
    ASSERT_TRUE(ROClassesTable::Register(known));
    EXPECT_EQ(ROClassesTable::GetDOClass(known.GetClassID()), &known);
    EXPECT_EQ(capture.Events().size(), 2u);
}

TEST(ReplicationROClassesTable, UnregisteredClassLeavesNoStaleEntry) {
    uint32 id = 0;
    {
        ROClass passing(u"TestPassing", nullptr);
        ASSERT_TRUE(ROClassesTable::Register(passing));
        id = passing.GetClassID();
    }
    EXPECT_EQ(ROClassesTable::GetClass(id), nullptr);
    EXPECT_EQ(ROClassesTable::FindByName(u"TestPassing"), nullptr);
}

TEST(ReplicationROClassesTable, RefusesClassesBeyondTenBits) {
    const uint32 before = ROClassesTable::GetCount();
    std::vector<std::unique_ptr<ROClass>> classes;
    for (uint32 i = before; i <= ROHandle::MaxClassID; ++i) {
        classes.push_back(std::make_unique<ROClass>(u"TestFiller", nullptr));
        ASSERT_TRUE(ROClassesTable::Register(*classes.back()));
    }
    ROClass extra(u"TestExtra", nullptr);
    SystemError::ClearLastError();
    EXPECT_FALSE(ROClassesTable::Register(extra));
    EXPECT_EQ(SystemError::GetLastError(), 0xE0000012u);
    EXPECT_EQ(ROClassesTable::GetCount(), ROHandle::MaxClassID + 1);
    classes.clear();
    EXPECT_EQ(ROClassesTable::GetCount(), before);
}

TEST(ReplicationROClass, IDGeneratorRunsOverItsRangeThenStops) {
    ROClass fromDefault(u"TestIDs", nullptr, -1);
    EXPECT_EQ(fromDefault.GenerateObjectID(), 1u);
    EXPECT_EQ(fromDefault.GenerateObjectID(), 2u);

    ROClass nearEnd(u"TestIDsEnd", nullptr, static_cast<int32>(ROHandle::LastObjectID - 1));
    EXPECT_EQ(nearEnd.GenerateObjectID(), 0x3FFFFDu);
    EXPECT_EQ(nearEnd.GenerateObjectID(), 0x3FFFFEu);
    EXPECT_EQ(nearEnd.GenerateObjectID(), LocalIDCounter::NoID);
    EXPECT_EQ(nearEnd.GenerateObjectID(), LocalIDCounter::NoID);
    // Refreshing starts the range again.
    EXPECT_TRUE(nearEnd.InitializeIDGenerator());
    EXPECT_EQ(nearEnd.GenerateObjectID(), 0x3FFFFDu);

    for (int32 bad : {-2, 0x3FFFFF, 0x7FFFFFFF}) {
        SystemError::ClearLastError();
        ROClass broken(u"TestIDsBad", nullptr, bad);
        EXPECT_EQ(SystemError::GetLastError(), 0xE0000012u) << bad;
        EXPECT_FALSE(broken.InitializeIDGenerator()) << bad;
    }
}
