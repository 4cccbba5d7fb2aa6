// The station's connection manager: the connection manager whose end points
// report to the instance's request broker, with its own component state so
// that the teardown can terminate it.
#pragma once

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

private:
    SystemComponent* m_state;
};

}  // namespace Replication
