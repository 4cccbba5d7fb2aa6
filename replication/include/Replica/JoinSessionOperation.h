// What the session master asks the application when a station wants to
// join: the application's join hook looks at the joining station (and the
// identification its request carried, the token included) and accepts,
// denies or asks to be asked again later. Without a hook every join that
// passed the layer's own checks is accepted.
#pragma once

#include "replication/Replica/AuthenticationInfo.h"
#include "replication/Replica/Operation.h"

namespace Replication {

class Station;

class JoinSessionOperation : public Operation {
public:
    enum Decision : uint32 { Pending = 0, RetryLater = 1, Accepted = 2, Denied = 3 };
    // The hook of the application; it may decide now or on a later call.
    using Hook = void (*)(JoinSessionOperation& operation, void* context);

    JoinSessionOperation(ROHandle joining, Station* station, const StationIdentification& identification)
        : Operation(joining, joining), m_station(station), m_identification(identification) {}
    uint32 GetType() const override { return OperationType::JoinSession; }
    const WChar* GetName() const override { return u"JoinSession"; }
    bool ExecuteOn(ReplicatedObject&) override { return true; }

    void Accept() { m_decision = Accepted; }
    void Deny() { m_decision = Denied; }
    void AskAgainAfter(uint32 ms) {
        m_decision = RetryLater;
        m_delay = ms;
    }
    uint32 GetDecision() const { return m_decision; }
    uint32 GetRetryDelay() const { return m_delay; }
    // The joiner's station object, not yet in the store.
    Station* GetJoiningStation() const { return m_station; }
    // As the join request carried it; the token is cleared once the hook
    // decided, so no password outlives the decision.
    const StationIdentification& GetIdentification() const { return m_identification; }
    void ForgetToken() { m_identification.token = String(u""); }

private:
    Station* m_station;
    StationIdentification m_identification;
    uint32 m_decision = Pending;
    uint32 m_delay = 0;
};

}  // namespace Replication
