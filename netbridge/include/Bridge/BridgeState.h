// What the menus watch of the bridge: whether it searches, has found, joins
// or has joined a session, and the menu pages that hear about it. A change
// is told at once, or by the next pump when the change was made where the
// menus must not be called (a completion on the layer's side).
#pragma once

#include "netbridge/Bridge/SessionInfo.h"

#include <mutex>
#include <vector>

namespace GameNet {

enum class NetBridgeState : int32 { Idle = 0, Searching = 1, SearchFinished = 2, Joining = 3, Joined = 4 };

class FNetSessionListener {
public:
    virtual ~FNetSessionListener() = default;
    virtual void OnStateChanged(NetBridgeState state) = 0;
    virtual void OnPlayerJoined(const FNetPlayerInfo& player) = 0;
    virtual void OnPlayerLeft(const FNetPlayerInfo& player) = 0;
    virtual void OnBindingsChanged() = 0;
    // The host removed this station's player from the session; only the online room acts on it.
    virtual void OnKicked() {}
};

class BridgeState {
public:
    NetBridgeState Get() const;
    // Searching and joining are busy: a search, a join or hosting waits.
    bool IsBusy() const;
    // Tells the listeners at once when the state changed, or leaves it to
    // the next pump.
    void Set(NetBridgeState state, bool deferred);
    // The pump: a deferred change is told now.
    void DeliverDeferred();
    // A deferred change is not told after all.
    void DropDeferred();

    // Adding a listener twice or removing an absent one changes nothing.
    void AddListener(FNetSessionListener* listener);
    void RemoveListener(FNetSessionListener* listener);
    void ClearListeners();
    template <typename Call>
    void ForEachListener(Call call) {
        std::vector<FNetSessionListener*> copy;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            copy = m_listeners;
        }
        for (FNetSessionListener* l : copy) call(*l);
    }

private:
    void Notify(NetBridgeState state);
    mutable std::mutex m_lock;
    NetBridgeState m_state = NetBridgeState::Idle;
    bool m_notifyPending = false;
    std::vector<FNetSessionListener*> m_listeners;
};

}  // namespace GameNet
