#include "replication/Core/ProfilingUnit.h"

#include "replication/Core/CriticalSection.h"
#include "replication/Core/Log.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/Time.h"

#include <algorithm>
#include <vector>

namespace Replication {

namespace {
struct UnitList {
    MutexPrimitive lock;
    std::vector<ProfilingUnit*, LayerAllocator<ProfilingUnit*>> units;
};
UnitList& Units() {
    static UnitList* list = new (MemoryManager::Allocate(sizeof(UnitList))) UnitList();
    return *list;
}
int32 Micro(uint64 ticks) { return static_cast<int32>(Time::CounterToMicroseconds(ticks)); }
}  // namespace

uint64 ProfilingUnit::NowMilliseconds() { return Time::GetLayerTime().GetValue(); }

ProfilingUnit::ProfilingUnit(const WChar* name, uint32 reportPeriodMs)
    : m_total(0), m_minimum(~0ull), m_maximum(0), m_last(0), m_start(NowMilliseconds()), m_count(0),
      m_period(reportPeriodMs), m_name(name), m_reporting(false), m_lastSlot(0) {
    UnitList& list = Units();
    ScopedLock guard(list.lock);
    list.units.push_back(this);
}

ProfilingUnit::~ProfilingUnit() {
    {
        UnitList& list = Units();
        ScopedLock guard(list.lock);
        auto it = std::find(list.units.begin(), list.units.end(), this);
        if (it != list.units.end()) list.units.erase(it);
    }
    Report();
}

bool ProfilingUnit::AddSample(uint64 d) {
    m_total += d;
    if (d > m_maximum) m_maximum = d;
    if (d < m_minimum) m_minimum = d;
    m_last = d;
    ++m_count;
    if (m_period == 0) return false;
    const uint16 slot = static_cast<uint16>(NowMilliseconds() / m_period);
    if (slot == m_lastSlot) return false;
    m_lastSlot = static_cast<uint16>(NowMilliseconds() / m_period);
    Report();
    return m_reporting;
}

void ProfilingUnit::Report() {
    if (!m_reporting || m_count == 0) return;
    const int64 elapsed = static_cast<int64>(NowMilliseconds() - m_start);
    if (elapsed <= 0) return;
    const double totalMs = static_cast<double>(Time::CounterToMilliseconds(m_total));
    Log::PrintEvent(2, u"Profiling Unit %s: ", m_name.Text());
    Log::PrintEvent(2, u"\tTotal Time : %10d usec (%3.2f percent)", Micro(m_total),
                    totalMs / static_cast<double>(elapsed) * 100.0);
    Log::PrintEvent(2, u"\tOccurence  : %10d      (%5.1f/sec)", m_count,
                    static_cast<double>(m_count) / static_cast<double>(elapsed) * 1000.0);
    Log::PrintEvent(2, u"\tMin Time   : %10d usec", Micro(m_minimum));
    Log::PrintEvent(2, u"\tMax Time   : %10d usec", Micro(m_maximum));
    Log::PrintEvent(2, u"\tAvg Time   : %10d usec", static_cast<int32>(Time::CounterToMicroseconds(m_total) / m_count));
    Log::PrintEvent(2, u"\tLast Time  : %10d usec", Micro(m_last));
}

uint32 ProfilingUnit::CountUnits() {
    UnitList& list = Units();
    ScopedLock guard(list.lock);
    return static_cast<uint32>(list.units.size());
}

}  // namespace Replication
