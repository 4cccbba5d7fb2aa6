/*
 * Decides whether a message goes out at once or waits in a bundle, and empties waiting bundles on
 * a timer. Send either passes the message to the sink or adds it to the bundle, which is flushed
 * when Add asks for it. Start queues a periodic job that calls FlushWhenDue, which in turn calls
 * the registered flushers. The flusher list is one for the process, under its own lock.
 */
#include "replication/Core/BundlingPolicy.h"

#include "replication/Core/CriticalSection.h"
#include "replication/Core/InstanceTable.h"
#include "replication/Core/Job.h"
#include "replication/Core/MessageBundle.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/Time.h"

#include <algorithm>
#include <vector>

namespace Replication {

namespace {
PseudoGlobalVariable<BundlingPolicy*>& Current() {
    static PseudoGlobalVariable<BundlingPolicy*> policy(nullptr);
    return policy;
}

struct Flushers {
    MutexPrimitive lock;
    std::vector<BundleFlusher*> list;
};
Flushers& TheFlushers() {
    static Flushers flushers;
    return flushers;
}

class FlushBundleJob : public PeriodicJob {
public:
    explicit FlushBundleJob(BundlingPolicy* policy) : PeriodicJob(u"FlushBundleJob"), m_policy(policy) {
        SetPeriod(static_cast<int32>(BundlingPolicy::FlushPeriodMs));
    }
    void Execute() override {
        if (m_policy) m_policy->FlushWhenDue();
    }
    // The policy stopped it: the next run does nothing and ends it.
    void Detach() {
        m_policy = nullptr;
        SetPeriod(0);
    }

private:
    BundlingPolicy* m_policy;
};
}  // namespace

BundlingPolicy* BundlingPolicy::Create() {
    if (!Current().Get()) Current().Set(new BundlingPolicy);
    return Current().Get();
}

BundlingPolicy* BundlingPolicy::GetCurrent() { return Current().Get(); }

void BundlingPolicy::DestroyCurrent() {
    delete Current().Get();
    Current().Set(nullptr);
}

void BundlingPolicy::AddFlusher(BundleFlusher* flusher) {
    Flushers& flushers = TheFlushers();
    ScopedLock guard(flushers.lock);
    flushers.list.push_back(flusher);
}

void BundlingPolicy::RemoveFlusher(BundleFlusher* flusher) {
    Flushers& flushers = TheFlushers();
    ScopedLock guard(flushers.lock);
    flushers.list.erase(std::remove(flushers.list.begin(), flushers.list.end(), flusher), flushers.list.end());
}

BundlingPolicy::~BundlingPolicy() { Stop(); }

Job* BundlingPolicy::Start() {
    if (m_job) return m_job;
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!scheduler) return nullptr;
    m_job = new FlushBundleJob(this);
    // The policy's own reference keeps the job valid for Stop, whatever the scheduler does with
    // its own.
    m_job->AddRef();
    scheduler->QueueJob(m_job);
    return m_job;
}

void BundlingPolicy::Stop() {
    if (!m_job) return;
    // The job may stay queued after this, so its pointer to the policy is cleared before the
    // policy can go away.
    static_cast<FlushBundleJob*>(m_job)->Detach();
    m_job->Release();
    m_job = nullptr;
}

Result BundlingPolicy::Send(MessageBundle& bundle, BundleSink& sink, const Message& message, uint32 flags) {
    if (flags & BypassFlag) {
        // A reliable message must not overtake what already waits.
        if (flags & ReliableFlag) bundle.Flush(sink);
        return sink.SendBundle(message, flags);
    }
    if (bundle.Add(message, flags, m_maximumSize, m_maximumDelay)) return bundle.Flush(sink);
    // Success here means the message is waiting, not that it was sent.
    return REPL_RESULT(ResultCode::Success);
}

void BundlingPolicy::FlushWhenDue() {
    const uint64 now = Time::GetLayerTime().GetValue();
    // With a delay of 20 and the last flush at 1000, a run at 1015 returns and one at 1020
    // flushes. A delay of zero or less flushes on each run.
    if (m_maximumDelay > 0 && now < m_lastFlush + static_cast<uint64>(m_maximumDelay)) return;
    m_lastFlush = now;
    // Walking a copy lets a flusher add or remove entries without disturbing the loop.
    std::vector<BundleFlusher*> flushers;
    {
        ScopedLock guard(TheFlushers().lock);
        flushers = TheFlushers().list;
    }
    for (BundleFlusher* flusher : flushers) flusher->FlushAllBundles();
}

}  // namespace Replication
