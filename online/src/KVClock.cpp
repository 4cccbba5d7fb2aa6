#include "online/KVClock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace
{
uint32_t WallClock() { return static_cast<uint32_t>(std::time(nullptr)); }

std::atomic<KVClockSource> GClockSource{&WallClock};

uint32_t MonotonicMs()
{
	using namespace std::chrono;
	return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<KVMsClockSource> GMsClockSource{&MonotonicMs};
} // namespace

uint32_t KVNow() { return GClockSource.load(std::memory_order_relaxed)(); }

void KVClock_SetSource(KVClockSource Source) { GClockSource.store(Source ? Source : &WallClock); }

uint32_t KVNowMs() { return GMsClockSource.load(std::memory_order_relaxed)(); }

void KVClock_SetMsSource(KVMsClockSource Source) { GMsClockSource.store(Source ? Source : &MonotonicMs); }
