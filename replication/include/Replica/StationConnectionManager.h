// The station's connection manager: every station connection is opened,
// closed and accepted through it. An incoming request must carry the
// connection data (the requester's station handle, then the handle of the
// station it believes it reaches); the end point then serves the requester.
#pragma once

#include "replication/Replica/ROHandle.h"
#include "replication/Transport/ConnectionManager.h"

namespace Replication {

class StationConnectionManager : public ConnectionManager {
public:
    explicit StationConnectionManager(EndPointListener* listener);
    ~StationConnectionManager() override;
    void SetEnabled(bool on) { SetAccepting(on); }
    bool IsEnabled() const { return IsAccepting(); }
    uint32 Terminate();
    uint32 GetState() const;
    SystemComponent* GetStationComponent() const { return m_state; }
    // The handle a requester must believe it reaches (0 accepts any).
    void SetLocalStation(ROHandle station) { m_localStation = station; }

    // False (logged) for missing or unreadable data, or data meant for
    // another station; else the requester's handle.
    static bool CheckConnectionData(const Buffer* data, ROHandle localStation, ROHandle& requester);

private:
    static bool AcceptRequest(void* context, Buffer* request, Buffer* response, RUDPEndPoint* endPoint);
    SystemComponent* m_state;
    ROHandle m_localStation;
};

}  // namespace Replication
