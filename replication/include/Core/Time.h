// The layer's time: unsigned 64-bit milliseconds; 0 means no time.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class Time {
public:
    using ClockHook = uint64 (*)();

    constexpr Time() : m_value(0) {}
    constexpr Time(uint64 ms) : m_value(ms) {}

    // A stand-in for the performance counter and for the sleeps measured
    // against it, so that timed waits can run in virtual milliseconds.
    struct ClockSource {
        uint64 (*now)();
        void (*sleep)(uint32 ms);
    };

    // The performance counter in milliseconds (or the installed source).
    static Time GetSystemTime();
    // Installs a clock source for the whole process; null restores the
    // performance counter. The source must outlive its installation.
    static void SetClockSource(const ClockSource* source);
    // Sleeps through the installed source, else for real.
    static void Sleep(uint32 ms);
    // The layer's clock: the installed clock hook (the session clock), else
    // the system time.
    static Time GetLayerTime();
    static void SetClockHook(ClockHook hook);
    static ClockHook GetClockHook();
    // What dataset updates are stamped with: the installed stamp source
    // (the session's time, once a session clock has one), else the layer's
    // clock. The source answers 0 when it has no time; it must take no lock,
    // as any thread may ask.
    static Time GetStampTime();
    static void SetStampSource(ClockHook source);

    static uint64 ReadPerformanceCounter();
    static uint64 GetCounterFrequency();
    // counter x 1000 / frequency, without overflow over any uptime.
    static uint64 CounterToMilliseconds(uint64 counter);
    static uint64 CounterToMicroseconds(uint64 counter);

    constexpr uint64 GetValue() const { return m_value; }
    static constexpr Time Second() { return Time(1000); }
    // 0 for -1 (no deadline), else the system time plus ms.
    static Time FromTimeout(uint32 ms);
    // 0xFFFFFFFF when the deadline is 0; 0 once reached; else the ms left
    // (at most 0xFFFFFFFE, so a far deadline never reads as unlimited).
    static uint32 TimeUntil(Time deadline);
    static bool IsDue(Time deadline) { return TimeUntil(deadline) == 0; }
    static int64 Difference(Time a, Time b) { return static_cast<int64>(a.m_value - b.m_value); }

    // Adds a signed count; going below 0 stops at 0.
    Time& AddMilliseconds(int32 ms);
    Time PlusMilliseconds(int32 ms) const { Time t(*this); t.AddMilliseconds(ms); return t; }

    Time Multiply(float factor) const;
    Time Divide(float factor) const;
    Time Scale(float factor) const;

    friend constexpr Time operator+(Time a, Time b) { return Time(a.m_value + b.m_value); }
    friend constexpr Time operator-(Time a, Time b) { return Time(a.m_value - b.m_value); }
    friend constexpr bool operator==(Time a, Time b) { return a.m_value == b.m_value; }
    friend constexpr bool operator<(Time a, Time b) { return a.m_value < b.m_value; }
    friend constexpr bool operator<=(Time a, Time b) { return a.m_value <= b.m_value; }
    friend constexpr bool operator>(Time a, Time b) { return a.m_value > b.m_value; }
    friend constexpr bool operator>=(Time a, Time b) { return a.m_value >= b.m_value; }

private:
    uint64 m_value;
};

// Clamping float-to-integer conversions (NaN gives 0).
uint64 ClampToUInt64(double value);
int64 ClampToInt64(double value);
int32 ClampToInt32(double value);

}  // namespace Replication
