// The handle of an asynchronous call: its state, outcome and completion
// callbacks.
#pragma once

#include "replication/Core/RefCountedObject.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/Result.h"

#include <atomic>
#include <vector>

namespace Replication {

class CallContext;

// Runs once when the call completes and is then deleted.
class CallContextCallback : public RootObject {
public:
    virtual ~CallContextCallback() = default;
    virtual void Call(CallContext* context) = 0;
};

// The operation behind a call, cancelled through the context.
class CallObject : public RootObject {
public:
    virtual ~CallObject() = default;
    virtual void Cancel() = 0;
};

class CallContext : public RefCountedObject {
public:
    enum State : uint32 { Available = 0, CallInProgress = 1, CallSuccess = 2, CallFailure = 3, CallCancelled = 4 };
    enum Flag : uint8 { ReleaseOnCompletion = 2, FlagFour = 4, FlagEight = 8 };

    CallContext();
    ~CallContext() override;

    virtual bool TestFlags() const { return (m_flags & FlagEight) == 0 || (m_flags & FlagFour) != 0; }
    virtual void OnStateChange(uint32 oldState, uint32 newState) { (void)oldState; (void)newState; }
    virtual void OnCompletion() {}

    bool Start();
    bool Register();
    void Unregister();
    // Refuses (false) a transition that IsTransitionAllowed rejects.
    bool SetState(uint32 newState, const Result& outcome, bool storeOutcome);
    bool SetStateAndOutcome(uint32 newState, const Result& outcome) { return SetState(newState, outcome, true); }
    bool Reset();
    bool Cancel(uint32 finalState = CallCancelled);
    bool Wait(uint32 timeoutMs);
    void AddCompletionCallback(CallContextCallback* callback, bool onlyOnSuccess = false, bool atBack = true);

    uint32 GetState() const { return m_state.load(); }
    const Result& GetOutcome() const { return m_outcome; }
    bool IsComplete() const { return IsFinal(m_state.load()); }
    static bool IsFinal(uint32 state) { return state == CallSuccess || state == CallFailure || state == CallCancelled; }
    static const WChar* GetStateName(uint32 state);
    static bool IsTransitionAllowed(uint32 from, uint32 to);

    void SetFlag(uint8 flag) { m_flags |= flag; }
    void ClearFlag(uint8 flag) { m_flags &= static_cast<uint8>(~flag); }
    uint8 GetFlags() const { return m_flags; }
    uint32 GetCallID() const { return m_callID; }
    void SetCallObject(CallObject* object);
    CallObject* GetCallObject() const { return m_callObject; }
    // The station the call waits on (for cancellation when it goes away).
    void SetTargetStation(uint32 station) { m_targetStation = station; }
    uint32 GetTargetStation() const { return m_targetStation; }
    void InsertReturnValue(void* value, uint32 position);
    // The lock that guards call states and the replicated-object store: the
    // scheduler's dispatch lock, or one process-wide lock without a Core.
    static MutexPrimitive& GetStoreLock();
    void* GetReturnValue(uint32 position) const;

private:
    struct Entry {
        CallContextCallback* callback;
        bool onlyOnSuccess;
    };
    using Callbacks = std::vector<Entry, LayerAllocator<Entry>>;
    static void DropCallbacks(Callbacks& callbacks);

    uint8 m_flags;
    std::atomic<uint32> m_state;
    Callbacks m_callbacks;
    std::vector<void*, LayerAllocator<void*>> m_returnValues;
    Result m_outcome;
    uint32 m_callID;
    CallObject* m_callObject;
    uint32 m_targetStation;
};

}  // namespace Replication
