// Empties the object store when this station leaves the session, in an
// order that keeps the session usable for the stations that stay: no new
// members, the leave agreed with the session master, only the messages
// still needed, the application's objects first, then the layer's own group
// by group, the session handed on when this station masters it, the
// station manager shut down, and the stations last. Master copies the
// others still need go to another participant instead of being deleted.
#pragma once

#include "replication/Core/Job.h"
#include "replication/Core/Time.h"
#include "replication/Replica/ROHandle.h"

namespace Replication {

class RMCContext;
class ReplicaProtocol;
class ReplicatedObject;
class SessionDiscoveryTable;

class JobClearTheStore : public Job {
public:
    static constexpr uint32 RetryMs = 50;
    static constexpr uint32 DefaultTimeoutMs = 30000;
    static constexpr uint32 DefaultConnectionTimeoutMs = 30000;
    static constexpr uint32 ConnectionTimeoutMarginMs = 5000;
    static constexpr uint32 RemainingObjectLimitMs = 120000;
    static constexpr uint32 LastStep = 12;

    // The instance's RO core's protocol (nothing to clear without one).
    JobClearTheStore();
    explicit JobClearTheStore(ReplicaProtocol* protocol);
    ~JobClearTheStore() override;
    void Execute() override;

    // 0 lets a step take as long as it needs, but for a store that keeps an
    // application object or a station, which is given up after two minutes.
    void SetTimeout(uint32 ms) { m_timeoutMs = ms; }
    void SetConnectionTimeout(uint32 ms) { m_connectionTimeoutMs = ms; }
    // Where the session is withdrawn from once it was handed on.
    void SetDiscovery(SessionDiscoveryTable* discovery) { m_discovery = discovery; }

    uint32 GetStep() const { return m_step; }
    // The watchdog ended the job: the objects left stay in the store.
    bool HasGivenUp() const { return m_gaveUp; }

private:
    enum Group : uint32 { UserObjects, CoreObjects, WellKnownObjects, StationMasters, SessionObject, AllStations };

    void RunStep();
    void Advance();
    bool Watchdog();
    void GiveUp();
    bool ReleaseGroup(Group group);
    bool InGroup(Group group, const ReplicatedObject& object) const;
    void LetMasterLeave(ReplicatedObject& object);
    // The first other connected participant of an ordinary process type.
    ROHandle FindHeir() const;
    bool SynchronizeTermination();
    void CloseSession();
    void MarkLocalStationLeaving();
    bool HandOverSession();

    ReplicaProtocol* m_protocol;
    SessionDiscoveryTable* m_discovery;
    uint32 m_step;
    Time m_stepStart;
    RMCContext* m_terminationCall;
    bool m_terminationResult;
    uint32 m_timeoutMs;
    uint32 m_connectionTimeoutMs;
    bool m_gaveUp;
};

}  // namespace Replication
