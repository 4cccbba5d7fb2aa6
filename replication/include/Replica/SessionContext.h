// What a station keeps of its session beside the session object: the
// description of its own session, the last session state it saw (which
// outlives the object) and the callbacks run when it creates a session.
#pragma once

#include "replication/Replica/AuthenticationInfo.h"
#include "replication/Replica/SessionDescription.h"

#include <vector>

namespace Replication {

class ReplicaProtocol;

class SessionContext {
public:
    // Runs on the station that creates the session, with its protocol.
    using Callback = void (*)(ReplicaProtocol& protocol);

    SessionContext() { m_current.SetOwner(&m_owner); }
    SessionContext(const SessionContext&) = delete;
    SessionContext& operator=(const SessionContext&) = delete;

    SessionDescription& GetCurrentDescription() { return m_current; }
    // How this station presents itself when it creates or joins a session.
    StationIdentification& GetLocalIdentification() { return m_identification; }
    // Set while this station masters the session, so its description is
    // the one that goes out.
    bool IsAdvertising() const { return m_owner.advertising; }
    void SetAdvertising(bool on) { m_owner.advertising = on; }

    uint8 GetLastSessionState() const { return m_lastState; }
    void SetLastSessionState(uint8 state) { m_lastState = state; }

    void AddSessionCreatedCallback(Callback callback) { m_created.push_back(callback); }
    // Every entry equal to it goes.
    void RemoveSessionCreatedCallback(Callback callback);
    void RunSessionCreatedCallbacks(ReplicaProtocol& protocol) const;

private:
    SessionDescription m_current;
    StationIdentification m_identification;
    SessionDescription::Owner m_owner;
    uint8 m_lastState = 0;
    std::vector<Callback> m_created;
};

}  // namespace Replication
