// The instance's replicated-object core: the request broker, the station
// connection manager, the object store and the RO protocol over it, the
// listening and terminating flags, the flag that drops queued jobs at
// teardown, and the "ROCore" and "Session" component groups. Registered in
// instance slot 6.
#pragma once

#include "replication/Core/InstanceTable.h"
#include "replication/Core/Job.h"
#include "replication/Replica/JobClearTheStore.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Transport/ProtocolRequestBroker.h"

namespace Replication {

class ReplicaProtocol;
class RUDPTransport;
class StationConnectionManager;
class SystemComponentGroup;

class ROCore : public RootObject {
public:
    static constexpr uint32 SessionGroupSlot = 0;
    static constexpr uint32 ROCoreGroupSlot = 1;

    ROCore();
    ~ROCore();
    ROCore(const ROCore&) = delete;
    ROCore& operator=(const ROCore&) = delete;
    static ROCore* GetCurrent();
    // Adds the "ROCore" and then the "Session" group to the instance's components.
    static void RegisterComponentGroups();

    ProtocolRequestBroker& GetBroker() { return m_broker; }
    StationConnectionManager* GetStationConnectionManager() const { return m_stations; }
    ObjectStore& GetStore() { return m_store; }
    ReplicaProtocol* GetProtocol() const { return m_protocol; }
    // The reliable transport station connections go through.
    void AddStationTransport(RUDPTransport* transport);
    // The call register's expiry runs from start-up to teardown.
    void StartCallExpiry();
    void StopCallExpiry();
    void StopListening() { m_listening = false; }
    bool IsListening() const { return m_listening; }
    // The objects are terminated too: messages that still arrive are dropped.
    void SetTerminating();
    bool IsTerminating() const { return m_terminating; }
    void SetDropQueuedJobs(bool on) { m_dropQueuedJobs = on; }
    bool DropsQueuedJobs() const { return m_dropQueuedJobs; }
    // Something went wrong that leaves the core's state in doubt.
    void SignalError();
    bool IsCorrupted() const { return m_corrupted; }

private:
    InstanceSlotEntry m_slot;
    ProtocolRequestBroker m_broker;
    StationConnectionManager* m_stations;
    ObjectStore m_store;
    ReplicaProtocol* m_protocol;
    bool m_listening;
    bool m_terminating;
    bool m_dropQueuedJobs;
    bool m_corrupted = false;
};

}  // namespace Replication
