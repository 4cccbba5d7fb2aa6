// The engine's side of a lock-step co-operative game: it sets the session's
// simulation up with the game's parameters, makes each player's input and
// event objects, gives the main loop its three calls per frame (the fixed
// frame time, the step's preparation and the wait for it), posts and
// applies the game events, feeds the simulation the actors' checksum every
// step, and stops and releases everything at the end.
#pragma once

#include "netbridge/Bridge/StateTrace.h"
#include "netbridge/Zanthe/GameRecords.h"
#include "replication/Replica/ROHandle.h"

#include <vector>

namespace Replication {
class ObjectStore;
class ReplicaProtocol;
class SyncSim;
}  // namespace Replication

namespace GameNet {

class LockStepHost;
class NetPlayerInput;
class SyncEvent;

class LockStepPlay {
public:
    static constexpr float DefaultDelta = 1.0f / 30.0f;
    // A step is "sync-running" once this many have completed; before that a
    // missing peer step is waited for without a limit.
    static constexpr uint32 StepsBeforeRunning = 5;
    static constexpr double FirstStepsWaitLimit = 30.0;
    static constexpr double WaitLimit = 10.0;
    static constexpr uint32 MaxPlayers = 2;
    // What the wait answers the main loop.
    enum WaitResult { WaitLost = 0, WaitStepped = 1, WaitEnded = 2 };

    LockStepPlay(Replication::ReplicaProtocol& protocol, LockStepHost& host);
    ~LockStepPlay();
    LockStepPlay(const LockStepPlay&) = delete;
    LockStepPlay& operator=(const LockStepPlay&) = delete;

    Replication::ObjectStore& GetStore() const;
    Replication::ReplicaProtocol& GetProtocol() const { return m_protocol; }
    // The session's simulation while one is set up here.
    Replication::SyncSim* GetSimulation() const;

    // Creates the run of that many stations and waits for it (up to the
    // time-out); true when the simulation is set up, false while its run is
    // still initialising.
    bool Setup(uint32 stations, uint32 timeoutMs);
    bool IsMultiPlayerLockStep() const { return m_multiPlayer; }
    // The next player's input object and then its event object, made here
    // for this station's player or awaited from the partner's; null after
    // the second player or when it does not come in time.
    NetPlayerInput* CreateSessionSyncObjects(uint32 timeoutMs = 20000);
    // Sets the game's parameters and starts the run once; false when some
    // player's objects have not arrived.
    bool Create();

    float FixedDelta();
    void BeginStep();
    WaitResult WaitStep();
    bool Stop();
    void ReleaseSyncObjects();

    // Posts an event of this station for the step whose input is being
    // collected; dropped between the step's preparation and the end of its
    // wait, and a noise also from the wait to the end of the next pump.
    bool PostSyncEvent(uint8 kind, const void* payload);
    bool PostPauseEvent(bool paused);
    // The frame's pump: the step counter, then the executed steps' events,
    // object by object in the order of the event objects.
    void Tick();

    // The actor's truncated location (or the property's value the trace
    // names) adds to the state checksum of the step.
    void AddActorChecksum(const char* actor, const float location[3], bool primary, const char* property = "Location");
    void AddActorChecksumInt(const char* actor, const Replication::int32 location[3], bool primary, const char* property = "Location");
    void ClearSyncReferences() { m_accumulator = 0; }
    uint32 GetActorChecksum() const { return m_accumulator; }
    void SetSyncRunning(bool on);
    bool IsSyncRunning() const { return m_syncRunning; }
    bool IsStepBegun() const { return m_stepBegun; }
    bool IsWaiting() const { return m_waiting; }
    void RequestEnd() { m_endRequested = true; }
    uint32 GetStepCounter() const { return m_stepCounter; }
    uint32 GetPauseBlock() const { return m_pauseBlock; }

    const std::vector<Replication::ROHandle>& GetPlayerInputs() const { return m_inputs; }
    const std::vector<Replication::ROHandle>& GetSyncEvents() const { return m_events; }
    NetPlayerInput* FindPlayerInput(uint32 index) const;
    StateTrace& GetTrace() { return m_trace; }

private:
    template <typename Done>
    bool PumpUntil(Done done, uint32 timeoutMs);
    Replication::ROHandle CreateObject(uint32 classID, uint32 index, uint32 timeoutMs);
    WaitResult Lose();
    void AddToChecksum(const char* actor, const char* property, const Replication::int32 values[3]);

    Replication::ReplicaProtocol& m_protocol;
    LockStepHost& m_host;
    bool m_setUp = false;
    bool m_multiPlayer = false;
    bool m_stepBegun = false;
    bool m_waiting = false;
    bool m_syncRunning = false;
    bool m_endRequested = false;
    uint32 m_successes = 0;
    uint32 m_stepCounter = 0;
    uint32 m_accumulator = 0;
    uint32 m_pauseBlock = 0;
    float m_delta = DefaultDelta;
    std::vector<Replication::ROHandle> m_inputs;
    std::vector<Replication::ROHandle> m_events;
    StateTrace m_trace;
};

}  // namespace GameNet
