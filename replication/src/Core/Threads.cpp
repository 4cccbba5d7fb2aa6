#include "replication/Core/Threads.h"

#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/ThreadLocal.h"
#include "Platform/PlatformShim.h"

#include <algorithm>

namespace Replication {

namespace {
std::atomic<int32> g_defaultPriority{1};
std::atomic<int32> g_threadCount{0};

ThreadLocal<ObjectThreadRoot*>& CurrentThreadObject() {
    static ThreadLocal<ObjectThreadRoot*>* variable = new ThreadLocal<ObjectThreadRoot*>(nullptr);
    return *variable;
}
}  // namespace

ObjectThreadRoot::ObjectThreadRoot(const WChar* name)
    : m_name(name), m_handle(nullptr), m_threadId(0), m_priority(g_defaultPriority.load()),
      m_started(false), m_running(false), m_flag(false) {}

ObjectThreadRoot::~ObjectThreadRoot() {
    if (m_handle) {
        Shim::WaitThread(m_handle, 0xFFFFFFFFu);
        Shim::CloseThread(m_handle);
    }
}

bool ObjectThreadRoot::Launch() {
    if (m_handle) {
        REPL_SIGNAL(ResultCode::InvalidOperation);
        return false;
    }
    m_running.store(false);
    m_started = true;
    m_handle = Shim::StartThread(&ObjectThreadRoot::StartRoutine, this);
    if (!m_handle) {
        SystemError::SignalError(REPL_SOURCE_FILE, __LINE__, ResultCode::SystemFunctionError,
                                 static_cast<uint32>(Shim::LastSystemError()));
        return false;
    }
    while (!m_running.load()) Shim::SleepMilliseconds(10);
    return true;
}

void ObjectThreadRoot::StartRoutine(void* argument) {
    auto* self = static_cast<ObjectThreadRoot*>(argument);
    CurrentThreadObject().Set(self);
    self->m_priority = g_defaultPriority.load();
    const uint32 id = Shim::CurrentThreadId();
    Shim::SetThreadPriority(id, self->m_priority);
    self->m_flag = false;
    self->m_threadId.store(id);
    g_threadCount.fetch_add(1);
    self->Body();
    // A body that never marked itself running must not leave Launch waiting.
    self->m_running.store(true);
    g_threadCount.fetch_sub(1);
    ThreadLocalVariable::ClearCurrentThreadInAll();
}

bool ObjectThreadRoot::Wait(uint32 timeoutMs) {
    if (!m_handle) return true;
    if (!Shim::WaitThread(m_handle, timeoutMs)) {
        REPL_SIGNAL(ResultCode::Timeout);
        return false;
    }
    Shim::CloseThread(m_handle);
    m_handle = nullptr;
    return true;
}

void ObjectThreadRoot::SetPriority(int32 priority) {
    m_priority = priority;
    if (m_handle && m_threadId.load()) Shim::SetThreadPriority(m_threadId.load(), priority);
}

ObjectThreadRoot* ObjectThreadRoot::GetCurrentThreadObject() { return CurrentThreadObject().Get(); }
const WChar* ObjectThreadRoot::GetCurrentThreadName() {
    ObjectThreadRoot* t = GetCurrentThreadObject();
    return t ? t->m_name.CStr() : nullptr;
}
void ObjectThreadRoot::AttachThread(uint32) { g_threadCount.fetch_add(1); }
void ObjectThreadRoot::DetachThread() {
    g_threadCount.fetch_sub(1);
    ThreadLocalVariable::ClearCurrentThreadInAll();
}
int32 ObjectThreadRoot::GetDefaultPriority() { return g_defaultPriority.load(); }
void ObjectThreadRoot::SetDefaultPriority(int32 priority) { g_defaultPriority.store(priority); }
int32 ObjectThreadRoot::GetThreadCount() { return g_threadCount.load(); }

bool FunctorThread::Start(void* target, Function function, uint32 argument, uint32 value) {
    m_target = target;
    m_function = function;
    m_argument = argument;
    m_value = value;
    return Launch();
}

uint32 FunctorThread::Body() {
    MarkRunning();
    return m_function ? m_function(m_target, m_argument) : 0;
}

WorkerThreads::WorkerThreads() : m_state(Stopped), m_count(0) {}

WorkerThreads::~WorkerThreads() { Stop(); }

uint32 WorkerThreads::WorkerLoop(void* target, uint32) {
    auto* pool = static_cast<WorkerThreads*>(target);
    pool->OnThreadStart();
    while (pool->m_state.load() == Running) pool->DoWork();
    return pool->OnThreadStop();
}

bool WorkerThreads::Start(uint32 count) {
    ScopedLock guard(m_lock);
    if (m_state.load() != Stopped) return false;
    m_state.store(Running);
    for (uint32 i = 1; i <= count; ++i) {
        String name;
        name.Format(u"WorkerThread ID %d", i);
        FunctorThread* thread = new FunctorThread(name.CStr());
        if (!thread) break;
        if (!thread->Start(this, &WorkerThreads::WorkerLoop, 0, 1)) {
            delete thread;
            break;
        }
        m_threads.push_back(thread);
        m_count.store(static_cast<uint32>(m_threads.size()));
    }
    return true;
}

bool WorkerThreads::Stop() {
    {
        ScopedLock guard(m_lock);
        if (m_state.load() != Running) return false;
        // A worker joining itself would never return.
        if (IsCurrentThreadAWorker()) return false;
        m_state.store(Stopping);
    }
    for (FunctorThread* thread : m_threads) {
        thread->Wait(0xFFFFFFFFu);
        delete thread;
    }
    ScopedLock guard(m_lock);
    m_threads.clear();
    m_threads.shrink_to_fit();
    m_count.store(0);
    m_state.store(Stopped);
    return true;
}

bool WorkerThreads::IsWorkerThread(uint32 threadId) {
    ScopedLock guard(m_lock);
    return std::any_of(m_threads.begin(), m_threads.end(),
                       [threadId](FunctorThread* t) { return t->GetThreadId() == threadId; });
}

bool WorkerThreads::IsCurrentThreadAWorker() { return IsWorkerThread(Shim::CurrentThreadId()); }

String WorkerThreads::GetWorkerName(uint32 index) {
    ScopedLock guard(m_lock);
    return index < m_threads.size() ? m_threads[index]->GetName() : String(static_cast<const WChar*>(nullptr));
}

}  // namespace Replication
