// The lock-step simulation of a session: every station runs the same
// simulation step by step from the same inputs. Inputs are the per-step
// values of lock-step objects; each station sets those it masters for an
// input step a little ahead, sends them once the input step has moved past
// them, and executes a step only when every other station's values for it
// have arrived. Steps are paced to a common frequency, inputs are collected
// as far ahead as the worst round trip needs, and a checksum of each
// station's state travels with its inputs so that a diverged simulation is
// caught a few steps later. One well-known object per session, duplicated
// onto every station; the owner (the engine) drives it once per frame.
#pragma once

#include "replication/Core/RandomGenerator.h"
#include "replication/Core/RunningAverage.h"
#include "replication/Core/Time.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicatedObject.h"

#include <vector>

namespace Replication {

class CallContext;
class Message;
class ObjectStore;
class ReplicaProtocol;
class SimStation;
class SyncSimReplayLog;
class ReplayFileSystem;

enum class SyncSimState : uint8 { Idle = 0, Initialising = 1, Ready = 2, Running = 3, Stopping = 4, Ended = 5, Failed = 6 };

enum class StepResult : uint8 {
    Stepped = 0,
    TooEarly = 1,
    Waiting = 2,
    ChecksumMismatch = 3,
    PlaybackEnd = 4,
    Divergence = 5,
    Ended = 6,
};

// The queued step ranges of one run: range k lives in entry k modulo 20,
// and a resend starts from the newest range a peer has not yet confirmed.
class StepWindow {
public:
    static constexpr uint32 RingSize = 20;
    struct Range {
        uint32 first;
        uint32 last;
    };
    uint32 GetIndex() const { return m_index; }
    void SetIndex(uint32 index) { m_index = index; }
    Range& At(uint32 k) { return m_ring[k % RingSize]; }
    const Range& At(uint32 k) const { return m_ring[k % RingSize]; }
    // The range to resend to a peer that confirmed steps up to acknowledged:
    // from the newest held range whose first step it lacks, never reaching
    // back further than the ring holds.
    uint32 FindResendStart(uint32 acknowledged) const;
    Time deadline;
    uint32 deadlineStep = 0;

private:
    uint32 m_index = 0;
    Range m_ring[RingSize] = {};
};

class SyncSim : public ReplicatedObject {
public:
    static constexpr uint8 Attributes = 1;
    // What the session clock's pulse period becomes during a run: in effect
    // no more clock synchronisation while lock-step play goes on.
    static constexpr int32 RunPulsePeriod = 100000000;

    explicit SyncSim(ROHandle handle);
    ~SyncSim() override;

    static uint32 GetClassID();
    static ROHandle GetWellKnownHandle();
    static SyncSim* GetInstance(const ObjectStore& store);

    // Set-up: each works only in Ready and answers false otherwise.
    bool SetMaxLatency(uint32 ms);
    bool SetMinLatency(uint32 ms);
    bool SetMaxStepFrequency(uint32 hz);
    bool SetStepFrequency(uint32 hz);
    bool SetAdaptive(bool on);
    bool SetRedundancy(uint32 ranges);

    // Starts a run of n stations: the call completes (success) once every
    // station's simulation station is in the store, and the state is Ready.
    bool Create(ReplicaProtocol& protocol, CallContext& call, uint32 stations);
    bool CreateAndWait(ReplicaProtocol& protocol, uint32 stations, uint32 timeoutMs);
    // False until every lock-step object of the run has arrived.
    bool Start(ReplicaProtocol& protocol, Time now);
    // The once-per-step work and the window check: true when every remote
    // station's values for the next step are in.
    bool PrepareStep(ReplicaProtocol& protocol, Time now);
    StepResult Step(ReplicaProtocol& protocol, Time now);
    bool Stop();
    // Only in Ended or Failed; the caller repeats it until it answers true
    // (the run's objects of other stations must be gone first).
    bool Terminate(ReplicaProtocol& protocol);
    void SetDivergence() { m_divergence = true; }

    // The replay log: only in Idle and with no log open. Recording writes
    // the values of the objects this station masters at every step;
    // playback feeds them back into the same objects. False (and no log)
    // when the file cannot be opened, or for playback when its header is
    // not a replay log's.
    bool StartRecording(ReplayFileSystem& fileSystem, const WChar* name);
    bool StartPlayback(ReplayFileSystem& fileSystem, const WChar* name);
    bool IsRecording() const { return m_replayLog && !m_playback; }
    bool IsPlayingBack() const { return m_replayLog && m_playback; }
    void CloseReplayLog();
    // Feeds one step record of a log (current step, input step, then each
    // object's handle and values for the input step) into the objects this
    // station masters; false, with the rest unread, at the first object that
    // is missing, not mastered here, or whose values are damaged.
    static bool ApplyReplayStep(const ObjectStore& store, Message& record);

