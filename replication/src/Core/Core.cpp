/*
 * Builds and tears down the parts that share one instance context: scheduler, pending call table,
 * components and caller identities. The core puts itself into its instance slot, where GetCurrent
 * finds it; Acquire adds a reference to that core or makes a new one, and ReleaseCore gives one
 * back. The pending call table maps IDs to call contexts under the scheduler's dispatch lock, so
 * the scheduler has to be built first.
 */
#include "replication/Core/Core.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/CallerIdentityStack.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemComponents.h"
#include "replication/Core/TimedWait.h"

#include <vector>

namespace Replication {

// ---- pending calls -------------------------------------------------------------------

uint32 PendingCallTable::Add(CallContext* context) {
    ScopedLock guard(m_lock);
    for (uint32 tries = 0; tries < 0xFFFFFFFFu; ++tries) {
        // IDs count up and wrap from 0xFFFFFFFF to 1. Zero is kept to mean not registered, and
        // numbers still in use are skipped.
        const uint32 id = m_next++;
        if (m_next == 0) m_next = 1;
        if (id == 0 || m_calls.count(id)) continue;
        // No reference is taken, so a context must be removed before it dies; its destructor does
        // this through Unregister.
        m_calls.emplace(id, context);
        return id;
    }
    return 0;
}

void PendingCallTable::Remove(uint32 id) {
    ScopedLock guard(m_lock);
    m_calls.erase(id);
}

CallContext* PendingCallTable::Find(uint32 id) {
    ScopedLock guard(m_lock);
    auto it = m_calls.find(id);
    return it == m_calls.end() ? nullptr : it->second;
}

uint32 PendingCallTable::Count() {
    ScopedLock guard(m_lock);
    return static_cast<uint32>(m_calls.size());
}

void PendingCallTable::CancelCallsTo(uint32 station) {
    // Collected first, because completing a call removes its entry from the map being walked and
    // runs callbacks. The added reference keeps a context that releases itself on completion alive
    // until the second loop is done with it.
    std::vector<CallContext*, LayerAllocator<CallContext*>> hit;
    {
        ScopedLock guard(m_lock);
        for (auto& entry : m_calls) {
            CallContext* c = entry.second;
            if (c->GetState() == CallContext::CallInProgress && c->GetTargetStation() == station) {
                c->AddRef();
                hit.push_back(c);
            }
        }
    }
    for (CallContext* c : hit) {
        c->SetStateAndOutcome(CallContext::CallFailure,
                              Result(ResultCode::CallCancelledStationGone, REPL_SOURCE_FILE, __LINE__));
        c->Release();
    }
}

// ---- the core ------------------------------------------------------------------------

Core::Core()
    : m_slot(InstanceSlot::Core, InstanceTable::GetCurrentContext()), m_scheduler(nullptr), m_pendingCalls(nullptr),
      m_components(nullptr), m_identities(nullptr) {
    // Set first, so GetCurrent already finds this core while its parts are built.
    m_slot.SetObject(this);
    m_scheduler = new Scheduler();
    m_pendingCalls = new PendingCallTable(m_scheduler->GetDispatchLock());
    m_components = new SystemComponents();
    m_identities = new CallerIdentityStack();
    if (m_components && m_components->GetRootGroup()) m_components->GetRootGroup()->Initialize();
}

Core::~Core() {
    if (m_components) {
        if (m_components->GetRootGroup()) m_components->GetRootGroup()->Terminate();
        // Waits without a time limit, while the scheduler still exists.
        m_components->WaitForTerminatedState(TimedWait::Forever);
    }
    Scheduler* scheduler = m_scheduler;
    m_scheduler = nullptr;   // nothing reaches a scheduler being destroyed
    delete scheduler;
    delete m_pendingCalls;
    m_pendingCalls = nullptr;
    if (m_components) m_components->Release();
    m_components = nullptr;
    delete m_identities;
    m_identities = nullptr;
}

Core* Core::GetCurrent() {
    ScopedLock guard(InstanceTable::GetInstanceLock());
    InstanceSlotEntry* entry = InstanceTable::GetInstance(InstanceSlot::Core, InstanceTable::GetCurrentContext());
    if (!entry || entry == InvalidSlotEntry()) return nullptr;
    return static_cast<Core*>(entry->GetObject());
}

Core* Core::Acquire() {
    // Held over both lookup and creation, so two threads cannot each make a core. GetCurrent takes
    // it again, so it must be re-entrant.
    ScopedLock guard(InstanceTable::GetInstanceLock());
    Core* existing = GetCurrent();
    if (existing) {
        existing->AddRef();
        return existing;
    }
    return new Core();
}

void Core::ReleaseCore() {
    Core* core = GetCurrent();
    // Released outside the instance lock: the last release joins the worker
    // threads, and a job on one of them may be waiting for that lock.
    if (core) core->Release();
}

}  // namespace Replication
