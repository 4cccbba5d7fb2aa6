/*
 * Tracks one call from Available through CallInProgress to a final state and back, and tells
 * callbacks and waiters when it ends. State changes here go through SetState, which refuses steps
 * that IsTransitionAllowed rules out, so a call completes once per start. They happen under the
 * store lock, which is the scheduler's dispatch lock when there is a scheduler. Start and Reset
 * hold that lock while calling methods that take it again, so it must be re-entrant.
 */
#include "replication/Core/CallContext.h"

#include "replication/Core/Core.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/TimedWait.h"

namespace Replication {

namespace {
MutexPrimitive& StoreLock() { return CallContext::GetStoreLock(); }

// Caps the budget at the largest int32: 0x80000000 becomes 0x7FFFFFFF instead of turning negative.
int32 Budget(uint32 remaining) {
    if (remaining == TimedWait::Forever) return Scheduler::NoBudget;
    return remaining > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32>(remaining);
}
}  // namespace

MutexPrimitive& CallContext::GetStoreLock() {
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (scheduler) return scheduler->GetDispatchLock();
    // Allocated once and not freed here, so contexts destroyed during process exit can still lock
    // it.
    static MutexPrimitive* fallback = new (MemoryManager::Allocate(sizeof(MutexPrimitive))) MutexPrimitive();
    return *fallback;
}

CallContext::CallContext()
    : m_flags(0), m_state(Available), m_outcome(ResultCode::Failure, REPL_SOURCE_FILE, __LINE__), m_callID(0),
      m_callObject(nullptr), m_targetStation(0) {}

CallContext::~CallContext() {
    Core* core = Core::GetCurrent();
    if (core && core->GetScheduler()) {
        ScopedLock guard(core->GetScheduler()->GetDispatchLock());
        m_flags &= static_cast<uint8>(~ReleaseOnCompletion);   // never release a context being destroyed
        // Done while the call object still exists, as Cancel has to tell it.
        if (GetState() == CallInProgress && m_callObject) Cancel(CallCancelled);
        if (m_callID) Unregister();
    }
    delete m_callObject;
    DropCallbacks(m_callbacks);
}

const WChar* CallContext::GetStateName(uint32 state) {
    switch (state) {
    case Available: return u"Available";
    case CallInProgress: return u"CallInProgress";
    case CallSuccess: return u"CallSuccess";
    case CallFailure: return u"CallFailure";
    case CallCancelled: return u"CallCancelled";
    default: return u"InvalidState";
    }
}

// A final state leads only back to Available, so a late failure cannot replace a success.
bool CallContext::IsTransitionAllowed(uint32 from, uint32 to) {
    if (from == Available) return to == CallInProgress;
    if (from == CallInProgress) return IsFinal(to);
    if (IsFinal(from)) return to == Available;
    return false;
}

void CallContext::DropCallbacks(Callbacks& callbacks) {
    for (Entry& e : callbacks) delete e.callback;
    callbacks.clear();
}

// Takes ownership. The same pointer again is ignored, since deleting it would leave the context
// holding a freed object.
void CallContext::SetCallObject(CallObject* object) {
    if (object == m_callObject) return;
    delete m_callObject;
    m_callObject = object;
}

void CallContext::InsertReturnValue(void* value, uint32 position) {
    if (position >= m_returnValues.size()) m_returnValues.resize(static_cast<std::size_t>(position) + 1, nullptr);
    m_returnValues[position] = value;
}

void* CallContext::GetReturnValue(uint32 position) const {
    return position < m_returnValues.size() ? m_returnValues[position] : nullptr;
}

bool CallContext::SetState(uint32 newState, const Result& outcome, bool storeOutcome) {
    Callbacks run;
    bool release = false;
    {
        ScopedLock guard(StoreLock());
        const uint32 old = GetState();
        // Completing twice would run callbacks twice and release twice.
        if (!IsTransitionAllowed(old, newState)) return false;
        if (newState == Available) m_outcome = Result(ResultCode::Failure, REPL_SOURCE_FILE, __LINE__);
        // Taken out of the pending table under the lock, so a finished call cannot be found by its
        // ID.
        if (old == CallInProgress && m_callID) Unregister();
        OnStateChange(old, newState);
        m_state.store(newState);
        if (storeOutcome) m_outcome = outcome;
        if (!IsFinal(newState)) return true;
        // Moved out under the lock and run after this scope ends. A callback added from now on
        // finds the call complete and runs at once in AddCompletionCallback.
        run.swap(m_callbacks);
        release = (m_flags & ReleaseOnCompletion) != 0;
    }
    for (Entry& e : run) {
        if (!e.onlyOnSuccess || newState == CallSuccess) e.callback->Call(this);
        delete e.callback;
    }
    OnCompletion();
    // Comes last, because it may destroy this context.
    if (release) Release();
    return true;
}

bool CallContext::Start() {
    // Held across both steps, so no other thread can start the context between the reset and the
    // new state.
    ScopedLock guard(StoreLock());
    if (GetState() == CallInProgress) return false;
    if (IsComplete()) Reset();
    return SetState(CallInProgress, Result(ResultCode::Failure, REPL_SOURCE_FILE, __LINE__), false);
}

bool CallContext::Register() {
    Core* core = Core::GetCurrent();
    if (!core || !core->GetPendingCalls()) return false;
    ScopedLock guard(StoreLock());
    if (m_callID) return true;
    m_callID = core->GetPendingCalls()->Add(this);
    return m_callID != 0;
}

void CallContext::Unregister() {
    Core* core = Core::GetCurrent();
    if (core && core->GetPendingCalls() && m_callID) core->GetPendingCalls()->Remove(m_callID);
    m_callID = 0;
}

bool CallContext::Reset() {
    ScopedLock guard(StoreLock());
    if (GetState() == CallInProgress) {
        REPL_SIGNAL(ResultCode::InvalidOperation);
        return false;
    }
    if (IsComplete()) {
        SetState(Available, Result(ResultCode::Failure, REPL_SOURCE_FILE, __LINE__), false);
        DropCallbacks(m_callbacks);
    }
    return true;
}

// The result says whether the call is over, not whether this cancel ended it: a call that already
// succeeded returns true. One in progress without a call object is left running and gives false.
bool CallContext::Cancel(uint32 finalState) {
    bool cancel = false;
    {
        ScopedLock guard(StoreLock());
        if (IsComplete()) return true;
        cancel = GetState() == CallInProgress && m_callObject && IsTransitionAllowed(CallInProgress, finalState);
    }
    if (!cancel) return IsComplete();
    // A fire-and-forget context releases itself on completion; keep it (and
    // with it the call object) alive until the object has been told.
    const bool hold = (m_flags & ReleaseOnCompletion) != 0;
    if (hold) AddRef();
    const bool done = SetState(finalState, Result(ResultCode::Failure, REPL_SOURCE_FILE, __LINE__), false);
    // The state is final by now, so a completion the object reports while cancelling is refused.
    if (done && m_callObject) m_callObject->Cancel();
    const bool complete = done || IsComplete();
    if (hold) Release();
    return complete;
}

// Takes ownership of the callback. If the call has already failed, a success-only callback is
// deleted without being called.
void CallContext::AddCompletionCallback(CallContextCallback* callback, bool onlyOnSuccess, bool atBack) {
    if (!callback) return;
    bool runNow = false;
    {
        ScopedLock guard(StoreLock());
        if (IsComplete()) {
            runNow = true;
        } else if (atBack) {
            m_callbacks.push_back(Entry{callback, onlyOnSuccess});
        } else {
            m_callbacks.insert(m_callbacks.begin(), Entry{callback, onlyOnSuccess});
        }
    }
    if (runNow) {
        // The call is over: its callbacks have run, so this one runs now.
        if (!onlyOnSuccess || GetState() == CallSuccess) callback->Call(this);
        delete callback;
    }
}

bool CallContext::Wait(uint32 timeoutMs) {
    // An Available context gives false at once, as there is no call to wait for.
    if (GetState() != CallInProgress) return IsComplete();
    Scheduler* scheduler = Scheduler::GetCurrent();
    const bool canSleep = !scheduler || scheduler->CanWaitWithoutPumping();
    // Here the waiting thread has to pump the scheduler itself. Wait(0) skips this branch, so the
    // recursion goes one level deep. A thread that is already dispatching is refused instead of
    // pumping inside its own dispatch.
    if (timeoutMs != 0 && !canSleep) {
        if (scheduler->IsDispatchingThread()) {
            REPL_SIGNAL(ResultCode::InvalidWait);
            return false;
        }
        TimedWait wait(10, timeoutMs);
        for (;;) {
            if (Wait(0)) return true;
            Scheduler::DispatchAllInstances(Budget(wait.GetRemaining()));
            if (!wait.Check(u"(vResult=Wait(0))==false", REPL_SOURCE_FILE, __LINE__)) break;
        }
        REPL_SIGNAL(ResultCode::Timeout);
        return false;
    }
    TimedWait wait(10, timeoutMs);
    while (GetState() == CallInProgress) {
        Scheduler::DispatchAllInstances(Budget(wait.GetRemaining()));
        if (!wait.Check(u"GetState()==CallContext::CallInProgress", REPL_SOURCE_FILE, __LINE__)) break;
    }
    return IsComplete();
}

}  // namespace Replication
