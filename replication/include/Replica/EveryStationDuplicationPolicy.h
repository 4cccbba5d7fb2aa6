// Watches a station's completed operations and adds the replica locations
// that objects meant for every station still lack: a remote station's
// object that enters or changes gets every such object mastered here, an
// object that becomes this station's master copy goes to every station,
// and the session master pairs the participating stations with each other.
#pragma once

#include "replication/Replica/OperationDispatcher.h"

namespace Replication {

class ReplicaProtocol;

class EveryStationDuplicationPolicy : public OperationCallback {
public:
    static constexpr int32 Priority = 500;

    explicit EveryStationDuplicationPolicy(ReplicaProtocol& protocol) : OperationCallback(Priority), m_protocol(protocol) {}
    void OnOperation(Operation& operation) override;

private:
    ReplicaProtocol& m_protocol;
};

}  // namespace Replication
