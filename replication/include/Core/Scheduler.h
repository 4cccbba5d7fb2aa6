// Runs the layer's jobs: a timed queue, a suspended queue and a ready queue,
// dispatched one job at a time by worker threads and the main thread.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/Time.h"
#include "replication/Core/WaterMark.h"

#include <deque>
#include <list>
#include <map>
#include <vector>

namespace Replication {

class Event;
class EventHandler;
class Job;
class WorkerThreads;

class Scheduler : public RootObject {
public:
    static constexpr int32 NoBudget = -1;

    // Without a pool the scheduler makes its own (not started).
    explicit Scheduler(WorkerThreads* workers = nullptr);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Takes over the caller's reference on the job.
    void QueueJob(Job* job, bool atFront = false);
    bool RemoveJob(Job* job);
    void Dispatch(int32 budgetMs, bool onePass);
    uint32 GetTotalQueueSize();
    uint32 GetSuspendedCount();
    bool WaitForEmptyQueues();
    void DumpJobs(uint32 level);
    bool IsDispatchingThread();
    bool CanWaitWithoutPumping();
    void AddPerPassJob(Job* job);
    void RemovePerPassJob(Job* job);
    void ClearQueues();
    void SetReleaseTimedJobsEarly(bool on) { m_releaseEarly = on; }
    bool HasWorkerThreads() const;
    WorkerThreads* GetWorkerThreads() const { return m_workers; }
    MutexPrimitive& GetDispatchLock() { return m_dispatchLock; }
    WaterMark& GetJobCount() { return m_jobCount; }
    WaterMark& GetBusyRatio() { return m_busyRatio; }

    static void DispatchForCurrentInstance(int32 budgetMs);
    static void DispatchAllInstances(int32 budgetMs);
    static void KickPerPassJobs();
    // The scheduler of the current instance's Core, or null.
    static Scheduler* GetCurrent();

private:
    bool PromoteDueJobs();
    void ExecuteJob(Job* job, Time deadline);
    void RunPass(Time deadline);
    void RunPerPassJobs(Time deadline);
    void UpdateBusyRatio(Time now);
    uint32 TimeUntilEarliest();
    void FileJob(Job* job, bool atFront);

    using TimedQueue = std::multimap<uint64, Job*, std::less<uint64>, LayerAllocator<std::pair<const uint64, Job*>>>;
    using JobDeque = std::deque<Job*, LayerAllocator<Job*>>;
    using JobList = std::list<Job*, LayerAllocator<Job*>>;
    using ThreadList = std::vector<uint32, LayerAllocator<uint32>>;

    WorkerThreads* m_workers;
    EventHandler* m_events;
    Event* m_wakeUp;
    MutexPrimitive m_dispatchLock{LockRank::Dispatch};
    MutexPrimitive m_queueLock;
    JobDeque m_ready;
    JobList m_suspended;
    TimedQueue m_timed;
    bool m_releaseEarly;
    ThreadList m_dispatching;
    MutexPrimitive m_dispatchingLock;
    JobList m_perPass;
    WaterMark m_jobCount;
    WaterMark m_busyRatio;
    Time m_lastStart;
    Time m_lastEnd;
};

}  // namespace Replication
