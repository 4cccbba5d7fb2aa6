// The callbacks that watch every operation a station applies, and the stack
// of the operations being applied (innermost on top). Callbacks run by
// priority ranges around an operation: below -512 before the object's begin
// hooks, -511 to -1 just before execution, 1 to 511 right after it, and 513
// and up after the end hooks.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/MemoryManager.h"

#include <vector>

namespace Replication {

class Operation;

class OperationCallback {
public:
    explicit OperationCallback(int32 priority) : m_priority(priority) {}
    virtual ~OperationCallback() = default;
    int32 GetPriority() const { return m_priority; }
    virtual void OnOperation(Operation& operation) = 0;

private:
    int32 m_priority;
};

class OperationDispatcher {
public:
    static constexpr int32 LowestPriority = -1024;
    static constexpr int32 HighestPriority = 1024;

    OperationDispatcher() = default;
    OperationDispatcher(const OperationDispatcher&) = delete;
    OperationDispatcher& operator=(const OperationDispatcher&) = delete;

    // Behind every callback of a lower or equal priority, so that equal
    // priorities run in the order they registered. The caller keeps
    // ownership and unregisters before the callback goes; registering one
    // already there changes nothing.
    void Register(OperationCallback* callback);
    void Unregister(OperationCallback* callback);
    // In ascending priority, each callback whose priority lies in [low, high].
    void RunCallbacks(int32 low, int32 high, Operation& operation);

    Operation* GetCurrentOperation() const;
    void Push(Operation& operation);
    // Takes this operation off the stack, wherever it lies: operations of
    // two threads may interleave, and one ending must not drop the other's.
    void Pop(Operation& operation);
    // Around a request that is not applied to one object: push, then the
    // callbacks before execution; the callbacks after it, then pop.
    void PushAndRun(Operation& operation);
    void RunAndPop(Operation& operation);

private:
    mutable MutexPrimitive m_lock;
    std::vector<OperationCallback*, LayerAllocator<OperationCallback*>> m_callbacks;
    std::vector<Operation*, LayerAllocator<Operation*>> m_stack;
};

}  // namespace Replication
