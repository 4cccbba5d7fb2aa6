#include "replication/Facade/LocalClock.h"

#include "replication/Core/CriticalSection.h"

namespace Replication {

namespace {
LocalClock* g_clock = nullptr;
MutexPrimitive& ClockLock() {
    static MutexPrimitive lock;
    return lock;
}
}  // namespace

LocalClock::LocalClock() : m_created(Time::GetSystemTime()) {}

LocalClock* LocalClock::GetInstance() {
    ScopedLock guard(ClockLock());
    if (!g_clock) g_clock = new LocalClock;
    return g_clock;
}

void LocalClock::Destroy() {
    ScopedLock guard(ClockLock());
    delete g_clock;
    g_clock = nullptr;
}

Time LocalClock::GetTime() const {
    const Time now = Time::GetSystemTime();
    return now > m_created ? now - m_created : Time(0);
}

}  // namespace Replication
