#include "online/KVClock.h"

#include <atomic>
#include <ctime>

namespace
{
uint32_t WallClock() { return static_cast<uint32_t>(std::time(nullptr)); }

std::atomic<KVClockSource> GClockSource{&WallClock};
} // namespace

uint32_t KVNow() { return GClockSource.load(std::memory_order_relaxed)(); }

void KVClock_SetSource(KVClockSource Source) { GClockSource.store(Source ? Source : &WallClock); }