    // The handle of the next lock-step object of the run for a station:
    // made and published here for the local station, only named for any
    // other (which makes it itself). Handle 0 in the wrong state.
    ROHandle CreateSyncObject(ReplicaProtocol& protocol, uint32 classID, ROHandle station);
    bool DeleteSyncObject(ReplicaProtocol& protocol, ROHandle handle);
    // The station object at that place in handle order; 0 past the end.
    static ROHandle GetStationAt(const ObjectStore& store, uint32 index);

    uint32 GetRandom(uint32 n) { return m_random.Next(n); }
    float GetRandomReal(float scale);
    // The local simulation station adds the value to its accumulator and
    // records it as that user checksum of the input step.
    void AddUserChecksum(ReplicaProtocol& protocol, uint32 index, uint32 value);
    bool CompareUserChecksum(const ObjectStore& store, uint32 index) const;

    SyncSimState GetState() const { return m_state; }
    uint32 GetCurrentStep() const { return m_currentStep; }
    uint32 GetInputStep() const { return m_inputStep; }
    uint32 GetEndStep() const { return m_endStep; }
    uint32 GetStepFrequency() const { return m_frequency; }
    uint32 GetStepFrequencyTarget() const { return m_frequencyTarget; }
    uint32 GetLatency() const { return m_latency; }
    uint32 GetRedundancy() const { return m_redundancy; }
    uint32 GetExpectedStationCount() const { return m_expectedStations; }
    uint8 GetSyncObjectCount() const { return m_syncObjects; }
    Time GetSimulationTime() const { return m_simulationTime; }
    void SetSimulationTime(Time t) { m_simulationTime = t; }
    uint32 GetRNGSeed() const { return m_seed; }
    uint16 GetSimulationID() const { return m_simulationID; }
    void SetAttributes(uint32 seed, uint16 simulationID) { m_seed = seed; m_simulationID = simulationID; }
    const StepWindow* GetWindow() const { return m_window; }
    // Steps in k = latency / step duration, rounded up, at least 1.
    static uint32 LatencyInSteps(uint32 latencyMs, uint32 frequency);
    // Latency from the worst round trip: R/8 + R/2 within the bounds.
    static uint32 LatencyFromRTT(uint32 rtt, uint32 minimum, uint32 maximum);

    bool SurvivesMasterFault() const override { return true; }
    bool SurvivesMasterLeaving() const override { return true; }
    bool DuplicateOnEveryStation() const override { return true; }
    bool IsSystemObject() const override { return true; }

    // The JobInitialize's end: every station's simulation station is here.
    void MarkReady() { m_state = SyncSimState::Ready; }

private:
    void AdvanceInputStep();
    void UpdateRateAverage(float sample);
    void RecordStationInfo(ReplicaProtocol& protocol, SimStation& local);
    bool WindowCheck(ReplicaProtocol& protocol, Time now, uint32 current, uint32 lastToQueue);
    void SendRanges(ReplicaProtocol& protocol, uint32 a, uint32 b);
    void Resend(ReplicaProtocol& protocol, uint32 index);
    void Adapt(const ObjectStore& store);
    uint32 CountSyncObjects(const ObjectStore& store, int32 simulationID) const;
    uint32 StepDuration() const { return 1000 / (m_frequency ? m_frequency : 1); }
    void ResetRun();
    bool OpenReplayLog(ReplayFileSystem& fileSystem, const WChar* name, bool playback);
    void WriteStepRecord(const ObjectStore& store);
    void ReadStepRecord(const ObjectStore& store);

    // Replicated.
    uint32 m_seed;
    uint16 m_simulationID;
    // Local.
    uint32 m_expectedStations = 0;
    uint8 m_syncObjects = 0;
    Time m_simulationTime;
    uint32 m_currentStep = 1;
    uint32 m_inputStep = 0;
    uint32 m_endStep = 0;
    SyncSimState m_state = SyncSimState::Idle;
    Time m_lastStepTime;
    Time m_nextStepTime;
    uint32 m_frequency = 30;
    uint32 m_frequencyTarget = 30;
    uint32 m_maxFrequency = 60;
    uint32 m_measuredInterval = 0;
    uint32 m_minLatency = 100;
    uint32 m_maxLatency = 200;
    uint32 m_latency = 150;
    uint32 m_redundancy = 1;
    uint32 m_lastPrepared = 0;
    RunningAverage m_rate;
    RandomGenerator m_random;
    StepWindow* m_window = nullptr;
    bool m_divergence = false;
    bool m_adaptive = true;
    bool m_playback = false;
    SyncSimReplayLog* m_replayLog = nullptr;
};

// The class of the simulation object, with its attribute dataset.
class SyncSimClass : public ROClass {
public:
    explicit SyncSimClass(const ROClass* base);
    ReplicatedObject* CreateDO(ROHandle handle) const override;
};

}  // namespace Replication
