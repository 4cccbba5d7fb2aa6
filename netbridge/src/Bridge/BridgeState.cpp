/*
 * Keeps the bridge's state and its listeners under one lock. Set tells listeners of a change at
 * once or leaves it pending until DeliverDeferred reports it or DropDeferred discards it.
 */
#include "netbridge/Bridge/BridgeState.h"

#include <algorithm>

namespace GameNet {

NetBridgeState BridgeState::Get() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state;
}

bool BridgeState::IsBusy() const {
    const NetBridgeState s = Get();
    return s == NetBridgeState::Searching || s == NetBridgeState::Joining;
}

void BridgeState::Set(NetBridgeState state, bool deferred) {
    bool changed;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        changed = m_state != state;
        m_state = state;
        // Set even when the state is unchanged. One flag covers several deferred calls: Searching
        // then Joining yields a single notice, Joining.
        if (deferred) m_notifyPending = true;
    }
    // Runs after the hold ends: the mutex is not recursive, so a listener calling Get would
    // otherwise deadlock.
    if (!deferred && changed) Notify(state);
}

void BridgeState::DeliverDeferred() {
    NetBridgeState state;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_notifyPending) return;
        m_notifyPending = false;
        // The state as of delivery, which a later immediate Set may already have reported.
        state = m_state;
    }
    Notify(state);
}

void BridgeState::DropDeferred() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_notifyPending = false;
}

void BridgeState::Notify(NetBridgeState state) {
    ForEachListener([&](FNetSessionListener& l) { l.OnStateChanged(state); });
}

void BridgeState::AddListener(FNetSessionListener* listener) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Null and duplicates are ignored, so one removal suffices.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void BridgeState::RemoveListener(FNetSessionListener* listener) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void BridgeState::ClearListeners() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_listeners.clear();
}

}  // namespace GameNet
