// A named accumulator of durations in performance-counter ticks.
#pragma once

#include "replication/Core/String.h"

namespace Replication {

// Gathers tick durations into a total, extremes, latest value and count, held in plain members
// without a lock or atomics, so threads sharing a unit must synchronise around it.
class ProfilingUnit {
public:
    ProfilingUnit(const WChar* name, uint32 reportPeriodMs);
    ~ProfilingUnit();
    ProfilingUnit(const ProfilingUnit&) = delete;
    ProfilingUnit& operator=(const ProfilingUnit&) = delete;

    // True when the sample triggered a report.
    bool AddSample(uint64 ticks);
    void Report();
    void SetName(const WChar* name) { m_name = name; }
    // The reference is to the unit's own string: it shows later SetName changes and must not
    // outlive the unit.
    const String& GetName() const { return m_name; }
    // Only flips the flag; the accumulated figures stay as they are.
    void EnableReporting(bool on) { m_reporting = on; }

    uint64 GetTotal() const { return m_total; }
    uint64 GetMinimum() const { return m_minimum; }
    uint64 GetMaximum() const { return m_maximum; }
    uint64 GetLast() const { return m_last; }
    // Divisor for a mean, so check it for 0 first: a total of 300 over 4 samples gives 75 ticks.
    uint32 GetCount() const { return m_count; }

    static uint32 CountUnits();
    static uint64 NowMilliseconds();

private:
    uint64 m_total;
    uint64 m_minimum;
    uint64 m_maximum;
    uint64 m_last;
    uint64 m_start;
    uint32 m_count;
    uint32 m_period;
    String m_name;
    bool m_reporting;
    uint16 m_lastSlot;
};

}  // namespace Replication
