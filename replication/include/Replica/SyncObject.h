// Base of every object that takes part in the lock-step simulation: it
// carries per-step datasets whose values belong to simulation steps, and
// the number of the simulation run it was made for. The simulation asks it
// to write the values it masters for a range of steps, to read a remote
// station's values for a range of steps, and to execute a step.
#pragma once

#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

class Message;
class ObjectStore;

class SyncObject : public ReplicatedObject {
public:
    // The constant dataset that names the run.
    static constexpr uint8 SyncObjectInfo = 1;

    // The run's number is set by the simulation that makes the object, or
    // arrives with a replica's content.
    explicit SyncObject(ROHandle handle) : ReplicatedObject(handle), m_simulationID(0) {}

    static uint32 GetClassID();
    static bool IsSyncObjectClass(uint32 classID);
    // The object of the handle when it is a lock-step object in the store.
    static SyncObject* Find(const ObjectStore& store, ROHandle handle);

    uint16 GetSimulationID() const { return m_simulationID; }
    void SetSimulationID(uint16 id) { m_simulationID = id; }

    // The step values of the range, dataset after dataset.
    virtual void AddDatasets(Message& message, uint32 first, uint32 last) const {
        (void)message; (void)first; (void)last;
    }
    // Reads what AddDatasets wrote on another station; the steps before
    // applyFrom were applied already and are only read past. False when the
    // message does not hold them.
    virtual bool ExtractDatasets(Message& message, uint32 first, uint32 last, uint32 applyFrom) {
        (void)message; (void)first; (void)last; (void)applyFrom;
        return true;
    }
    virtual bool StepDatasets(uint32 step) { (void)step; return true; }
    // Points every per-step dataset at this object; run as it enters the store.
    virtual void PerformAssociation() {}

    bool DuplicateOnEveryStation() const override { return true; }
    bool IsSystemObject() const override { return true; }
    void OperationCompleted(Operation& operation) override;

private:
    uint16 m_simulationID;
};

// The class of lock-step objects; a derived class numbers its own datasets
// from 2 and passes its base here.
class SyncObjectClass : public ROClass {
public:
    SyncObjectClass(const WChar* name, const ROClass* base);
};

}  // namespace Replication
