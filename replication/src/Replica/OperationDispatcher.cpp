#include "replication/Replica/OperationDispatcher.h"

#include <algorithm>

namespace Replication {

void OperationDispatcher::Register(OperationCallback* callback) {
    if (!callback) return;
    ScopedLock guard(m_lock);
    if (std::find(m_callbacks.begin(), m_callbacks.end(), callback) != m_callbacks.end()) return;
    auto at = std::upper_bound(m_callbacks.begin(), m_callbacks.end(), callback->GetPriority(),
                               [](int32 priority, const OperationCallback* c) { return priority < c->GetPriority(); });
    m_callbacks.insert(at, callback);
}

void OperationDispatcher::Unregister(OperationCallback* callback) {
    ScopedLock guard(m_lock);
    m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callback), m_callbacks.end());
}

void OperationDispatcher::RunCallbacks(int32 low, int32 high, Operation& operation) {
    // A callback may apply operations of its own, which run these ranges
    // again: the lock is not held while one runs.
    std::vector<OperationCallback*, LayerAllocator<OperationCallback*>> range;
    {
        ScopedLock guard(m_lock);
        for (OperationCallback* callback : m_callbacks)
            if (callback->GetPriority() >= low && callback->GetPriority() <= high) range.push_back(callback);
    }
    for (OperationCallback* callback : range) callback->OnOperation(operation);
}

Operation* OperationDispatcher::GetCurrentOperation() const {
    ScopedLock guard(m_lock);
    return m_stack.empty() ? nullptr : m_stack.back();
}

void OperationDispatcher::Push(Operation& operation) {
    ScopedLock guard(m_lock);
    m_stack.push_back(&operation);
}

void OperationDispatcher::Pop(Operation& operation) {
    ScopedLock guard(m_lock);
    for (auto at = m_stack.end(); at != m_stack.begin();) {
        --at;
        if (*at == &operation) {
            m_stack.erase(at);
            return;
        }
    }
}

void OperationDispatcher::PushAndRun(Operation& operation) {
    Push(operation);
    RunCallbacks(LowestPriority, -1, operation);
}

void OperationDispatcher::RunAndPop(Operation& operation) {
    RunCallbacks(1, HighestPriority, operation);
    Pop(operation);
}

}  // namespace Replication
