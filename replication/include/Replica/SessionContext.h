// What a station keeps of its session beside the session object: the
// description of its own session, the last session state it saw (which
// outlives the object) and the callbacks run when it creates a session.
#pragma once

#include "replication/Replica/AuthenticationInfo.h"
#include "replication/Replica/JoinSessionOperation.h"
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

    // The application's say on joins (null: every join is accepted).
    void SetJoinHook(JoinSessionOperation::Hook hook, void* context) {
        m_joinHook = hook;
        m_joinHookContext = context;
    }
    JoinSessionOperation::Hook GetJoinHook() const { return m_joinHook; }
    void* GetJoinHookContext() const { return m_joinHookContext; }
    // Told of an approved join as the welcome goes out, and again once the
    // joiner takes part; each only when installed (null removes it).
    void SetJoinBeginHook(JoinSessionOperation::Hook hook, void* context) {
        m_joinBeginHook = hook;
        m_joinBeginContext = context;
    }
    void SetJoinEndHook(JoinSessionOperation::Hook hook, void* context) {
        m_joinEndHook = hook;
        m_joinEndContext = context;
    }
    void RunJoinBeginHook(JoinSessionOperation& operation) const {
        if (m_joinBeginHook) m_joinBeginHook(operation, m_joinBeginContext);
    }
    void RunJoinEndHook(JoinSessionOperation& operation) const {
        if (m_joinEndHook) m_joinEndHook(operation, m_joinEndContext);
    }

private:
    SessionDescription m_current;
    StationIdentification m_identification;
    SessionDescription::Owner m_owner;
    uint8 m_lastState = 0;
    std::vector<Callback> m_created;
    JoinSessionOperation::Hook m_joinHook = nullptr;
    void* m_joinHookContext = nullptr;
    JoinSessionOperation::Hook m_joinBeginHook = nullptr;
    void* m_joinBeginContext = nullptr;
    JoinSessionOperation::Hook m_joinEndHook = nullptr;
    void* m_joinEndContext = nullptr;
};

}  // namespace Replication
