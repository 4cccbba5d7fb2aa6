// The operation that brackets a station's departure from the session while
// its master copy here starts the disconnection: objects that watch the
// station learn from its begin and end events that it leaves.
#pragma once

#include "replication/Replica/Operation.h"

namespace Replication {

class LeaveSession : public Operation {
public:
    LeaveSession(ROHandle origin, ROHandle station) : Operation(origin, station) {}

    uint32 GetType() const override { return OperationType::LeaveSession; }
    const WChar* GetName() const override { return u"LeaveSession"; }
    ROHandle GetStation() const { return GetTargetHandle(); }
    // The departure itself is the station manager's disconnection.
    bool ExecuteOn(ReplicatedObject& target) override { (void)target; return true; }
};

}  // namespace Replication
