// Tries a station's URLs one after the other, each with its share of the
// time-out, until an end point connects; then completes the caller's call
// with success, failure or cancellation.
#pragma once

#include "replication/Core/StepSequenceJob.h"
#include "replication/Core/SystemComponent.h"
#include "replication/Transport/Network.h"

#include <vector>

namespace Replication {

class Buffer;
class ConnectionManager;
class RUDPEndPoint;

class JobConnectEndPoint : public StepSequenceJob {
public:
    JobConnectEndPoint(ConnectionManager* manager, uint32 callID, Buffer* payload, Buffer* response,
                       const StationURLList& urls, RUDPEndPoint** slot, Time deadline);
    ~JobConnectEndPoint() override;

    void BeforeStep() override;
    void PollSuspended() override {}
    void Trace(uint32) override {}

    uint32 GetPerURLTimeout() const { return m_perURLTimeout; }
    const StationURLList& GetURLs() const { return m_urls; }
    std::size_t GetCurrentURLIndex() const { return m_current; }

    void SortURLs();
    void SelectConnectionTechnique();
    void TryConnectViaURLs();
    void TestCurrentURL();
    void PrepareNATTraversal();
    void TryCurrentURL();
    void ProcessConnectionResult();
    void CheckForUpdatedURL();
    void ConnectionSucceeded();
    void ConnectionFailed();
    void ConnectionCancelled();

private:
    static void OnConnected(RUDPEndPoint* endPoint, const Result& result, void* context);
    bool UpdateCurrentURL();
    void ForgetEndPoint();
    void Finish(uint32 state, uint32 code);

    SystemComponent::UseGuard m_use;
    RUDPEndPoint* m_endPoint;
    Result m_connectionResult;
    ConnectionManager* m_manager;
    Time m_deadline;
    uint32 m_perURLTimeout;
    std::vector<Step, LayerAllocator<Step>> m_techniques;
    std::size_t m_current;
    CallContext* m_ownContext;
    uint32 m_callID;
    Buffer* m_payload;
    Buffer* m_response;
    StationURLList m_urls;
    RUDPEndPoint** m_slot;
};

}  // namespace Replication
