// The joining station's half of a join: connect to the session master, ask
// to be admitted, wait for the welcome, then wait until everything a
// participating station needs has arrived. The caller's call context
// learns the outcome: success with code 1, or failure with 2 (failed) or
// 3 (denied).
#pragma once

#include "replication/Core/Result.h"
#include "replication/Core/StepSequenceJob.h"
#include "replication/Replica/ROHandle.h"
#include "replication/Transport/Network.h"

namespace Replication {

class ObjectStore;
class ProtocolLink;
class ReplicaProtocol;
class RUDPEndPoint;

class JobJoinSession : public StepSequenceJob {
public:
    static constexpr uint32 ConnectionTimeoutMs = 30000;
    static constexpr uint32 ResponsePollMs = 50;
    // Runs of the job after which no answer counts as none.
    static constexpr uint32 ResponseLimit = 200;
    // Join statuses and outcomes.
    enum Status : uint8 { NoAnswer = 0, Welcome = 1, ParticipantsAccepted = 4, ParticipantsRefused = 5 };
    enum Outcome : uint32 { Pending = 0, Joined = 1, Failed = 2, Denied = 3 };

    // The URLs are copied and normalised (default port, stream and sid 1);
    // the job becomes the protocol's pending join.
    JobJoinSession(ReplicaProtocol& protocol, const StationURLList& urls, CallContext* caller);
    ~JobJoinSession() override;

    // The master's answer, from the protocol's JOIN_RESPONSE handler.
    void DeliverWelcome(ROHandle assigned, ROHandle master);
    void SetJoinStatus(uint8 status) { m_status = status; }
    uint8 GetJoinStatus() const { return m_status; }
    uint32 GetOutcomeCode() const { return m_outcome.GetCode(); }
    const StationURLList& GetURLs() const { return m_urls; }
    RUDPEndPoint* GetMasterEndPoint() const { return m_master; }

    // Whether every registered class's generator object is in the store:
    // the last thing a join waits for.
    static bool HasEveryGenerator(const ObjectStore& store);

private:
    void InitiateConnection();
    void ProcessConnectionResult();
    void SendGetParticipantsRequest();
    void SendJoinRequest();
    void WaitForResponse();
    void ProcessWelcome();
    void WaitForJoinTermination();
    void JoinSuccess();
    void JoinFailed();
    void JoinDenied();
    void InitiateDisconnect();
    void CompleteDisconnect();
    void CompleteJob();
    ReplicaProtocol* GetProtocol() const;

    ProtocolLink* m_link;
    StationURLList m_urls;
    RUDPEndPoint* m_master;
    bool m_closing = false;
    uint8 m_status;
    ROHandle m_assigned;
    ROHandle m_masterStation;
    CallContext* m_caller;
    CallContext* m_connection;
    CallContext* m_disconnection;
    Result m_outcome;
};

}  // namespace Replication
