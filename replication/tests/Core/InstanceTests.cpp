#include "replication/Core/InstanceTable.h"
#include "replication/Core/SystemError.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

using namespace Replication;

namespace {
// Keeps the process-wide table as the test found it.
struct TableScope {
    explicit TableScope(uint32 count) { InstanceTable::Create(count); }
    ~TableScope() {
        for (uint32 i = 1; i <= InstanceTable::Count(); ++i)
            if (InstanceTable::IsValidInstance(i)) InstanceTable::DeleteInstance(i);
        InstanceTable::Destroy();
    }
};
}  // namespace

TEST(ReplicationInstanceTable, SlotBoundsAndDuplicates) {
    InstanceContext context;
    SystemError::ClearLastError();
    EXPECT_EQ(context.GetSlot(8), InvalidSlotEntry());
    EXPECT_EQ(SystemError::GetLastError(), 0xE0000003u);
    EXPECT_FALSE(context.ClearSlot(9));

    InstanceSlotEntry first(3);
    ASSERT_TRUE(first.IsRegistered());
    InstanceSlotEntry second(3);
    EXPECT_FALSE(second.IsRegistered());
    EXPECT_EQ(SystemError::GetLastError(), 0xE000000Fu);
    EXPECT_EQ(InstanceTable::GetInstance(3, 0), &first);
    int object = 4;
    first.SetObject(&object);
    EXPECT_EQ(InstanceTable::GetObject(3), &object);
}

TEST(ReplicationInstanceTable, SlotIsClearedWhenItsEntryGoes) {
    {
        InstanceSlotEntry entry(7);
        EXPECT_EQ(InstanceTable::FindInstanceOf(&entry, 7), 0);
    }
    EXPECT_EQ(InstanceTable::GetInstance(7, 0), nullptr);
    InstanceSlotEntry nowhere(7, 5);   // instance 5 does not exist
    EXPECT_FALSE(nowhere.IsRegistered());
    SystemError::ClearLastError();
    EXPECT_EQ(InstanceTable::FindInstanceOf(&nowhere, 7), 0xFFFF);
    EXPECT_EQ(SystemError::GetLastError(), 0xA0000006u);
}

TEST(ReplicationInstanceTable, CreateAndDeleteInstances) {
    {
        TableScope one(1);
        EXPECT_EQ(InstanceTable::CreateInstance(), 0xFFFF);
    }
    TableScope table(3);
    EXPECT_EQ(InstanceTable::Count(), 2u);
    EXPECT_EQ(InstanceTable::CreateInstance(), 1);
    EXPECT_EQ(InstanceTable::CreateInstance(), 2);
    EXPECT_EQ(InstanceTable::CreateInstance(), 0xFFFF);
    EXPECT_TRUE(InstanceTable::DeleteInstance(1));
    EXPECT_FALSE(InstanceTable::IsValidInstance(1));
    EXPECT_EQ(InstanceTable::CreateInstance(), 1);
    SystemError::ClearLastError();
    EXPECT_FALSE(InstanceTable::DeleteInstance(5));
    EXPECT_EQ(SystemError::GetLastError(), 0xE0000003u);
    EXPECT_EQ(InstanceTable::GetInstance(1, 9), InvalidSlotEntry());
    InstanceSlotEntry inTwo(4, 2);
    EXPECT_TRUE(inTwo.IsRegistered());
    EXPECT_EQ(InstanceTable::FindInstanceOf(&inTwo, 4), 2);
    EXPECT_EQ(InstanceTable::GetInstance(4, 0), nullptr);
}

TEST(ReplicationPseudoGlobal, ValuesPerInstance) {
    PseudoGlobalVariable<uint32> station(0);
    const uint32 before = PseudoGlobalVariableBase::Count();
    EXPECT_NE(PseudoGlobalVariableBase::IndexOf(&station), 0xFFFF);
    station.Set(42);
    EXPECT_EQ(station.Get(), 42u);
    PseudoGlobalVariableBase::SetInstanceCount(3);
    {
        InstanceContextScope scope(2);
        EXPECT_EQ(station.Get(), 0u);
        station.Set(7);
        EXPECT_EQ(station.Get(), 7u);
        station.InitInstance(2);
        EXPECT_EQ(station.Get(), 0u);
    }
    EXPECT_EQ(station.Get(), 42u);
    PseudoGlobalVariableBase::ResetAll();
    EXPECT_EQ(PseudoGlobalVariableBase::GetInstanceCount(), 1u);
    {
        PseudoGlobalVariable<int> other(3);
        EXPECT_EQ(PseudoGlobalVariableBase::Count(), before + 1);
        EXPECT_EQ(PseudoGlobalVariableBase::GetByIndex(PseudoGlobalVariableBase::IndexOf(&other)), &other);
    }
    EXPECT_EQ(PseudoGlobalVariableBase::Count(), before);
}

TEST(ReplicationModuleInitializer, RunsOncePerStartUp) {
    struct Counting : ModuleInitializer {
        explicit Counting(bool marker) : ModuleInitializer(marker) {}
        void Initialize() override { ++runs; ModuleInitializer::TakeNextClassNumber(); }
        int runs = 0;
    };
    Counting a(false), b(true);
    a.Register();
    b.Register();
    a.Register();   // once only
    ModuleInitializer::InitializeAll();
    ModuleInitializer::InitializeAll();
    EXPECT_EQ(a.runs, 1);
    EXPECT_EQ(b.runs, 1);
    // The list runs from its head: b (the boundary) first, then a.
    EXPECT_EQ(ModuleInitializer::GetBoundaryClassNumber(), ModuleInitializer::GetNextClassNumber() - 1);
    EXPECT_EQ(a.GetUseCount(), 2);
    ModuleInitializer::ReleaseAll();
    EXPECT_EQ(a.GetUseCount(), 1);
    ModuleInitializer::ReleaseAll();
    ModuleInitializer::ReleaseAll();   // never below zero
    EXPECT_EQ(a.GetUseCount(), 0);
    ModuleInitializer::InitializeAll();
    EXPECT_EQ(a.runs, 2);
    ModuleInitializer::ReleaseAll();
    ModuleInitializer::MarkTerminated();
    EXPECT_EQ(ModuleInitializer::GetNextClassNumber(), 2u);
}
