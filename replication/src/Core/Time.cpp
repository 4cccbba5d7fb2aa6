// The layer's millisecond clock and time arithmetic.
#include "replication/Core/Time.h"

#include "Platform/PlatformShim.h"

#include <atomic>
#include <cmath>

namespace Replication {

namespace {
std::atomic<Time::ClockHook> g_clockHook{nullptr};
std::atomic<Time::ClockHook> g_stampSource{nullptr};
std::atomic<const Time::ClockSource*> g_clockSource{nullptr};
const uint64 g_frequency = Shim::CounterFrequency();   // read once at load
}  // namespace

uint64 ClampToUInt64(double value) {
    if (!(value > 0.0)) return 0;   // also NaN
    if (value >= 18446744073709551615.0) return ~0ull;
    return static_cast<uint64>(value);
}

int64 ClampToInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64>(value);
}

int32 ClampToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32>(value);
}

uint64 Time::ReadPerformanceCounter() { return Shim::ReadCounter(); }
uint64 Time::GetCounterFrequency() { return g_frequency ? g_frequency : 1; }

uint64 Time::CounterToMilliseconds(uint64 counter) {
    const uint64 f = GetCounterFrequency();
    return (counter / f) * 1000 + (counter % f) * 1000 / f;
}

uint64 Time::CounterToMicroseconds(uint64 counter) {
    const uint64 f = GetCounterFrequency();
    return (counter / f) * 1000000 + (counter % f) * 1000000 / f;
}

Time Time::GetSystemTime() {
    const ClockSource* source = g_clockSource.load();
    if (source) return Time(source->now());
    return Time(CounterToMilliseconds(ReadPerformanceCounter()));
}

void Time::SetClockSource(const ClockSource* source) { g_clockSource.store(source); }

void Time::Sleep(uint32 ms) {
    const ClockSource* source = g_clockSource.load();
    if (source) source->sleep(ms);
    else Shim::SleepMilliseconds(ms);
}

Time Time::GetLayerTime() {
    ClockHook hook = g_clockHook.load();
    return hook ? Time(hook()) : GetSystemTime();
}

void Time::SetClockHook(ClockHook hook) { g_clockHook.store(hook); }

Time Time::GetStampTime() {
    if (ClockHook source = g_stampSource.load())
        if (const uint64 t = source()) return Time(t);
    return GetLayerTime();
}

void Time::SetStampSource(ClockHook source) { g_stampSource.store(source); }
Time::ClockHook Time::GetClockHook() { return g_clockHook.load(); }

Time Time::FromTimeout(uint32 ms) {
    if (ms == 0xFFFFFFFFu) return Time(0);
    return Time(GetSystemTime().m_value + ms);
}

uint32 Time::TimeUntil(Time deadline) {
    if (deadline.m_value == 0) return 0xFFFFFFFFu;
    const uint64 now = GetSystemTime().m_value;
    if (deadline.m_value <= now) return 0;
    const uint64 left = deadline.m_value - now;
    return left >= 0xFFFFFFFFull ? 0xFFFFFFFEu : static_cast<uint32>(left);
}

Time& Time::AddMilliseconds(int32 ms) {
    if (ms < 0 && static_cast<uint64>(-static_cast<int64>(ms)) > m_value) m_value = 0;
    else m_value += static_cast<uint64>(static_cast<int64>(ms));
    return *this;
}

Time Time::Multiply(float factor) const {
    const double f = factor;
    if (m_value < (1ull << 32)) return Time(ClampToUInt64(static_cast<double>(m_value) * f));
    const uint64 high = ClampToUInt64(static_cast<double>(m_value >> 32) * f);
    const uint64 low = ClampToUInt64(static_cast<double>(m_value & 0xFFFFFFFFull) * f);
    if (high >= (1ull << 32)) return Time(~0ull);
    const uint64 shifted = high << 32;
    return Time(shifted + low < shifted ? ~0ull : shifted + low);
}

Time Time::Divide(float factor) const {
    // A divisor below 1 would make the integer step divide by zero.
    if (!(factor >= 1.0f)) factor = 1.0f;
    const uint64 whole = ClampToUInt64(std::trunc(static_cast<double>(factor)));
    const uint64 q = m_value / whole;
    const uint64 product = Time(q).Multiply(factor).m_value;
    const int32 rest = static_cast<int32>(static_cast<uint32>((m_value - product) & 0xFFFFFFFFull));
    const int64 adjust = ClampToInt64(std::trunc(static_cast<double>(rest) / factor));
    if (adjust < 0 && static_cast<uint64>(-adjust) > q) return Time(0);
    return Time(q + static_cast<uint64>(adjust));
}

Time Time::Scale(float factor) const {
    if (!(factor > 0.0f)) return Time(0);   // 0, negative or NaN
    if (factor == 1.0f) return *this;
    if (factor > 1.0f) return Multiply(factor);
    return Divide(1.0f / factor);
}

}  // namespace Replication
