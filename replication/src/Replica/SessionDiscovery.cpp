/*
 * Runs timed searches for sessions over a list of registered discovery methods, and passes
 * advertising and incoming datagrams on to them. FindSessions ties a call context, the caller's
 * result list and a filter together, starts the methods and queues a job that ends the search;
 * answers come in through AddFoundSession in between. Time-out and cancellation both go through
 * DropSearch, which lets only the first of them end a given search. m_resultLock guards the search
 * state, m_tableLock the method list and the current method.
 */
#include "replication/Replica/SessionDiscovery.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Job.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/SessionContext.h"

#include <algorithm>

namespace Replication {

namespace {

// Folds A to Z only, so 'L' (76) and 'l' (108) match while other letters compare as they are. The
// last comparison is true only if both texts end together, which keeps LAN and LANX apart.
bool SameNameNoCase(const WChar* a, const WChar* b) {
    for (; *a && *b; ++a, ++b) {
        const WChar x = *a >= u'A' && *a <= u'Z' ? static_cast<WChar>(*a + 32) : *a;
        const WChar y = *b >= u'A' && *b <= u'Z' ? static_cast<WChar>(*b + 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// Ends the search once its time is up.
class JobCompleteFindSession : public Job {
public:
    JobCompleteFindSession(SessionDiscoveryTable& table, CallContext& call)
        : Job(u"CompleteFindSession"), m_table(table), m_call(call) {
        // The job may run after FindSessions has returned, so it holds a reference of its own
        // until it is destroyed.
        m_call.AddRef();
    }
    ~JobCompleteFindSession() override { m_call.Release(); }
    void Execute() override {
        SetState(Complete);
        m_table.EndSearch(&m_call);
    }

private:
    SessionDiscoveryTable& m_table;
    CallContext& m_call;
};

// A cancelled search lets go of the caller's list at once: its owner may
// free it as soon as the call is over, while answers still arrive.
class FindSessionCancellation : public CallObject {
public:
    FindSessionCancellation(SessionDiscoveryTable& table, CallContext& call) : m_table(table), m_call(call) {}
    void Cancel() override { m_table.DropSearch(&m_call); }

private:
    SessionDiscoveryTable& m_table;
    CallContext& m_call;
};

}  // namespace

void DiscoveryMethod::AddFoundSession(const SessionDescription& description) {
    if (m_table) m_table->AddFoundSession(description);
}

SessionDiscoveryTable::~SessionDiscoveryTable() {
    for (DiscoveryMethod* method : m_methods) {
        method->Shutdown();
        method->SetTable(nullptr);
    }
    if (m_call) {
        // The call may outlive this table, so its link to the cancellation object, which refers to
        // the table, is cut before the search's reference is given up.
        m_call->SetCallObject(nullptr);
        m_call->Release();
    }
}

void SessionDiscoveryTable::RegisterMethod(DiscoveryMethod* method, bool makeCurrent) {
    if (!method) return;
    ScopedLock guard(m_tableLock);
    method->SetTable(this);
    m_methods.push_back(method);
    if (makeCurrent) m_current = method;
}

void SessionDiscoveryTable::UnregisterMethod(DiscoveryMethod* method) {
    ScopedLock guard(m_tableLock);
    m_methods.erase(std::remove(m_methods.begin(), m_methods.end(), method), m_methods.end());
    if (m_current == method) m_current = nullptr;
    if (method) method->SetTable(nullptr);
}

DiscoveryMethod* SessionDiscoveryTable::FindMethod(const WChar* name) const {
    ScopedLock guard(m_tableLock);
    for (DiscoveryMethod* method : m_methods)
        if (name && SameNameNoCase(method->GetName(), name)) return method;
    return nullptr;
}

SessionDescription& SessionDiscoveryTable::GetLocalDescription() {
    return m_context ? m_context->GetCurrentDescription() : m_local;
}

bool SessionDiscoveryTable::IsAdvertising() const { return m_context ? m_context->IsAdvertising() : m_advertising; }

void SessionDiscoveryTable::SetAdvertising(bool on) {
    if (m_context) m_context->SetAdvertising(on);
    else m_advertising = on;
}

void SessionDiscoveryTable::Advertise() {
    ScopedLock guard(m_tableLock);
    if (!m_current) return;
    GetLocalDescription().SetDiscoveryMethod(m_current->GetName());
    m_current->Advertise(GetLocalDescription());
}

void SessionDiscoveryTable::Withdraw() {
    ScopedLock guard(m_tableLock);
    if (!m_current) return;
    GetLocalDescription().SetDiscoveryMethod(m_current->GetName());
    m_current->Withdraw(GetLocalDescription());
}

bool SessionDiscoveryTable::FindSessions(CallContext& call, Results& results, Filter filter, uint32 searchMs) {
    Scheduler* scheduler = Scheduler::GetCurrent();
    ScopedLock guard(CallContext::GetStoreLock());
    if (!scheduler || !call.Start()) return false;
    {
        ScopedLock resultGuard(m_resultLock);
        // One search at a time: a new one takes the place of the last.
        if (m_call) {
            // A different earlier call loses its cancellation object along with the search's
            // reference. Its job still runs later, but DropSearch then sees another m_call and
            // leaves the new search alone.
            if (m_call != &call) m_call->SetCallObject(nullptr);
            m_call->Release();
        }
        m_call = &call;
        m_call->AddRef();
        m_results = &results;
        m_filter = filter;
    }
    std::vector<DiscoveryMethod*> methods;
    {
        ScopedLock tableGuard(m_tableLock);
        // The methods are called from a copy, with neither m_tableLock nor m_resultLock held here,
        // so one that reports a session at once can take m_resultLock in AddFoundSession.
        methods = m_methods;
    }
    call.SetCallObject(new FindSessionCancellation(*this, call));
    for (DiscoveryMethod* method : methods) method->StartSearch();
    Job* job = new JobCompleteFindSession(*this, call);
    job->WaitFor(searchMs);
    scheduler->QueueJob(job);
    return true;
}

bool SessionDiscoveryTable::DropSearch(CallContext* call) {
    {
        ScopedLock resultGuard(m_resultLock);
        // Cancel and the timed job may both arrive here. The comparison and the clearing happen
        // under one lock, so the search's reference is released once.
        if (m_call != call) return false;
        m_call = nullptr;
        m_results = nullptr;
        m_filter = nullptr;
    }
    std::vector<DiscoveryMethod*> methods;
    {
        ScopedLock tableGuard(m_tableLock);
        methods = m_methods;
    }
    for (DiscoveryMethod* method : methods) method->StopSearch();
    call->Release();
    return true;
}

void SessionDiscoveryTable::EndSearch(CallContext* call) {
    // DropSearch gives up the search's reference, so this one keeps the call valid for the lines
    // after it.
    call->AddRef();
    if (DropSearch(call)) {
        // Over: a later cancellation of the context has no search to reach.
        call->SetCallObject(nullptr);
        // Success goes only to a call still in progress, so an outcome it already has is kept.
        if (call->GetState() == CallContext::CallInProgress) call->SetStateAndOutcome(CallContext::CallSuccess, Result(true));
    }
    call->Release();
}

bool SessionDiscoveryTable::Datagram(uint32 context, const Buffer& payload, const StationURL& sender) {
    ScopedLock guard(m_tableLock);
    DiscoveryMethod* lan = nullptr;
    for (DiscoveryMethod* method : m_methods)
        if (SameNameNoCase(method->GetName(), u"LAN")) lan = method;
    bool taken = lan && lan->Datagram(context, payload, sender);
    // The current method is asked even if the LAN one has taken the datagram; its call stands left
    // of || so that it is not skipped.
    if (m_current && m_current != lan) taken = m_current->Datagram(context, payload, sender) || taken;
    return taken;
}

void SessionDiscoveryTable::AddFoundSession(const SessionDescription& description) {
    ScopedLock guard(m_resultLock);
    // A cancelled search takes nothing more.
    if (!m_results || !m_call || m_call->GetState() != CallContext::CallInProgress) return;
    if (m_filter && !m_filter(description)) return;
    m_results->push_back(description);
    // The copy belongs to the caller's list, not to a session.
    m_results->back().SetOwner(nullptr);
}

bool SessionDiscoveryTable::IsSearching() const {
    ScopedLock guard(m_resultLock);
    return m_results != nullptr;
}

}  // namespace Replication
