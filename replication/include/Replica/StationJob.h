// The jobs the station manager runs for one station at a time: connecting
// it (trying each way of reaching it in turn, then making sure its station
// object is a complete replica) and disconnecting it.
#pragma once

#include "replication/Core/Result.h"
#include "replication/Core/StepSequenceJob.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Replica/ROHandle.h"
#include "replication/Transport/Network.h"

#include <vector>

namespace Replication {

class FetchContext;
class RMCContext;
class Operation;
class RUDPEndPoint;
class StationManager;

class StationJob : public StepSequenceJob {
public:
    StationJob(const WChar* name, StationManager& manager, ROHandle station);
    ~StationJob() override;

    ROHandle GetStation() const { return m_station; }
    StationManager& GetManager() const { return m_manager; }
    void RequestCancel() { m_cancelRequested = true; }
    bool IsCancelRequested() const { return m_cancelRequested; }
    virtual bool IsConnectionJob() const = 0;
    // 2 for a connection, 0 for a disconnection.
    virtual uint32 GetConnectionState() const = 0;
    // The manager is going: the job never reports to it.
    void ForgetManager() { m_released = true; }

protected:
    // Tells the manager now that the job is over (once).
    void ReleaseFromManager();
    bool IsReleasedFromManager() const { return m_released; }

private:
    StationManager& m_manager;
    ROHandle m_station;
    bool m_cancelRequested;
    bool m_released;
};

class JobConnectStation : public StationJob {
public:
    static constexpr uint32 ConnectionTimeoutMs = 30000;
    static constexpr uint32 IncomingRetryMs = 100;
    static constexpr uint32 IncomingAttempts = 1;
    static constexpr uint32 WaitingAttempts = 10;
    static constexpr uint32 StationFetchTimeoutMs = 2000;
    static constexpr uint32 URLPollMs = 50;

    JobConnectStation(StationManager& manager, ROHandle station);
    ~JobConnectStation() override;
    bool IsConnectionJob() const override { return true; }
    uint32 GetConnectionState() const override { return 2; }
    void BeforeStep() override;

    // A job that waits for this connection: run once the station is
    // connected, completed when it cannot be. Takes a reference.
    void AddWaitingJob(Job* job);
    // The operation, run once the station is connected.
    void AddWaitingOperation(const Operation& operation);
    // The step trace, for tests.
    const std::vector<const WChar*>& GetStepTrace() const { return m_trace; }

private:
    void SelectConnectionTechnique();
    void TryConnectViaUndelete();
    void TryConnectViaInitialEndPoint();
    void TryConnectViaIncomingEndPoint();
    void TryWaitingForIncomingEndPoint();
    void TryConnectViaIncomingEndPointImpl();
    void ProcessIncomingConnectionResult();
    static void OnHandshake(RUDPEndPoint* endPoint, const Result& result, void* context);
    void TryConnectViaURLs();
    void RetrieveURLs();
    void WaitForURLs();
    void PrepareURLs();
    void DirectConnectViaURLs();
    void ProcessConnectionResult();
    void CompleteConnection();
    void ConnectOrphanStation();
    void ProcessConnectOrphanResult();
    void ConnectionSucceeded();
    void ConnectionCancelled();
    void ConnectionFailed();
    void RetryIncomingOrNext();
    void ForgetFoundEndPoint();

    SystemComponent::UseGuard m_use;
    RUDPEndPoint* m_found;
    Result m_handshake;
    std::vector<Job*> m_waiting;
    bool m_completing;
    std::vector<Step> m_techniques;
    StationURLList m_urls;
    CallContext* m_connection;
    uint32 m_incomingLeft;
    FetchContext* m_fetch;
    RMCContext* m_urlCall;
    std::vector<const WChar*> m_trace;
};

// Takes a station out of this station's world without losing what it
// sent: its object leaves the store, the layer's components let go of it,
// and once only the job holds it an end-of-stream marker goes through the
// local message queue behind everything already received from it; only
// then is its end point closed.
class Station;

class JobDisconnectStation : public StationJob {
public:
    static constexpr uint32 RetryMs = 100;
    static constexpr uint32 DisconnectTimeoutMs = 5000;

    JobDisconnectStation(StationManager& manager, ROHandle station);
    ~JobDisconnectStation() override;
    bool IsConnectionJob() const override { return false; }
    uint32 GetConnectionState() const override { return 0; }
    void BeforeStep() override;

    // The marker queued for the station was processed.
    void EndOfStreamReceived();
    // The step trace, for tests.
    const std::vector<const WChar*>& GetStepTrace() const { return m_trace; }

private:
    void Init();
    void DeleteMainReference();
    void ReleaseSystemReferences();
    void WaitForLastReference();
    void QueueEOS();
    void WaitForEOS();
    void InitiateDisconnection();
    void CompleteDisconnection();
    void WaitForCancellationComplete();
    void CompleteCancellation();
    static void OnDisconnected(RUDPEndPoint* endPoint, const Result& result, void* context);

    Station* m_object;
    RUDPEndPoint* m_endPoint;
    std::vector<const WChar*> m_trace;
};

}  // namespace Replication
