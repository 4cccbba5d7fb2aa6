// A station's game events for the lock-step game: the bridge posts each
// event into its own station's object for the step whose input is being
// collected, the events travel with that step's data, and every station
// takes them out, in posting order, once it has executed the step.
#pragma once

#include "netbridge/Zanthe/GameRecords.h"
#include "replication/Replica/SyncObject.h"
#include "replication/Replica/SyncQueue.h"

namespace GameNet {

class SyncEvent : public Replication::SyncObject {
public:
    static constexpr Replication::uint8 EventQueueID = 2;

    explicit SyncEvent(Replication::ROHandle handle);
    static uint32 GetClassID();

    // Appends the event to the step's slot; false when the slot is full.
    bool Post(const EventInfo& event, uint32 step);
    // The oldest event of the executed steps; false when none is left.
    bool TakeNext(EventInfo& event);

    Replication::SyncQueueDataSet m_EventQueue;

    void AddDatasets(Replication::Message& message, uint32 first, uint32 last) const override;
    bool ExtractDatasets(Replication::Message& message, uint32 first, uint32 last, uint32 applyFrom) override;
    bool StepDatasets(uint32 step) override;
    void PerformAssociation() override;
    bool IsSystemObject() const override { return false; }
};

}  // namespace GameNet
