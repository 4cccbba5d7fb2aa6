// A small lock-step class for the simulation's tests and the station
// process: one per-step value (an input) that its master sets for the
// simulation's input step and every station executes at the same step.
#pragma once

#include "replication/Core/Message.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/SyncObject.h"
#include "replication/Replica/SyncSimModule.h"
#include "replication/Replica/SyncValue.h"

namespace ReplicationTest {

using namespace Replication;

class LockStepInput : public SyncObject {
public:
    static constexpr uint8 Values = 2;
    explicit LockStepInput(ROHandle handle) : SyncObject(handle), values({SyncValueDataSet::UInt32Value}) {
        PerformAssociation();
    }
    void AddDatasets(Message& message, uint32 first, uint32 last) const override { values.AddSteps(message, first, last); }
    bool ExtractDatasets(Message& message, uint32 first, uint32 last, uint32 applyFrom) override {
        return values.ExtractSteps(message, first, last, applyFrom);
    }
    bool StepDatasets(uint32 step) override {
        values.Step(step);
        return true;
    }
    void PerformAssociation() override { values.SetAssociatedObject(this); }
    uint32 Current() const { return values.GetCurrent(0); }

    SyncValueDataSet values;
};

class LockStepInputContent : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        message.AddUInt32(static_cast<const LockStepInput&>(object).Current());
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        uint32 v = 0;
        if (!message.ExtractUInt32(v)) return false;
        static_cast<LockStepInput&>(object).values.SetCurrent(0, v);
        return true;
    }
};

// Register after LockStepClasses::Register, whose base it needs.
class LockStepInputClass : public SyncObjectClass {
public:
    LockStepInputClass() : SyncObjectClass(u"LockStepInput", &LockStepClasses::SyncObjectBase()) {
        DataSetDescriptor* dataSet = RegisterDataSet(LockStepInput::Values);
        dataSet->SetUpdateProtocol(new LockStepInputContent);
        dataSet->AddObserver(new ConstantDataSetObserver);
    }
    ReplicatedObject* CreateDO(ROHandle handle) const override { return new LockStepInput(handle); }
};

}  // namespace ReplicationTest
