// A quantity measured over time: the amount of the last second (ten slots of
// 100 ms), the total, the smallest and largest one-second amount and the
// average per second since the start. Initialised counters are listed in a
// process-wide registry that can print them all.
#pragma once

#include "replication/Core/String.h"
#include "replication/Core/Time.h"

namespace Replication {

class PerfCounter {
public:
    enum Kind : uint32 { Level = 1, Average = 2, Minimum = 3, Maximum = 4, Total = 5 };
    static constexpr uint32 SlotCount = 10;
    static constexpr uint64 SlotMilliseconds = 100;

    PerfCounter() = default;
    ~PerfCounter();
    PerfCounter(const PerfCounter&) = delete;
    PerfCounter& operator=(const PerfCounter&) = delete;

    void Init(const WChar* name, Time start);
    void SetName(const WChar* name) { m_name = name; }
    const String& GetName() const { return m_name; }
    void Reset(Time start);
    void Add(int32 amount, Time now) { Update(now, amount); }
    void Subtract(int32 amount, Time now) { Update(now, static_cast<int32>(0u - static_cast<uint32>(amount))); }
    // Brought up to the layer's clock first; 0 for any other kind.
    uint32 Get(uint32 kind);
    uint32 Get(uint32 kind, Time now);
    uint32 ComputeAverage(Time now);
    void Dump();
    void Unregister();
    static void DumpAll(bool onlyActive);

private:
    void Update(Time now, int32 amount);
    static uint32 SlotOf(uint64 time) { return static_cast<uint32>((time / SlotMilliseconds) % SlotCount); }

    String m_name;
    int32 m_slots[SlotCount] = {};
    uint32 m_minimum = 0xFFFFFFFFu;
    uint32 m_maximum = 0;
    int32 m_level = 0;
    uint32 m_total = 0;
    uint64 m_lastUpdate = 0;
    uint64 m_start = 0;
    bool m_registered = false;
};

}  // namespace Replication
