/*
 * Provides one process-wide clock, made on first use, that tells the time elapsed since it was
 * made; after Destroy the next one starts again from 0.
 */
#include "replication/Core/LocalClock.h"

#include "replication/Core/CriticalSection.h"

namespace Replication {

namespace {
LocalClock* g_localClock = nullptr;
MutexPrimitive& ClockLock() {
    static MutexPrimitive lock;
    return lock;
}
}  // namespace

LocalClock::LocalClock() : m_created(Time::GetSystemTime()) {}

LocalClock* LocalClock::GetInstance() {
    ScopedLock guard(ClockLock());
    if (!g_localClock) g_localClock = new LocalClock;
    return g_localClock;
}

void LocalClock::Destroy() {
    ScopedLock guard(ClockLock());
    delete g_localClock;
    g_localClock = nullptr;
}

Time LocalClock::GetTime() const {
    const Time now = Time::GetSystemTime();
    // A system time set back before m_created gives 0, not a negative difference.
    return now > m_created ? now - m_created : Time(0);
}

}  // namespace Replication
