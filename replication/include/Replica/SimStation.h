// Each station's own lock-step object: it publishes, step by step, the
// rate the station can sustain and its worst round trip (which drive the
// simulation's pacing and latency) and six checksums (which detect a
// diverged simulation). Its remote method QueueSteps carries the step
// values of every lock-step object a station masters to each other station;
// the receiver queues the ranges on its replica of the sender's object and
// applies them strictly in step order.
#pragma once

#include "replication/Replica/SyncObject.h"
#include "replication/Replica/SyncValue.h"

#include <vector>

namespace Replication {

class Message;
class ObjectStore;
class ReplicaProtocol;

class SimStation : public SyncObject {
public:
    static constexpr uint8 StateChecksum = 2;
    static constexpr uint8 StationInfo = 3;
    // Members of the station info in declaration order (step-mask bits).
    enum InfoMember : uint32 { StepFrequency = 0, MaxRTT = 1, MinBandwidth = 2 };
    // Checksum indices: 0 to 4 the user checksums, 5 the simulation's.
    static constexpr uint32 UserChecksumCount = 5;
    static constexpr uint32 SimulationChecksum = 5;
    // The widest range one QueueSteps may cover: the step slots hold 40 steps.
    static constexpr uint32 MaxStepSpan = SyncValueDataSet::SlotCount;
    // Ranges waiting for a gap to fill; past this the range furthest ahead
    // is dropped (the sender resends from what was acknowledged).
    static constexpr uint32 MaxQueuedRanges = 64;
    // What a station without a connection reports as its round trip.
    static constexpr uint16 NoRoundTrip = 0xFFFF;

    explicit SimStation(ROHandle handle);
    ~SimStation() override;

    static uint32 GetClassID();
    static uint16 QueueStepsID();
    // The simulation station this station masters, or null.
    static SimStation* FindLocal(const ObjectStore& store);
    // Every simulation station in the store, in handle order.
    static std::vector<SimStation*> All(const ObjectStore& store);

    // Sends the step values of every lock-step object this station masters
    // for steps first..last to the station that the remote simulation
    // station represents (one-way, unreliable). False when nothing went.
    bool SendQueueSteps(ReplicaProtocol& protocol, const SimStation& remote, uint32 first, uint32 last) const;
    // The receiver's side of QueueSteps, on the replica of the sender's
    // object; takes the step data. False (the data is dropped) when the
    // range is backwards or wider than MaxStepSpan, or when the queue is
    // full and every queued range starts before this one. A range wholly
    // applied already is taken and dropped.
    bool Enqueue(uint32 acknowledged, uint32 first, uint32 last, Message* data);
    // Applies the queued ranges in step order up to the first gap. Only
    // lock-step objects mastered by this object's station take values, and
    // received-up-to never moves back: steps already applied are skipped.
    void DeliverQueuedSteps(const ObjectStore& store);
    uint32 GetQueuedRangeCount() const { return static_cast<uint32>(m_ranges.size()); }

    uint32 GetChecksum(uint32 index) const;
    // Whether every simulation station in the store has this one's current
    // value of the checksum.
    bool CompareChecksum(const ObjectStore& store, uint32 index) const;

    // Values of the simulation's input step; the simulation decides whether
    // they may be recorded (this station masters the object, the run has
    // not ended).
    void SetStepFrequency(uint32 step, uint32 value);
    void SetMaxRTT(uint32 step, uint16 value);
    // Records accumulator + c and clears the accumulator.
    void SetSimulationChecksum(uint32 step, uint32 c, bool record);
    void AddUserChecksum(uint32 step, uint32 index, uint32 value, bool record);
    // During playback: whether the value is the recorded one (the step's
    // slot when set, else the last value); it becomes the last value.
    bool CheckUserChecksum(uint32 step, uint32 index, uint32 value);
    // The largest round trip to the remote stations, a station without a
    // connection counting as NoRoundTrip.
    static uint16 MeasureMaxRTT(const ReplicaProtocol& protocol);

    uint32 GetAcknowledgedStep() const { return m_acknowledged; }
    uint32 GetReceivedUpTo() const { return m_receivedUpTo; }
    SyncValueDataSet& GetStationInfo() { return m_info; }
    SyncValueDataSet& GetStateChecksum() { return m_checksums; }
    const SyncValueDataSet& GetStationInfo() const { return m_info; }
    const SyncValueDataSet& GetStateChecksum() const { return m_checksums; }

    void AddDatasets(Message& message, uint32 first, uint32 last) const override;
    bool ExtractDatasets(Message& message, uint32 first, uint32 last, uint32 applyFrom) override;
    bool StepDatasets(uint32 step) override;
    void PerformAssociation() override;

private:
    struct Range {
        uint32 first;
        uint32 last;
        Message* data;
    };
    void Apply(const ObjectStore& store, const Range& range);

    SyncValueDataSet m_checksums;
    SyncValueDataSet m_info;
    std::vector<Range, LayerAllocator<Range>> m_ranges;
    uint32 m_acknowledged = 0;
    uint32 m_receivedUpTo = 0;
    uint32 m_accumulator = 0;
};

// The class of simulation stations, with the callee side of QueueSteps.
class SimStationClass : public SyncObjectClass {
public:
    explicit SimStationClass(const ROClass* base);
    ReplicatedObject* CreateDO(ROHandle handle) const override;
    bool CallMethod(Replication::CallMethod& call) const override;

private:
    uint16 m_queueStepsID;
};

}  // namespace Replication
