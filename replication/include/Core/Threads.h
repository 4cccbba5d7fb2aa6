// The layer's own threads: a thread object with a start-up handshake, a
// thread whose body calls a function, and a pool of worker threads.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/String.h"

#include <atomic>
#include <vector>

namespace Replication {

namespace Shim { struct ThreadImpl; }

class ObjectThreadRoot : public RootObject {
public:
    explicit ObjectThreadRoot(const WChar* name);
    // A thread still running is waited for: its body uses this object.
    virtual ~ObjectThreadRoot();
    virtual uint32 Body() = 0;

    // Creates the thread and returns once its body has begun.
    bool Launch();
    // True when the thread has ended (or there is none); false on timeout
    // (0xFFFFFFFF waits forever).
    bool Wait(uint32 timeoutMs);
    void SetPriority(int32 priority);
    int32 GetPriority() const { return m_priority; }
    uint32 GetThreadId() const { return m_threadId; }
    const String& GetName() const { return m_name; }
    bool HasThread() const { return m_handle != nullptr; }

    static ObjectThreadRoot* GetCurrentThreadObject();
    static const WChar* GetCurrentThreadName();
    // Count a thread the layer did not create in and out of the thread count.
    static void AttachThread(uint32 threadId);
    static void DetachThread();
    static int32 GetDefaultPriority();
    static void SetDefaultPriority(int32 priority);
    static int32 GetThreadCount();

protected:
    // Every body begins by calling this (it ends Launch's wait).
    void MarkRunning() { m_running.store(true); }

private:
    static void StartRoutine(void* self);
    String m_name;
    Shim::ThreadImpl* m_handle;
    std::atomic<uint32> m_threadId;
    int32 m_priority;
    bool m_started;
    std::atomic<bool> m_running;
    bool m_flag;
};

class FunctorThread : public ObjectThreadRoot {
public:
    using Function = uint32 (*)(void* target, uint32 argument);
    explicit FunctorThread(const WChar* name) : ObjectThreadRoot(name) {}
    bool Start(void* target, Function function, uint32 argument, uint32 value);
    uint32 Body() override;

private:
    void* m_target = nullptr;
    Function m_function = nullptr;
    uint32 m_argument = 0;
    uint32 m_value = 0;
};

class WorkerThreads : public RootObject {
public:
    enum PoolState : uint32 { Running = 0, Stopping = 1, Stopped = 2 };

    WorkerThreads();
    virtual ~WorkerThreads();
    virtual void OnThreadStart() {}
    virtual void DoWork() = 0;
    virtual uint32 OnThreadStop() { return 0; }

    bool Start(uint32 count);
    // Joins every worker; refused from a worker thread of this pool.
    bool Stop();
    bool IsWorkerThread(uint32 threadId);
    bool IsCurrentThreadAWorker();
    uint32 Count() const { return m_count.load(); }
    uint32 GetPoolState() const { return m_state.load(); }
    // Worker names in launch order (for diagnostics).
    String GetWorkerName(uint32 index);

private:
    static uint32 WorkerLoop(void* pool, uint32 argument);
    MutexPrimitive m_lock;
    std::atomic<uint32> m_state;
    std::vector<FunctorThread*, LayerAllocator<FunctorThread*>> m_threads;
    std::atomic<uint32> m_count;
};

}  // namespace Replication
