#include "replication/Core/Scheduler.h"

#include "replication/Core/Core.h"
#include "replication/Core/EventHandler.h"
#include "replication/Core/InstanceTable.h"
#include "replication/Core/Job.h"
#include "replication/Core/Log.h"
#include "replication/Core/Platform.h"
#include "replication/Core/Threads.h"
#include "replication/Core/TimedWait.h"

#include <algorithm>

namespace Replication {

namespace {
// The scheduler's own pool: each worker dispatches with a 100 ms budget.
class SchedulerWorkers : public WorkerThreads {
public:
    explicit SchedulerWorkers(Scheduler* scheduler) : m_scheduler(scheduler) {}
    void DoWork() override { m_scheduler->Dispatch(100, false); }
private:
    Scheduler* m_scheduler;
};

// An idle dispatcher with suspended jobs still looks at them this often.
constexpr uint32 kSuspendedPollMs = 10;
}  // namespace

Scheduler::Scheduler(WorkerThreads* workers)
    : m_workers(workers), m_events(new EventHandler(1)), m_wakeUp(nullptr), m_releaseEarly(false),
      m_jobCount(u"Scheduler Jobs", 60000), m_busyRatio(u"Scheduler Busy Ratio", 60000), m_lastStart(0),
      m_lastEnd(0) {
    if (!m_workers) m_workers = new SchedulerWorkers(this);
    if (m_events) m_wakeUp = m_events->CreateEvent(0, 0);
}

Scheduler::~Scheduler() {
    if (m_workers) {
        m_workers->Stop();
        delete m_workers;
        m_workers = nullptr;
    }
    JobList perPass;
    JobList leftovers;
    {
        ScopedLock guard(m_queueLock);
        perPass.swap(m_perPass);
        // Jobs still queued (ClearQueues was not called) are released, not leaked.
        for (auto& entry : m_timed) leftovers.push_back(entry.second);
        for (Job* job : m_ready) leftovers.push_back(job);
        for (Job* job : m_suspended) leftovers.push_back(job);
        m_timed.clear();
        m_ready.clear();
        m_suspended.clear();
    }
    for (Job* job : perPass) job->Release();
    for (Job* job : leftovers) job->Release();
    if (m_events) {
        m_events->DeleteEvent(m_wakeUp);
        delete m_events;
    }
}

bool Scheduler::HasWorkerThreads() const { return m_workers && m_workers->Count() > 0; }

Scheduler* Scheduler::GetCurrent() {
    Core* core = Core::GetCurrent();
    return core ? core->GetScheduler() : nullptr;
}

void Scheduler::FileJob(Job* job, bool atFront) {
    switch (job->GetState()) {
    case Job::Waiting: {
        const Time due = Time::GetSystemTime().PlusMilliseconds(static_cast<int32>(job->GetDelay()));
        m_timed.emplace(due.GetValue(), job);
        break;
    }
    case Job::Suspended:
        if (atFront) m_suspended.push_front(job); else m_suspended.push_back(job);
        break;
    case Job::Ready:
        if (atFront) m_ready.push_front(job); else m_ready.push_back(job);
        break;
    default:
        // Not a state a queue keeps: the reference handed over is dropped.
        job->Release();
        return;
    }
    m_jobCount.Increase(1);
}

void Scheduler::QueueJob(Job* job, bool atFront) {
    if (!job) return;
    {
        ScopedLock guard(m_queueLock);
        FileJob(job, atFront);
    }
    if (m_wakeUp) m_wakeUp->Signal();
}

bool Scheduler::RemoveJob(Job* job) {
    bool found = false;
    {
        ScopedLock guard(m_queueLock);
        for (auto it = m_timed.begin(); it != m_timed.end() && !found; ++it)
            if (it->second == job) { m_timed.erase(it); found = true; break; }
        if (!found) {
            auto it = std::find(m_ready.begin(), m_ready.end(), job);
            if (it != m_ready.end()) { m_ready.erase(it); found = true; }
        }
        if (!found) {
            auto it = std::find(m_suspended.begin(), m_suspended.end(), job);
            if (it != m_suspended.end()) { m_suspended.erase(it); found = true; }
        }
        if (found) m_jobCount.Decrease(1);
    }
    if (!found) return false;
    job->Release();
    if (m_wakeUp) m_wakeUp->Signal();
    return true;
}

bool Scheduler::PromoteDueJobs() {
    bool promoted = false;
    JobList toRelease;
    {
        ScopedLock dispatch(m_dispatchLock);
        ScopedLock queue(m_queueLock);
        const uint64 now = Time::GetSystemTime().GetValue();
        for (auto it = m_timed.begin(); it != m_timed.end();) {
            Job* job = it->second;
            const bool early = m_releaseEarly && job->WakeOnTeardown();
            if (!early && job->GetState() != Job::Complete && it->first > now) {
                ++it;   // later entries may still be complete or released early
                continue;
            }
            it = m_timed.erase(it);
            m_jobCount.Decrease(1);
            if (job->GetState() == Job::Waiting) {
                job->SetState(Job::Ready);
                m_ready.push_back(job);
                m_jobCount.Increase(1);
                promoted = true;
            } else {
                toRelease.push_back(job);
            }
        }
        for (auto it = m_suspended.begin(); it != m_suspended.end();) {
            Job* job = *it;
            if (job->GetState() == Job::Suspended) {
                InstanceContextScope scope(job->GetInstance());
                job->PollSuspended();
            }
            const uint32 state = job->GetState();
            if (state == Job::Ready) {
                it = m_suspended.erase(it);
                m_ready.push_back(job);
                promoted = true;
            } else if (state == Job::Complete) {
                it = m_suspended.erase(it);
                m_jobCount.Decrease(1);
                toRelease.push_back(job);
            } else {
                ++it;
            }
        }
    }
    for (Job* job : toRelease) job->Release();
    return promoted;
}

void Scheduler::ExecuteJob(Job* job, Time deadline) {
    {
        InstanceContextScope scope(job->GetInstance());
        if (Log::GetTraceLog().IsTraceEnabled(TraceFlag::Jobs)) {
            Log::TraceIndent indent(2);
            job->Trace(TraceFlag::Jobs);
        }
        if (job->GetState() == Job::Ready) {
            job->SetState(Job::Running);
            job->Run(deadline);
        }
    }
    if (job->GetState() == Job::Complete) job->Release();
    else QueueJob(job, false);
}

void Scheduler::RunPass(Time deadline) {
    PromoteDueJobs();
    // Without a deadline a job that stays Ready waits for the next pass, so
    // a pass always ends.
    JobDeque deferred;
    for (;;) {
        {
            ScopedLock dispatch(m_dispatchLock);
            Job* job = nullptr;
            {
                ScopedLock queue(m_queueLock);
                if (!m_ready.empty()) {
                    job = m_ready.front();
                    m_ready.pop_front();
                    m_jobCount.Decrease(1);
                }
            }
            if (job) {
                ExecuteJob(job, deadline);
                if (deadline.GetValue() == 0) {
                    ScopedLock queue(m_queueLock);
                    // A job queued again Ready by this run sits at the back.
                    if (!m_ready.empty() && m_ready.back() == job && job->GetState() == Job::Ready) {
                        m_ready.pop_back();
                        m_jobCount.Decrease(1);
                        deferred.push_back(job);
                    }
                }
            } else if (!PromoteDueJobs()) {
                break;
            }
        }
        if (deadline.GetValue() != 0 && Time::IsDue(deadline)) break;
    }
    if (!deferred.empty()) {
        ScopedLock queue(m_queueLock);
        for (Job* job : deferred) {
            m_ready.push_back(job);
            m_jobCount.Increase(1);
        }
    }
}

void Scheduler::RunPerPassJobs(Time deadline) {
    JobList jobs;
    {
        ScopedLock queue(m_queueLock);
        for (Job* job : m_perPass) {
            job->AddRef();
            jobs.push_back(job);
        }
    }
    for (Job* job : jobs) {
        ScopedLock dispatch(m_dispatchLock);
        job->SetState(Job::Ready);
        ExecuteJob(job, deadline);
    }
}

void Scheduler::UpdateBusyRatio(Time now) {
    if (m_lastStart.GetValue() == 0 || m_lastEnd.GetValue() == 0) return;
    const uint32 busy = static_cast<uint32>(m_lastEnd.GetValue() - m_lastStart.GetValue());
    const uint32 idle = static_cast<uint32>(now.GetValue() - m_lastEnd.GetValue());
    const uint64 sum = static_cast<uint64>(busy) + idle;
    if (sum == 0) return;
    const int64 inner = static_cast<int64>(static_cast<uint64>(busy) * 100 / sum);
    const int64 ratio = (static_cast<int64>(m_busyRatio.GetCurrent()) * 9 + inner) / 10;
    m_busyRatio.Set(static_cast<int32>(ratio));
}

uint32 Scheduler::TimeUntilEarliest() {
    ScopedLock queue(m_queueLock);
    uint32 wait = 0xFFFFFFFFu;
    if (!m_timed.empty()) wait = Time::TimeUntil(Time(m_timed.begin()->first ? m_timed.begin()->first : 1));
    if (!m_suspended.empty() && wait > kSuspendedPollMs) wait = kSuspendedPollMs;
    return wait;
}

void Scheduler::Dispatch(int32 budgetMs, bool onePass) {
    const Time deadline = budgetMs < 0 ? Time(0) : Time::GetSystemTime().PlusMilliseconds(budgetMs);
    const uint32 self = Platform::GetCurrentThreadId();
    {
        ScopedLock guard(m_dispatchingLock);
        m_dispatching.push_back(self);
    }
    RunPerPassJobs(deadline);
    for (;;) {
        bool alone;
        {
            ScopedLock guard(m_dispatchingLock);
            alone = m_dispatching.size() == 1;
        }
        if (alone) {
            const Time now = Time::GetSystemTime();
            UpdateBusyRatio(now);
            m_lastStart = now;
        }
        RunPass(deadline);
        if (alone) m_lastEnd = Time::GetSystemTime();
        if (onePass) break;
        const uint32 remaining = Time::TimeUntil(deadline);
        if (remaining == 0) break;
        const uint32 untilTimed = TimeUntilEarliest();
        const uint32 wait = remaining < untilTimed ? remaining : untilTimed;
        if (m_events && wait > 0) {
            Event* signalled = nullptr;
            m_events->Wait(wait, &signalled);
        }
        if (deadline.GetValue() != 0 && Time::IsDue(deadline)) break;
    }
    if (deadline.GetValue() == 0 || !Time::IsDue(deadline)) RunPerPassJobs(deadline);
    ScopedLock guard(m_dispatchingLock);
    auto it = std::find(m_dispatching.begin(), m_dispatching.end(), self);
    if (it != m_dispatching.end()) m_dispatching.erase(it);
}

uint32 Scheduler::GetTotalQueueSize() {
    ScopedLock queue(m_queueLock);
    return static_cast<uint32>(m_timed.size() + m_ready.size());
}

uint32 Scheduler::GetSuspendedCount() {
    ScopedLock queue(m_queueLock);
    return static_cast<uint32>(m_suspended.size());
}

bool Scheduler::WaitForEmptyQueues() {
    TimedWait wait(100, 30000);
    while (GetTotalQueueSize() > 0 && wait.Check(u"GetTotalQueueSize()>0", REPL_SOURCE_FILE, __LINE__)) {}
    if (GetTotalQueueSize() == 0) return true;
    DumpJobs(1);
    return false;
}

void Scheduler::DumpJobs(uint32 level) {
    ScopedLock dispatch(m_dispatchLock);
    ScopedLock queue(m_queueLock);
    Log::TraceIndent indent(2);
    for (auto& entry : m_timed) entry.second->Trace(level);
    for (Job* job : m_ready) job->Trace(level);
    for (Job* job : m_suspended) job->Trace(level);
}

bool Scheduler::IsDispatchingThread() {
    const uint32 self = Platform::GetCurrentThreadId();
    ScopedLock guard(m_dispatchingLock);
    return std::find(m_dispatching.begin(), m_dispatching.end(), self) != m_dispatching.end();
}

bool Scheduler::CanWaitWithoutPumping() { return HasWorkerThreads() && !IsDispatchingThread(); }

void Scheduler::AddPerPassJob(Job* job) {
    if (!job) return;
    ScopedLock queue(m_queueLock);
    m_perPass.push_back(job);
}

void Scheduler::RemovePerPassJob(Job* job) {
    bool found = false;
    {
        ScopedLock queue(m_queueLock);
        auto it = std::find(m_perPass.begin(), m_perPass.end(), job);
        if (it != m_perPass.end()) {
            m_perPass.erase(it);
            found = true;
        }
    }
    if (found) job->Release();
}

void Scheduler::ClearQueues() {
    ScopedLock queue(m_queueLock);
    m_jobCount.Decrease(static_cast<int32>(m_timed.size() + m_ready.size() + m_suspended.size()));
    m_timed.clear();
    m_ready.clear();
    m_suspended.clear();
}

void Scheduler::DispatchForCurrentInstance(int32 budgetMs) {
    Core* core = nullptr;
    {
        ScopedLock guard(InstanceTable::GetInstanceLock());
        if (InstanceTable::IsValidInstance(InstanceTable::GetCurrentContext())) {
            core = Core::GetCurrent();
            if (core && core->GetScheduler() && !core->GetScheduler()->HasWorkerThreads()) core->AddRef();
            else core = nullptr;
        }
    }
    if (!core) return;
    core->GetScheduler()->Dispatch(budgetMs, true);
    core->Release();   // outside the instance lock, as Core::ReleaseCore
}

void Scheduler::DispatchAllInstances(int32 budgetMs) {
    const uint32 count = InstanceTable::Count();
    if (count == 0) {
        DispatchForCurrentInstance(budgetMs);
        return;
    }
    const uint32 current = InstanceTable::GetCurrentContext();
    for (uint32 i = 0; i <= count; ++i) {
        if (!InstanceTable::IsValidInstance(i)) continue;
        InstanceTable::SetCurrentContext(i);
        DispatchForCurrentInstance(budgetMs);
    }
    InstanceTable::SetCurrentContext(current);
}

void Scheduler::KickPerPassJobs() {
    Scheduler* scheduler = GetCurrent();
    if (scheduler && !scheduler->HasWorkerThreads()) scheduler->RunPerPassJobs(Time(0));
}

}  // namespace Replication
