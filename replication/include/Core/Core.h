// The per-instance owner of the scheduler, the pending calls, the system
// components and the caller identities; registered in instance slot 4.
#pragma once

#include "replication/Core/InstanceTable.h"
#include "replication/Core/RefCountedObject.h"

#include <map>

namespace Replication {

class CallContext;
class CallerIdentityStack;
class Scheduler;
class SystemComponents;

// Calls in progress by identifier, guarded by the scheduler's dispatch lock.
class PendingCallTable : public RootObject {
public:
    explicit PendingCallTable(MutexPrimitive& lock) : m_lock(lock) {}
    uint32 Add(CallContext* context);
    void Remove(uint32 id);
    CallContext* Find(uint32 id);
    uint32 Count();
    void CancelCallsTo(uint32 station);

private:
    MutexPrimitive& m_lock;
    std::map<uint32, CallContext*, std::less<uint32>, LayerAllocator<std::pair<const uint32, CallContext*>>> m_calls;
    uint32 m_next = 1;
};

class Core : public RefCountedObject {
public:
    // Takes a reference on the instance's Core, making it when there is none.
    static Core* Acquire();
    static void ReleaseCore();
    // The current instance's Core, or null (no reference taken).
    static Core* GetCurrent();

    Scheduler* GetScheduler() const { return m_scheduler; }
    PendingCallTable* GetPendingCalls() const { return m_pendingCalls; }
    SystemComponents* GetSystemComponents() const { return m_components; }
    CallerIdentityStack* GetCallerIdentities() const { return m_identities; }

private:
    Core();
    ~Core() override;
    InstanceSlotEntry m_slot;
    Scheduler* m_scheduler;
    PendingCallTable* m_pendingCalls;
    SystemComponents* m_components;
    CallerIdentityStack* m_identities;
};

}  // namespace Replication
