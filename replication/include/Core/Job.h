// Units of asynchronous work run by the scheduler.
#pragma once

#include "replication/Core/ProfilingUnit.h"
#include "replication/Core/RefCountedObject.h"
#include "replication/Core/String.h"
#include "replication/Core/Time.h"

#include <atomic>

namespace Replication {

// Signalled when a job completes; destroyed after signalling.
class CompletionSignal : public RootObject {
public:
    virtual ~CompletionSignal() = default;
    virtual void Signal() = 0;
};

class Job : public RefCountedObject {
public:
    enum State : uint32 { Waiting = 0, Suspended = 1, Ready = 2, Running = 3, Complete = 4 };
    using CompletionCallback = void (*)(Job* job, void* argument);

    explicit Job(const WChar* name);
    ~Job() override;

    virtual void Execute() = 0;
    virtual void PollSuspended() {}
    // The job's line in the trace log (name, state, delay, runs) at the level:
    // before each run while job tracing is on, and in a dump of the queues.
    virtual void Trace(uint32 level);
    virtual void EndRun() { SetState(Complete); }
    virtual bool WakeOnTeardown() { return false; }

    void SetState(uint32 state);
    uint32 GetState() const { return m_state.load(); }
    void SetDelay(uint32 ms) { m_delay = ms; }
    uint32 GetDelay() const { return m_delay; }
    // Waiting with the given delay: the scheduler runs the job again then.
    void WaitFor(uint32 ms) { m_delay = ms; SetState(Waiting); }
    uint32 GetExecutions() const { return m_executions; }
    const String& GetName() const { return m_name; }
    uint32 GetInstance() const { return m_instance; }
    Time GetRunDeadline() const { return m_runDeadline; }
    ProfilingUnit& GetProfilingUnit() { return m_profile; }

    void SetCompletionCallback(CompletionCallback callback, void* argument);
    void SetCompletionSignal(CompletionSignal* signal);
    static const WChar* GetStateName(uint32 state);
    const WChar* GetStateName() const { return GetStateName(GetState()); }

    void Run(Time deadline);
    bool WaitForCompletion(uint32 timeoutMs);

private:
    static void SignalAndDestroy(Job* job, void* signal);
    CompletionCallback m_callback;
    void* m_callbackArgument;
    String m_name;
    uint32 m_instance;
    std::atomic<uint32> m_state;
    uint32 m_delay;
    uint32 m_executions;
    ProfilingUnit m_profile;
    Time m_runDeadline;
};

class PeriodicJob : public Job {
public:
    explicit PeriodicJob(const WChar* name);
    void SetPeriod(int32 periodMs) { m_period = periodMs; }
    int32 GetPeriod() const { return m_period; }
    void Stop() { SetState(Complete); }
    void EndRun() override;
    bool WakeOnTeardown() override { return m_period == 0; }

private:
    int32 m_period;
};

}  // namespace Replication
