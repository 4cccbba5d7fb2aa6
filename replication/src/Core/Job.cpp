/*
 * Runs a unit of work, times it, and reports its completion through one callback or signal. Run
 * calls Execute and lets EndRun choose the next state; SetState fires the callback when that state
 * is Complete. WaitForCompletion watches the same state, and where plain waiting is not allowed it
 * dispatches the scheduler itself.
 */
#include "replication/Core/Job.h"

#include "replication/Core/InstanceTable.h"
#include "replication/Core/Log.h"
#include "replication/Core/Result.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/TimedWait.h"

namespace Replication {

Job::Job(const WChar* name)
    : m_callback(nullptr), m_callbackArgument(nullptr), m_name(name),
      m_instance(InstanceTable::GetCurrentContext()), m_state(Ready), m_delay(0), m_executions(0),
      m_profile(u"<unknown>", 0), m_runDeadline(0) {
    String unitName;
    unitName.Format(u"Job/%s", m_name.Text());
    m_profile.SetName(unitName.CStr());
}

Job::~Job() {
    // A completion signal never given is still owned here.
    if (m_callback == &Job::SignalAndDestroy) delete static_cast<CompletionSignal*>(m_callbackArgument);
}

void Job::SetState(uint32 state) {
    m_state.store(state);
    if (state == Complete && m_callback) {
        // Copied and cleared before the call, so a new callback set from inside it is kept, and a
        // signal deleted by SignalAndDestroy is not deleted again by the destructor.
        CompletionCallback callback = m_callback;
        void* argument = m_callbackArgument;
        m_callback = nullptr;   // the callback runs once
        m_callbackArgument = nullptr;
        callback(this, argument);
    }
}

void Job::SetCompletionCallback(CompletionCallback callback, void* argument) {
    if (m_callback == &Job::SignalAndDestroy) delete static_cast<CompletionSignal*>(m_callbackArgument);
    m_callback = callback;
    m_callbackArgument = argument;
}

void Job::SignalAndDestroy(Job*, void* signal) {
    auto* s = static_cast<CompletionSignal*>(signal);
    if (!s) return;
    s->Signal();
    delete s;
}

void Job::SetCompletionSignal(CompletionSignal* signal) { SetCompletionCallback(&Job::SignalAndDestroy, signal); }

const WChar* Job::GetStateName(uint32 state) {
    switch (state) {
    case Waiting: return u"Waiting";
    case Suspended: return u"Suspended";
    case Ready: return u"Ready";
    case Running: return u"Running";
    case Complete: return u"Complete";
    default: return u"Unknown";
    }
}

void Job::Run(Time deadline) {
    const uint64 start = Time::ReadPerformanceCounter();
    m_runDeadline = deadline;
    Execute();
    // A state that Execute set itself is left alone; EndRun decides only when the job is still
    // Running. Members are used after this, so a completion callback must not delete the job.
    if (GetState() == Running) EndRun();
    ++m_executions;
    m_profile.AddSample(Time::ReadPerformanceCounter() - start);
}

bool Job::WaitForCompletion(uint32 timeoutMs) {
    Scheduler* scheduler = Scheduler::GetCurrent();
    // Plain polling, for a zero timeout, no scheduler, or a scheduler that allows it. The loop
    // below uses this branch, with 0, to test the state.
    if (timeoutMs == 0 || !scheduler || scheduler->CanWaitWithoutPumping()) {
        TimedWait wait(10, timeoutMs);
        while (GetState() != Complete && wait.Check(u"GetState()!=Complete", REPL_SOURCE_FILE, __LINE__)) {}
        return GetState() == Complete;
    }
    // A thread that is already dispatching may not dispatch again from inside a job.
    if (scheduler->IsDispatchingThread()) {
        REPL_SIGNAL(ResultCode::InvalidWait);
        return false;
    }
    TimedWait wait(10, timeoutMs);
    do {
        if (WaitForCompletion(0)) return true;
        const uint32 left = wait.GetRemaining();
        scheduler->Dispatch(left == TimedWait::Forever ? Scheduler::NoBudget : static_cast<int32>(left & 0x7FFFFFFF), true);
    } while (wait.Check(u"WaitForCompletion(0)", REPL_SOURCE_FILE, __LINE__));
    REPL_SIGNAL(ResultCode::Timeout);
    return false;
}

PeriodicJob::PeriodicJob(const WChar* name) : Job(name), m_period(0) { SetState(Waiting); }

void PeriodicJob::EndRun() {
    // A positive period makes the job wait that long and run again; 0 or less completes it. The
    // delay is set first so that the job does not turn Waiting with the old one.
    if (m_period > 0) {
        SetDelay(static_cast<uint32>(m_period));
        SetState(Waiting);
    } else {
        SetState(Complete);
    }
}

void Job::Trace(uint32 level) {
    Log::GetTraceLog().PrintIfLevel(level, u"%s: %s, delay %d ms, %d runs", m_name.CStr(), GetStateName(),
                                    static_cast<int32>(m_delay), static_cast<int32>(m_executions));
}

}  // namespace Replication
