// The session master's half of a join, one job per JOIN_REQUEST: check
// that this station takes members and that the joiner's layer and
// application match, number and create the joiner's station object, finish
// the connection back to it, welcome it with the session's URL table, hand
// it the mastership of its own station object, and wait until it reports
// itself participating. Refusals the joiner must learn of answer a denial;
// failures of the machinery end the job without a word.
#pragma once

#include "replication/Core/Result.h"
#include "replication/Core/StepSequenceJob.h"
#include "replication/Replica/AuthenticationInfo.h"
#include "replication/Replica/ROHandle.h"

namespace Replication {

class ProtocolLink;
class ReplicaProtocol;
class RUDPEndPoint;
class JoinSessionOperation;
class Station;

class JobProcessJoinRequest : public StepSequenceJob {
public:
    static constexpr uint32 RetryMs = 50;
    static constexpr uint32 ConnectionTimeoutMs = 30000;
    static constexpr uint8 WelcomeCode = 1;
    static constexpr uint8 DeniedCode = 3;

    // Takes a use of the end point the request came on.
    JobProcessJoinRequest(ReplicaProtocol& protocol, RUDPEndPoint* endPoint, const AuthenticationInfo& authentication,
                          const StationIdentification& identification);
    ~JobProcessJoinRequest() override;
    // Joins are no longer processed here: the local station is leaving.
    static bool JoinProcessingEnded(ReplicaProtocol& protocol);
    void BeforeStep() override;
    ROHandle GetNewStation() const { return m_station; }

private:
    void ReceivedRequest();
    void CheckStationState();
    void AuthenticateRequest();
    void CreateStation();
    void ApproveJoinOperation();
    void InitiateConnection();
    static void OnConnected(RUDPEndPoint* endPoint, const Result& result, void* context);
    void CompleteConnection();
    void WelcomeStation();
    void MigrateStation();
    void DuplicateOnSessionMaster();
    void WaitForParticipating();
    void AddStationToSession();
    void JoinSuccess();
    void JoinDenied();
    void JoinFailed();
    void DeleteStation();
    ReplicaProtocol* GetProtocol() const;
    Station* FindStation() const;

    ProtocolLink* m_link;
    RUDPEndPoint* m_endPoint;
    AuthenticationInfo m_authentication;
    StationIdentification m_identification;
    ROHandle m_station;
    // The joiner's station object until it is published.
    Station* m_pendingStation = nullptr;
    JoinSessionOperation* m_join = nullptr;
    bool m_connectFailed;
    bool m_participatingReached;
    // A use of the protocol's "Join processing" for the job's whole life.
    bool m_coreUse = false;
};

}  // namespace Replication
