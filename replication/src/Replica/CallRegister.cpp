#include "replication/Replica/CallRegister.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Job.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/CallOutcome.h"
#include "replication/Replica/ROCallContext.h"

#include <algorithm>

namespace Replication {

namespace {
class JobCheckExpiredCalls : public PeriodicJob {
public:
    explicit JobCheckExpiredCalls(CallRegister* owner) : PeriodicJob(u"CallRegister::CheckExpiredCalls"), m_owner(owner) {
        SetPeriod(static_cast<int32>(CallRegister::ExpiryPeriodMs));
    }
    void Execute() override {
        if (m_owner) m_owner->CheckExpiredCalls();
    }
    // The register went: the job's next run does nothing and ends it.
    void Detach() { m_owner = nullptr; SetPeriod(0); }

private:
    CallRegister* m_owner;
};
}  // namespace

class JobCancelCallToStation : public Job {
public:
    JobCancelCallToStation(CallRegister* owner, ROHandle station)
        : Job(u"CallRegister::CancelCallToStation"), m_owner(owner), m_station(station) {}
    void Execute() override {
        if (m_owner) {
            m_owner->EndCallsToStation(m_station);
            m_owner->Forget(this);
        }
        SetState(Complete);
    }
    void Detach() { m_owner = nullptr; }

private:
    CallRegister* m_owner;
    ROHandle m_station;
};

CallRegister::CallRegister() : m_next(1), m_expiry(nullptr) {}

CallRegister::~CallRegister() {
    StopExpiryCheck();
    std::vector<Job*> pending;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        pending.swap(m_pendingJobs);
    }
    for (Job* job : pending) {
        static_cast<JobCancelCallToStation*>(job)->Detach();
        job->Release();
    }
    UnregisterAll();
}

uint16 CallRegister::RegisterCall(ROCallContext& call) {
    ScopedLock guard(CallContext::GetStoreLock());
    if (call.GetRMCID() != 0) return call.GetRMCID();
    // Every ID taken: a call cannot be told apart from a live one.
    if (m_table.size() >= 0xFFFFu) return 0;
    const uint16 id = m_next;
    call.SetRMCID(id);
    call.AddRef();
    m_table[id] = &call;
    do {
        m_next = static_cast<uint16>(m_next + 1);
    } while (m_next == 0 || m_table.count(m_next) != 0);
    return id;
}

void CallRegister::UnregisterCall(ROCallContext& call) {
    bool release = false;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        const uint16 id = call.GetRMCID();
        if (id == 0) return;
        auto it = m_table.find(id);
        if (it != m_table.end() && it->second == &call) {
            m_table.erase(it);
            release = true;
        }
        call.SetRMCID(0);
    }
    if (release) call.Release();
}

ROCallContext* CallRegister::FindCall(uint16 id) {
    ScopedLock guard(CallContext::GetStoreLock());
    auto it = m_table.find(id);
    if (it == m_table.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

uint32 CallRegister::GetCount() const {
    ScopedLock guard(CallContext::GetStoreLock());
    return static_cast<uint32>(m_table.size());
}

void CallRegister::SetNextCallID(uint16 id) {
    ScopedLock guard(CallContext::GetStoreLock());
    m_next = id == 0 ? 1 : id;
    while (m_table.count(m_next) != 0 && m_table.size() < 0xFFFFu) {
        m_next = static_cast<uint16>(m_next + 1);
        if (m_next == 0) m_next = 1;
    }
}

ROCallContext* CallRegister::Next(bool first, uint16& id) {
    ScopedLock guard(CallContext::GetStoreLock());
    auto it = first ? m_table.begin() : m_table.upper_bound(id);
    if (it == m_table.end()) return nullptr;
    id = it->first;
    it->second->AddRef();
    return it->second;
}

// The lock is held only to take the next entry: a call that ends (and
// leaves the table) while it is visited does not disturb the walk.
template <typename Visit>
void CallRegister::Walk(Visit visit) {
    uint16 id = 0;
    for (ROCallContext* call = Next(true, id); call; call = Next(false, id)) {
        visit(*call);
        call->Release();
    }
}

void CallRegister::UnregisterAll() {
    for (;;) {
        ROCallContext* call = nullptr;
        {
            ScopedLock guard(CallContext::GetStoreLock());
            if (m_table.empty()) return;
            call = m_table.begin()->second;
            call->AddRef();
        }
        UnregisterCall(*call);
        call->Release();
    }
}

void CallRegister::EndAllCalls() {
    Walk([](ROCallContext& call) { call.Complete(CallContext::CallFailure, CallOutcome::ErrorLocalStationLeaving); });
}

bool CallRegister::IsCallOutstanding(ROHandle object, ROHandle station) {
    bool found = false;
    Walk([&](ROCallContext& call) {
        if (found || call.GetKind() != ROCallContext::MigrationKind || call.GetState() != CallContext::CallInProgress) return;
        if (!(call.GetTargetObject() == object)) return;
        if (station.GetValue() != 0 && !(call.GetTargetStationHandle() == station)) return;
        found = true;
    });
    return found;
}

void CallRegister::DeliverToCalls(ROHandle object, uint32 outcome) {
    Walk([&](ROCallContext& call) {
        if (call.GetKind() == ROCallContext::FetchKind && call.GetState() == CallContext::CallInProgress &&
            call.GetTargetObject() == object)
            call.CompleteFromAnswer(nullptr, outcome);
    });
}

void CallRegister::CheckExpiredCalls() {
    Walk([](ROCallContext& call) {
        if (call.GetState() == CallContext::CallInProgress && call.IsExpired())
            call.Complete(CallContext::CallFailure, CallOutcome::ErrorCallTimeout);
    });
}

void CallRegister::EndCallsToStation(ROHandle station) {
    Walk([&](ROCallContext& call) {
        if (call.GetState() == CallContext::CallInProgress && call.GetTargetStationHandle() == station)
            call.OnTargetStationDisconnected();
    });
}

void CallRegister::CancelCallsToStation(ROHandle station) {
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!scheduler) {
        EndCallsToStation(station);
        return;
    }
    JobCancelCallToStation* job = new JobCancelCallToStation(this, station);
    {
        ScopedLock guard(CallContext::GetStoreLock());
        job->AddRef();
        m_pendingJobs.push_back(job);
    }
    scheduler->QueueJob(job);
}

void CallRegister::Forget(Job* job) {
    bool held = false;
    {
        ScopedLock guard(CallContext::GetStoreLock());
        auto it = std::find(m_pendingJobs.begin(), m_pendingJobs.end(), job);
        if (it != m_pendingJobs.end()) {
            m_pendingJobs.erase(it);
            held = true;
        }
    }
    if (held) job->Release();
}

void CallRegister::StartExpiryCheck() {
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (m_expiry || !scheduler) return;
    JobCheckExpiredCalls* job = new JobCheckExpiredCalls(this);
    job->AddRef();
    m_expiry = job;
    scheduler->QueueJob(job);
}

void CallRegister::StopExpiryCheck() {
    if (!m_expiry) return;
    static_cast<JobCheckExpiredCalls*>(m_expiry)->Detach();
    m_expiry->Release();
    m_expiry = nullptr;
}

}  // namespace Replication
