// Registry of the layer's thread-local variables.
#include "replication/Core/ThreadLocal.h"

#include "Platform/PlatformShim.h"

#include <algorithm>
#include <vector>

namespace Replication {

namespace {
struct Registry {
    MutexPrimitive lock;
    std::vector<ThreadLocalVariable*, LayerAllocator<ThreadLocalVariable*>> variables;
};
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

ThreadLocalVariable::ThreadLocalVariable() { Register(this); }
ThreadLocalVariable::~ThreadLocalVariable() { Unregister(this); }

void ThreadLocalVariable::Register(ThreadLocalVariable* variable) {
    Registry& r = GetRegistry();
    ScopedLock guard(r.lock);
    if (std::find(r.variables.begin(), r.variables.end(), variable) == r.variables.end())
        r.variables.push_back(variable);
}

void ThreadLocalVariable::Unregister(ThreadLocalVariable* variable) {
    Registry& r = GetRegistry();
    ScopedLock guard(r.lock);
    auto it = std::find(r.variables.begin(), r.variables.end(), variable);
    if (it != r.variables.end()) r.variables.erase(it);
}

void ThreadLocalVariable::ClearAllVariables() {
    Registry& r = GetRegistry();
    ScopedLock guard(r.lock);
    for (ThreadLocalVariable* v : r.variables) v->ClearAll();
}

void ThreadLocalVariable::ClearCurrentThreadInAll() {
    Registry& r = GetRegistry();
    ScopedLock guard(r.lock);
    for (ThreadLocalVariable* v : r.variables) v->ClearCurrentThread();
}

uint32 ThreadLocalVariable::CurrentThread() { return Shim::CurrentThreadId(); }

}  // namespace Replication
