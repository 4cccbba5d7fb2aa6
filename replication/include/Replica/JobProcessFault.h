// What a station does once another station of the session faulted: its
// calls to it end, and every object it mastered gets a new master that the
// session's promotion referee elects, so that every survivor applies the
// same change. The referee itself, when its master is the one that faulted,
// is given a new master by every survivor alike, without asking anyone.
#pragma once

#include "replication/Core/Job.h"
#include "replication/Replica/ROHandle.h"

#include <set>
#include <vector>

namespace Replication {

class ObjectStore;
class ProtocolLink;
class ReplicaProtocol;
class ReplicatedObject;
class RMCContext;
class SystemComponent;

// The re-mastering of one object of the faulty station.
class ObjectElection {
public:
    enum State : int32 {
        Ready = 0,
        ElectionInProgress = 1,
        ElectionComplete = 2,
        ConfirmingElection = 3,
        FaultProcessingComplete = 4,
        Declining = 5,
    };

    ObjectElection(ReplicaProtocol& protocol, ReplicatedObject& object);
    ~ObjectElection();
    ObjectElection(const ObjectElection&) = delete;
    ObjectElection& operator=(const ObjectElection&) = delete;

    // Asks the referee, or decides at once for the referee itself.
    void Request();
    // One step of the state machine; whether the state changed.
    bool Advance();
    int32 GetState() const { return m_state; }
    ROHandle GetObject() const { return m_object; }
    ROHandle GetElected() const { return ROHandle(m_elected); }
    uint8 GetElectedSerial() const { return m_serial; }
    // "Ready", …, "FaultProcessingComplete"; "Unknown state" for anything else.
    static const WChar* GetStateName(int32 state);

    // The station every survivor gives the referee to when its master
    // faulted: the first station object, in the store's order, that is not
    // the failed master and whose end point is not faulty, else the local one.
    static ROHandle ChooseRefereeMaster(const ObjectStore& store, ROHandle failedMaster);

private:
    ReplicatedObject* FindObject() const;
    bool RefereeExists() const;
    RMCContext* NewCall(uint16 methodID);
    void ReleaseCall();

    ReplicaProtocol& m_protocol;
    int32 m_state;
    ROHandle m_object;
    ROHandle m_failedMaster;
    uint32 m_elected;
    uint8 m_serial;
    RMCContext* m_call;
    ROHandle m_referee;
};

class JobProcessFault : public Job {
public:
    static constexpr uint32 FirstRunDelayMs = 1500;
    static constexpr uint32 PollPeriodMs = 100;

    JobProcessFault(ProtocolLink* link, ROHandle station);
    ~JobProcessFault() override;
    void Execute() override;
    // The store is being torn down, the local or the faulty station object
    // is gone, or the session is ending.
    bool ShouldAbort(ReplicaProtocol& protocol) const;
    const std::vector<ObjectElection*>& GetElections() const { return m_elections; }

    // The other stations that stay, as this station sees them, apart from
    // the one given.
    static std::vector<uint32> Survivors(const ObjectStore& store, ROHandle faulty, ROHandle except);

private:
    // Starts the elections of the next objects to re-master; false when none.
    bool FindObjectsToRemaster(ReplicaProtocol& protocol);
    void StartElection(ReplicaProtocol& protocol, ReplicatedObject& object);
    void DeleteElections();

    ProtocolLink* m_link;
    ROHandle m_station;
    // A use of the protocol's "Fault processing" for the job's whole life;
    // the job holds a reference, so the use ends even after the protocol.
    SystemComponent* m_faultProcessing;
    bool m_started;
    std::vector<ObjectElection*> m_elections;
    // Every object is elected for once a job: one whose change cannot be
    // applied here would otherwise be found again and again.
    std::set<uint32> m_tried;
};

}  // namespace Replication
